// The bot's HTTPS server: one thread accepts connections, does the TLS
// handshakes and reads request heads, all without blocking and each under a
// deadline; only a connection whose whole head has arrived is handed to a
// worker. So slow, idle or half-open connections cost a descriptor and a
// little memory each, never a worker, and cannot keep others waiting.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "bot/request_head.h"

struct ServerLimits {
  // From accepting a connection to its whole first request head; a client
  // that trickles its handshake or head is cut off then.
  std::chrono::milliseconds headDeadline{5000};
  // How long a served connection may wait for its next request, and how
  // many may wait at once (the longest waiting goes first).
  std::chrono::milliseconds keepAliveIdle{2000};
  size_t maxIdleKeepAlive = 16;
  // Open connections at most; past it the oldest not being served is closed.
  size_t maxConnections = 512;
  size_t maxHeadBytes = 16 * 1024;
  // Requests answered at once; an answer may wait for a language model.
  int workers = 4;
};

using RequestHandler = std::function<HttpReply(const RequestHead&)>;

class TlsServer {
 public:
  TlsServer();
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  // Loads the certificate and key and binds host:port. False, with the
  // reason in `error`, when either fails.
  bool Bind(const std::string& certificatePath, const std::string& keyPath,
            const std::string& host, int port, std::string& error);
  // Serves until Stop; runs the handler on worker threads.
  void Run(RequestHandler handler, ServerLimits limits);
  // Ends Run from any thread: no new requests are read, answers being made
  // are finished and sent.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
