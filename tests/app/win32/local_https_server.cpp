// The tests' HTTPS server on Windows: a plain server inside the test behind
// the TLS front that the test run starts on the build machine.
#include "tests/app/local_https_server.h"

#include "tests/support/plain_server.h"
#include "tests/support/tls_front.h"

struct LocalHttpsServer::Impl {
  std::unique_ptr<PlainServer> server;
  std::vector<std::string> keptRequests;  // what arrived before a Stop
};

LocalHttpsServer::LocalHttpsServer() : impl_(std::make_unique<Impl>()) {}

LocalHttpsServer::~LocalHttpsServer() {
  Stop();
}

// Every response closes its connection, so keepAlive changes nothing here.
bool LocalHttpsServer::Start(Responder responder, bool /*keepAlive*/) {
  impl_->server = std::make_unique<PlainServer>([responder](const std::string& request) {
    ScriptedReply reply = responder(ParseReceivedRequest(request));
    return HttpResponse(reply.status, reply.body,
                        "Content-Type: application/json; charset=utf-8\r\n");
  });
  if (impl_->server->port() == 0) return false;
  port_ = OpenTlsFront(impl_->server->port());
  return port_ != 0;
}

void LocalHttpsServer::Stop() {
  if (!impl_->server) return;
  impl_->keptRequests = impl_->server->Requests();
  impl_->server.reset();
}

std::vector<ReceivedRequest> LocalHttpsServer::Requests() const {
  std::vector<ReceivedRequest> parsed;
  for (const std::string& request :
       impl_->server ? impl_->server->Requests() : impl_->keptRequests) {
    parsed.push_back(ParseReceivedRequest(request));
  }
  return parsed;
}

void LocalHttpsServer::ClearRequests() {
  impl_->keptRequests.clear();
  if (impl_->server) impl_->server->ClearRequests();
}
