// tovi-bot: a small local chatbot service for tovi-chat.
//
// Answers GET /bot?appid=tovi&userid=user&spoken=... over HTTPS on 127.0.0.1
// with UTF-8 JSON whose answer follows "text": ". The certificate is made on
// first start and kept in ${XDG_CACHE_HOME:-~/.cache}/tovi-bot/.
//
//   tovi-bot [--port N] [--verbose] [--upstream URL [--model NAME]
//            [--system-prompt TEXT] [--history N] [--timeout S]]
//
// Without --upstream the bot answers from its rules. With it, each sentence
// goes to URL/chat/completions of an OpenAI-compatible server, with the key
// in TOVI_BOT_API_KEY, when set, as a bearer token.
// --verbose prints the path and query of every request on standard output,
// and why a model gave no answer.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "bot/bot_service.h"
#include "bot/bridge.h"
#include "bot/self_signed_cert.h"
#include "bot/tls_server.h"

#ifndef TOVI_BOT_DEFAULT_PORT
#define TOVI_BOT_DEFAULT_PORT 18443
#endif

namespace {

constexpr int kCertificateDays = 825;
constexpr long kMaxHistory = 100;

bool MakeDirectories(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      std::string prefix = path.substr(0, at);
      if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

std::string CacheDirectory() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/tovi-bot";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/.cache/tovi-bot";
}

bool ParsePort(const char* text, int& port) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

bool ParseCount(const char* text, size_t& count) {
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < 0 || value > kMaxHistory) return false;
  count = static_cast<size_t>(value);
  return true;
}

// Seconds, a fraction allowed, from a tenth of a second to five minutes.
bool ParseSeconds(const char* text, std::chrono::milliseconds& duration) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value < 0.1 || value > 300)
    return false;
  duration = std::chrono::milliseconds(static_cast<long long>(value * 1000));
  return true;
}

void PrintUsage() {
  std::fprintf(stderr,
               "usage: tovi-bot [--port N] [--verbose] [--upstream URL [--model NAME]\n"
               "                [--system-prompt TEXT] [--history N] [--timeout S]]\n"
               "  --port N           listen on 127.0.0.1:N (default %d)\n"
               "  --upstream URL     answer through an OpenAI-compatible server, e.g.\n"
               "                     http://127.0.0.1:11434/v1; its key, if any, is read\n"
               "                     from TOVI_BOT_API_KEY\n"
               "  --model NAME       the model to ask for (default: the server's own)\n"
               "  --system-prompt T  the instructions sent first (default: short answers\n"
               "                     in the user's language)\n"
               "  --history N        exchanges remembered per user, 0 to %d (default 10)\n"
               "  --timeout S        seconds to wait for an answer (default 20)\n",
               TOVI_BOT_DEFAULT_PORT, static_cast<int>(kMaxHistory));
}

}  // namespace

int main(int argc, char** argv) {
  int port = TOVI_BOT_DEFAULT_PORT;
  bool verbose = false;
  std::string upstreamUrl;
  BridgeSettings bridging;
  bridging.systemPrompt = kDefaultSystemPrompt;
  bool bridgeOptionGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    if (arg == "--verbose") {
      verbose = true;
      continue;
    }
    if (value == nullptr) {
      ok = false;
    } else if (arg == "--port") {
      ok = ParsePort(value, port);
    } else if (arg == "--upstream") {
      upstreamUrl = value;
      ok = ParseUpstreamUrl(upstreamUrl, bridging.upstream);
    } else if (arg == "--model") {
      bridging.model = value;
      bridgeOptionGiven = true;
    } else if (arg == "--system-prompt") {
      bridging.systemPrompt = value;
      bridgeOptionGiven = true;
    } else if (arg == "--history") {
      ok = ParseCount(value, bridging.historyExchanges);
      bridgeOptionGiven = true;
    } else if (arg == "--timeout") {
      ok = ParseSeconds(value, bridging.timeout);
      bridgeOptionGiven = true;
    } else {
      ok = false;
    }
    if (!ok) {
      PrintUsage();
      return 2;
    }
    ++i;
  }
  if (bridgeOptionGiven && upstreamUrl.empty()) {
    std::fprintf(stderr,
                 "tovi-bot: --model, --system-prompt, --history and --timeout need --upstream\n");
    PrintUsage();
    return 2;
  }
  if (const char* key = std::getenv("TOVI_BOT_API_KEY"); key != nullptr) bridging.apiKey = key;
  // The key goes into a header line; a line break in it would end the line.
  for (unsigned char c : bridging.apiKey) {
    if (c < 0x20 || c == 0x7F) {
      std::fprintf(stderr, "tovi-bot: TOVI_BOT_API_KEY holds a control character\n");
      return 2;
    }
  }

  std::string folder = CacheDirectory();
  CertificateFiles files{folder + "/cert.pem", folder + "/key.pem"};
  if (!CertificateFilesUsable(files)) {
    std::string error;
    if (!MakeDirectories(folder) ||
        !MakeSelfSignedCertificate(files, kCertificateDays, kLocalCertificateNames, error)) {
      std::fprintf(stderr, "tovi-bot: cannot make a certificate in %s: %s\n", folder.c_str(),
                   error.empty() ? "cannot create the folder" : error.c_str());
      return 1;
    }
  }

  // SIGINT and SIGTERM are taken by sigwait below, on the main thread, so the
  // server can be stopped outside a signal handler. Threads started later
  // inherit the blocked mask. A client gone away shows as a failed write.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  TlsServer server;
  std::string error;
  if (!server.Bind(files.certificatePath, files.keyPath, "127.0.0.1", port, error)) {
    std::fprintf(stderr, "tovi-bot: cannot listen on 127.0.0.1:%d: %s\n", port, error.c_str());
    return 1;
  }
  std::unique_ptr<Bridge> bridge;
  if (!upstreamUrl.empty()) bridge = std::make_unique<Bridge>(bridging);
  BotService service{bridge.get(), verbose, stdout};
  std::thread serving([&server, &service] {
    server.Run([&service](const RequestHead& head) { return BotReply(service, head); },
               ServerLimits{});
  });
  std::printf("tovi-bot listening on https://127.0.0.1:%d\n", port);
  if (bridge != nullptr) {
    std::printf("tovi-bot answering through %s%s%s%s\n", upstreamUrl.c_str(),
                bridging.model.empty() ? "" : " with model ", bridging.model.c_str(),
                bridging.apiKey.empty() ? "" : " (key from TOVI_BOT_API_KEY)");
  }
  std::fflush(stdout);

  int received = 0;
  sigwait(&stopSignals, &received);
  server.Stop();
  serving.join();
  return 0;
}
