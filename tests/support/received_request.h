// What a local test server received: one request's line, headers and body,
// kept for the test to look at afterwards.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ReceivedRequest {
  std::string method;
  std::string target;  // path and query, as sent
  std::string path;    // the target without its query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string remotePort;  // the same port twice means a kept-alive connection
  // The first header of that name in any case; empty when there is none.
  std::string Header(const std::string& name) const;
};

// The method, target, path and headers of a request head given as its exact
// bytes, and the body after the head's empty line.
ReceivedRequest ParseReceivedRequest(const std::string& bytes);
