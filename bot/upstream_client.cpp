/*
 * Splits a base URL into the parts the HTTP client takes, and POSTs chat completions through a
 * small pool of reusable httplib clients. PostChatCompletion takes a pooled or new client,
 * collects the body under a size cap and arms the watchdog with the deadline around the send. Only
 * a client whose send returned a result before the watchdog fired goes back to the pool. The mutex
 * guards only the idle list, so sends on different clients run at once.
 */
#include "bot/upstream_client.h"

#include <httplib.h>

#include <utility>

namespace {

// Idle connections kept for later turns; more than a few users at once is
// not what the bot is for.
constexpr size_t kMaxIdleConnections = 4;

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool ParseUpstreamUrl(const std::string& url, UpstreamAddress& address) {
  std::string rest;
  std::string scheme;
  for (const char* candidate : {"http://", "https://"}) {
    if (StartsWith(url, candidate)) {
      scheme = candidate;
      rest = url.substr(scheme.size());
    }
  }
  if (scheme.empty() || rest.find_first_of("?#") != std::string::npos) return false;
  size_t slash = rest.find('/');
  std::string hostPort = rest.substr(0, slash);
  std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (hostPort.empty() || hostPort.find('@') != std::string::npos) return false;
  // The port, when given, is digits only and in range.
  size_t colon = hostPort.rfind(':');
  // A colon followed later by ']' lies inside an IPv6 literal such as "[::1]", so it is not a port
  // separator; colon 0 means an empty host, as in ":80".
  if (colon != std::string::npos && hostPort.find(']', colon) == std::string::npos) {
    std::string port = hostPort.substr(colon + 1);
    // The length check comes before stoi, so a long digit run is refused rather than making stoi
    // throw out_of_range.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) < 1 || std::stoi(port) > 65535 || colon == 0)
      return false;
  }
  address.schemeHostPort = scheme + hostPort;
  address.pathPrefix = path;
  return true;
}

UpstreamClient::UpstreamClient(UpstreamAddress address, std::string apiKey,
                               std::chrono::milliseconds timeout)
    : address_(std::move(address)), apiKey_(std::move(apiKey)), timeout_(timeout) {}

UpstreamClient::~UpstreamClient() = default;

// Reuses the most recently returned client; the lock is dropped before a new client is built.
std::unique_ptr<httplib::Client> UpstreamClient::TakeClient() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!idle_.empty()) {
      std::unique_ptr<httplib::Client> client = std::move(idle_.back());
      idle_.pop_back();
      return client;
    }
  }
  auto client = std::make_unique<httplib::Client>(address_.schemeHostPort);
  client->set_keep_alive(true);
  client->set_tcp_nodelay(true);
  client->enable_server_certificate_verification(true);
  client->set_connection_timeout(timeout_);
  // A little longer than the deadline, so a silent server is reported as
  // timed out by the deadline rather than as a broken read.
  client->set_read_timeout(timeout_ + std::chrono::seconds(1));
  client->set_write_timeout(timeout_ + std::chrono::seconds(1));
  if (!apiKey_.empty()) client->set_bearer_token_auth(apiKey_);
  return client;
}

void UpstreamClient::GiveBack(std::unique_ptr<httplib::Client> client) {
  std::lock_guard<std::mutex> hold(lock_);
  // Past the cap the client is not kept and is destroyed when `client` goes out of scope.
  if (idle_.size() < kMaxIdleConnections) idle_.push_back(std::move(client));
}

UpstreamResponse UpstreamClient::PostChatCompletion(const std::string& jsonBody) {
  UpstreamResponse response;
  std::unique_ptr<httplib::Client> client = TakeClient();
  if (!client->is_valid()) {
    response.detail = "the HTTP client cannot be set up for " + address_.schemeHostPort;
    return response;
  }
  httplib::Request request;
  request.method = "POST";
  request.path = address_.pathPrefix + "/chat/completions";
  request.headers.emplace("Accept", "application/json");
  request.set_header("Content-Type", "application/json");
  request.body = jsonBody;
  bool tooLarge = false;
  // Returning false aborts the read once the body would pass the cap; `tooLarge` tells this abort
  // apart from other transport errors.
  request.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
    if (response.body.size() + length > kMaxUpstreamBodyBytes) {
      tooLarge = true;
      return false;
    }
    response.body.append(data, length);
    return true;
  };

  uint64_t ticket = watchdog_.Watch(*client, RequestWatchdog::Clock::now() + timeout_);
  httplib::Result result = client->send(request);
  // A true Release is taken as the deadline having passed, whatever `result` holds.
  if (watchdog_.Release(ticket)) {
    response.outcome = UpstreamOutcome::kTimedOut;
    response.detail = "no whole response within the time-out";
    return response;  // the stopped connection is not reused
  }
  // Any HTTP status counts as a response; the body is already filled by the receiver.
  if (result) {
    response.outcome = UpstreamOutcome::kResponse;
    response.status = result->status;
    GiveBack(std::move(client));
    return response;
  }
  // Errors not matched below keep the default outcome kUnreachable; tooLarge is tested first
  // because the abort also surfaces as an error.
  httplib::Error error = result.error();
  response.detail = httplib::to_string(error);
  if (tooLarge) {
    response.outcome = UpstreamOutcome::kTooLarge;
    response.detail = "the body is larger than " + std::to_string(kMaxUpstreamBodyBytes) + " bytes";
  } else if (error == httplib::Error::ConnectionTimeout) {
    response.outcome = UpstreamOutcome::kTimedOut;
  } else if (error == httplib::Error::SSLServerVerification) {
    response.outcome = UpstreamOutcome::kCertificate;
  }
  return response;
}
