// HttpRequest through the system's own WinInet (Windows, run under wine),
// against plain servers of the test's own and, for https, the same servers
// behind a TLS front with a self-signed certificate.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/wininet.h"
#include "tests/support/plain_server.h"
#include "tests/support/tls_front.h"
#include "web/http_request.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kTurnQuery = "/bot?appid=tovi&userid=user&spoken=%E4%BD%A0%68%69";

std::string Target(const std::string& request) {
  size_t space = request.find(' ');
  size_t end = request.find(' ', space + 1);
  if (space == std::string::npos || end == std::string::npos) return std::string();
  return request.substr(space + 1, end - space - 1);
}

// The value of the request's first header of that name (exact case), or "".
std::string Header(const std::string& request, const std::string& name) {
  size_t at = request.find("\r\n" + name + ": ");
  if (at == std::string::npos) return std::string();
  at += name.size() + 4;
  return request.substr(at, request.find("\r\n", at) - at);
}

// The routes the tests use; every other target is answered with the exact
// bytes of the request.
std::string Route(const std::string& request) {
  const std::string target = Target(request);
  if (target == "/set") {
    return HttpResponse(200, "set", "Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n");
  }
  if (target == "/store?set=1") {
    return HttpResponse(200, Header(request, "Cookie"), "Set-Cookie: store_me=yes; Path=/\r\n");
  }
  if (target == "/store") return HttpResponse(200, Header(request, "Cookie"));
  if (target == "/redirect") return HttpResponse(302, "redirect body", "Location: /echo\r\n");
  if (target == "/cut-short") {
    return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: s=1\r\n\r\npartial";
  }
  if (target == "/silent") return std::string();
  return HttpResponse(200, request);
}

bool Has(const Bytes& body, const std::string& piece) {
  return body.str().find(piece) != std::string::npos;
}

void ForgetStoredCookies() {
  InternetSetOptionA(nullptr, INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0);
}

// One plain server, reached directly (Http) or through the TLS front (Https).
class SystemWinInetTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.port(), 0);
    port_ = server_.port();
    if (GetParam()) {
      port_ = OpenTlsFront(server_.port());
      ASSERT_NE(port_, 0) << "the TLS front is not running (TOVI_TLS_FRONT_DIR)";
    }
    ForgetStoredCookies();
  }
  std::string Origin() const {
    return std::string(GetParam() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
  }
  std::string Url(const std::string& path) const { return Origin() + path; }

  PlainServer server_{&Route};
  int port_ = 0;
};

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, SystemWinInetTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

TEST_P(SystemWinInetTest, ConversationTurnRequestArrivesAsTheseBytes) {
  const std::string url = Url(kTurnQuery);
  Bytes body = HttpRequest(url);
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(body.str(), std::string("GET ") + kTurnQuery + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                            std::to_string(port_) + "\r\nUser-Agent: " + kDefaultUserAgent +
                            "\r\nAccept: */*\r\nReferer: " + url +
                            "\r\nAccept-Language: zh-cn\r\n\r\n");
}

TEST_P(SystemWinInetTest, SetCookieLinesAreCollectedAndTheRawHeadersKept) {
  Text received;
  Text headers;
  EXPECT_EQ(
      HttpRequest(Url("/set"), {.receivedCookies = &received, .responseHeaders = &headers}).str(),
      "set");
  EXPECT_EQ(received.str(), "a=1; b=2");
  EXPECT_EQ(headers.str().rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << headers.str();
  EXPECT_NE(headers.str().find("\r\nSet-Cookie: a=1; path=/\r\n"), std::string::npos);
  EXPECT_EQ(headers.str().substr(headers.size() - 4), "\r\n\r\n");
}

TEST_P(SystemWinInetTest, StoredCookiesComeBackOnTheNextCallUnlessCookiesAreSupplied) {
  HttpRequest(Url("/store?set=1"));
  EXPECT_EQ(HttpRequest(Url("/store")).str(), "store_me=yes");
  // Supplied cookies turn the system's store off for the call.
  Text mine = "mine=1";
  EXPECT_EQ(HttpRequest(Url("/store"), {.cookies = &mine}).str(), "mine=1");
  Text none = "";
  EXPECT_EQ(HttpRequest(Url("/store"), {.cookies = &none}).str(), "");
}

TEST_P(SystemWinInetTest, RedirectsFollowedOrNot) {
  Text headers;
  Bytes followed = HttpRequest(Url("/redirect"), {.responseHeaders = &headers});
  EXPECT_TRUE(Has(followed, "GET /echo HTTP/1.1\r\n")) << followed.str();
  EXPECT_EQ(headers.str().rfind("HTTP/1.1 200", 0), 0u) << headers.str();
  Bytes notFollowed =
      HttpRequest(Url("/redirect"), {.responseHeaders = &headers, .noRedirect = true});
  EXPECT_EQ(notFollowed.str(), "redirect body");
  EXPECT_EQ(headers.str().rfind("HTTP/1.1 302", 0), 0u) << headers.str();
}

TEST_P(SystemWinInetTest, AServerThatClosesEarlyGivesWhatArrived) {
  Text received;
  EXPECT_EQ(HttpRequest(Url("/cut-short"), {.receivedCookies = &received}).str(), "partial");
  EXPECT_EQ(received.str(), "s=1");
  // Closed before a word: no body. (wine then reports an empty head where
  // Windows reports the request failed; the headers are not compared.)
  EXPECT_TRUE(HttpRequest(Url("/silent")).empty());
}

// The front's certificate is one no authority signed: without the flags
// that HttpRequest sets, the system refuses the very server it then reaches.
TEST(SystemWinInetSecurity, TheSelfSignedServerIsReachedOnlyThroughTheSecurityFlags) {
  PlainServer server(&Route);
  const int port = OpenTlsFront(server.port());
  ASSERT_NE(port, 0) << "the TLS front is not running (TOVI_TLS_FRONT_DIR)";
  HINTERNET root = InternetOpenA("probe", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectA(root, "127.0.0.1", static_cast<INTERNET_PORT>(port),
                                          nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestA(connection, "GET", "/plain", "HTTP/1.1", nullptr, nullptr,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE, 0);
  ASSERT_NE(request, nullptr);
  EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INVALID_CA));
  InternetCloseHandle(request);
  InternetCloseHandle(connection);
  InternetCloseHandle(root);

  Bytes body = HttpRequest("https://127.0.0.1:" + std::to_string(port) + "/plain");
  EXPECT_TRUE(Has(body, "GET /plain HTTP/1.1\r\n")) << body.str();
}

TEST(SystemWinInetFailures, UnreachableServersGiveTheEmptyResultPromptly) {
  const int refused = RefusedPort();
  ASSERT_NE(refused, 0) << "the TLS front is not running (TOVI_TLS_FRONT_DIR)";
  auto start = steady_clock::now();
  Text received = "caller's";
  // (wine reports an empty head for a request that reached nobody, where
  // Windows reports no head at all; the headers are not compared.)
  Bytes body = HttpRequest("http://127.0.0.1:" + std::to_string(refused) + "/x",
                           {.receivedCookies = &received});
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(received.str(), "");
  EXPECT_TRUE(HttpRequest("https://127.0.0.1:" + std::to_string(refused) + "/").empty());
  EXPECT_TRUE(HttpRequest("https://bad host name/").empty());
  EXPECT_LT(steady_clock::now() - start, milliseconds(10000));
}

}  // namespace
