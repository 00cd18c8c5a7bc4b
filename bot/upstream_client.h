// POSTs chat completion requests to one OpenAI-compatible server, over HTTP
// or HTTPS with certificate checks, on kept-alive connections, each request
// bounded as a whole by a deadline.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bot/request_watchdog.h"

namespace httplib {
class Client;
}

struct UpstreamAddress {
  std::string schemeHostPort;  // "https://host:port", as the HTTP client takes it
  std::string pathPrefix;      // "/v1", or empty
};

// Splits a base URL such as "http://127.0.0.1:11434/v1". False for anything
// but an http or https URL with a host; a query or fragment is refused too.
bool ParseUpstreamUrl(const std::string& url, UpstreamAddress& address);

enum class UpstreamOutcome {
  kResponse,     // a status and a body arrived
  kUnreachable,  // refused, no route, a name that does not resolve, a broken connection
  kTimedOut,     // the whole request took longer than the deadline
  kCertificate,  // an HTTPS server whose certificate failed the checks
  kTooLarge,     // the body passed the bound
};

struct UpstreamResponse {
  UpstreamOutcome outcome = UpstreamOutcome::kUnreachable;
  int status = 0;
  std::string body;
  std::string detail;  // the transport's reason when there was no response
};

// The largest response body read; nothing a chat answer needs comes near it.
constexpr size_t kMaxUpstreamBodyBytes = 4 * 1024 * 1024;

class UpstreamClient {
 public:
  // `apiKey`, when not empty, goes out as a bearer token and nowhere else.
  UpstreamClient(UpstreamAddress address, std::string apiKey, std::chrono::milliseconds timeout);
  ~UpstreamClient();

  // POSTs `jsonBody` to the prefix + "/chat/completions". Safe to call from
  // several threads: each call takes an idle connection or makes one.
  UpstreamResponse PostChatCompletion(const std::string& jsonBody);

 private:
  std::unique_ptr<httplib::Client> TakeClient();
  void GiveBack(std::unique_ptr<httplib::Client> client);

  UpstreamAddress address_;
  std::string apiKey_;
  std::chrono::milliseconds timeout_;
  std::mutex lock_;
  std::vector<std::unique_ptr<httplib::Client>> idle_;
  RequestWatchdog watchdog_;
};
