// The chatbot the application tests talk to: an HTTPS server on 127.0.0.1
// with scripted answers and a log of what arrived.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/received_request.h"

struct ScriptedReply {
  int status = 200;
  std::string body;
};

class LocalHttpsServer {
 public:
  using Responder = std::function<ScriptedReply(const ReceivedRequest&)>;
  LocalHttpsServer();
  ~LocalHttpsServer();
  // Starts serving on a free port; false when no certificate or port can be
  // had. Without keepAlive every response closes its connection, so Stop
  // never waits for an idle client.
  bool Start(Responder responder, bool keepAlive = false);
  void Stop();
  int Port() const { return port_; }
  std::vector<ReceivedRequest> Requests() const;
  void ClearRequests();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};
