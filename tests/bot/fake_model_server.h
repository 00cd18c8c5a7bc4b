// A small OpenAI-compatible chat completions server on 127.0.0.1 for tests:
// it records every request it receives and answers as the test tells it,
// over HTTP or, with a self-signed certificate, HTTPS.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/local_http_server.h"

struct ModelRequest {
  std::string method;
  std::string path;
  std::string authorization;  // the Authorization header, empty when absent
  std::string body;
  std::string remotePort;  // the same port twice means a kept-alive connection
};

// Status, body, content type ("application/json" unless said) and a delay
// waited before answering.
using ModelReply = LocalReply;

// A completion whose first choice says `content`.
std::string CompletionJson(const std::string& content);

class FakeModelServer {
 public:
  using Responder = std::function<ModelReply(const ModelRequest&)>;
  ~FakeModelServer();
  // Serves on a free port; with `https` a certificate for 127.0.0.1 is made
  // and its file is CertificatePath(). False when no port or certificate.
  bool Start(Responder responder, bool https = false);
  void Stop();
  int Port() const { return server_ ? server_->port() : 0; }
  // "http://127.0.0.1:PORT/v1" or the https form.
  std::string BaseUrl() const;
  std::string CertificatePath() const;
  std::vector<ModelRequest> Requests() const;

 private:
  std::unique_ptr<LocalHttpServer> server_;
};
