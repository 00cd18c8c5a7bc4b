/*
 * Splits a request's exact bytes into method, target, path, headers and body. It also looks
 * headers up by name without regard to ASCII case. ParseReceivedRequest fills a ReceivedRequest
 * whose header list Header then searches in order.
 */
#include "tests/support/received_request.h"

namespace {

// Header names compare without regard to ASCII case, byte by byte.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string ReceivedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return std::string();
}

ReceivedRequest ParseReceivedRequest(const std::string& bytes) {
  ReceivedRequest parsed;
  size_t lineEnd = bytes.find("\r\n");
  std::string first = bytes.substr(0, lineEnd);
  size_t space = first.find(' ');
  // The target lies between the first and last spaces of the line, so a line with one space or
  // none leaves it empty.
  size_t last = first.rfind(' ');
  parsed.method = first.substr(0, space);
  if (space != std::string::npos && last > space) {
    parsed.target = first.substr(space + 1, last - space - 1);
  }
  // Without a '?', find gives npos and the path is the whole target.
  parsed.path = parsed.target.substr(0, parsed.target.find('?'));
  size_t at = lineEnd == std::string::npos ? bytes.size() : lineEnd + 2;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    // A line without its CR LF, or a head without its empty line, ends parsing with no body.
    if (end == std::string::npos) break;
    if (end == at) {  // the empty line ends the head
      parsed.body = bytes.substr(end + 2);
      break;
    }
    std::string line = bytes.substr(at, end - at);
    size_t colon = line.find(':');
    // Lines without a colon are skipped.
    if (colon != std::string::npos) {
      // Only spaces after the colon are skipped, so "X-Empty:" gives an empty value and "Referer:
      // x" gives "x".
      size_t value = line.find_first_not_of(' ', colon + 1);
      parsed.headers.emplace_back(line.substr(0, colon),
                                  value == std::string::npos ? "" : line.substr(value));
    }
    at = end + 2;
  }
  return parsed;
}
