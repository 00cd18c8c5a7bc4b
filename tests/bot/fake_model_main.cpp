// The fake model server as a program, for the end-to-end run: answers every
// chat completion with the text given on the command line, prints its port
// first, then one line per request received with the request body.
//
//   fake_model_server ANSWER
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "tests/bot/fake_model_server.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fake_model_server ANSWER\n");
    return 2;
  }
  const std::string answer = argv[1];
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  FakeModelServer server;
  bool started = server.Start([&answer](const ModelRequest& request) {
    std::printf("%s %s %s\n", request.method.c_str(), request.path.c_str(), request.body.c_str());
    std::fflush(stdout);
    return ModelReply{200, CompletionJson(answer)};
  });
  if (!started) {
    std::fprintf(stderr, "fake_model_server: cannot listen\n");
    return 1;
  }
  std::printf("listening on %s\n", server.BaseUrl().c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&stopSignals, &received);
  server.Stop();
  return 0;
}
