#pragma once
// Reading the program's data files (levels, packs, template catalogues, sound
// and theme tables, scene tunables, input scripts) safely, whoever names them.
//
// Only a regular file of at most a size limit is read. Anything else (a
// directory, a FIFO, a device such as /dev/zero, a socket) is refused from its
// status before it is opened, so nothing blocks and nothing is read without
// end; the file is then opened without blocking and checked again, in case it
// was replaced in between. A refusal says why in a few words that follow
// "cannot read the file: " ("No such file or directory", "Permission denied",
// "is a directory", ...).
//
// A pack, or any table naming further files, resolves its entries with
// ResolveInside: relative paths that stay inside the table's folder. A table
// of many entries resolves them through one Folder, which finds the folder's
// own real path once.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class DataFile {
 public:
  // 2 MiB: two orders of magnitude above the largest shipped file, and well
  // above a 200x200 board written with the widest cell tokens.
  static constexpr std::uintmax_t kMaxBytes = std::uintmax_t{2} << 20;

  struct Result {
    std::string text;
    // Why the file was refused; empty when `text` holds the whole file.
    std::string error;
    explicit operator bool() const { return error.empty(); }
  };

  // The whole file, or the reason it cannot be read.
  static Result Read(const std::string& path, std::uintmax_t maxBytes = kMaxBytes);

  // What a stream holds up to its end (standard input given as "-"), refused
  // once it passes the limit.
  static Result ReadStream(std::istream& in, std::uintmax_t maxBytes = kMaxBytes);

  // Why `path` would be refused, from its status alone (nothing is opened);
  // empty when it is a regular file within the limit.
  static std::string Refusal(const std::string& path, std::uintmax_t maxBytes = kMaxBytes);

  // `entry` as a path inside `folder` (lexically normal, "folder/entry"), or
  // nothing and the reason in `why` when it is empty, absolute, or leads out
  // of the folder by ".." or through a symbolic link. An empty `folder` is the
  // current one. Whether the file exists is left to Read.
  static std::optional<std::string> ResolveInside(const std::string& folder, std::string_view entry,
                                                  std::string& why);

  // ResolveInside for many entries of one folder. The folder's real path is
  // found when the Folder is made; an entry then costs one status call per
  // part of it that exists, and the full symbolic-link walk only when one of
  // those parts is a link.
  class Folder {
   public:
    explicit Folder(std::string folder);
    std::optional<std::string> Resolve(std::string_view entry, std::string& why) const;

   private:
    std::string folder_;
    std::string real_;   // the folder's real path (links followed as far as they exist)
    // What a plain file name (one part, no "." or "..") is joined to: for the
    // returned path and for its status under the real path.
    std::string namePrefix_, realPrefix_;
    std::string error_;  // why the real path could not be found; then every entry is refused
  };

  // The limit in words, for messages and documentation ("2 MiB").
  static std::string LimitText(std::uintmax_t maxBytes = kMaxBytes);
};

}  // namespace Engine
