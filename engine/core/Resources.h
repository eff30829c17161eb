#pragma once
// Data assets reached by path, as a resource folder lookup does on phones.
//
// A loader registers each asset under "folder/name"; the asset is built on the
// first lookup and then lives outside every scene until the statics reset
// unloads it (the loader stays, so the next lookup builds it afresh).
//
//   Resources::Register("Singletons/ThemeManager", [] { return std::make_unique<ThemeManager>(...); });
//   auto all = Resources::LoadAll<ThemeManager>("Singletons");
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"

namespace Engine {

// A one-of-a-kind object of data, not part of any scene. Ref<T> to it reads
// as none once it is unloaded.
class Asset : public Entity {
 public:
  ~Asset() override = default;
  // The last part of its path.
  const std::string& Name() const { return name_; }
  // Runs once the asset is loaded, as enabling a loaded data asset does.
  virtual void OnEnable() {}
  // Runs before the asset is unloaded.
  virtual void OnDisable() {}

 private:
  friend class Resources;
  std::string name_;
};

class Resources {
 public:
  using Loader = std::function<std::unique_ptr<Asset>()>;
  // Registers (or replaces) the asset at "folder/name". A replaced asset that
  // was loaded is unloaded.
  static void Register(std::string path, Loader loader);
  // The asset at path, loaded if needed; none when nothing is registered
  // there. A loader's exception passes to the caller and nothing is kept.
  static Asset* Load(std::string_view path);
  template <class T>
  static T* Load(std::string_view path) {
    return dynamic_cast<T*>(Load(path));
  }
  // Every asset of type T in folder and its sub-folders, loading each asset
  // there, in registration order.
  template <class T>
  static std::vector<T*> LoadAll(std::string_view folder) {
    std::vector<T*> out;
    for (Asset* a : LoadFolder(folder))
      if (auto* t = dynamic_cast<T*>(a)) out.push_back(t);
    return out;
  }
  // Unloads every loaded asset; registrations stay.
  static void UnloadAll();
  // Unloads and forgets every registration.
  static void Clear();

 private:
  struct Entry;
  static std::vector<std::unique_ptr<Entry>>& Entries();
  static Entry* FindEntry(std::string_view path);
  static Asset* LoadEntry(Entry& e);
  static void Unload(Entry& e);
  static std::vector<Asset*> LoadFolder(std::string_view folder);
};

}  // namespace Engine
