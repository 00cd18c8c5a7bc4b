// The real client at start: a carried library that was cut short is refused
// with one line instead of crashing the loader, and a start without any
// display says so instead of running with no window.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/run_program.h"
#include "ui/posix/library_file_check.h"

namespace fs = std::filesystem;

namespace {

const std::string kElfMagic = ELFMAG;

std::string BuiltLibrary() {
  return ReadFileBytes(TestProgramDirectory() + "/libexdui.dll");
}

// Where the last loadable segment of the built (64-bit) library ends.
size_t EndOfLoadableSegments(const std::string& library) {
  Elf64_Ehdr header;
  std::memcpy(&header, library.data(), sizeof header);
  size_t end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, library.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) end = std::max<size_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

class StartupClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDirectory("tovi-client-");
    ASSERT_FALSE(dir_.empty());
    runtime_ = MakeTempDirectory("tovi-runtime-");
    CopyExecutable(TestProgramDirectory() + "/tovi-chat", dir_ + "/tovi-chat");
  }
  void TearDown() override {
    RemoveTree(dir_);
    RemoveTree(runtime_);
  }
  // No display and no video driver asked for, unless the test gives one. The
  // session's runtime folder is there but empty, as in a session whose
  // display is gone (without one the display library adds a line of its own).
  ProgramRun Start(std::vector<std::string> environment = {}) {
    environment.insert(environment.begin(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                             "XDG_RUNTIME_DIR=" + runtime_});
    return RunProgram(dir_ + "/tovi-chat", {}, "/", environment, 30);
  }
  static void ExpectOneLine(const ProgramRun& run, int exitCode, const std::string& mustSay) {
    EXPECT_FALSE(run.timedOut) << "the client ran on without a word";
    EXPECT_EQ(run.exitCode, exitCode) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(mustSay), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  std::string Library() const { return dir_ + "/libexdui.dll"; }
  std::string dir_;
  std::string runtime_;
};

// ---- A damaged library ----

struct CutCase {
  const char* name;
  size_t (*keep)(const std::string& library);  // bytes of the built library kept
};

const CutCase kCuts[] = {
    {"Empty", [](const std::string&) -> size_t { return 0; }},
    {"ThreeBytes", [](const std::string&) -> size_t { return 3; }},
    {"IdentOnly", [](const std::string&) -> size_t { return EI_NIDENT; }},
    {"HeaderWithoutProgramHeaders",
     [](const std::string&) -> size_t { return sizeof(Elf64_Ehdr); }},
    {"Half", [](const std::string& library) { return library.size() / 2; }},
    {"LastSegmentShortByOneByte",
     [](const std::string& library) { return EndOfLoadableSegments(library) - 1; }},
};

void PrintTo(const CutCase& row, std::ostream* out) {
  *out << row.name;
}

class DamagedLibraryTest : public StartupClientTest,
                           public ::testing::WithParamInterface<CutCase> {};

TEST_P(DamagedLibraryTest, IsRefusedWithOneLineAndLeftInPlace) {
  const std::string library = BuiltLibrary();
  const std::string cut = library.substr(0, GetParam().keep(library));
  WriteFileBytes(Library(), cut);
  EXPECT_FALSE(SharedObjectIsComplete(Library()));
  ProgramRun run = Start();
  ExpectOneLine(run, 2, Library() + " is damaged");
  EXPECT_NE(run.err.find("delete it"), std::string::npos) << run.err;
  // A file that exists is never replaced, not even a damaged one.
  EXPECT_TRUE(ReadFileBytes(Library()) == cut);
}

INSTANTIATE_TEST_SUITE_P(Cuts, DamagedLibraryTest, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SharedObjectIsComplete, OnlyAnElfFileCutShortIsDamaged) {
  const std::string dir = MakeTempDirectory("tovi-elf-");
  const std::string library = BuiltLibrary();
  const size_t end = EndOfLoadableSegments(library);
  ASSERT_GT(end, 0u);
  // An ELF file whose program header table lies past its end.
  std::string farTable = library.substr(0, sizeof(Elf64_Ehdr));
  Elf64_Ehdr header;
  std::memcpy(&header, farTable.data(), sizeof header);
  header.e_phoff = ~Elf64_Off{0} - 8;
  std::memcpy(farTable.data(), &header, sizeof header);
  // A 32-bit header cut short.
  std::string short32 = library.substr(0, 40);
  short32[EI_CLASS] = ELFCLASS32;
  const struct {
    const char* name;
    std::string content;
    bool complete;
  } rows[] = {
      {"whole", library, true},
      {"segments-only", library.substr(0, end), true},
      {"segments-short", library.substr(0, end - 1), false},
      {"far-table", farTable, false},
      {"short-32-bit", short32, false},
      {"unknown-class", kElfMagic + std::string("\x09\x01") + std::string(100, '\0'), false},
      {"not-elf", std::string("MZ\x90\0 another format", 20), true},
      {"one-byte", std::string("\x7F"), false},
  };
  for (const auto& row : rows) {
    WriteFileBytes(dir + "/" + row.name, row.content);
    EXPECT_EQ(SharedObjectIsComplete(dir + "/" + row.name), row.complete) << row.name;
  }
  // Missing files and directories are the loader's to refuse, with its reason.
  EXPECT_TRUE(SharedObjectIsComplete(dir + "/absent"));
  EXPECT_TRUE(SharedObjectIsComplete(dir));
  RemoveTree(dir);
}

TEST_F(StartupClientTest, AWholeLibraryIsNotRefused) {
  // Written by the client itself, then found complete on the next start: the
  // start gets past the check to the window, which cannot be made here.
  ExpectOneLine(Start(), 1, "cannot make the window");
  ExpectOneLine(Start(), 1, "cannot make the window");
  EXPECT_TRUE(ReadFileBytes(Library()) == BuiltLibrary());
}

// ---- No window ----

struct NoWindowCase {
  const char* name;
  std::vector<std::string> environment;
  const char* reasonSays;
};

void PrintTo(const NoWindowCase& row, std::ostream* out) {
  *out << row.name;
}

class NoWindowTest : public StartupClientTest,
                     public ::testing::WithParamInterface<NoWindowCase> {};

TEST_P(NoWindowTest, IsReportedWithTheLibrarysReason) {
  ProgramRun run = Start(GetParam().environment);
  ExpectOneLine(run, 1, "tovi-chat: cannot make the window: no video driver could start: ");
  EXPECT_NE(run.err.find(GetParam().reasonSays), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, NoWindowTest,
    ::testing::Values(NoWindowCase{"NoDisplayAtAll", {}, "available"},
                      NoWindowCase{"AnUnreachableDisplay", {"DISPLAY=:97"}, "available"},
                      NoWindowCase{
                          "AnUnknownDriver", {"SDL_VIDEODRIVER=nosuchdriver"}, "nosuchdriver"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
