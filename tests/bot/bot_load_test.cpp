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
#include <cstring>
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

// A connection to the bot; a receive buffer given in bytes is set small
// before connecting, so that unread data backs up quickly.
int ConnectTo(int port, int receiveBuffer = 0) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (receiveBuffer > 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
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
  std::printf(
      "answer latency with %d slow and %d idle connections open: median %.1f ms, "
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

// Clients that send request after request and never read the answers: the
// answers pile up unsent, but no worker waits for them.
TEST_F(BotLoadTest, AnswersWhileClientsLeaveTheirAnswersUnread) {
  const int port = FreePort();
  RunningBot bot(cache_, port);
  ASSERT_NE(bot.Banner().find("listening"), std::string::npos) << bot.Banner();
  constexpr int kUnreading = 6;
  // Each answer echoes 600 letters; 8,000 of them (5 MB) are more than the
  // socket buffers between the bot and a client that does not read can take.
  std::string spoken;
  for (int i = 0; i < 600; ++i) spoken += "%61";
  std::string requests;
  for (int i = 0; i < 8000; ++i)
    requests +=
        "GET /bot?appid=tovi&userid=flood&spoken=" + spoken + " HTTP/1.1\r\nHost: x\r\n\r\n";
  for (int i = 0; i < kUnreading; ++i) {
    SlowClient c;
    c.fd = ConnectTo(port, /*receiveBuffer=*/2048);
    ASSERT_GE(c.fd, 0);
    c.ssl = SSL_new(context_);
    SSL_set_fd(c.ssl, c.fd);
    ASSERT_EQ(SSL_connect(c.ssl), 1);
    slow_.push_back(c);
  }
  // Written from a thread each: a write blocks once the bot stops reading.
  std::vector<std::thread> writers;
  for (SlowClient& c : slow_) {
    // Unblocks the writer when the bot finally closes the connection.
    timeval limit{12, 0};
    setsockopt(c.fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    writers.emplace_back([&c, &requests] { SSL_write(c.ssl, requests.data(), requests.size()); });
  }
  std::this_thread::sleep_for(milliseconds(1500));
  Clock::time_point asked = Clock::now();
  std::string reply = bot.Ask("%68%69");
  double took = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
  EXPECT_NE(reply.find("Hello! I am Tovi."), std::string::npos);
  EXPECT_LT(took, 5000.0);
  std::printf("answer latency with %d clients not reading their answers: %.1f ms\n", kUnreading,
              took);
  EXPECT_EQ(bot.Stop(), 0);
  for (std::thread& t : writers) t.join();
}

// CPU seconds a process has used, from /proc.
double CpuSeconds(pid_t pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (f == nullptr) return -1;
  char buffer[1024] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  // Fields 14 and 15, user and system time in ticks, follow the name in brackets.
  const char* at = std::strrchr(buffer, ')');
  unsigned long user = 0, system = 0;
  if (n == 0 || at == nullptr ||
      std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) !=
          2)
    return -1;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// With fewer descriptors than connections waiting, the bot makes room by
// closing the oldest waiting ones, keeps answering, and does not spin.
TEST_F(BotLoadTest, AnswersAndRestsWhenOutOfDescriptors) {
  const int port = FreePort();
  RunningBot bot(cache_, port, {}, {}, /*descriptorLimit=*/64);
  ASSERT_NE(bot.Banner().find("listening"), std::string::npos) << bot.Banner();
  for (int i = 0; i < 150; ++i) {
    int fd = ConnectTo(port);
    ASSERT_GE(fd, 0);
    idle_.push_back(fd);
  }
  std::this_thread::sleep_for(milliseconds(300));
  Clock::time_point asked = Clock::now();
  EXPECT_NE(bot.Ask("%68%69").find("Hello! I am Tovi."), std::string::npos);
  // Not only once the waiting connections' 5 s are over.
  EXPECT_LT(Clock::now() - asked, milliseconds(3000));
  double before = CpuSeconds(bot.Pid());
  std::this_thread::sleep_for(milliseconds(1000));
  double used = CpuSeconds(bot.Pid()) - before;
  ASSERT_GE(before, 0);
  // Spinning on the listening socket takes a good part of the second; resting
  // takes next to nothing.
  EXPECT_LT(used, 0.15);
  EXPECT_EQ(bot.Stop(), 0);
}

// Served connections wait for their next request a short while, and only a
// few at a time: the longest waiting are closed first.
TEST_F(BotLoadTest, KeepsOnlyAFewServedConnectionsWaitingAndNotForLong) {
  const int port = FreePort();
  RunningBot bot(cache_, port);
  ASSERT_NE(bot.Banner().find("listening"), std::string::npos) << bot.Banner();
  constexpr int kServed = 40;
  constexpr int kIdleCap = 16;
  const std::string request = "GET /bot?appid=tovi&userid=user&spoken=%68%69 HTTP/1.1\r\n\r\n";
  for (int i = 0; i < kServed; ++i) {
    SlowClient c;
    c.fd = ConnectTo(port);
    ASSERT_GE(c.fd, 0);
    c.ssl = SSL_new(context_);
    SSL_set_fd(c.ssl, c.fd);
    ASSERT_EQ(SSL_connect(c.ssl), 1);
    ASSERT_EQ(SSL_write(c.ssl, request.data(), static_cast<int>(request.size())),
              static_cast<int>(request.size()));
    std::string response;
    char chunk[4096];
    while (response.find("}}") == std::string::npos) {
      int n = SSL_read(c.ssl, chunk, sizeof chunk);
      ASSERT_GT(n, 0) << "connection " << i;
      response.append(chunk, static_cast<size_t>(n));
    }
    EXPECT_NE(response.find("Connection: keep-alive"), std::string::npos);
    slow_.push_back(c);
  }
  auto closedCount = [this] {
    int closed = 0;
    for (SlowClient& c : slow_) closed += ClosedByPeer(c.fd) ? 1 : 0;
    return closed;
  };
  std::this_thread::sleep_for(milliseconds(300));
  int closedSoon = closedCount();
  EXPECT_GE(closedSoon, kServed - kIdleCap);
  // The first served are the first closed; the last served still wait.
  EXPECT_TRUE(ClosedByPeer(slow_.front().fd));
  EXPECT_FALSE(ClosedByPeer(slow_.back().fd));
  // After the 2 s a served connection may wait, none is left.
  std::this_thread::sleep_for(milliseconds(2500));
  EXPECT_EQ(closedCount(), kServed);
  EXPECT_EQ(bot.Stop(), 0);
}

}  // namespace
