// Runs a program in a chosen working directory and collects what it says.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_files.h"

struct ProgramRun {
  int exitCode = -1;  // -1 when the program did not exit by itself
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs `program` with `args` from `workingDirectory`, with the environment
// changed by `environment` ("NAME=value" sets, "NAME" alone removes); kills it
// after `timeoutSeconds`.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingDirectory,
                      const std::vector<std::string>& environment = {}, int timeoutSeconds = 20);
