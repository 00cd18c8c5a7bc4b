// tovi-bot under load: slow and idle connections must not keep a normal
// request waiting, and the bot cuts them off once their time is up.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/run_program.h"
#include "tests/bot/running_bot.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kSlowConnections = 50;
constexpr int kIdleConnections = 50;

int ConnectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// True once the other side has closed: the socket reads as ended or reset.
bool ClosedByPeer(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) != 1) return false;
  char buffer[4096];
  ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  // A close_notify record may come first; what follows it is the end.
  while (n > 0) n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// A client that finished the TLS handshake and sends its request head one
// byte at a time.
struct SlowClient {
  int fd = -1;
  SSL* ssl = nullptr;
};

class BotLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    cache_ = MakeTempDirectory("tovi-botload-");
    context_ = SSL_CTX_new(TLS_client_method());
  }
  void TearDown() override {
    for (SlowClient& c : slow_) {
      if (c.ssl != nullptr) SSL_free(c.ssl);
      if (c.fd >= 0) close(c.fd);
    }
    for (int fd : idle_) close(fd);
    SSL_CTX_free(context_);
    RemoveTree(cache_);
  }

  std::string cache_;
  SSL_CTX* context_ = nullptr;
  std::vector<SlowClient> slow_;
  std::vector<int> idle_;
};

TEST_F(BotLoadTest, AnswersWhileSlowAndIdleConnectionsAreOpenAndCutsThemOff) {
  const int port = FreePort();
  RunningBot bot(cache_, port);
  ASSERT_NE(bot.Banner().find("listening"), std::string::npos) << bot.Banner();

  const Clock::time_point opened = Clock::now();
  for (int i = 0; i < kIdleConnections; ++i) {
    int fd = ConnectTo(port);
    ASSERT_GE(fd, 0);
    idle_.push_back(fd);
  }
  for (int i = 0; i < kSlowConnections; ++i) {
    SlowClient c;
    c.fd = ConnectTo(port);
    ASSERT_GE(c.fd, 0);
    c.ssl = SSL_new(context_);
    SSL_set_fd(c.ssl, c.fd);
    ASSERT_EQ(SSL_connect(c.ssl), 1) << "handshake " << i;
    slow_.push_back(c);
  }
  // One byte of "GET /bot?spoken=..." per connection every 300 ms.
  std::atomic<bool> trickling{true};
  std::thread trickle([this, &trickling] {
    const std::string head = "GET /bot?appid=tovi&userid=slow&spoken=%68%69 HTTP/1.1\r\n";
    for (size_t at = 0; trickling.load(); at = (at + 1) % head.size()) {
      for (SlowClient& c : slow_) SSL_write(c.ssl, head.data() + at, 1);
      std::this_thread::sleep_for(milliseconds(300));
    }
  });

  std::this_thread::sleep_for(milliseconds(500));
  std::vector<double> latencies;
  for (int i = 0; i < 5; ++i) {
    Clock::time_point asked = Clock::now();
    std::string reply = bot.Ask("%68%69");
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
    EXPECT_NE(reply.find("Hello! I am Tovi."), std::string::npos) << "request " << i;
    // A generous bound: before, the first request waited for tens of seconds.
    EXPECT_LT(latencies.back(), 5000.0) << "request " << i;
    if (reply.find("Hello! I am Tovi.") == std::string::npos) break;
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("answer latency with %d slow and %d idle connections open: median %.1f ms, "
              "worst %.1f ms\n",
              kSlowConnections, kIdleConnections, latencies[latencies.size() / 2], latencies.back());

  // Every slow and idle connection is closed by the bot within its 5 s for
  // a whole request head (checked until 9 s after they were opened).
  std::vector<bool> slowClosed(slow_.size(), false), idleClosed(idle_.size(), false);
  auto allClosed = [&] {
    bool all = true;
    for (size_t i = 0; i < slow_.size(); ++i) {
      if (!slowClosed[i]) slowClosed[i] = ClosedByPeer(slow_[i].fd);
      all = all && slowClosed[i];
    }
    for (size_t i = 0; i < idle_.size(); ++i) {
      if (!idleClosed[i]) idleClosed[i] = ClosedByPeer(idle_[i]);
      all = all && idleClosed[i];
    }
    return all;
  };
  // None before the deadline: they are given their full 5 s.
  allClosed();
  if (Clock::now() - opened < milliseconds(4500)) {
    EXPECT_EQ(std::count(slowClosed.begin(), slowClosed.end(), true), 0);
  }
  while (!allClosed() && Clock::now() - opened < milliseconds(9000))
    std::this_thread::sleep_for(milliseconds(100));
  trickling.store(false);
  trickle.join();
  EXPECT_EQ(std::count(slowClosed.begin(), slowClosed.end(), true), kSlowConnections);
  EXPECT_EQ(std::count(idleClosed.begin(), idleClosed.end(), true), kIdleConnections);
  EXPECT_NE(bot.Ask("%68%69").find("Hello! I am Tovi."), std::string::npos);
  EXPECT_EQ(bot.Stop(), 0);
}

}  // namespace
