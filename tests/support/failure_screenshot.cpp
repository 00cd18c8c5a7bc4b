/*
 * Saves a PNG of what a test saw, but only once the running gtest test has failed, into a
 * directory that is created on demand. It returns the file's path and also prints it to stderr.
 */
#include "tests/support/failure_screenshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/png.h"

namespace test_shell {

std::string FailureDirectory() {
  // TOVI_TEST_FAILURE_DIR is set by the build to a folder of the build tree.
  const std::string dir = TOVI_TEST_FAILURE_DIR;
  std::error_code ignored;
  // The error-code overload never throws, so a directory that cannot be made is left for the later
  // write to run into.
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

std::string SaveScreenshotIfFailed(const std::string& prefix, const PixelView& view) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr || !testing::Test::HasFailure() || view.empty()) return {};
  std::string name = prefix + "_" + info->test_suite_name() + "." + info->name();
  for (char& c : name) {
    // For example, prefix "shot", suite "Draw/Param" and test "Fills 1" give
    // "shot_Draw_Param.Fills_1", so parameterised or spaced names still make one file name.
    if (c == '/' || c == '\\' || c == ' ') c = '_';
  }
  const std::string path = FailureDirectory() + "/" + name + ".png";
  if (!WriteFile(path, EncodePng(view))) return {};
  std::fprintf(stderr, "saved what the test saw to %s\n", path.c_str());
  return path;
}

}  // namespace test_shell
