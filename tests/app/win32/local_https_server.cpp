// The tests' HTTPS server on Windows: a plain server inside the test behind
// the TLS front that the test run starts on the build machine.
#include "tests/app/local_https_server.h"

#include "tests/support/plain_server.h"
#include "tests/support/tls_front.h"

namespace {

// Method, target and headers of a request's head, exactly as sent.
ReceivedRequest Parse(const std::string& request) {
  ReceivedRequest parsed;
  size_t lineEnd = request.find("\r\n");
  std::string first = request.substr(0, lineEnd);
  size_t space = first.find(' ');
  size_t last = first.rfind(' ');
  parsed.method = first.substr(0, space);
  if (space != std::string::npos && last > space) {
    parsed.target = first.substr(space + 1, last - space - 1);
  }
  size_t at = lineEnd == std::string::npos ? request.size() : lineEnd + 2;
  while (at < request.size()) {
    size_t end = request.find("\r\n", at);
    if (end == std::string::npos || end == at) break;  // the empty line ends the head
    std::string line = request.substr(at, end - at);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      size_t value = line.find_first_not_of(' ', colon + 1);
      parsed.headers.emplace_back(line.substr(0, colon),
                                  value == std::string::npos ? "" : line.substr(value));
    }
    at = end + 2;
  }
  return parsed;
}

}  // namespace

std::string ReceivedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < key.size() && same; ++i) {
      char a = key[i], b = name[i];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
      same = a == b;
    }
    if (same) return value;
  }
  return std::string();
}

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
    ScriptedReply reply = responder(Parse(request));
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
    parsed.push_back(Parse(request));
  }
  return parsed;
}

void LocalHttpsServer::ClearRequests() {
  impl_->keptRequests.clear();
  if (impl_->server) impl_->server->ClearRequests();
}
