#include "tests/bot/fake_model_server.h"

#include <nlohmann/json.hpp>

namespace {

// The bot's upstream client keeps its connection between turns.
constexpr int kKeepAliveSeconds = 5;

ModelRequest AsModelRequest(const ReceivedRequest& request) {
  return ModelRequest{request.method, request.path, request.Header("Authorization"), request.body,
                      request.remotePort};
}

}  // namespace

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

FakeModelServer::~FakeModelServer() {
  Stop();
}

bool FakeModelServer::Start(Responder responder, bool https) {
  server_ = std::make_unique<LocalHttpServer>(
      LocalServerSettings{.secure = https, .keepAliveSeconds = kKeepAliveSeconds});
  server_->AnswerWith(
      [responder](const ReceivedRequest& request) { return responder(AsModelRequest(request)); });
  return server_->Start();
}

void FakeModelServer::Stop() {
  if (server_) server_->Stop();
}

std::string FakeModelServer::BaseUrl() const {
  return server_ ? server_->Origin() + "/v1" : std::string();
}

std::string FakeModelServer::CertificatePath() const {
  return server_ ? server_->CertificatePath() : std::string();
}

std::vector<ModelRequest> FakeModelServer::Requests() const {
  std::vector<ModelRequest> requests;
  if (server_) {
    for (const ReceivedRequest& request : server_->Requests()) {
      requests.push_back(AsModelRequest(request));
    }
  }
  return requests;
}
