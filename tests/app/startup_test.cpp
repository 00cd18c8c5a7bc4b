// Start-up: the carried files are written next to the program only when
// missing, the program directory becomes the current one, and ReadWholeFile
// reads what is there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/carried_file_writing.h"
#include "app/carried_files.h"
#include "app/read_whole_file.h"
#include "app/startup.h"
#include "tests/app/run_program.h"

namespace fs = std::filesystem;

// The start-up routine hands over to the main window; here it has none.
void RunMainWindow() {}

namespace {

std::string CarriedLibraryBytes() {
  return std::string(reinterpret_cast<const char*>(kCarriedLibrary), kCarriedLibraryLength);
}
std::string CarriedThemeBytes() {
  return std::string(reinterpret_cast<const char*>(kCarriedTheme), kCarriedThemeLength);
}

// A copy of the probe (the real start sequence, a stand-in window) in a fresh
// program directory.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDirectory("tovi-startup-");
    ASSERT_FALSE(dir_.empty());
    elsewhere_ = MakeTempDirectory("tovi-elsewhere-");
    CopyExecutable(TestProgramDirectory() + "/app_startup_probe", dir_ + "/tovi-chat");
  }
  void TearDown() override {
    RemoveTree(dir_);
    RemoveTree(elsewhere_);
  }
  ProgramRun Start() {
    ProgramRun run = RunProgram(dir_ + "/tovi-chat", {}, elsewhere_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
  }
  std::string Library() const { return dir_ + "/libexdui.dll"; }
  std::string Theme() const { return dir_ + "/Default.ext"; }

  std::string dir_;
  std::string elsewhere_;
};

TEST(CarriedFiles, AreTheBuiltLibraryAndTheme) {
  // Compared as a whole, reported by size: the bytes would flood the log.
  const std::string built = ReadFileBytes(TestProgramDirectory() + "/libexdui.dll");
  EXPECT_TRUE(CarriedLibraryBytes() == built)
      << "carried " << kCarriedLibraryLength << " bytes, built " << built.size();
  ASSERT_GE(kCarriedThemeLength, 4);
  EXPECT_EQ(CarriedThemeBytes().substr(0, 4), "EXPK");
  // An ELF shared object, loadable by the binding.
  EXPECT_EQ(CarriedLibraryBytes().substr(0, 4),
            "\x7F"
            "ELF");
  EXPECT_EQ(kCarriedLibrary[kCarriedLibraryLength], 0);
}

TEST_F(StartupTest, WritesBothFilesWhenMissing) {
  ProgramRun run = Start();
  EXPECT_TRUE(ReadFileBytes(Library()) == CarriedLibraryBytes());
  EXPECT_TRUE(ReadFileBytes(Theme()) == CarriedThemeBytes());
  EXPECT_EQ(ReadFileBytes(Theme()).substr(0, 4), "EXPK");
  EXPECT_NE(run.out.find("theme=" + std::to_string(kCarriedThemeLength) + ":EXPK"),
            std::string::npos)
      << run.out;
}

TEST_F(StartupTest, RunsInTheProgramDirectoryWhenStartedElsewhere) {
  ProgramRun run = Start();
  EXPECT_NE(run.out.find("cwd=" + fs::canonical(dir_).string() + "\n"), std::string::npos)
      << run.out;
}

TEST_F(StartupTest, LeavesExistingDifferentFilesUntouched) {
  WriteFileBytes(Library(), "not the carried library");
  WriteFileBytes(Theme(), "EXPK but another theme");
  ProgramRun run = Start();
  EXPECT_EQ(ReadFileBytes(Library()), "not the carried library");
  EXPECT_EQ(ReadFileBytes(Theme()), "EXPK but another theme");
  // The theme that is there is the one the window reads.
  EXPECT_NE(run.out.find("theme=22:EXPK"), std::string::npos) << run.out;
}

TEST_F(StartupTest, WritesOnlyTheMissingTheme) {
  WriteFileBytes(Library(), "old library");
  const auto before = fs::last_write_time(Library());
  Start();
  EXPECT_EQ(ReadFileBytes(Library()), "old library");
  EXPECT_EQ(fs::last_write_time(Library()), before);
  EXPECT_TRUE(ReadFileBytes(Theme()) == CarriedThemeBytes());
}

TEST_F(StartupTest, WritesOnlyTheMissingLibrary) {
  WriteFileBytes(Theme(), "EXPKmine");
  Start();
  EXPECT_TRUE(ReadFileBytes(Library()) == CarriedLibraryBytes());
  EXPECT_EQ(ReadFileBytes(Theme()), "EXPKmine");
}

TEST_F(StartupTest, ADirectoryOfTheLibrarysNameCountsAsPresent) {
  fs::create_directory(Library());
  Start();
  EXPECT_TRUE(fs::is_directory(Library()));
  EXPECT_TRUE(fs::is_empty(Library()));
  EXPECT_TRUE(ReadFileBytes(Theme()) == CarriedThemeBytes());
}

TEST_F(StartupTest, ADirectoryOfTheThemesNameCountsAsPresentAndReadsEmpty) {
  fs::create_directory(Theme());
  ProgramRun run = Start();
  EXPECT_TRUE(fs::is_directory(Theme()));
  EXPECT_NE(run.out.find("theme=0:"), std::string::npos) << run.out;
}

// ---- Writes that fail: each is reported, none leaves a partial file ----

// Runs the copied probe through the shell, which first sets `limits`.
ProgramRun StartLimited(const std::string& dir, const std::string& limits,
                        const std::string& elsewhere) {
  return RunProgram("/bin/sh", {"-c", limits + "; exec \"$0\"", dir + "/tovi-chat"}, elsewhere);
}

// A file size limit stops a write part-way, as a full disk does: the file
// that fails must not be there at all, and the next start writes it whole.
struct SizeLimitCase {
  const char* name;
  int limitBlocks;  // of 512 bytes, as the shell's ulimit -f counts them
  bool themeWritten;
};

void PrintTo(const SizeLimitCase& row, std::ostream* out) {
  *out << row.name;
}

class CarriedWriteLimitTest : public StartupTest,
                              public ::testing::WithParamInterface<SizeLimitCase> {};

TEST_P(CarriedWriteLimitTest, AFailedWriteLeavesNoPartialFile) {
  const SizeLimitCase& row = GetParam();
  ASSERT_LT(row.limitBlocks * 512, kCarriedLibraryLength);
  // Ignoring SIGXFSZ makes an over-long write fail with EFBIG instead of
  // killing the process.
  ProgramRun run =
      StartLimited(dir_, "trap '' XFSZ; ulimit -f " + std::to_string(row.limitBlocks), elsewhere_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(fs::exists(Library())) << fs::file_size(Library()) << " bytes were left";
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("libexdui.dll: File too large\n"), std::string::npos) << run.err;
  EXPECT_EQ(fs::exists(Theme()), row.themeWritten);
  if (row.themeWritten) {
    EXPECT_TRUE(ReadFileBytes(Theme()) == CarriedThemeBytes());
  }
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << "a temporary file was left: " << entry.path();
  }
  Start();
  EXPECT_TRUE(ReadFileBytes(Library()) == CarriedLibraryBytes());
  EXPECT_TRUE(ReadFileBytes(Theme()) == CarriedThemeBytes());
}

INSTANTIATE_TEST_SUITE_P(Limits, CarriedWriteLimitTest,
                         ::testing::Values(SizeLimitCase{"NothingFits", 0, false},
                                           SizeLimitCase{"HalfTheLibraryFits", 187, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, AReadOnlyProgramDirectoryIsReportedFileByFile) {
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  // Root overrides file permissions: it runs the probe without that right.
  ProgramRun run =
      geteuid() != 0
          ? RunProgram(dir_ + "/tovi-chat", {}, elsewhere_)
          : RunProgram("/usr/bin/setpriv",
                       {"--bounding-set=-dac_override,-dac_read_search", dir_ + "/tovi-chat"},
                       elsewhere_);
  fs::permissions(dir_, fs::perms::owner_all);
  if (run.exitCode == 127 || run.err.find("setpriv") != std::string::npos) {
    GTEST_SKIP() << "cannot drop the file permission override: " << run.err;
  }
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("libexdui.dll: Permission denied\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Default.ext: Permission denied\n"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(Library()));
  EXPECT_FALSE(fs::exists(Theme()));
}

TEST_F(StartupTest, ATemporaryFileLeftByAnEarlierStartIsWrittenOver) {
  WriteFileBytes(Library() + ".tmp", "half a library from a start that was cut off");
  Start();
  EXPECT_TRUE(ReadFileBytes(Library()) == CarriedLibraryBytes());
  EXPECT_FALSE(fs::exists(Library() + ".tmp"));
}

TEST_F(StartupTest, AFailedWriteNamesTheFileAndTheReason) {
  // A directory in the way of the temporary file makes the write fail.
  fs::create_directory(Theme() + ".tmp");
  ProgramRun run = Start();
  EXPECT_NE(run.err.find("Default.ext: Is a directory\n"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(fs::exists(Theme()));
  EXPECT_TRUE(ReadFileBytes(Library()) == CarriedLibraryBytes());
}

// ---- WriteFileWhole, in this process ----

class WriteFileWholeTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDirectory("tovi-write-"); }
  void TearDown() override { RemoveTree(dir_); }
  std::string dir_;
  std::string reason_;
};

TEST_F(WriteFileWholeTest, WritesEveryByteAndLeavesNoTemporaryFile) {
  const std::string content("EXPK\0\x01\xFF", 7);
  ASSERT_TRUE(WriteFileWhole(Text(dir_ + "/f.bin"), Bytes(content), &reason_)) << reason_;
  EXPECT_EQ(ReadFileBytes(dir_ + "/f.bin"), content);
  ASSERT_TRUE(WriteFileWhole(Text(dir_ + "/empty"), Bytes(), &reason_)) << reason_;
  EXPECT_TRUE(fs::is_regular_file(dir_ + "/empty"));
  EXPECT_EQ(fs::file_size(dir_ + "/empty"), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(WriteFileWholeTest, NeverReplacesAFileThatAppearedMeanwhile) {
  WriteFileBytes(dir_ + "/f.bin", "someone else's");
  EXPECT_FALSE(WriteFileWhole(Text(dir_ + "/f.bin"), Bytes(std::string("mine")), &reason_));
  EXPECT_EQ(reason_, "File exists");
  EXPECT_EQ(ReadFileBytes(dir_ + "/f.bin"), "someone else's");
  EXPECT_FALSE(fs::exists(dir_ + "/f.bin.tmp"));
}

TEST_F(WriteFileWholeTest, AMissingFolderOrNoNameGivesAReason) {
  EXPECT_FALSE(WriteFileWhole(Text(dir_ + "/missing/f.bin"), Bytes(std::string("x")), &reason_));
  EXPECT_EQ(reason_, "No such file or directory");
  EXPECT_FALSE(WriteFileWhole(Text(), Bytes(std::string("x")), &reason_));
  EXPECT_FALSE(reason_.empty());
}

// ---- ReadWholeFile, in this process ----

class ReadWholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDirectory("tovi-read-"); }
  void TearDown() override { RemoveTree(dir_); }
  static Bytes Read(const std::string& path) { return ReadWholeFile(AnsiToWide(Text(path))); }
  std::string dir_;
};

TEST_F(ReadWholeFileTest, ReadsAWholeFileWithZeroBytes) {
  std::string content("EXPK\0\x01\xFF tail", 11);
  WriteFileBytes(dir_ + "/f.bin", content);
  EXPECT_EQ(Read(dir_ + "/f.bin").str(), content);
}

TEST_F(ReadWholeFileTest, MissingAndEmptyFilesGiveEmptyBytes) {
  EXPECT_EQ(BytesLength(Read(dir_ + "/absent")), 0);
  WriteFileBytes(dir_ + "/empty", "");
  EXPECT_EQ(BytesLength(Read(dir_ + "/empty")), 0);
  EXPECT_EQ(BytesLength(Read(dir_)), 0) << "a directory is not a file to read";
  EXPECT_EQ(BytesLength(ReadWholeFile(Bytes())), 0);
}

TEST_F(ReadWholeFileTest, AFileOfTwoGibibytesGivesEmptyBytes) {
  // Sparse: the size is what matters, not the disk space.
  std::string path = dir_ + "/huge";
  int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  int truncated = ftruncate(fd, off_t{1} << 31);
  close(fd);
  if (truncated != 0) GTEST_SKIP() << "the file system cannot hold a sparse 2 GiB file";
  EXPECT_EQ(BytesLength(Read(path)), 0);
}

TEST_F(ReadWholeFileTest, AShortReadGivesTheDeliveredBytes) {
  // Files of the kernel's sysfs report a size of a whole page but deliver
  // only their short content: a real read that stops before the size.
  std::string found;
  for (const char* candidate :
       {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/kernel/profiling", "/sys/power/state",
        "/sys/devices/system/cpu/online", "/sys/kernel/uevent_seqnum"}) {
    struct stat info {};
    if (stat(candidate, &info) == 0 && info.st_size > 0 && access(candidate, R_OK) == 0) {
      std::string content = ReadFileBytes(candidate);
      if (!content.empty() && content.size() < static_cast<size_t>(info.st_size)) {
        found = candidate;
        break;
      }
    }
  }
  if (found.empty()) GTEST_SKIP() << "no readable sysfs file reports more than it holds";
  Bytes read = Read(found);
  EXPECT_GT(BytesLength(read), 0);
  EXPECT_EQ(read.str(), ReadFileBytes(found));
}

TEST_F(ReadWholeFileTest, ANameWithoutItsZeroCharacterIsStillRead) {
  WriteFileBytes(dir_ + "/t", "abc");
  Bytes wide = AnsiToWide(Text(dir_ + "/t"));
  Bytes unterminated = BytesLeft(wide, BytesLength(wide) - 2);
  EXPECT_EQ(ReadWholeFile(unterminated).str(), "abc");
}

}  // namespace
