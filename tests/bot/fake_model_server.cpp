#include "tests/bot/fake_model_server.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "bot/self_signed_cert.h"
#include "tests/app/run_program.h"

std::string CompletionJson(const std::string& content) {
  nlohmann::json reply = {
      {"id", "chatcmpl-1"},
      {"object", "chat.completion"},
      {"model", "fake"},
      {"choices",
       {{{"index", 0},
         {"message", {{"role", "assistant"}, {"content", content}}},
         {"finish_reason", "stop"}}}},
      {"usage", {{"prompt_tokens", 1}, {"completion_tokens", 1}, {"total_tokens", 2}}}};
  return reply.dump();
}

struct FakeModelServer::Impl {
  std::string folder;
  std::unique_ptr<httplib::Server> server;
  std::thread serving;
  mutable std::mutex lock;
  std::vector<ModelRequest> requests;
};

FakeModelServer::FakeModelServer() : impl_(std::make_unique<Impl>()) {}

FakeModelServer::~FakeModelServer() {
  Stop();
  if (!impl_->folder.empty()) RemoveTree(impl_->folder);
}

bool FakeModelServer::Start(Responder responder, bool https) {
  https_ = https;
  if (https) {
    impl_->folder = MakeTempDirectory("tovi-fake-model-");
    CertificateFiles files{impl_->folder + "/cert.pem", impl_->folder + "/key.pem"};
    std::string error;
    if (impl_->folder.empty() || !MakeSelfSignedCertificate(files, 2, error)) return false;
    certificatePath_ = files.certificatePath;
    impl_->server = std::make_unique<httplib::SSLServer>(files.certificatePath.c_str(),
                                                         files.keyPath.c_str());
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  if (!impl_->server->is_valid()) return false;
  impl_->server->set_keep_alive_timeout(5);
  impl_->server->set_tcp_nodelay(true);
  Impl* impl = impl_.get();
  auto handle = [impl, responder](const httplib::Request& request, httplib::Response& response) {
    ModelRequest received{request.method, request.path, request.get_header_value("Authorization"),
                          request.body, request.get_header_value("REMOTE_PORT")};
    {
      std::lock_guard<std::mutex> hold(impl->lock);
      impl->requests.push_back(received);
    }
    ModelReply reply = responder(received);
    if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
    response.status = reply.status;
    response.set_content(reply.body, reply.contentType.c_str());
  };
  impl_->server->Post(".*", handle);
  impl_->server->Get(".*", handle);
  port_ = impl_->server->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  httplib::Server* server = impl_->server.get();
  impl_->serving = std::thread([server] { server->listen_after_bind(); });
  return true;
}

void FakeModelServer::Stop() {
  if (impl_->server) impl_->server->stop();
  if (impl_->serving.joinable()) impl_->serving.join();
}

std::string FakeModelServer::BaseUrl() const {
  return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/v1";
}

std::vector<ModelRequest> FakeModelServer::Requests() const {
  std::lock_guard<std::mutex> hold(impl_->lock);
  return impl_->requests;
}
