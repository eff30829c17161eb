#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace Engine {

namespace {
struct PrefsState {
  std::string path;
  std::map<std::string, int32_t> values;
};
PrefsState& S() {
  static PrefsState s;
  return s;
}

bool WriteAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    off += static_cast<size_t>(n);
  }
  return true;
}

// Temporary file, flush, rename over the old one, flush of the folder: a crash
// at any point leaves the old file or the new one, never a torn one.
bool SaveAtomically(const std::string& path, const std::string& data) {
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void Save() {
  auto& s = S();
  if (s.path.empty()) return;
  if (!SaveAtomically(s.path, Prefs::Serialize(s.values)))
    Log::Error("Could not write the persistent store " + s.path + ": " + std::strerror(errno));
}

void SetAside(const std::string& path) {
  std::string target = path + ".damaged";
  for (int i = 1; std::filesystem::exists(target); ++i) target = path + ".damaged." + std::to_string(i);
  std::error_code ec;
  std::filesystem::rename(path, target, ec);
  Log::Warning("The persistent store " + path + " was damaged; it was set aside as " + target +
               " and the store starts empty");
}
}  // namespace

std::string Prefs::Serialize(const std::map<std::string, int32_t>& values) {
  nlohmann::json j;
  j["format"] = 1;
  j["values"] = nlohmann::json::object();
  for (auto& [k, v] : values) j["values"][k] = v;
  return j.dump(1) + "\n";
}

bool Prefs::Parse(const std::string& text, std::map<std::string, int32_t>& out) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  auto f = j.find("format");
  auto v = j.find("values");
  if (f == j.end() || !f->is_number_integer() || *f != 1) return false;
  if (v == j.end() || !v->is_object()) return false;
  std::map<std::string, int32_t> parsed;
  for (auto it = v->begin(); it != v->end(); ++it) {
    if (!it->is_number_integer()) return false;
    const int64_t n = it->get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) return false;
    parsed[it.key()] = static_cast<int32_t>(n);
  }
  out = std::move(parsed);
  return true;
}

void Prefs::Open(const std::string& path) {
  auto& s = S();
  s.path = path;
  s.values.clear();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  if (!in.good() && !in.eof()) {
    SetAside(path);
    return;
  }
  if (!Parse(ss.str(), s.values)) {
    s.values.clear();
    SetAside(path);
  }
}

void Prefs::CloseFile() { S().path.clear(); }
const std::string& Prefs::Path() { return S().path; }

int32_t Prefs::GetInt(const std::string& key, int32_t defaultValue) {
  auto& v = S().values;
  auto it = v.find(key);
  return it == v.end() ? defaultValue : it->second;
}

void Prefs::SetInt(const std::string& key, int32_t value) {
  S().values[key] = value;
  if (Trace::On()) Trace::Begin("prefs_set").Str("key", key).Int("value", value);
  Save();
}

bool Prefs::HasKey(const std::string& key) { return S().values.count(key) != 0; }

void Prefs::DeleteKey(const std::string& key) {
  if (S().values.erase(key)) Save();
}

void Prefs::DeleteAll() {
  S().values.clear();
  if (Trace::On()) Trace::Begin("prefs_clear");
  Save();
}

const std::map<std::string, int32_t>& Prefs::All() { return S().values; }

void Prefs::Reset() { S() = PrefsState{}; }

}  // namespace Engine
