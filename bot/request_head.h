// The head of an HTTP/1.1 request as the bot's server reads it, and the reply
// it sends back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct RequestHead {
  std::string method;
  std::string target;  // path and query, as sent
  std::string path;
  std::string query;
  bool keepAlive = true;  // HTTP/1.1 unless "Connection: close"
  bool hasBody = false;   // a Content-Length above 0 or a Transfer-Encoding
};

struct HttpReply {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
};

// Where the head in `buffer` ends (just past the blank line), or 0 when it is
// not complete yet.
size_t RequestHeadLength(std::string_view buffer);

// Reads a complete head; false when it is no HTTP/1.x request head.
bool ParseRequestHead(std::string_view head, RequestHead& parsed);

// The value of `name` in a query ("a=1&b=2"), percent-decoded, "+" read as
// a blank; empty when the name is missing.
std::string QueryValue(std::string_view query, std::string_view name);

// The whole response: status line, headers, body.
std::string ResponseBytes(const HttpReply& reply, bool keepAlive);
