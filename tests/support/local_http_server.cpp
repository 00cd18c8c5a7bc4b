#include "tests/support/local_http_server.h"

#include <httplib.h>

namespace {

// A kept-alive connection serves any number of requests; only idleness
// closes it.
constexpr size_t kKeepAliveRequests = 1000000;

ReceivedRequest Received(const httplib::Request& request) {
  ReceivedRequest received;
  received.method = request.method;
  received.target = request.target;
  received.path = request.path;
  for (const auto& [key, value] : request.headers) {
    // httplib adds these itself; they were not on the wire.
    if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" || key == "LOCAL_PORT")
      continue;
    received.headers.emplace_back(key, value);
  }
  received.body = request.body;
  received.remotePort = std::to_string(request.remote_port);
  return received;
}

}  // namespace

LocalHttpServer::LocalHttpServer(const LocalServerSettings& settings) {
  if (settings.secure) {
    certificate_ = std::make_unique<TestCertificate>(settings.certificateNames);
    const CertificateFiles& files = certificate_->files();
    server_ =
        std::make_unique<httplib::SSLServer>(files.certificatePath.c_str(), files.keyPath.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  // Headers and body go out in separate writes; without this, the client's
  // delayed acknowledgement holds every keep-alive response back by ~40 ms.
  server_->set_tcp_nodelay(true);
  if (settings.keepAliveSeconds > 0) {
    server_->set_keep_alive_max_count(kKeepAliveRequests);
    server_->set_keep_alive_timeout(settings.keepAliveSeconds);
  } else {
    server_->set_keep_alive_max_count(1);
    server_->set_keep_alive_timeout(1);
  }
  if (server_->is_valid()) port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ < 0) port_ = 0;
}

LocalHttpServer::~LocalHttpServer() {
  Stop();
}

void LocalHttpServer::AnswerWith(Responder responder) {
  auto handle = [this, responder](const httplib::Request& request, httplib::Response& response) {
    ReceivedRequest received = Received(request);
    Log(received);
    LocalReply reply = responder(received);
    if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
    response.status = reply.status;
    response.set_content(reply.body, reply.contentType.c_str());
  };
  server_->Get(".*", handle);
  server_->Post(".*", handle);
}

bool LocalHttpServer::Start() {
  if (port_ == 0) return false;
  serving_ = std::thread([this] { server_->listen_after_bind(); });
  // Bound already, so requests queue up even before the loop runs; wait a
  // moment for it anyway so the first request is answered at once.
  for (int i = 0; i < 2000 && !server_->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void LocalHttpServer::Stop() {
  server_->stop();
  if (serving_.joinable()) serving_.join();
}

std::string LocalHttpServer::Origin() const {
  return std::string(certificate_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string LocalHttpServer::CertificatePath() const {
  return certificate_ ? certificate_->files().certificatePath : std::string();
}

void LocalHttpServer::Log(const ReceivedRequest& request) {
  std::lock_guard<std::mutex> guard(lock_);
  requests_.push_back(request);
}

std::vector<ReceivedRequest> LocalHttpServer::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

void LocalHttpServer::ClearRequests() {
  std::lock_guard<std::mutex> guard(lock_);
  requests_.clear();
}
