// A plain HTTP server on 127.0.0.1 inside a Windows test, over Winsock.
// Each connection carries one request: its handler gets the request's
// exact bytes (head and Content-Length body) and returns the response's
// exact bytes, which go out before the connection closes. An empty response
// closes the connection without a word.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PlainServer {
 public:
  using Handler = std::function<std::string(const std::string& request)>;
  explicit PlainServer(Handler handler);
  ~PlainServer();
  PlainServer(const PlainServer&) = delete;
  PlainServer& operator=(const PlainServer&) = delete;
  // 0 when no port could be had.
  int port() const { return port_; }
  // Every request as it arrived, in order.
  std::vector<std::string> Requests();
  void ClearRequests();

 private:
  void AcceptLoop();
  Handler handler_;
  uintptr_t listener_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex lock_;
  std::vector<std::string> requests_;
};

// "HTTP/1.1 <status>" with the given extra header lines (each ended by CR
// LF), a Content-Length, "Connection: close" and the body.
std::string HttpResponse(int status, const std::string& body, const std::string& headers = "");
