// The tests' HTTPS server on Linux: the shared local server, answering every
// request as the test's script says.
#include "tests/app/local_https_server.h"

#include "tests/support/local_http_server.h"

namespace {

// How long a kept-alive connection may wait for the client's next turn.
constexpr int kKeepAliveSeconds = 5;

}  // namespace

struct LocalHttpsServer::Impl {
  std::unique_ptr<LocalHttpServer> server;
};

LocalHttpsServer::LocalHttpsServer() : impl_(std::make_unique<Impl>()) {}

LocalHttpsServer::~LocalHttpsServer() {
  Stop();
}

bool LocalHttpsServer::Start(Responder responder, bool keepAlive) {
  impl_->server = std::make_unique<LocalHttpServer>(
      LocalServerSettings{.secure = true, .keepAliveSeconds = keepAlive ? kKeepAliveSeconds : 0});
  impl_->server->AnswerWith([responder](const ReceivedRequest& request) {
    ScriptedReply reply = responder(request);
    return LocalReply{reply.status, reply.body, "application/json; charset=utf-8"};
  });
  if (!impl_->server->Start()) return false;
  port_ = impl_->server->port();
  return true;
}

void LocalHttpsServer::Stop() {
  if (impl_->server) impl_->server->Stop();
}

std::vector<ReceivedRequest> LocalHttpsServer::Requests() const {
  return impl_->server ? impl_->server->Requests() : std::vector<ReceivedRequest>();
}

void LocalHttpsServer::ClearRequests() {
  if (impl_->server) impl_->server->ClearRequests();
}
