// Times HttpRequest as a plain program, so that the same source measures the
// client's request on Linux (over libcurl) and on Windows or under wine (over
// the system's WinInet), against the same server:
//
//   request_timing URL [COUNT]
//
// One request warms the connection, then COUNT more are timed and their mean
// is printed in microseconds. Without COUNT the program makes one request
// and prints nothing but a failure: timing the whole process is the caller's.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "web/http_request.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: request_timing URL [COUNT]\n");
    return 2;
  }
  const Text url = argv[1];
  if (HttpRequest(url).empty()) {
    std::fprintf(stderr, "request_timing: no answer from %s\n", argv[1]);
    return 1;
  }
  if (argc == 2) return 0;
  const int count = std::atoi(argv[2]);
  if (count <= 0) return 2;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    if (HttpRequest(url).empty()) {
      std::fprintf(stderr, "request_timing: request %d had no answer\n", i + 1);
      return 1;
    }
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const double micros = std::chrono::duration<double, std::micro>(elapsed).count();
  std::printf("%.1f us per request (%d requests)\n", micros / count, count);
  return 0;
}
