// The WinInet layer against real servers on 127.0.0.1.
#include "platform/wininet.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstring>

#include "tests/support/local_http_server.h"
#include "tests/web/local_servers.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The security-flag value the HTTPS tests set so that the self-signed local server is accepted. It
// is passed as is and never built from named flags.
constexpr DWORD kAnyCertificate = 0x1F380;

// Describes one request made by RunExchange. The defaults give a direct GET of "/" with no extra
// headers, no body, default timeouts and reads of 1024 bytes.
struct Exchange {
  std::string verb = "GET";
  std::string path = "/";
  DWORD flags = 0;
  DWORD securityFlags = 0;
  // The security option is set only when this is true, so a securityFlags value of 0 on its own
  // leaves the handle's defaults alone.
  bool setSecurityFlags = false;
  std::string headers;
  std::string body;
  DWORD accessType = INTERNET_OPEN_TYPE_DIRECT;
  std::string proxy;
  DWORD receiveTimeoutMs = 0;  // 0: leave the default
  // The byte count passed to each InternetReadFile call. The tests read the largest count back to
  // check that no read goes over it.
  DWORD readPiece = 1024;
};

// What one exchange produced, kept even when a step failed, so tests can check how far a failing
// request got.
struct Outcome {
  BOOL sent = 0;
  std::string body;
  // Overwritten by every read, so it ends up holding the result of the read that ended the loop.
  // That is true at a clean end of body and false after a timeout or a cut connection.
  BOOL lastReadOk = 1;
  BOOL headersOk = 0;
  std::string rawHeaders;
  // The largest count any single read reported, including the read that ended the loop.
  DWORD largestRead = 0;
};

// Opens a root, a connection and a request, sends, reads the body to its end, queries the raw
// headers and closes everything. Each step runs even after an earlier step failed, so a refused
// send still gives an Outcome with an empty body and failed reads.
Outcome RunExchange(const std::string& host, int port, const Exchange& exchange) {
  Outcome outcome;
  // The agent name becomes the User-Agent line on the wire, as the echoing-server tests check. A
  // null proxy name is passed when none is given.
  HINTERNET root = InternetOpenA("layer-test/1", exchange.accessType,
                                 exchange.proxy.empty() ? nullptr : exchange.proxy.c_str(), "", 0);
  // EXPECT rather than ASSERT, because ASSERT needs a void function. A failure is recorded and the
  // steps go on with the null handle.
  EXPECT_NE(root, nullptr);
  // Set on the root before the connection and request exist. The stall tests rely on this one
  // timeout bounding both the wait for the response head and the body reads.
  if (exchange.receiveTimeoutMs != 0) {
    DWORD value = exchange.receiveTimeoutMs;
    EXPECT_TRUE(InternetSetOptionA(root, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, sizeof(value)));
  }
  HINTERNET connection = InternetConnectA(root, host.c_str(), static_cast<INTERNET_PORT>(port),
                                          nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestA(connection, exchange.verb.c_str(), exchange.path.c_str(),
                                       "HTTP/1.1", nullptr, nullptr, exchange.flags, 0);
  EXPECT_NE(request, nullptr);
  // Set on the request handle after it is opened and before the send. The result is not checked,
  // so a refusal shows up only in the send.
  if (exchange.setSecurityFlags) {
    DWORD value = exchange.securityFlags;
    InternetSetOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &value, sizeof(value));
  }
  // An empty body is passed as null with length 0. The const_cast is there because the call takes
  // a non-const pointer even though it only sends the bytes.
  outcome.sent = HttpSendRequestA(
      request, exchange.headers.c_str(), static_cast<DWORD>(exchange.headers.size()),
      exchange.body.empty() ? nullptr : const_cast<char*>(exchange.body.data()),
      static_cast<DWORD>(exchange.body.size()));
  // Sixteen spare bytes past readPiece, filled with 0x7f, so a read that wrote beyond the size
  // asked would still stay inside the vector.
  std::vector<char> piece(exchange.readPiece + 16, '\x7f');
  for (;;) {
    // A count larger than readPiece works as a sentinel. If a read leaves the count untouched, the
    // loop stops instead of appending bytes that were never written.
    DWORD count = 0xDEAD;
    outcome.lastReadOk = InternetReadFile(request, piece.data(), exchange.readPiece, &count);
    if (count > outcome.largestRead) outcome.largestRead = count;
    // Zero means the end of the body or a failed read. lastReadOk tells the two apart. Example:
    // 3000 bytes read 7 at a time take 428 full reads, one read of 4, then a read of 0.
    if (count == 0 || count > exchange.readPiece) break;
    outcome.body.append(piece.data(), count);
  }
  // 64 KiB is assumed to be enough. If the headers do not fit, the query fails and rawHeaders
  // stays empty, as the undersized-buffer test shows.
  std::vector<char> raw(65536);
  DWORD length = static_cast<DWORD>(raw.size());
  // Queried after the body is read. When the send failed, no head exists and headersOk is false.
  outcome.headersOk =
      HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &length, nullptr);
  if (outcome.headersOk) outcome.rawHeaders.assign(raw.data(), length);
  // Closed child first, then parent. Closing the root first would already close the others, and
  // their own close calls would then fail.
  EXPECT_TRUE(InternetCloseHandle(request));
  EXPECT_TRUE(InternetCloseHandle(connection));
  EXPECT_TRUE(InternetCloseHandle(root));
  return outcome;
}

// A raw server that records each request exactly and answers with a fixed
// response, closing the connection.
std::unique_ptr<RawServer> StartEchoingServer(const std::string& body = "ok") {
  // The body is captured by value, so each connection answers with the same bytes after the
  // caller's string is gone.
  return std::make_unique<RawServer>([body](int fd, RawServer& server) {
    std::string request = ReadRequest(fd);
    // A connection that sent no request is not recorded, so the count of records equals the count
    // of real requests.
    if (request.empty()) return;
    server.Record(request);
    // Connection: close means the client cannot reuse this connection, so every exchange opens a
    // fresh one.
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body);
  });
}

// Registers the routes before Start, so each test gets its own server with the full set of routes
// on its own port.
class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.server();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello, layer", "text/plain");
    });
    s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      std::string text;
      // 3000 bytes of the alphabet repeated, starting "abcde", so both the length and the order of
      // the pieces can be checked.
      for (int i = 0; i < 3000; ++i) text.push_back(static_cast<char>('a' + i % 26));
      res.set_content(text, "text/plain");
    });
    s.Get("/set-cookie", [](const httplib::Request& req, httplib::Response& res) {
      // The cookie text comes from the decoded "c" parameter, so "layer_kept%3D1" becomes the
      // cookie "layer_kept=1".
      res.set_header("Set-Cookie", req.get_param_value("c") + "; Path=/");
      res.set_content("set", "text/plain");
    });
    s.Get("/cookies", [](const httplib::Request& req, httplib::Response& res) {
      // Echoes the Cookie header, so the body is empty when the client sent no cookies.
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/hello");
      res.set_content("moved", "text/plain");
    });
    s.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      // The explicit length of 12 keeps the bytes after the embedded zero byte. The body is not
      // valid compressed data, which shows whether the client tried to decode it.
      res.set_content(std::string("\x1f\x8b\x08\x00rawbytes", 12), "application/octet-stream");
    });
    ASSERT_TRUE(server_.Start());
  }
  LocalHttpServer server_;
};

TEST_F(HttpServerTest, ReadsTheBodyInPiecesOfAtMostTheSizeAsked) {
  Exchange exchange;
  exchange.path = "/text";
  // With 7-byte reads the 3000-byte body needs 429 reads that return data, none larger than 7.
  exchange.readPiece = 7;
  Outcome outcome = RunExchange("127.0.0.1", server_.port(), exchange);
  EXPECT_TRUE(outcome.sent);
  ASSERT_EQ(outcome.body.size(), 3000u);
  EXPECT_EQ(outcome.body.substr(0, 5), "abcde");
  EXPECT_EQ(outcome.largestRead, 7u);
  EXPECT_TRUE(outcome.lastReadOk);  // the end of the body is no failure
}

TEST_F(HttpServerTest, ReadAfterTheEndKeepsGivingZeroBytes) {
  HINTERNET root = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectA(root, "127.0.0.1", server_.port(), nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request =
      HttpOpenRequestA(connection, "GET", "/hello", "HTTP/1.1", nullptr, nullptr, 0, 0);
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  char buffer[64];
  DWORD count = 0;
  ASSERT_TRUE(InternetReadFile(request, buffer, sizeof(buffer), &count));
  EXPECT_EQ(std::string(buffer, count), "hello, layer");
  // Every read after the end succeeds and gives 0 bytes. The count is set to 99 first, so a read
  // that left it alone would fail the check.
  for (int i = 0; i < 3; ++i) {
    count = 99;
    EXPECT_TRUE(InternetReadFile(request, buffer, sizeof(buffer), &count));
    EXPECT_EQ(count, 0u);
  }
  InternetCloseHandle(root);  // closes the handles under it too
  count = 99;
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof(buffer), &count));
  EXPECT_EQ(count, 0u);
  // The connection was already closed through its root, so closing it again fails.
  EXPECT_FALSE(InternetCloseHandle(connection));
}

TEST_F(HttpServerTest, RawHeadersAreCrLfLinesEndedByAnEmptyLine) {
  Exchange exchange;
  exchange.path = "/hello";
  Outcome outcome = RunExchange("127.0.0.1", server_.port(), exchange);
  ASSERT_TRUE(outcome.headersOk);
  const std::string& raw = outcome.rawHeaders;
  EXPECT_EQ(raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << raw;
  ASSERT_GE(raw.size(), 4u);
  EXPECT_EQ(raw.substr(raw.size() - 4), "\r\n\r\n");
  // 12 is the length of "hello, layer".
  EXPECT_NE(raw.find("\r\nContent-Length: 12\r\n"), std::string::npos);
  EXPECT_EQ(raw.find("\r\n\r\n"), raw.size() - 4);  // one empty line, at the end
  // Checks that every line feed in the block has a carriage return before it.
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\n') {
      EXPECT_EQ(raw[i - 1], '\r') << "bare LF at " << i;
    }
  }
}

TEST_F(HttpServerTest, HeaderQueryThatDoesNotFitFailsAndLeavesTheBuffer) {
  HINTERNET root = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectA(root, "127.0.0.1", server_.port(), nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request =
      HttpOpenRequestA(connection, "GET", "/hello", "HTTP/1.1", nullptr, nullptr, 0, 0);
  ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
  char big[4096];
  DWORD bigLength = sizeof(big);
  ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, big, &bigLength, nullptr));
  // The length reported on success excludes the terminating zero that was written.
  EXPECT_EQ(std::strlen(big), bigLength);

  // Exactly the text without room for its zero byte does not fit.
  std::string small(bigLength, '#');
  // A buffer exactly as long as the text fails, because the terminating zero needs one more byte.
  // Example: a 180-character head fails with 180 bytes, reports 181, and succeeds with 181.
  DWORD length = bigLength;
  EXPECT_FALSE(
      HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, small.data(), &length, nullptr));
  EXPECT_EQ(length, bigLength + 1);
  EXPECT_EQ(small, std::string(bigLength, '#'));
  length = bigLength + 1;
  std::string fits(bigLength + 1, '#');
  EXPECT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, fits.data(), &length, nullptr));
  // On success the length goes back to the text alone, without the zero byte.
  EXPECT_EQ(length, bigLength);
  EXPECT_EQ(fits[bigLength], '\0');

  // With HTTP_QUERY_FLAG_NUMBER the status is written as a DWORD instead of text.
  DWORD status = 0, statusLength = sizeof(status);
  EXPECT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                             &statusLength, nullptr));
  EXPECT_EQ(status, 200u);
  InternetCloseHandle(root);
}

TEST_F(HttpServerTest, RedirectsAreFollowedUnlessTheFlagSaysNo) {
  Exchange exchange;
  exchange.path = "/redirect";
  Outcome followed = RunExchange("127.0.0.1", server_.port(), exchange);
  EXPECT_EQ(followed.body, "hello, layer");
  EXPECT_EQ(followed.rawHeaders.rfind("HTTP/1.1 200", 0), 0u) << followed.rawHeaders;

  // Without automatic redirects, the 302 body and its Location header come back as they are.
  exchange.flags = INTERNET_FLAG_NO_AUTO_REDIRECT;
  Outcome notFollowed = RunExchange("127.0.0.1", server_.port(), exchange);
  EXPECT_EQ(notFollowed.body, "moved");
  EXPECT_EQ(notFollowed.rawHeaders.rfind("HTTP/1.1 302", 0), 0u) << notFollowed.rawHeaders;
  EXPECT_NE(notFollowed.rawHeaders.find("\r\nLocation: /hello\r\n"), std::string::npos);
}

// The steps depend on order. Cookies outlive each RunExchange's own root handle, so a cookie set
// in one exchange is sent in the next until the session is ended.
TEST_F(HttpServerTest, CookiesAreStoredAndSentBackUnlessNoCookies) {
  Exchange set;
  set.path = "/set-cookie?c=layer_kept%3D1";
  RunExchange("127.0.0.1", server_.port(), set);
  Exchange ask;
  ask.path = "/cookies";
  EXPECT_NE(RunExchange("127.0.0.1", server_.port(), ask).body.find("layer_kept=1"),
            std::string::npos);

  // INTERNET_FLAG_NO_COOKIES stops stored cookies from being sent, so /cookies echoes an empty
  // header.
  ask.flags = INTERNET_FLAG_NO_COOKIES;
  EXPECT_EQ(RunExchange("127.0.0.1", server_.port(), ask).body, "");

  // A cookie set on a request without cookie handling is not stored.
  set.path = "/set-cookie?c=layer_ignored%3D1";
  // The same flag on the request that sets a cookie keeps that cookie out of the store.
  set.flags = INTERNET_FLAG_NO_COOKIES;
  RunExchange("127.0.0.1", server_.port(), set);
  ask.flags = 0;
  EXPECT_EQ(RunExchange("127.0.0.1", server_.port(), ask).body.find("layer_ignored"),
            std::string::npos);

  // Ending the session forgets them all.
  EXPECT_TRUE(InternetSetOptionA(nullptr, INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0));
  EXPECT_EQ(RunExchange("127.0.0.1", server_.port(), ask).body, "");
}

// The server keeps connections open for one second. Each exchange closes its own handles, but the
// second request still arrives from the same client port.
TEST(WinInetConnections, ConnectionIsKeptForTheNextRequest) {
  LocalHttpServer server({.keepAliveSeconds = 1});
  server.server().Get("/port", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::to_string(req.remote_port), "text/plain");
  });
  ASSERT_TRUE(server.Start());
  Exchange exchange;
  exchange.path = "/port";
  std::string first = RunExchange("127.0.0.1", server.port(), exchange).body;
  std::string second = RunExchange("127.0.0.1", server.port(), exchange).body;
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);  // the same client port: the same connection
}

TEST_F(HttpServerTest, ContentEncodingIsNotUndone) {
  Exchange exchange;
  exchange.path = "/gzip";
  EXPECT_EQ(RunExchange("127.0.0.1", server_.port(), exchange).body,
            std::string("\x1f\x8b\x08\x00rawbytes", 12));
}

TEST(WinInetWire, SendsExactlyTheCallersHeaderBlock) {
  auto server = StartEchoingServer();
  Exchange exchange;
  exchange.path = "/p?q=1";
  // The block has no final CRLF, and one line has an empty value. The request line, Host and the
  // agent's User-Agent come before the caller's lines, and nothing else is added.
  exchange.headers = "X-One: 1\r\nReferer: http://r/\r\nX-Empty:";
  RunExchange("127.0.0.1", server->port(), exchange);
  ASSERT_EQ(server->Records().size(), 1u);
  EXPECT_EQ(
      server->Records()[0],
      "GET /p?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->port()) +
          "\r\nUser-Agent: layer-test/1\r\nX-One: 1\r\nReferer: http://r/\r\nX-Empty:\r\n\r\n");
}

TEST(WinInetWire, CallersUserAgentLineWinsOverTheAgent) {
  auto server = StartEchoingServer();
  Exchange exchange;
  // A User-Agent line supplied by the caller takes the place of the agent name instead of being
  // sent as a second line.
  exchange.headers = "User-Agent: mine";
  RunExchange("127.0.0.1", server->port(), exchange);
  ASSERT_EQ(server->Records().size(), 1u);
  const std::string request = server->Records()[0];
  EXPECT_NE(request.find("\r\nUser-Agent: mine\r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("layer-test"), std::string::npos) << request;
}

TEST(WinInetWire, AnAgentCannotCarryAFurtherHeaderLine) {
  auto server = StartEchoingServer();
  // The agent string holds a CR LF. On the wire only the part before the line break becomes the
  // User-Agent value.
  HINTERNET root =
      InternetOpenA("agent\r\nX-Evil: 1", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectA(root, "127.0.0.1", server->port(), nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestA(connection, "GET", "/", "HTTP/1.1", nullptr, nullptr, 0, 0);
  HttpSendRequestA(request, nullptr, 0, nullptr, 0);
  InternetCloseHandle(root);
  ASSERT_EQ(server->Records().size(), 1u);
  const std::string wire = server->Records()[0];
  EXPECT_NE(wire.find("\r\nUser-Agent: agent\r\n"), std::string::npos) << wire;
  EXPECT_EQ(wire.find("X-Evil"), std::string::npos) << wire;
}

TEST(WinInetWire, PostAndPutCarryTheBodyWithNothingAdded) {
  auto server = StartEchoingServer();
  std::string body(2000, 'b');
  // The zero byte is still counted, because the body is passed by data and size, not as a C
  // string. Content-Length is 2000.
  body[5] = '\0';  // bodies are bytes, zero bytes included
  for (const char* verb : {"POST", "PUT"}) {
    Exchange exchange;
    exchange.verb = verb;
    exchange.body = body;
    exchange.headers = "X-A: 1";
    RunExchange("127.0.0.1", server->port(), exchange);
  }
  auto records = server->Records();
  ASSERT_EQ(records.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const std::string& request = records[i];
    SCOPED_TRACE(request.substr(0, request.find("\r\n\r\n")));
    // Records come in send order: POST first, then PUT.
    EXPECT_EQ(request.rfind(i == 0 ? "POST / HTTP/1.1\r\n" : "PUT / HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(request.find("\r\nContent-Length: 2000\r\n"), std::string::npos);
    EXPECT_EQ(request.find("Expect:"), std::string::npos);
    EXPECT_EQ(request.find("Content-Type:"), std::string::npos);
    EXPECT_EQ(request.find("Accept:"), std::string::npos);
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), body);
  }
}

TEST(WinInetWire, HeaderLinesCannotSmuggleFurtherLines) {
  auto server = StartEchoingServer();
  Exchange exchange;
  // Bare LF and bare CR each end a line. A line with no colon, an empty name, or a name with a
  // space is dropped, leaving X-A, X-B and X-C.
  exchange.headers = "X-A: 1\nX-B: 2\rX-C: 3\r\nno colon here\r\n: empty name\r\nBad Name: x";
  // The space and the control byte are percent-escaped, and the fragment is not sent, giving
  // "/a%20b%01".
  exchange.path = "/a b\x01#fragment";
  RunExchange("127.0.0.1", server->port(), exchange);
  ASSERT_EQ(server->Records().size(), 1u);
  const std::string request = server->Records()[0];
  EXPECT_EQ(request.rfind("GET /a%20b%01 HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nX-A: 1\r\nX-B: 2\r\nX-C: 3\r\n\r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("no colon"), std::string::npos);
  EXPECT_EQ(request.find("Bad Name"), std::string::npos);
}

TEST(WinInetProxy, HttpGoesThroughAnHttpProxyWithAnAbsoluteUri) {
  auto proxy = StartRecordingProxy();
  Exchange exchange;
  exchange.path = "/via";
  exchange.accessType = INTERNET_OPEN_TYPE_PROXY;
  // An "http=" entry routes http through the proxy. The target port is only named in the absolute
  // URI.
  exchange.proxy = "http=127.0.0.1:" + std::to_string(proxy->port());
  Outcome outcome = RunExchange("127.0.0.1", 9, exchange);
  EXPECT_EQ(outcome.body, "via proxy: GET http://127.0.0.1:9/via HTTP/1.1");
  ASSERT_EQ(proxy->Records().size(), 1u);
}

class HttpsServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.server().Get("/secret", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("over tls", "text/plain");
    });
    ASSERT_TRUE(server_.Start());
  }
  // The certificate names "localhost" alone, so that a client checking names
  // refuses 127.0.0.1.
  LocalHttpServer server_{{.secure = true, .certificateNames = "DNS:localhost"}};
};

// With no security flags the self-signed certificate is refused during the send, and the failure
// arrives within three seconds.
TEST_F(HttpsServerTest, SelfSignedCertificateIsRefusedWhenChecksAreOn) {
  Exchange exchange;
  exchange.path = "/secret";
  exchange.flags = INTERNET_FLAG_SECURE;
  auto start = steady_clock::now();
  Outcome outcome = RunExchange("127.0.0.1", server_.port(), exchange);
  EXPECT_FALSE(outcome.sent);
  EXPECT_EQ(outcome.body, "");
  // Reads on a request whose send failed fail too, and they return no bytes.
  EXPECT_FALSE(outcome.lastReadOk);
  EXPECT_FALSE(outcome.headersOk);
  EXPECT_LT(steady_clock::now() - start, milliseconds(3000));
}

TEST_F(HttpsServerTest, SecurityFlagsAcceptAnyCertificate) {
  Exchange exchange;
  exchange.path = "/secret";
  exchange.flags = INTERNET_FLAG_SECURE;
  exchange.setSecurityFlags = true;
  exchange.securityFlags = kAnyCertificate;
  Outcome outcome = RunExchange("127.0.0.1", server_.port(), exchange);
  EXPECT_TRUE(outcome.sent);
  EXPECT_EQ(outcome.body, "over tls");

  // The certificate names "localhost", not 127.0.0.1: an unknown authority
  // alone is not enough.
  exchange.securityFlags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
  EXPECT_EQ(RunExchange("127.0.0.1", server_.port(), exchange).body, "");
  exchange.securityFlags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
  // Connecting by the name in the certificate leaves only the unknown authority, which the flag
  // covers.
  EXPECT_EQ(RunExchange("localhost", server_.port(), exchange).body, "over tls");
}

TEST_F(HttpsServerTest, HttpsGoesThroughAProxyWithConnect) {
  auto proxy = StartRecordingProxy();
  Exchange exchange;
  exchange.path = "/secret";
  exchange.flags = INTERNET_FLAG_SECURE;
  exchange.setSecurityFlags = true;
  exchange.securityFlags = kAnyCertificate;
  exchange.accessType = INTERNET_OPEN_TYPE_PROXY;

  // An "http=" entry serves http only: this goes direct.
  exchange.proxy = "http=127.0.0.1:" + std::to_string(proxy->port());
  EXPECT_EQ(RunExchange("127.0.0.1", server_.port(), exchange).body, "over tls");
  EXPECT_TRUE(proxy->Records().empty());

  // A proxy with no scheme prefix serves every scheme, so https goes through a CONNECT tunnel. The
  // proxy records only the CONNECT line.
  exchange.proxy = "127.0.0.1:" + std::to_string(proxy->port());
  EXPECT_EQ(RunExchange("127.0.0.1", server_.port(), exchange).body, "over tls");
  ASSERT_EQ(proxy->Records().size(), 1u);
  EXPECT_EQ(proxy->Records()[0],
            "CONNECT 127.0.0.1:" + std::to_string(server_.port()) + " HTTP/1.1");
}

// ---- Servers that misbehave ----

TEST(WinInetFailures, StallAfterPartOfTheBodyEndsAtTheReceiveTimeout) {
  // Sends 10 of the 1000 bytes promised, then holds the connection open for up to ten seconds.
  RawServer server([](int fd, RawServer& self) {
    ReadRequest(fd);
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nfirst part");
    self.WaitForStop(10000);
  });
  Exchange exchange;
  // The 300 ms receive timeout ends the stalled read long before the server's wait, which keeps
  // the whole exchange under three seconds.
  exchange.receiveTimeoutMs = 300;
  auto start = steady_clock::now();
  Outcome outcome = RunExchange("127.0.0.1", server.port(), exchange);
  EXPECT_LT(steady_clock::now() - start, milliseconds(3000));
  EXPECT_TRUE(outcome.sent);
  EXPECT_EQ(outcome.body, "first part");
  EXPECT_FALSE(outcome.lastReadOk);
  // The head had arrived, so the headers can still be queried after the failed read.
  EXPECT_TRUE(outcome.headersOk);
}

TEST(WinInetFailures, StallBeforeAnyResponseFailsTheSend) {
  RawServer server([](int fd, RawServer& self) {
    ReadRequest(fd);
    self.WaitForStop(10000);
  });
  Exchange exchange;
  exchange.receiveTimeoutMs = 300;
  auto start = steady_clock::now();
  Outcome outcome = RunExchange("127.0.0.1", server.port(), exchange);
  EXPECT_LT(steady_clock::now() - start, milliseconds(3000));
  // The timeout also bounds the wait for the response head, so the send itself fails and no
  // headers exist.
  EXPECT_FALSE(outcome.sent);
  EXPECT_EQ(outcome.body, "");
  EXPECT_FALSE(outcome.headersOk);
}

TEST(WinInetFailures, ServerClosingEarlyGivesWhatArrivedThenAFailedRead) {
  RawServer server([](int fd, RawServer&) {
    ReadRequest(fd);
    // Only 9 of the 1000 promised bytes are sent before the handler returns.
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\ncut short");
  });
  Outcome outcome = RunExchange("127.0.0.1", server.port(), Exchange{});
  EXPECT_EQ(outcome.body, "cut short");
  EXPECT_FALSE(outcome.lastReadOk);
}

TEST(WinInetFailures, RefusedConnectionAndBadHostFailPromptly) {
  auto start = steady_clock::now();
  Outcome refused = RunExchange("127.0.0.1", RefusedPort(), Exchange{});
  EXPECT_FALSE(refused.sent);
  EXPECT_EQ(refused.body, "");
  // Each malformed host name makes the send fail. The refused port and all the names together must
  // finish within three seconds.
  for (const char* host : {"", "a b", "user@127.0.0.1", "127.0.0.1/x", "\xb0\xa1"}) {
    Outcome bad = RunExchange(host, 80, Exchange{});
    EXPECT_FALSE(bad.sent) << host;
  }
  EXPECT_LT(steady_clock::now() - start, milliseconds(3000));
}

TEST(WinInetHandles, WrongOrStaleHandlesAreRefused) {
  char buffer[8];
  DWORD count = 5;
  // A null handle fails the read, and the count is set to 0 even so.
  EXPECT_FALSE(InternetReadFile(nullptr, buffer, sizeof(buffer), &count));
  EXPECT_EQ(count, 0u);
  HINTERNET root = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  // A root handle is no connection, a connection no request.
  EXPECT_EQ(HttpOpenRequestA(root, "GET", "/", "HTTP/1.1", nullptr, nullptr, 0, 0), nullptr);
  HINTERNET connection =
      InternetConnectA(root, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  // Sending, opening a request with a verb that holds a space, and querying headers all fail on a
  // connection handle.
  EXPECT_FALSE(HttpSendRequestA(connection, nullptr, 0, nullptr, 0));
  EXPECT_EQ(HttpOpenRequestA(connection, "G T", "/", "HTTP/1.1", nullptr, nullptr, 0, 0), nullptr);
  DWORD length = 5;
  EXPECT_FALSE(HttpQueryInfoA(connection, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr));
  EXPECT_TRUE(InternetCloseHandle(root));
  // Once a handle is closed, a second close and any use of it as a parent fail.
  EXPECT_FALSE(InternetCloseHandle(root));
  EXPECT_EQ(InternetConnectA(root, "127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
            nullptr);
  // The proxy access type with no proxy name is refused, and no root handle is made.
  EXPECT_EQ(InternetOpenA("a", INTERNET_OPEN_TYPE_PROXY, nullptr, nullptr, 0), nullptr);
}

}  // namespace
