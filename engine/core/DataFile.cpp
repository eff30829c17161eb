#include "engine/core/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <istream>
#include <system_error>

namespace Engine {

namespace {

std::string Reason(int err) { return std::generic_category().message(err); }

// The refusal for a file of this status; empty when it may be read.
std::string Judge(const struct stat& st, std::uintmax_t maxBytes) {
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
    return "it is larger than " + DataFile::LimitText(maxBytes) + ", the limit for a data file";
  return {};
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string DataFile::LimitText(std::uintmax_t maxBytes) {
  if (maxBytes >= (1u << 20) && maxBytes % (1u << 20) == 0) return std::to_string(maxBytes >> 20) + " MiB";
  if (maxBytes >= (1u << 10) && maxBytes % (1u << 10) == 0) return std::to_string(maxBytes >> 10) + " KiB";
  return std::to_string(maxBytes) + " bytes";
}

std::string DataFile::Refusal(const std::string& path, std::uintmax_t maxBytes) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return Reason(errno);
  return Judge(st, maxBytes);
}

DataFile::Result DataFile::Read(const std::string& path, std::uintmax_t maxBytes) {
  Result r;
  // The status first: opening a FIFO would wait for a writer.
  if (r.error = Refusal(path, maxBytes); !r.error.empty()) return r;
  // Not blocking, in case a FIFO took the file's place since.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    r.error = Reason(errno);
    return r;
  }
  struct stat st{};
  if (::fstat(fd.Get(), &st) != 0) {
    r.error = Reason(errno);
    return r;
  }
  if (r.error = Judge(st, maxBytes); !r.error.empty()) return r;
  // The size the status gives, then whatever the file grew by since (a file
  // in /proc says 0), up to one byte past the limit, which refuses it.
  r.text.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (;;) {
    if (got == r.text.size()) {
      if (r.text.size() > maxBytes) {
        r.error = "it is larger than " + LimitText(maxBytes) + ", the limit for a data file";
        r.text.clear();
        return r;
      }
      r.text.resize(std::min<std::uintmax_t>(r.text.size() * 2 + 4096, maxBytes + 1));
    }
    const ssize_t n = ::read(fd.Get(), r.text.data() + got, r.text.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = Reason(errno);
      r.text.clear();
      return r;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) {
    r.error = "it is larger than " + LimitText(maxBytes) + ", the limit for a data file";
    r.text.clear();
    return r;
  }
  r.text.resize(got);
  return r;
}

DataFile::Result DataFile::ReadStream(std::istream& in, std::uintmax_t maxBytes) {
  Result r;
  char buffer[16384];
  while (in) {
    in.read(buffer, sizeof buffer);
    const auto n = static_cast<std::uintmax_t>(in.gcount());
    if (r.text.size() + n > maxBytes) {
      r.text.clear();
      r.error = "it is larger than " + LimitText(maxBytes) + ", the limit for a data file";
      return r;
    }
    r.text.append(buffer, static_cast<size_t>(n));
  }
  if (in.bad()) {
    r.text.clear();
    r.error = "a read error";
  }
  return r;
}

std::optional<std::string> DataFile::ResolveInside(const std::string& folder, std::string_view entry,
                                                   std::string& why) {
  return Folder(folder).Resolve(entry, why);
}

DataFile::Folder::Folder(std::string folder) : folder_(std::move(folder)) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base = folder_.empty() ? fs::path(".") : fs::path(folder_);
  real_ = fs::weakly_canonical(fs::absolute(base, ec), ec).string();
  if (ec) error_ = Reason(ec.value());
  // Joining one plain part to a folder and normalising adds the part to what
  // the folder's own normal form joins it with; find that once.
  auto prefixOf = [](const fs::path& joined) {
    std::string s = joined.string();
    return s.ends_with("x") ? s.substr(0, s.size() - 1) : std::string();
  };
  namePrefix_ = folder_.empty() ? std::string() : prefixOf((base / "x").lexically_normal());
  realPrefix_ = prefixOf(fs::path(real_) / "x");
}

std::optional<std::string> DataFile::Folder::Resolve(std::string_view entry, std::string& why) const {
  namespace fs = std::filesystem;
  // A plain file name, as a pack's entries are: one status call, without
  // taking the path apart. A link, or anything unusual, takes the walk below.
  if (!entry.empty() && entry != "." && entry != ".." && error_.empty() &&
      entry.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos) {
    struct stat st{};
    const std::string at = realPrefix_ + std::string(entry);
    const bool found = ::lstat(at.c_str(), &st) == 0;
    if (found ? !S_ISLNK(st.st_mode) : errno == ENOENT || errno == ENOTDIR) return namePrefix_ + std::string(entry);
  }
  if (entry.empty()) {
    why = "is an empty path";
    return std::nullopt;
  }
  if (entry.find('\0') != std::string_view::npos) {
    why = "holds a NUL character";
    return std::nullopt;
  }
  const fs::path rel(entry);
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
    why = "is an absolute path";
    return std::nullopt;
  }
  const fs::path normal = rel.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..") {
    why = "leads out of the folder";
    return std::nullopt;
  }
  if (!error_.empty()) {
    why = error_;
    return std::nullopt;
  }
  const fs::path base = folder_.empty() ? fs::path(".") : fs::path(folder_);
  fs::path joined = (base / normal).lexically_normal();
  if (joined.filename().empty() && joined.has_parent_path()) joined = joined.parent_path();  // "folder/."
  const std::string resolved = folder_.empty() ? normal.string() : joined.string();
  // The folder's own path is real already, and a lexically normal entry has
  // no "..": only a symbolic link among the entry's parts that exist can lead
  // elsewhere. Past the first part that does not exist nothing is followed.
  bool linked = false;
  fs::path at(real_);
  for (const fs::path& part : normal) {
    if (part.empty() || part == ".") continue;
    at /= part;
    struct stat st{};
    if (::lstat(at.c_str(), &st) != 0) {
      linked = errno != ENOENT && errno != ENOTDIR;  // anything unusual takes the full walk
      break;
    }
    if (S_ISLNK(st.st_mode)) {
      linked = true;
      break;
    }
  }
  if (!linked) return resolved;
  // Symbolic links are followed as far as they exist; the result must still
  // lie under the folder's own real path.
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(fs::absolute(joined, ec), ec);
  if (ec) {
    why = Reason(ec.value());
    return std::nullopt;
  }
  const fs::path realBase(real_);
  auto b = realBase.begin();
  auto r = real.begin();
  for (; b != realBase.end() && !b->empty(); ++b, ++r)
    if (r == real.end() || *r != *b) {
      why = "leads out of the folder through a symbolic link";
      return std::nullopt;
    }
  return resolved;
}

}  // namespace Engine
