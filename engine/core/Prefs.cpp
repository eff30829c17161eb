#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace Engine {

namespace {

// Far above what a store of a few keys holds; a bigger file is no store.
constexpr off_t kMaxStoreBytes = 1 << 20;

struct PrefsState {
  std::string path;
  std::map<std::string, int32_t> values;
  std::set<std::string> warned;  // keys whose out-of-range value has been reported
  bool leftAlone = false;        // the file could not be read or set aside: never written this run
  bool failing = false;          // the last write did not reach the disk
  std::string reason;            // why the store is unsaved
  int holding = 0;               // HoldWrites calls not yet released
  bool held = false;             // a change waits for ReleaseWrites
};
PrefsState& S() {
  static PrefsState s;
  return s;
}

// At most a short, printable excerpt of a key or value for a message.
std::string Excerpt(std::string_view text, size_t limit = 32) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (out.size() >= limit) return out + "...";
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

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

void SyncFolderOf(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// Opens path with flags, writes data and flushes it to the disk before closing;
// a file it opened but could not fill is removed (errno kept for the caller).
bool WriteAndSync(const std::string& path, int flags, const std::string& data, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0) {
    error = ErrnoText("cannot create " + path);
    return false;
  }
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  if (!ok) error = ErrnoText("cannot write " + path);
  if (::close(fd) != 0 && ok) {
    error = ErrnoText("cannot write " + path);
    ok = false;
  }
  if (!ok) {
    const int saved = errno;
    ::unlink(path.c_str());
    errno = saved;
  }
  return ok;
}

// Writes a file that must not exist yet; nothing is left behind on failure.
bool WriteNewFile(const std::string& path, const std::string& data, std::string& error) {
  if (!WriteAndSync(path, O_EXCL, data, error)) return false;
  SyncFolderOf(path);
  return true;
}

// Temporary file, flush, rename over the old one, flush of the folder: a crash
// at any point leaves the old file or the new one, never a torn one. A failure
// leaves the old file as it was.
bool SaveAtomically(const std::string& path, const std::string& data, std::string& error) {
  const std::string tmp = path + ".tmp";
  if (!WriteAndSync(tmp, O_TRUNC, data, error)) return false;
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    error = ErrnoText("cannot replace " + path);
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return false;
  }
  SyncFolderOf(path);
  return true;
}

// The file a write replaces: a store that is a symbolic link (into a synced
// folder, say) is written where the link points, so that the link stays.
std::string WriteTarget(const std::string& path) {
  std::filesystem::path p = path;
  std::error_code ec;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(p, ec); ++hops) {
    const std::filesystem::path to = std::filesystem::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

Prefs::CommitHook& Hook() {
  static Prefs::CommitHook hook;
  return hook;
}

// The store's single commit point: every write of the file goes through here.
void Commit() {
  auto& s = S();
  s.held = false;
  if (s.path.empty() || s.leftAlone) return;
  std::string error;
  if (SaveAtomically(WriteTarget(s.path), Prefs::Serialize(s.values), error) && (!Hook() || Hook()(s.path, error))) {
    if (s.failing) Log::Info("The persistent store " + s.path + " is written again");
    s.failing = false;
    s.reason.clear();
    return;
  }
  // Once per outage: every later change tries again, quietly.
  if (!s.failing)
    Log::Error("Could not write the persistent store: " + error +
               "; the game goes on, keeps the old file and writes it again at its next change");
  s.failing = true;
  s.reason = error;
}

// A change to the values: written at once, or with the frame's other changes
// when writes are held.
void Changed() {
  auto& s = S();
  if (s.holding > 0)
    s.held = true;
  else
    Commit();
}

// The file stays exactly as it is and nothing is written to it this run.
void LeaveAlone(const std::string& message, const std::string& reason) {
  auto& s = S();
  s.leftAlone = true;
  s.reason = reason;
  Log::Error(message + "; it is left as it is, and this run's progress is not saved");
}

// The first of NAME, NAME.1, NAME.2 ... that names nothing.
std::string FreeName(const std::string& base) {
  std::string target = base;
  std::error_code ec;
  for (int i = 1; i < 10000; ++i) {
    if (std::filesystem::symlink_status(target, ec).type() == std::filesystem::file_type::not_found) break;
    target = base + "." + std::to_string(i);
  }
  return target;
}

void SetAside(const std::string& path, const std::string& what) {
  const std::string target = FreeName(path + ".damaged");
  std::error_code ec;
  std::filesystem::rename(path, target, ec);
  if (ec) {
    S().values.clear();
    LeaveAlone("The persistent store " + path + " is damaged (" + what + ") and could not be set aside as " + target +
                   ": " + ec.message(),
               "the damaged store could not be set aside: " + ec.message());
    return;
  }
  Log::Warning("The persistent store " + path + " was damaged (" + what + "); it was set aside as " + target +
               " and the store starts empty");
}

enum class ReadResult { Missing, Read, TooLarge, Failed };

// Reads the store file through the data-file reader (nothing blocks, nothing
// is read without end); a regular file over the limit is told apart, since it
// can be read and is simply no store.
ReadResult ReadStore(const std::string& path, std::string& text, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    error = std::strerror(errno);
    return ReadResult::Failed;
  }
  if (S_ISREG(st.st_mode) && st.st_size > kMaxStoreBytes) return ReadResult::TooLarge;
  DataFile::Result r = DataFile::Read(path, static_cast<std::uintmax_t>(kMaxStoreBytes));
  if (!r) {
    error = r.error;
    return ReadResult::Failed;
  }
  text = std::move(r.text);
  return ReadResult::Read;
}

// A number too large for a double (1e400) is valid JSON that the parser
// refuses outright, which would cost the whole file: each such literal is
// rewritten as a string holding its text, so that it costs its own value only.
// `huge` receives the texts.
std::string QuoteHugeNumbers(const std::string& text, std::set<std::string>& huge) {
  auto inNumber = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; };
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
      out += c;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i;
      while (end < text.size() && inNumber(text[end])) ++end;
      const std::string token = text.substr(i, end - i);
      char* stop = nullptr;
      const double v = std::strtod(token.c_str(), &stop);
      if (stop == token.c_str() + token.size() && !std::isfinite(v)) {
        out += '"' + token + '"';
        huge.insert(token);
      } else {
        out += token;
      }
      i = end - 1;
    } else {
      out += c;
    }
  }
  return out;
}

// Parses a store file; `why` says what makes it no store. What can be read is
// kept: a value that is no 32-bit integer, a key given twice (the last value
// counts) and text after the store's closing brace are listed in `dropped`.
bool ParseStore(const std::string& text, std::map<std::string, int32_t>& out, std::vector<std::string>* dropped,
                std::string* why) {
  auto no = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  std::set<std::string> huge;
  const std::string json = QuoteHugeNumbers(text, huge);
  // Keys given twice, in the store's object and in its values.
  std::vector<std::string> repeated;
  std::set<std::string> rootKeys, valueKeys;
  bool inValues = false;
  const nlohmann::json::parser_callback_t noteRepeats = [&](int depth, nlohmann::json::parse_event_t event,
                                                           nlohmann::json& parsed) {
    if (event == nlohmann::json::parse_event_t::key && parsed.is_string()) {
      const std::string& key = parsed.get_ref<const std::string&>();
      if (depth == 1) {
        inValues = key == "values";
        if (!rootKeys.insert(key).second) repeated.push_back(key);
      } else if (depth == 2 && inValues && !valueKeys.insert(key).second) {
        repeated.push_back(key);
      }
    }
    return true;
  };
  auto j = nlohmann::json::parse(json, noteRepeats, false);
  std::string trailing;
  if (j.is_discarded()) {
    // A whole store followed by other text (a torn append, an editor's
    // leftovers): the store is read, the rest is not.
    std::istringstream in(json);
    nlohmann::json first;
    std::streamoff end = -1;
    try {
      in >> first;
      end = in.tellg();
    } catch (const nlohmann::json::exception&) {
    }
    if (end <= 0 || !first.is_object()) return no("malformed JSON");
    repeated.clear();
    rootKeys.clear();
    valueKeys.clear();
    j = nlohmann::json::parse(json.substr(0, static_cast<size_t>(end)), noteRepeats, false);
    if (j.is_discarded()) return no("malformed JSON");
    trailing = json.substr(static_cast<size_t>(end));
  }
  if (!j.is_object()) return no("not a JSON object");
  auto f = j.find("format");
  auto v = j.find("values");
  if (f == j.end() || !f->is_number_integer() || *f != 1) return no("no \"format\": 1");
  if (v == j.end() || !v->is_object()) return no("no \"values\" object");
  std::map<std::string, int32_t> parsed;
  for (auto it = v->begin(); it != v->end(); ++it) {
    // Unsigned first: a value above the signed 64-bit range must not wrap.
    bool fits = false;
    if (it->is_number_unsigned())
      fits = it->get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
    else if (it->is_number_integer())
      fits = it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX;
    if (fits) {
      parsed[it.key()] = static_cast<int32_t>(it->get<int64_t>());
    } else if (dropped) {
      // Structures are named, not printed: printing recurses as deep as they nest.
      const std::string value = it->is_array()    ? std::string("a list")
                                : it->is_object() ? std::string("an object")
                                : it->is_string() && huge.count(it->get_ref<const std::string&>())
                                    ? it->get<std::string>()
                                    : it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      dropped->push_back("\"" + Excerpt(it.key()) + "\": " + Excerpt(value, 24));
    }
  }
  if (dropped) {
    for (const std::string& key : repeated) dropped->push_back("\"" + Excerpt(key) + "\" given twice, the last kept");
    if (trailing.find_first_not_of(" \t\r\n") != std::string::npos)
      dropped->push_back("text after the store: " + Excerpt(trailing.substr(trailing.find_first_not_of(" \t\r\n")), 24));
  }
  out = std::move(parsed);
  return true;
}

// Values that could not be read were dropped: the file as it was is kept
// beside the store for inspection, and the store is written without them.
void KeepDamagedCopy(const std::string& path, const std::string& text, const std::vector<std::string>& dropped) {
  std::string list;
  for (size_t i = 0; i < dropped.size() && i < 5; ++i) list += (i ? ", " : "") + dropped[i];
  if (dropped.size() > 5) list += " and " + std::to_string(dropped.size() - 5) + " more";
  const std::string kept = std::to_string(S().values.size());
  const std::string target = FreeName(path + ".damaged");
  std::string error;
  if (!WriteNewFile(target, text, error)) {
    LeaveAlone("The persistent store " + path + " holds what it cannot use (" + list +
                   "); that is left out and the " + kept + " values read are used, but the file could not be copied aside (" +
                   error + ")",
               "the damaged store could not be copied aside: " + error);
    return;
  }
  Log::Warning("The persistent store " + path + " holds what it cannot use (" + list +
               "); that was left out, the file was copied to " + target + " for inspection, and the " + kept +
               " values read are kept");
  Commit();
}

}  // namespace

std::string Prefs::Serialize(const std::map<std::string, int32_t>& values) {
  nlohmann::json j;
  j["format"] = 1;
  j["values"] = nlohmann::json::object();
  for (auto& [k, v] : values) j["values"][k] = v;
  return j.dump(1) + "\n";
}

bool Prefs::Parse(const std::string& text, std::map<std::string, int32_t>& out, std::vector<std::string>* dropped) {
  return ParseStore(text, out, dropped, nullptr);
}

void Prefs::Open(const std::string& path) {
  auto& s = S();
  if (s.held) Commit();  // the last file's held changes are not lost
  const int holding = s.holding;
  s = PrefsState{};
  s.holding = holding;
  s.path = path;
  if (path.empty()) return;
  std::string text, error;
  switch (ReadStore(path, text, error)) {
    case ReadResult::Missing: return;
    case ReadResult::Failed:
      // Not damage: the file may be fine, only out of reach, so it is neither
      // moved nor written over.
      LeaveAlone("The persistent store " + path + " cannot be read (" + error + ")", "the store cannot be read: " + error);
      return;
    case ReadResult::TooLarge: SetAside(path, "larger than " + std::to_string(kMaxStoreBytes) + " bytes"); return;
    case ReadResult::Read: break;
  }
  std::vector<std::string> dropped;
  std::string why;
  if (!ParseStore(text, s.values, &dropped, &why)) {
    s.values.clear();
    SetAside(path, why);
    return;
  }
  if (!dropped.empty()) KeepDamagedCopy(path, text, dropped);
}

void Prefs::CloseFile() {
  if (S().held) Commit();
  S().path.clear();
}
const std::string& Prefs::Path() { return S().path; }

int32_t Prefs::GetInt(const std::string& key, int32_t defaultValue) {
  auto& v = S().values;
  auto it = v.find(key);
  return it == v.end() ? defaultValue : it->second;
}

int32_t Prefs::GetIntInRange(const std::string& key, int32_t defaultValue, int32_t min, int32_t max) {
  auto& s = S();
  auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  if (it->second >= min && it->second <= max) return it->second;
  if (s.warned.insert(key).second)
    Log::Warning("The stored \"" + Excerpt(key) + "\" is " + std::to_string(it->second) + ", outside " +
                 std::to_string(min) + " to " + std::to_string(max) + "; " + std::to_string(defaultValue) +
                 " is used instead");
  return defaultValue;
}

void Prefs::SetInt(const std::string& key, int32_t value) {
  auto& s = S();
  const auto [it, added] = s.values.try_emplace(key, value);
  // The value the file already holds is not written again (unless the last
  // write failed: then every change tries again).
  const bool same = !added && it->second == value;
  it->second = value;
  s.warned.erase(key);
  if (Trace::On()) Trace::Begin("prefs_set").Str("key", key).Int("value", value);
  if (!same || s.failing) Changed();
}

bool Prefs::HasKey(const std::string& key) { return S().values.count(key) != 0; }

void Prefs::DeleteKey(const std::string& key) {
  S().warned.erase(key);
  if (S().values.erase(key)) Changed();
}

void Prefs::DeleteAll() {
  S().values.clear();
  S().warned.clear();
  if (Trace::On()) Trace::Begin("prefs_clear");
  Changed();
}

const std::map<std::string, int32_t>& Prefs::All() { return S().values; }

bool Prefs::Unsaved() {
  const auto& s = S();
  return !s.path.empty() && (s.failing || s.leftAlone);
}

const std::string& Prefs::UnsavedReason() { return S().reason; }

void Prefs::Flush() {
  if (S().failing || S().held) Commit();
}

void Prefs::HoldWrites() { ++S().holding; }

void Prefs::ReleaseWrites() noexcept {
  auto& s = S();
  if (s.holding > 0) --s.holding;
  if (s.holding > 0 || !s.held) return;
  try {
    Commit();
  } catch (const std::exception& e) {
    // Out of memory while serialising: the values stay held for the next write.
    s.held = true;
    Log::Error(std::string("Could not write the persistent store: ") + e.what());
  }
}

void Prefs::Reset() { S() = PrefsState{}; }

void Prefs::SetCommitHook(CommitHook hook) { Hook() = std::move(hook); }

}  // namespace Engine
