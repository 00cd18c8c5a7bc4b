// A small OpenAI-compatible chat completions server on 127.0.0.1 for tests:
// it records every request it receives and answers as the test tells it,
// over HTTP or, with a self-signed certificate, HTTPS.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct ModelRequest {
  std::string method;
  std::string path;
  std::string authorization;  // the Authorization header, empty when absent
  std::string body;
  std::string remotePort;  // the same port twice means a kept-alive connection
};

struct ModelReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::chrono::milliseconds delay{0};  // waited before answering
};

// A completion whose first choice says `content`.
std::string CompletionJson(const std::string& content);

class FakeModelServer {
 public:
  using Responder = std::function<ModelReply(const ModelRequest&)>;
  FakeModelServer();
  ~FakeModelServer();
  // Serves on a free port; with `https` a certificate for 127.0.0.1 is made
  // and its file is CertificatePath(). False when no port or certificate.
  bool Start(Responder responder, bool https = false);
  void Stop();
  int Port() const { return port_; }
  // "http://127.0.0.1:PORT/v1" or the https form.
  std::string BaseUrl() const;
  std::string CertificatePath() const { return certificatePath_; }
  std::vector<ModelRequest> Requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  bool https_ = false;
  std::string certificatePath_;
};
