// A tovi-bot process for tests: started with its own cache folder on a
// chosen port, asked through the client's own HTTP request, stopped by
// SIGTERM, with everything it printed kept.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

class RunningBot {
 public:
  // Starts tovi-bot --port `port` with `args`, and `environment` entries
  // ("NAME=value") set; waits for its first line.
  RunningBot(const std::string& cache, int port, const std::vector<std::string>& args = {},
             const std::vector<std::string>& environment = {});
  ~RunningBot();
  // SIGTERM, then the exit status (-1 when it had to be killed).
  int Stop();
  const std::string& Banner() const { return banner_; }
  // The body the client's request routine reads for a sentence given as
  // percent escapes.
  std::string Ask(const std::string& spokenEscapes) const;
  // Everything printed on standard output and error after the first line;
  // complete once Stop has returned.
  std::string Output();

 private:
  int port_;
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  std::string banner_;
  bool stopped_ = false;
};

// A port that was free a moment ago.
int FreePort();
