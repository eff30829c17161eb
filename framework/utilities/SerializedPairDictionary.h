#pragma once
// A dictionary that keeps insertion order and can be stored as two parallel
// lists, keyData and valueData. Lookups that walk the entries (the theme key
// matching rule) depend on that order, so entries are a list with an index
// beside it, never a hash table's order.
//
// Keys compare with ==: a std::shared_ptr key compares by identity, so two
// keys with equal fields are two entries.
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Pavo::Utilities {

template <class TKey, class TValue, class Hash = std::hash<TKey>>
class SerializedPairDictionary {
 public:
  using Entry = std::pair<TKey, TValue>;
  virtual ~SerializedPairDictionary() = default;

  size_t Count() const { return entries_.size(); }
  bool ContainsKey(const TKey& key) const { return index_.count(key) != 0; }
  // The value stored under key, or none.
  const TValue* Find(const TKey& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  TValue* Find(const TKey& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool TryGetValue(const TKey& key, TValue& out) const {
    const TValue* v = Find(key);
    if (v) out = *v;
    return v != nullptr;
  }
  // Throws std::out_of_range when key is absent.
  const TValue& At(const TKey& key) const {
    const TValue* v = Find(key);
    if (!v) throw std::out_of_range("SerializedPairDictionary: key not found");
    return *v;
  }
  // Inserts at the end, or replaces the value in place.
  void Set(const TKey& key, TValue value) {
    if (TValue* v = Find(key)) {
      *v = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }
  // Throws std::invalid_argument when key is already present.
  void Add(const TKey& key, TValue value) {
    if (ContainsKey(key)) throw std::invalid_argument("SerializedPairDictionary: an entry with the same key exists");
    Set(key, std::move(value));
  }
  bool Remove(const TKey& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    Reindex();
    return true;
  }
  void Clear() {
    entries_.clear();
    index_.clear();
  }
  const std::vector<Entry>& Entries() const { return entries_; }
  typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }

  // Before saving: the lists take every entry, in order.
  void OnBeforeSerialize() {
    keyData.clear();
    valueData.clear();
    for (const auto& [k, v] : entries_) {
      keyData.push_back(k);
      valueData.push_back(v);
    }
  }
  // After loading: entries from the lists, pair by pair up to the shorter
  // one. A repeated key keeps its first place and takes the last value.
  void OnAfterDeserialize() {
    Clear();
    for (size_t i = 0; i < keyData.size() && i < valueData.size(); ++i) Set(keyData[i], valueData[i]);
  }

  // The stored form: {"keyData": [...], "valueData": [...]}, through the
  // nlohmann conversions of TKey and TValue.
  nlohmann::json Save() {
    OnBeforeSerialize();
    return {{"keyData", keyData}, {"valueData", valueData}};
  }
  void Load(const nlohmann::json& j) {
    keyData = j.at("keyData").template get<std::vector<TKey>>();
    valueData = j.at("valueData").template get<std::vector<TValue>>();
    OnAfterDeserialize();
  }

  std::vector<TKey> keyData;
  std::vector<TValue> valueData;

 protected:
  SerializedPairDictionary() = default;
  SerializedPairDictionary(const SerializedPairDictionary&) = default;
  SerializedPairDictionary& operator=(const SerializedPairDictionary&) = default;

 private:
  void Reindex() {
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }
  std::vector<Entry> entries_;
  std::unordered_map<TKey, size_t, Hash> index_;
};

}  // namespace Pavo::Utilities
