#include "bot/tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long a client may take to read a whole response.
constexpr std::chrono::milliseconds kWriteDeadline{10000};
// Connections taken from the kernel's queue per turn of the loop, so a
// flood of new ones cannot hold up those already open.
constexpr int kAcceptsPerRound = 64;
// How long accepting rests when the process has no descriptor left.
constexpr std::chrono::milliseconds kAcceptPause{100};
// Descriptors kept free of client connections: the listening socket, the
// wake-up, the certificate files, connections to a language model.
constexpr rlim_t kReservedDescriptors = 64;

enum class Phase {
  kHandshake,  // TLS not yet agreed
  kHead,       // reading a request head
  kIdle,       // served, waiting for the next request
  kServing,    // with a worker; the loop does not touch it
  kWriting,    // sending the response
};

struct Connection {
  int fd = -1;
  SSL* ssl = nullptr;
  Phase phase = Phase::kHandshake;
  Clock::time_point deadline;
  unsigned long long order = 0;  // accept order, to find the oldest
  short wanted = POLLIN;
  std::string buffer;  // bytes read and not yet part of a served head
  RequestHead head;
  int headError = 0;  // a status to answer with instead of the handler's reply
  std::string response;
  size_t sent = 0;
  bool closed = false;
};

void CloseConnection(Connection& c) {
  if (c.closed) return;
  if (c.ssl != nullptr) {
    // A close_notify is sent when the socket takes it at once; a client that
    // does not read it loses nothing.
    if (c.phase != Phase::kHandshake) SSL_shutdown(c.ssl);
    SSL_free(c.ssl);
    c.ssl = nullptr;
  }
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
  c.closed = true;
}

}  // namespace

// After an SSL call on the connection returned `result` without progress:
// waits for the direction OpenSSL wants, or closes on a real failure.
void WaitForOrClose(Connection& c, int result) {
  const int error = SSL_get_error(c.ssl, result);
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
    c.wanted = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
  } else {
    CloseConnection(c);
  }
}

struct TlsServer::Impl {
  SSL_CTX* context = nullptr;
  int listenFd = -1;
  int wakeFd = -1;
  std::atomic<bool> stopping{false};

  // Hand-over between the loop and the workers.
  std::mutex lock;
  std::condition_variable workAvailable;
  std::deque<Connection*> pending;
  std::vector<Connection*> finished;
  bool workersStop = false;

  // Owned and touched by the loop's thread only.
  std::vector<std::unique_ptr<Connection>> connections;
  unsigned long long accepted = 0;
  Clock::time_point acceptPausedUntil;
  ServerLimits limits;
  RequestHandler handler;

  ~Impl() {
    if (context != nullptr) SSL_CTX_free(context);
    if (listenFd >= 0) close(listenFd);
    if (wakeFd >= 0) close(wakeFd);
  }

  void Wake() {
    uint64_t one = 1;
    ssize_t ignored = write(wakeFd, &one, sizeof one);
    (void)ignored;
  }

  void Serve() {
    while (true) {
      Connection* c = nullptr;
      {
        std::unique_lock<std::mutex> hold(lock);
        workAvailable.wait(hold, [this] { return workersStop || !pending.empty(); });
        if (workersStop) return;
        c = pending.front();
        pending.pop_front();
      }
      HttpReply reply;
      if (c->headError != 0) {
        reply.status = c->headError;
        c->head.keepAlive = false;
      } else if (c->head.hasBody) {
        // The bot takes no request bodies; not reading one means the
        // connection cannot be used again.
        reply.status = 400;
        c->head.keepAlive = false;
      } else {
        reply = handler(c->head);
      }
      // The loop sends it: a client that does not read holds no worker.
      c->response = ResponseBytes(reply, c->head.keepAlive);
      {
        std::lock_guard<std::mutex> hold(lock);
        finished.push_back(c);
      }
      Wake();
    }
  }

  void Dispatch(Connection& c, int headError) {
    c.phase = Phase::kServing;
    c.headError = headError;
    {
      std::lock_guard<std::mutex> hold(lock);
      pending.push_back(&c);
    }
    workAvailable.notify_one();
  }

  // Moves a connection on as far as it goes without waiting.
  void Advance(Connection& c) {
    if (c.phase == Phase::kWriting) {
      while (c.sent < c.response.size()) {
        ERR_clear_error();
        int n = SSL_write(c.ssl, c.response.data() + c.sent,
                          static_cast<int>(c.response.size() - c.sent));
        if (n > 0) {
          c.sent += static_cast<size_t>(n);
          continue;
        }
        WaitForOrClose(c, n);
        return;
      }
      c.response.clear();
      c.response.shrink_to_fit();
      if (!c.head.keepAlive) {
        CloseConnection(c);
        return;
      }
      c.phase = Phase::kIdle;
      c.head = RequestHead{};
      c.deadline = Clock::now() + limits.keepAliveIdle;
      // A next request may already be here, read ahead or in OpenSSL's buffer.
    }
    if (c.phase == Phase::kHandshake) {
      ERR_clear_error();
      int r = SSL_do_handshake(c.ssl);
      if (r != 1) {
        WaitForOrClose(c, r);
        return;
      }
      c.phase = Phase::kHead;
    }
    while (c.phase == Phase::kHead || c.phase == Phase::kIdle) {
      size_t headLength = RequestHeadLength(c.buffer);
      if (headLength > 0 && c.head.tooLarge) {
        c.buffer.erase(0, headLength);
        Dispatch(c, 0);
        return;
      }
      if (headLength > 0) {
        std::string head = c.buffer.substr(0, headLength);
        c.buffer.erase(0, headLength);
        c.head = RequestHead{};
        Dispatch(c, ParseRequestHead(head, c.head) ? 0 : 400);
        return;
      }
      if (c.head.tooLarge) {
        // Only the end of the head is still sought; its bytes are not kept.
        c.buffer.erase(0, c.buffer.size() > 3 ? c.buffer.size() - 3 : 0);
      } else if (c.buffer.size() > limits.maxHeadBytes) {
        // The request line, cut where the bound fell, is enough to answer
        // once the rest of the head has been read past.
        c.head = RequestHead{};
        c.head.tooLarge = true;
        c.head.keepAlive = false;
        ReadRequestLine(c.buffer, c.head);
        c.buffer.erase(0, c.buffer.size() - 3);
      }
      char chunk[4096];
      ERR_clear_error();
      int n = SSL_read(c.ssl, chunk, sizeof chunk);
      if (n > 0) {
        if (c.phase == Phase::kIdle) {
          c.phase = Phase::kHead;
          c.deadline = Clock::now() + limits.headDeadline;
        }
        c.buffer.append(chunk, static_cast<size_t>(n));
        continue;
      }
      WaitForOrClose(c, n);
      return;
    }
  }

  // Closes the connection accepted first among those not with a worker.
  bool CloseOldestWaiting() {
    Connection* oldest = nullptr;
    for (auto& c : connections) {
      if (c->closed || c->phase == Phase::kServing) continue;
      if (oldest == nullptr || c->order < oldest->order) oldest = c.get();
    }
    if (oldest == nullptr) return false;
    CloseConnection(*oldest);
    return true;
  }

  size_t OpenCount() const {
    size_t n = 0;
    for (const auto& c : connections) n += c->closed ? 0 : 1;
    return n;
  }

  bool AcceptPaused() const { return Clock::now() < acceptPausedUntil; }

  void AcceptNew() {
    for (int i = 0; i < kAcceptsPerRound; ++i) {
      int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
        // Out of descriptors: make room as for too many connections, or
        // leave the waiting ones in the kernel's queue for a moment rather
        // than spin on a listening socket that stays readable.
        if (CloseOldestWaiting()) continue;
        acceptPausedUntil = Clock::now() + kAcceptPause;
        return;
      }
      if (fd < 0) return;
      if (OpenCount() >= limits.maxConnections && !CloseOldestWaiting()) {
        close(fd);
        continue;
      }
      int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      auto c = std::make_unique<Connection>();
      c->fd = fd;
      c->ssl = SSL_new(context);
      c->order = ++accepted;
      c->deadline = Clock::now() + limits.headDeadline;
      if (c->ssl == nullptr || SSL_set_fd(c->ssl, fd) != 1) {
        CloseConnection(*c);
        continue;
      }
      SSL_set_accept_state(c->ssl);
      // A response is written in pieces as the client takes them.
      SSL_set_mode(c->ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
      connections.push_back(std::move(c));
      Advance(*connections.back());
    }
  }

  void TakeBackFinished() {
    std::vector<Connection*> done;
    {
      std::lock_guard<std::mutex> hold(lock);
      done.swap(finished);
    }
    for (Connection* c : done) {
      c->phase = Phase::kWriting;
      c->sent = 0;
      c->deadline = Clock::now() + kWriteDeadline;
      Advance(*c);
    }
  }

  void CloseExpiredAndSurplus() {
    const Clock::time_point now = Clock::now();
    std::vector<Connection*> idle;
    for (auto& c : connections) {
      if (c->closed || c->phase == Phase::kServing) continue;
      if (c->deadline <= now) {
        CloseConnection(*c);
      } else if (c->phase == Phase::kIdle && c->buffer.empty()) {
        idle.push_back(c.get());
      }
    }
    if (idle.size() > limits.maxIdleKeepAlive) {
      std::sort(idle.begin(), idle.end(),
                [](const Connection* a, const Connection* b) { return a->deadline < b->deadline; });
      for (size_t i = 0; i < idle.size() - limits.maxIdleKeepAlive; ++i) CloseConnection(*idle[i]);
    }
    connections.erase(
        std::remove_if(connections.begin(), connections.end(),
                       [](const std::unique_ptr<Connection>& c) { return c->closed; }),
        connections.end());
  }

  int PollTimeoutMs() const {
    Clock::time_point earliest = Clock::time_point::max();
    if (AcceptPaused()) earliest = acceptPausedUntil;
    for (const auto& c : connections)
      if (!c->closed && c->phase != Phase::kServing) earliest = std::min(earliest, c->deadline);
    if (earliest == Clock::time_point::max()) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(earliest - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count() + 1));
  }

  void Loop() {
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    while (!stopping.load()) {
      fds.clear();
      polled.clear();
      fds.push_back({listenFd, static_cast<short>(AcceptPaused() ? 0 : POLLIN), 0});
      fds.push_back({wakeFd, POLLIN, 0});
      for (auto& c : connections) {
        if (c->closed || c->phase == Phase::kServing) continue;
        fds.push_back({c->fd, c->wanted, 0});
        polled.push_back(c.get());
      }
      if (poll(fds.data(), fds.size(), PollTimeoutMs()) < 0 && errno != EINTR) break;
      if (fds[1].revents != 0) {
        uint64_t count = 0;
        ssize_t ignored = read(wakeFd, &count, sizeof count);
        (void)ignored;
      }
      TakeBackFinished();
      for (size_t i = 0; i < polled.size(); ++i) {
        Connection& c = *polled[i];
        if (fds[i + 2].revents == 0 || c.closed || c.phase == Phase::kServing) continue;
        Advance(c);
      }
      if (fds[0].revents != 0) AcceptNew();
      CloseExpiredAndSurplus();
    }
  }
};

TlsServer::TlsServer() : impl_(std::make_unique<Impl>()) {}

TlsServer::~TlsServer() = default;

bool TlsServer::Bind(const std::string& certificatePath, const std::string& keyPath,
                     const std::string& host, int port, std::string& error) {
  Impl& s = *impl_;
  s.context = SSL_CTX_new(TLS_server_method());
  if (s.context == nullptr || SSL_CTX_set_min_proto_version(s.context, TLS1_2_VERSION) != 1 ||
      SSL_CTX_use_certificate_chain_file(s.context, certificatePath.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(s.context, keyPath.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(s.context) != 1) {
    error = "cannot use the certificate " + certificatePath;
    return false;
  }
  s.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  s.listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s.wakeFd < 0 || s.listenFd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int on = 1;
  setsockopt(s.listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
    error = "not an IPv4 address: " + host;
    return false;
  }
  if (bind(s.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(s.listenFd, SOMAXCONN) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

void TlsServer::Run(RequestHandler handler, ServerLimits limits) {
  Impl& s = *impl_;
  s.handler = std::move(handler);
  s.limits = limits;
  // Client connections never take the last descriptors: the bridge needs
  // some for the model server, and so do the C library and the sanitizers.
  rlimit descriptors{};
  if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY) {
    rlim_t usable = descriptors.rlim_cur > 2 * kReservedDescriptors
                        ? descriptors.rlim_cur - kReservedDescriptors
                        : descriptors.rlim_cur / 2;
    s.limits.maxConnections = std::min<size_t>(s.limits.maxConnections, usable);
  }
  std::vector<std::thread> workers;
  for (int i = 0; i < std::max(1, limits.workers); ++i) workers.emplace_back([&s] { s.Serve(); });
  s.Loop();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.workersStop = true;
    s.pending.clear();
  }
  s.workAvailable.notify_all();
  for (std::thread& t : workers) t.join();
  for (auto& c : s.connections) CloseConnection(*c);
  s.connections.clear();
}

void TlsServer::Stop() {
  impl_->stopping.store(true);
  impl_->Wake();
}
