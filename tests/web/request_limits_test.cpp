// HttpRequest against hostile servers on 127.0.0.1, over HTTP and HTTPS: a
// server that never answers, one that answers a byte at a time, one that
// sends without end, one that resets the connection. Each must give the
// empty result within its bound, and the next request must be answered.
// The limits are shortened so that every bound is under two seconds.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/wininet.h"
#include "tests/support/local_http_server.h"
#include "tests/web/local_servers.h"
#include "web/http_request.h"
#include "web/request_limits.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int kShortWholeMs = 700;
constexpr int kShortConnectMs = 500;
constexpr DWORD kShortTransferMs = 800;
constexpr DWORD kLongTransferMs = 60000;
constexpr int64_t kSmallCap = 1 << 20;
// Slack for the layer's 100 ms polling and a busy machine.
constexpr int kSlackMs = 1500;
// Timers of the layer below may round a limit down by a few milliseconds.
constexpr int kEarlyMs = 50;

// Sets the limits a case asks for and puts the usual ones back afterwards.
class ScopedLimits {
 public:
  ScopedLimits(const HttpRequestLimits& limits, DWORD transferMs) {
    SetHttpRequestLimits(limits);
    SetWinInetTransferLimit(transferMs);
  }
  ~ScopedLimits() {
    SetHttpRequestLimits(HttpRequestLimits());
    SetWinInetTransferLimit(30000);
  }
};

// The server's behaviour for the path "/bot"; every other path answers
// "ok" at once, so that the request after the fault shows the client is
// free again.
enum class Fault { TrickledBody, EndlessBody, BodyAtCap, BodyPastCap };

void Serve(httplib::Server& server, Fault fault) {
  server.Get("/next", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"text\": \"ok\"}", "application/json");
  });
  server.Get("/bot", [fault](const httplib::Request&, httplib::Response& res) {
    switch (fault) {
      case Fault::TrickledBody:
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
          std::this_thread::sleep_for(milliseconds(50));
          return sink.write("t", 1);
        });
        break;
      case Fault::EndlessBody:
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
          static const std::string block(64 * 1024, 'e');
          return sink.write(block.data(), block.size());
        });
        break;
      case Fault::BodyAtCap:
        res.set_content(std::string(kSmallCap, 'c'), "application/octet-stream");
        break;
      case Fault::BodyPastCap:
        res.set_content(std::string(kSmallCap + 1, 'c'), "application/octet-stream");
        break;
    }
  });
}

struct FaultCase {
  const char* name;
  Fault fault;
  int64_t expectedLength;  // of the body; 0 for a failed request
  int atLeastMs;           // the fault must not end before this
};

class RequestLimitsTest : public ::testing::TestWithParam<std::tuple<bool, FaultCase>> {};

TEST_P(RequestLimitsTest, FaultEndsWithinItsBoundAndTheNextRequestIsAnswered) {
  auto [secure, testCase] = GetParam();
  LocalHttpServer server({.secure = secure});
  Serve(server.server(), testCase.fault);
  ASSERT_TRUE(server.Start());
  ScopedLimits limits(
      {.wholeRequestMs = kShortWholeMs, .connectMs = kShortConnectMs, .bodyCapBytes = kSmallCap},
      kLongTransferMs);

  Text headers;
  auto start = steady_clock::now();
  Bytes body = HttpRequest(server.Origin() + "/bot", {.responseHeaders = &headers});
  auto elapsed = steady_clock::now() - start;
  EXPECT_EQ(body.str().size(), static_cast<size_t>(testCase.expectedLength));
  EXPECT_LT(elapsed, milliseconds(kShortWholeMs + kSlackMs));
  EXPECT_GE(elapsed, milliseconds(testCase.atLeastMs - kEarlyMs));
  // A failed read still leaves the headers the server sent.
  EXPECT_NE(headers.str().find("HTTP/1.1 200"), std::string::npos) << headers.str();

  Bytes next = HttpRequest(server.Origin() + "/next");
  EXPECT_EQ(next.str(), "{\"text\": \"ok\"}");
}

INSTANTIATE_TEST_SUITE_P(
    HttpAndHttps, RequestLimitsTest,
    ::testing::Combine(::testing::Values(false, true),
                       ::testing::Values(
                           // Bytes keep coming, so only the whole request's deadline ends it.
                           FaultCase{"TrickledBodyEndsAtTheDeadline", Fault::TrickledBody, 0,
                                     kShortWholeMs},
                           FaultCase{"EndlessBodyEndsAtTheCap", Fault::EndlessBody, 0, 0},
                           FaultCase{"BodyAtTheCapIsKeptWhole", Fault::BodyAtCap, kSmallCap, 0},
                           FaultCase{"BodyOneBytePastTheCapIsDropped", Fault::BodyPastCap, 0, 0})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) ? "Https" : "Http") + std::get<1>(info.param).name;
    });

// Faults below HTTP, from a raw TCP server: for a secure URL the TLS
// handshake never completes, for a plain one no response comes.
struct RawFaultCase {
  const char* name;
  bool secure;
  std::function<void(int fd, RawServer& server)> handler;
  int boundMs;    // the fault ends within this (plus slack)
  int atLeastMs;  // and not before this
};

void StaySilent(int, RawServer& server) {
  server.WaitForStop(20000);
}

void TrickleHeaders(int fd, RawServer& server) {
  ReadRequest(fd);
  SendAll(fd, "HTTP/1.1 200 OK\r\n");
  for (int i = 0; i < 400 && !server.Stopping(); ++i) {
    SendAll(fd, "X-Slow: 1\r\n");
    server.WaitForStop(50);
  }
}

// Takes the first bytes the client sends (a request head, or a TLS hello)
// and answers them with a reset.
void Reset(int fd, RawServer&) {
  char first[4096];
  if (recv(fd, first, sizeof(first), 0) <= 0) return;
  linger abort{1, 0};  // close with a reset instead of an orderly end
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
}

class RawFaultTest : public ::testing::TestWithParam<RawFaultCase> {};

TEST_P(RawFaultTest, FaultEndsWithinItsBound) {
  const RawFaultCase& testCase = GetParam();
  RawServer server(testCase.handler);
  ScopedLimits limits({.wholeRequestMs = 60000, .connectMs = kShortConnectMs}, kShortTransferMs);
  std::string url = std::string(testCase.secure ? "https" : "http") +
                    "://127.0.0.1:" + std::to_string(server.port()) + "/bot";
  auto start = steady_clock::now();
  Bytes body = HttpRequest(url);
  auto elapsed = steady_clock::now() - start;
  EXPECT_TRUE(body.empty()) << body.str().size();
  EXPECT_LT(elapsed, milliseconds(testCase.boundMs + kSlackMs));
  EXPECT_GE(elapsed, milliseconds(testCase.atLeastMs - kEarlyMs));
}

INSTANTIATE_TEST_SUITE_P(BelowHttp, RawFaultTest,
                         ::testing::Values(
                             // Connected, then nothing: the layer's limit on the whole transfer.
                             RawFaultCase{"SilentHttpEndsAtTheTransferLimit", false, StaySilent,
                                          kShortTransferMs, kShortTransferMs},
                             // No handshake: the connect time-out, which covers TLS.
                             RawFaultCase{"SilentHttpsEndsAtTheConnectTimeout", true, StaySilent,
                                          kShortConnectMs, kShortConnectMs},
                             // Header lines a little at a time never count as silence.
                             RawFaultCase{"TrickledHeadersEndAtTheTransferLimit", false,
                                          TrickleHeaders, kShortTransferMs, kShortTransferMs},
                             RawFaultCase{"ResetHttpEndsAtOnce", false, Reset, 0, 0},
                             RawFaultCase{"ResetHttpsEndsAtOnce", true, Reset, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The usual limits are the ones the README states.
TEST(RequestLimits, DefaultsAreThirtySecondsTenToConnectAndSixtyFourMebibytes) {
  HttpRequestLimits limits;
  EXPECT_EQ(limits.wholeRequestMs, 30000);
  EXPECT_EQ(limits.connectMs, 10000);
  EXPECT_EQ(limits.bodyCapBytes, int64_t{64} << 20);
  EXPECT_EQ(CurrentHttpRequestLimits().wholeRequestMs, 30000);
}

}  // namespace
