// The tests' local HTTP or HTTPS server on 127.0.0.1: an httplib server on
// its own thread, on a free port, with a self-signed certificate of its own
// when secure. A test either adds its own routes to server() or hands every
// request to a responder, which also keeps a log of what arrived. It stops
// when Stop is called or it goes out of scope.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/received_request.h"
#include "tests/support/test_certificate.h"

namespace httplib {
class Server;
}

struct LocalServerSettings {
  bool secure = false;
  // 0: every response closes its connection, so stopping never waits for an
  // idle client. Otherwise an idle connection is kept this many seconds,
  // and may hold the stop up as long.
  int keepAliveSeconds = 0;
  // What the certificate covers, as subjectAltName entries.
  std::string certificateNames = kLocalCertificateNames;
};

// What a responder answers.
struct LocalReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::chrono::milliseconds delay{0};  // waited before answering
};

class LocalHttpServer {
 public:
  using Responder = std::function<LocalReply(const ReceivedRequest&)>;
  // Makes the certificate and binds the port; Start begins serving.
  explicit LocalHttpServer(const LocalServerSettings& settings = {});
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // The routes; added before Start.
  httplib::Server& server() { return *server_; }
  // Every GET and POST is logged, then answered by the responder.
  void AnswerWith(Responder responder);
  // False when no certificate or port could be had.
  bool Start();
  // Stops serving; the log stays.
  void Stop();

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
  std::string Origin() const;
  // The certificate's PEM file, for a client that is to trust it; empty
  // when the server is not secure.
  std::string CertificatePath() const;
  // What reached the responder, in order of arrival.
  std::vector<ReceivedRequest> Requests() const;
  void ClearRequests();

 private:
  void Log(const ReceivedRequest& request);
  std::unique_ptr<TestCertificate> certificate_;
  std::unique_ptr<httplib::Server> server_;
  std::thread serving_;
  int port_ = 0;
  mutable std::mutex lock_;
  std::vector<ReceivedRequest> requests_;
};
