// Servers on 127.0.0.1 for the web tests beside the shared local HTTP
// server: a raw TCP server whose handler sees the bytes exactly as they
// arrive, the server's side of TLS on such a connection, and a recording
// proxy. Every server binds a free port and stops when it goes out of scope.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_st;

// A TCP server on 127.0.0.1 that hands each accepted connection to the
// handler on a thread of its own. Handlers must end by themselves; Stopping()
// tells them to hurry.
class RawServer {
 public:
  using Handler = std::function<void(int fd, RawServer& server)>;
  explicit RawServer(Handler handler);
  ~RawServer();
  int port() const { return port_; }
  bool Stopping() const { return stopping_; }
  // Waits up to the given time for Stopping(); true when it came.
  bool WaitForStop(int milliseconds) const;
  // What handlers note down for the test to look at.
  void Record(const std::string& entry);
  std::vector<std::string> Records();
  int Connections() const { return connections_; }

 private:
  void AcceptLoop();
  Handler handler_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptThread_;
  std::mutex lock_;
  std::vector<std::thread> workers_;
  std::vector<std::string> records_;
};

// Reads one request head (through the empty line) and, when it announces a
// Content-Length, its body. Empty when the peer closed first.
std::string ReadRequest(int fd);
void SendAll(int fd, const std::string& bytes);
// The server's side of a TLS session on an accepted connection, with a
// self-signed certificate for "localhost" and 127.0.0.1; ok() is false when
// the handshake failed.
class TlsConnection {
 public:
  explicit TlsConnection(int fd);
  ~TlsConnection();
  TlsConnection(const TlsConnection&) = delete;
  TlsConnection& operator=(const TlsConnection&) = delete;
  bool ok() const { return ok_; }
  // Reads one request head (through the empty line); sends bytes.
  std::string ReadRequest();
  void SendAll(const std::string& bytes);

 private:
  ssl_st* ssl_ = nullptr;
  bool ok_ = false;
};

// A port on 127.0.0.1 that refuses connections (bound, never listened on,
// then closed).
int RefusedPort();

// A proxy that records the first line of every request: for an absolute-URI
// request it answers itself with "via proxy: " and that line; for CONNECT it
// tunnels to the target.
std::unique_ptr<RawServer> StartRecordingProxy();
