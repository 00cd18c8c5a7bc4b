/*
 * Runs a loopback HTTP server for tests on a port the system picks. The constructor binds and
 * listens, then starts a thread that accepts connections one after another. Each connection is
 * read until its head and Content-Length body have arrived. The request is then recorded under the
 * mutex, answered with the handler's bytes, half-closed and closed. The destructor sets the stop
 * flag and closes the listener so the waiting accept fails and the thread can be joined.
 */
#include "tests/support/plain_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

// Winsock is started once for the process and left running.
bool StartWinsock() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// The Content-Length of a request head, 0 when it has none. Header names
// are compared without regard to ASCII case.
size_t ContentLength(const std::string& head) {
  std::string lower = head;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  // Searching for the name after a CR LF skips the request line, so a match is a header at a line
  // start; 17 is the length of that search text.
  size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  // strtoul skips leading spaces and stops at the first non-digit, so a missing number gives 0.
  return static_cast<size_t>(std::strtoul(lower.c_str() + at + 17, nullptr, 10));
}

std::string ReadRequest(SOCKET connection) {
  std::string request;
  char buffer[4096];
  size_t headEnd = std::string::npos;
  for (;;) {
    // The end of the head is searched for until found, then kept as the offset just past the blank
    // line.
    if (headEnd == std::string::npos) {
      headEnd = request.find("\r\n\r\n");
      if (headEnd != std::string::npos) headEnd += 4;
    }
    // Done once the buffer holds the head plus its declared body: a 100-byte head with
    // Content-Length 7 needs 107 bytes, and any extra bytes stay in the returned request.
    if (headEnd != std::string::npos &&
        request.size() >= headEnd + ContentLength(request.substr(0, headEnd))) {
      return request;
    }
    int n = recv(connection, buffer, sizeof buffer, 0);
    // A closed or failed connection returns whatever had arrived, which may be a partial or empty
    // request.
    if (n <= 0) return request;
    request.append(buffer, static_cast<size_t>(n));
  }
}

void SendAll(SOCKET connection, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    int n = send(connection, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    // A short send continues from where it stopped; an error ends the send without reporting it.
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

PlainServer::PlainServer(Handler handler)
    : handler_(std::move(handler)), listener_(static_cast<uintptr_t>(INVALID_SOCKET)) {
  if (!StartWinsock()) return;
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname then reads back the chosen port into address.
  address.sin_port = 0;
  int size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    closesocket(listener);
    return;
  }
  listener_ = static_cast<uintptr_t>(listener);
  port_ = ntohs(address.sin_port);
  // The thread starts only after listener_ and port_ are set, since AcceptLoop uses the listener
  // at once.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

PlainServer::~PlainServer() {
  // The flag is set before the listener closes, so the loop exits after the failed accept instead
  // of retrying.
  stopping_ = true;
  if (listener_ != static_cast<uintptr_t>(INVALID_SOCKET)) {
    closesocket(static_cast<SOCKET>(listener_));  // ends the waiting accept
  }
  if (acceptThread_.joinable()) acceptThread_.join();
}

void PlainServer::AcceptLoop() {
  while (!stopping_) {
    SOCKET connection = accept(static_cast<SOCKET>(listener_), nullptr, nullptr);
    // A failed accept, including the one after the listener is closed, loops back to check
    // stopping_.
    if (connection == INVALID_SOCKET) continue;
    // One connection at a time: the client under test is synchronous.
    std::string request = ReadRequest(connection);
    // An empty request is neither recorded nor passed to the handler.
    if (!request.empty()) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(request);
      }
      std::string response = handler_(request);
      if (!response.empty()) SendAll(connection, response);
    }
    // Everything sent arrives before the end of the stream does.
    shutdown(connection, SD_SEND);
    closesocket(connection);
  }
}

std::vector<std::string> PlainServer::Requests() {
  std::lock_guard<std::mutex> guard(lock_);
  // Returns a copy so the test can read it while the server thread keeps appending.
  return requests_;
}

void PlainServer::ClearRequests() {
  std::lock_guard<std::mutex> guard(lock_);
  requests_.clear();
}

std::string HttpResponse(int status, const std::string& body, const std::string& headers) {
  // Statuses other than 200 and 302 get the generic reason "Status".
  const char* reason = status == 200 ? "OK" : status == 302 ? "Found" : "Status";
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}
