#include "tests/support/tls_front.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The front's control port, written by tls_front.py into the folder the
// test run gives in TOVI_TLS_FRONT_DIR.
int ControlPort() {
  const char* folder = std::getenv("TOVI_TLS_FRONT_DIR");
  if (folder == nullptr) return 0;
  std::ifstream in(std::string(folder) + "/control_port");
  int port = 0;
  in >> port;
  return port;
}

// Sends one line to the control port and reads the number it answers.
int Ask(const std::string& line) {
  int control = ControlPort();
  if (control == 0) return 0;
  WSADATA data{};
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
  int answer = 0;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(control));
  if (s != INVALID_SOCKET &&
      connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string sent = line + "\n";
    send(s, sent.data(), static_cast<int>(sent.size()), 0);
    std::string reply;
    char buffer[64];
    int n;
    while ((n = recv(s, buffer, sizeof buffer, 0)) > 0)
      reply.append(buffer, static_cast<size_t>(n));
    answer = std::atoi(reply.c_str());
  }
  if (s != INVALID_SOCKET) closesocket(s);
  WSACleanup();
  return answer;
}

}  // namespace

int OpenTlsFront(int plainPort) {
  return Ask("front " + std::to_string(plainPort));
}

int RefusedPort() {
  return Ask("refused");
}
