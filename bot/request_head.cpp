/*
 * Reads what the server needs from an HTTP/1.x request head and writes the response bytes.
 * RequestHeadLength finds where a buffered head ends. ParseRequestHead then takes the request line
 * and the Connection, Content-Length and Transfer-Encoding fields, and splits the target into path
 * and query. QueryValue pulls one decoded value from that query, and ResponseBytes frames a reply
 * with a status line and a Content-Length.
 */
#include "bot/request_head.h"

namespace {

// ASCII only: bytes outside A to Z, UTF-8 included, pass unchanged, so header names compare
// case-blind in ASCII alone.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A "%" not followed by two hex digits is kept literally, so "%zz" stays "%zz" while "%41" becomes
// "A"; every "+" becomes a blank. Decoded bytes can take any value, a zero byte included.
std::string PercentDecoded(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i] == '+' ? ' ' : s[i];
    }
  }
  return out;
}

// Any other status still goes out, with the phrase "Error".
const char* StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 431: return "Request Header Fields Too Large";
    default: return "Error";
  }
}

}  // namespace

size_t RequestHeadLength(std::string_view buffer) {
  size_t end = buffer.find("\r\n\r\n");
  return end == std::string_view::npos ? 0 : end + 4;
}

bool ParseRequestHead(std::string_view head, RequestHead& parsed) {
  size_t lineEnd = head.find("\r\n");
  if (lineEnd == std::string_view::npos) return false;
  std::string_view line = head.substr(0, lineEnd);
  size_t firstBlank = line.find(' ');
  size_t lastBlank = line.rfind(' ');
  // At least two blanks are needed, so "GET /" alone fails. The version is taken after the last
  // blank, so a target with blanks inside is kept whole.
  if (firstBlank == std::string_view::npos || lastBlank == firstBlank) return false;
  std::string_view version = line.substr(lastBlank + 1);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
  parsed.method = std::string(line.substr(0, firstBlank));
  parsed.target = std::string(line.substr(firstBlank + 1, lastBlank - firstBlank - 1));
  if (parsed.method.empty() || parsed.target.empty() || parsed.target[0] != '/') return false;
  size_t question = parsed.target.find('?');
  parsed.path = parsed.target.substr(0, question);
  parsed.query = question == std::string::npos ? std::string() : parsed.target.substr(question + 1);
  // HTTP/1.1 starts kept alive and HTTP/1.0 starts closed; a Connection field below may change
  // either.
  parsed.keepAlive = version == "HTTP/1.1";
  parsed.hasBody = false;

  for (size_t at = lineEnd + 2; at < head.size();) {
    size_t end = head.find("\r\n", at);
    // Stops at the blank line that ends the head, or where no further CRLF is found.
    if (end == std::string_view::npos || end == at) break;
    std::string_view field = head.substr(at, end - at);
    at = end + 2;
    size_t colon = field.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view name = field.substr(0, colon);
    std::string_view value = Trimmed(field.substr(colon + 1));
    if (SameLetters(name, "Connection")) {
      if (SameLetters(value, "close")) parsed.keepAlive = false;
      if (SameLetters(value, "keep-alive")) parsed.keepAlive = true;
    } else if (SameLetters(name, "Content-Length")) {
      // Any value holding a character other than "0" counts as a body, so "0" and "000" do not but
      // "5" or "abc" do. Repeated fields can only set it, never clear it.
      parsed.hasBody = parsed.hasBody || value.find_first_not_of('0') != std::string_view::npos;
    } else if (SameLetters(name, "Transfer-Encoding")) {
      parsed.hasBody = true;
    }
  }
  return true;
}

std::string QueryValue(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    size_t equals = pair.find('=');
    // The name is decoded before comparing, and the first matching pair wins; "a" alone, with no
    // "=", gives an empty value, as a missing name does.
    if (PercentDecoded(pair.substr(0, equals)) == name)
      return equals == std::string_view::npos ? std::string() : PercentDecoded(pair.substr(equals + 1));
  }
  return std::string();
}

std::string ResponseBytes(const HttpReply& reply, bool keepAlive) {
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + StatusText(reply.status) +
                    "\r\nContent-Type: " + reply.contentType +
                    "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                    (keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n");
  out += reply.body;
  return out;
}
