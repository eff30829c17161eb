#include "engine/core/DataFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Engine::DataFile;

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ostra-datafile-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "pack" / "sub");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir_;
};

TEST_F(DataFileTest, ReadsRegularFilesWholeUpToTheLimit) {
  const std::string text = std::string("{\"a\": 1}\n") + std::string(1, '\0') + "tail";
  auto r = DataFile::Read(Write("a.json", text));
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.text, text);

  EXPECT_TRUE(DataFile::Read(Write("empty.json", "")));
  const std::string path = Write("ten.json", std::string(10, 'x'));
  EXPECT_TRUE(DataFile::Read(path, 10));
  EXPECT_EQ(DataFile::Read(path, 9).error, "it is larger than 9 bytes, the limit for a data file");
  EXPECT_EQ(DataFile::LimitText(), "2 MiB");

  // A file whose status says 0 bytes is read to its end all the same, and
  // still within the limit.
  auto proc = DataFile::Read("/proc/self/status");
  ASSERT_TRUE(proc) << proc.error;
  EXPECT_NE(proc.text.find("Name:"), std::string::npos);
  EXPECT_EQ(DataFile::Read("/proc/self/status", 16).error, "it is larger than 16 bytes, the limit for a data file");
}

// Everything that is not a regular file is refused from its status, so a FIFO
// without a writer or an endless device returns at once.
TEST_F(DataFileTest, RefusesWhatIsNoRegularFileBeforeOpeningIt) {
  const std::string fifo = (dir_ / "fifo.json").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {(dir_ / "missing.json").string(), "No such file or directory"},
      {(dir_ / "pack").string(), "is a directory"},
      {fifo, "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
      {"", "No such file or directory"},
  };
  for (const Case& c : cases) {
    auto r = DataFile::Read(c.path);
    EXPECT_FALSE(r) << c.path;
    EXPECT_EQ(r.error, c.error) << c.path;
    EXPECT_TRUE(r.text.empty()) << c.path;
    EXPECT_EQ(DataFile::Refusal(c.path), c.error) << c.path;
  }
  // A link to a device is judged by what it leads to.
  fs::create_symlink("/dev/zero", dir_ / "zero.json");
  EXPECT_EQ(DataFile::Read((dir_ / "zero.json").string()).error, "is not a regular file");
}

TEST_F(DataFileTest, SaysWhyAnUnreadableFileIsRefused) {
  const std::string path = Write("secret.json", "{}");
  fs::permissions(path, fs::perms::none);
  if (::geteuid() != 0) {
    EXPECT_EQ(DataFile::Read(path).error, "Permission denied");
    return;
  }
  // Root reads any file: the read is made by a child that gave up root.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(DataFile::Read(path).error == "Permission denied" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not give up root; 1: another reason than \"Permission denied\"";
}

TEST_F(DataFileTest, ResolvesEntriesInsideTheirFolderOnly) {
  fs::create_symlink(dir_, dir_ / "pack" / "up");
  fs::create_symlink(dir_ / "pack" / "sub", dir_ / "pack" / "alias");
  // Links below a real part of the entry, to a folder and to a file outside.
  fs::create_symlink(dir_, dir_ / "pack" / "sub" / "out");
  fs::create_symlink(Write("secret.json", "{}"), dir_ / "pack" / "sub" / "secret.json");
  // Plain names that are links: out of the folder, and to a file inside it.
  fs::create_symlink(dir_ / "secret.json", dir_ / "pack" / "out.json");
  fs::create_symlink(dir_ / "pack" / "sub" / "003.json", dir_ / "pack" / "in.json");
  // The same folder named through a link of its own.
  fs::create_symlink(dir_ / "pack", dir_ / "linked-pack");
  struct Case {
    std::string entry;
    std::string resolved;  // relative to the folder; empty when refused
    std::string why;
  } cases[] = {
      {"001.json", "001.json", ""},
      {"missing.json", "missing.json", ""},
      {"in.json", "in.json", ""},
      {"...", "...", ""},
      {"out.json", "", "leads out of the folder through a symbolic link"},
      {"up", "", "leads out of the folder through a symbolic link"},
      {"sub/../002.json", "002.json", ""},
      {"./sub/003.json", "sub/003.json", ""},
      {"alias/004.json", "alias/004.json", ""},
      {"sub/missing/005.json", "sub/missing/005.json", ""},
      {"", "", "is an empty path"},
      {"/etc/passwd", "", "is an absolute path"},
      {"/dev/zero", "", "is an absolute path"},
      {"../outside.json", "", "leads out of the folder"},
      {"sub/../../../etc/passwd", "", "leads out of the folder"},
      {"up/secret.json", "", "leads out of the folder through a symbolic link"},
      {"sub/out/secret.json", "", "leads out of the folder through a symbolic link"},
      {"sub/secret.json", "", "leads out of the folder through a symbolic link"},
      {std::string("a\0b", 3), "", "holds a NUL character"},
  };
  for (const std::string& folder : {(dir_ / "pack").string(), (dir_ / "linked-pack").string(),
                                    (dir_ / "pack").string() + "/", (dir_ / "pack" / ".").string(),
                                    (dir_ / "pack" / "sub" / "..").string()}) {
    // One entry at a time, and many through one folder.
    const DataFile::Folder shared(folder);
    for (const Case& c : cases) {
      std::string why, sharedWhy;
      const auto p = DataFile::ResolveInside(folder, c.entry, why);
      const auto q = shared.Resolve(c.entry, sharedWhy);
      if (c.resolved.empty()) {
        EXPECT_FALSE(p) << folder << " " << c.entry;
        EXPECT_FALSE(q) << folder << " " << c.entry;
        EXPECT_EQ(why, c.why) << folder << " " << c.entry;
        EXPECT_EQ(sharedWhy, c.why) << folder << " " << c.entry;
      } else {
        ASSERT_TRUE(p) << folder << " " << c.entry << ": " << why;
        ASSERT_TRUE(q) << folder << " " << c.entry << ": " << sharedWhy;
        EXPECT_EQ(*p, (fs::path(folder) / c.resolved).lexically_normal().string()) << folder << " " << c.entry;
        EXPECT_EQ(*q, *p);
      }
    }
  }
  // The current folder when the table stands in it.
  std::string why;
  EXPECT_EQ(DataFile::ResolveInside("", "a/../b.json", why).value_or("?"), "b.json");
  EXPECT_FALSE(DataFile::ResolveInside("", "../b.json", why));
}

}  // namespace
