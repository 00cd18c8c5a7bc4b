// The one place tests save what they saw when they fail: a PNG under the
// build tree (test-failures/), named after the test, never in the current
// directory.
#pragma once

#include <string>

#include "tests/support/pixels.h"

namespace test_shell {

// The directory failure screenshots go to (made on first use).
std::string FailureDirectory();
// When the running test has failed, writes the view as
// <FailureDirectory()>/<prefix>_<suite>.<test>.png and returns its path;
// otherwise writes nothing and returns "".
std::string SaveScreenshotIfFailed(const std::string& prefix, const PixelView& view);

}  // namespace test_shell
