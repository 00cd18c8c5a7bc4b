/*
 * Runs loopback test servers on kernel-chosen ports. A RawServer's background thread polls the
 * listening socket every 20 ms and gives each accepted connection its own worker thread, which
 * runs the handler and then closes the descriptor. Handlers share the server's mutex-guarded
 * record list and read its atomic stopping flag. The destructor sets that flag, then joins the
 * accept thread and then every worker. ReadRequest and SendAll work on plain sockets,
 * TlsConnection puts one process-wide OpenSSL server context over an accepted descriptor, and the
 * recording proxy combines them.
 */
#include "tests/web/local_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "tests/support/test_certificate.h"

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back below.
  address.sin_port = 0;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listenFd_, 64) != 0) {
    throw std::runtime_error("cannot listen on a local port");
  }
  socklen_t length = sizeof(address);
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

RawServer::~RawServer() {
  // The flag is set first so that the accept loop leaves within one 20 ms poll. Workers are
  // swapped out under the lock but joined outside it, because a handler still calling Record needs
  // that lock and would otherwise deadlock the destructor.
  stopping_ = true;
  if (acceptThread_.joinable()) acceptThread_.join();
  close(listenFd_);
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> guard(lock_);
    workers.swap(workers_);
  }
  for (std::thread& worker : workers) worker.join();
}

void RawServer::AcceptLoop() {
  while (!stopping_) {
    pollfd entry{listenFd_, POLLIN, 0};
    // The short time-out is what bounds how long the loop takes to notice stopping_; a plain
    // blocking accept would never return.
    if (poll(&entry, 1, 20) <= 0) continue;
    int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    ++connections_;
    std::lock_guard<std::mutex> guard(lock_);
    workers_.emplace_back([this, fd] {
      handler_(fd, *this);
      close(fd);
    });
  }
}

bool RawServer::WaitForStop(int milliseconds) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return stopping_;
}

void RawServer::Record(const std::string& entry) {
  std::lock_guard<std::mutex> guard(lock_);
  records_.push_back(entry);
}

std::vector<std::string> RawServer::Records() {
  std::lock_guard<std::mutex> guard(lock_);
  return records_;
}

namespace {

// Reads what is there within the time given; false on close or time-out.
bool ReadSome(int fd, std::string& into, int milliseconds) {
  pollfd entry{fd, POLLIN, 0};
  if (poll(&entry, 1, milliseconds) <= 0) return false;
  char buffer[16384];
  ssize_t count = recv(fd, buffer, sizeof(buffer), 0);
  if (count <= 0) return false;
  into.append(buffer, static_cast<size_t>(count));
  return true;
}

size_t ContentLength(const std::string& head) {
  std::string lower;
  // Only ASCII letters are lowered, so both strings keep equal offsets and the number can be
  // parsed from the original head.
  for (char c : head) lower.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
  size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  // 17 is the length of "\r\ncontent-length:"; strtoul skips the spaces after the colon and yields
  // 0 on junk.
  return std::strtoul(head.c_str() + at + 17, nullptr, 10);
}

}  // namespace

std::string ReadRequest(int fd) {
  std::string data;
  size_t end;
  while ((end = data.find("\r\n\r\n")) == std::string::npos) {
    if (!ReadSome(fd, data, 5000)) return data;
  }
  // The head is passed through its last CRLF so that a final header line still matches. For "POST
  // / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", end is 34 and total is 34 + 4 + 5 = 43.
  size_t total = end + 4 + ContentLength(data.substr(0, end + 2));
  while (data.size() < total) {
    if (!ReadSome(fd, data, 5000)) break;
  }
  return data;
}

void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t count = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) return;
    sent += static_cast<size_t>(count);
  }
}

namespace {

// One server context for every TLS connection of the process; it holds the
// certificate and key once read, so their files can go at once.
SSL_CTX* ServerContext() {
  // The function-local static is built once, even when several handler threads call in together.
  static SSL_CTX* context = [] {
    SSL_CTX* made = SSL_CTX_new(TLS_server_method());
    TestCertificate certificate;
    SSL_CTX_use_certificate_file(made, certificate.files().certificatePath.c_str(),
                                 SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(made, certificate.files().keyPath.c_str(), SSL_FILETYPE_PEM);
    return made;
  }();
  return context;
}

}  // namespace

TlsConnection::TlsConnection(int fd) {
  // A stalled peer must not hold the handler forever.
  timeval wait{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
  ssl_ = SSL_new(ServerContext());
  SSL_set_fd(ssl_, fd);
  // When ok_ is false, ReadRequest and SendAll do nothing and the destructor skips SSL_shutdown.
  ok_ = SSL_accept(ssl_) == 1;
}

TlsConnection::~TlsConnection() {
  if (ok_) SSL_shutdown(ssl_);
  SSL_free(ssl_);
}

std::string TlsConnection::ReadRequest() {
  std::string data;
  char buffer[16384];
  size_t end;
  // Unlike the socket version, this reads only the head and never a body.
  while (ok_ && (end = data.find("\r\n\r\n")) == std::string::npos) {
    int count = SSL_read(ssl_, buffer, sizeof(buffer));
    if (count <= 0) break;
    data.append(buffer, static_cast<size_t>(count));
  }
  return data;
}

void TlsConnection::SendAll(const std::string& bytes) {
  if (ok_ && !bytes.empty()) SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
}

int RefusedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to port 0 reserves a free port, which is given up again by close below.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

namespace {

int ConnectTo(const std::string& host, int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // inet_pton takes only numeric addresses, so "localhost" is mapped by hand.
  inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &address.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void Tunnel(int a, int b, RawServer& server) {
  char buffer[16384];
  while (!server.Stopping()) {
    pollfd entries[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    if (poll(entries, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Hang-up and error count as readable so that recv returns 0 or fails, which ends the
      // tunnel.
      if ((entries[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      ssize_t count = recv(entries[i].fd, buffer, sizeof(buffer), 0);
      if (count <= 0) return;
      SendAll(i == 0 ? b : a, std::string(buffer, static_cast<size_t>(count)));
    }
  }
}

}  // namespace

std::unique_ptr<RawServer> StartRecordingProxy() {
  return std::make_unique<RawServer>([](int fd, RawServer& server) {
    std::string request = ReadRequest(fd);
    std::string line = request.substr(0, request.find("\r\n"));
    if (line.empty()) return;
    server.Record(line);
    if (line.rfind("CONNECT ", 0) == 0) {
      std::string target = line.substr(8, line.find(' ', 8) - 8);
      size_t colon = target.rfind(':');
      int upstream = ConnectTo(target.substr(0, colon), std::atoi(target.c_str() + colon + 1));
      if (upstream < 0) {
        SendAll(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
      }
      SendAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
      Tunnel(fd, upstream, server);
      close(upstream);
      return;
    }
    std::string body = "via proxy: " + line;
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body);
  });
}
