// HttpRequest against servers on 127.0.0.1, checked by what reached the
// WinInet layer and by what the servers received.
#include "web/http_request.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "platform/wininet.h"
#include "tests/support/local_http_server.h"
#include "tests/web/local_servers.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Request path whose query ends in percent-encoded bytes. Several tests reuse it as the request
// path, so its exact text is expected in the request line, in HttpOpenRequestA's object name and
// inside the Referer.
constexpr const char* kTurnQuery = "/bot?appid=tovi&userid=user&spoken=%E4%BD%A0%68%69";

// Notes every call that reaches the WinInet layer while it lives.
class CallRecorder {
 public:
  // While the recorder lives, every call the layer reports lands in calls. The destructor clears
  // the hook so later calls no longer reach a destroyed recorder. The method-table test builds one
  // per loop pass, so each pass sees only its own calls.
  CallRecorder() { SetWinInetCallHook(&CallRecorder::Note, this); }
  ~CallRecorder() { SetWinInetCallHook(nullptr, nullptr); }
  std::vector<WinInetCall> calls;

  // The operations in order, repeated reads counted as one.
  std::vector<std::string> Operations() const {
    // Only adjacent repeats collapse: three reads in a row count once. So do the three closes at
    // the end, which is why expectedOrder lists InternetCloseHandle once.
    std::vector<std::string> names;
    for (const WinInetCall& call : calls) {
      if (!names.empty() && names.back() == call.operation) continue;
      names.push_back(call.operation);
    }
    return names;
  }
  // Returns the earliest call of that operation. When there is none, it records a non-fatal
  // failure and returns a static default call, so the test can keep reading fields and report the
  // rest.
  const WinInetCall& First(const std::string& operation) const {
    for (const WinInetCall& call : calls) {
      if (call.operation == operation) return call;
    }
    static const WinInetCall none;
    ADD_FAILURE() << "no call of " << operation;
    return none;
  }

 private:
  // Static trampoline: the hook hands back the pointer registered in the constructor as self.
  static void Note(const WinInetCall& call, void* self) {
    static_cast<CallRecorder*>(self)->calls.push_back(call);
  }
};

void ForgetStoredCookies() {
  // With a null handle this ends the layer's session. Cookie-store tests call it first so that
  // cookies left by earlier tests do not show up in what the server receives.
  InternetSetOptionA(nullptr, INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0);
}

// Describes the request as the server saw it: method, headers, body.
void Describe(const httplib::Request& req, httplib::Response& res) {
  // First line is "METHOD target". Then comes one "Name: value" line per header, a blank line and
  // the raw body. Tests can therefore search for "Name: value\n" or "\n\n" plus the body.
  std::string text = req.method + " " + req.target + "\n";
  for (const auto& [name, value] : req.headers) {
    // These names are skipped because they carry connection addresses and ports that change from
    // run to run.
    if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
        name != "LOCAL_PORT") {
      text += name + ": " + value + "\n";
    }
  }
  text += "\n" + req.body;
  res.set_content(text, "text/plain");
}

// Plain substring search over the body bytes.
bool Has(const Bytes& body, const std::string& piece) {
  return body.str().find(piece) != std::string::npos;
}

// The parameter picks a TLS server (true) or plain HTTP (false). Each TEST_P below runs once per
// scheme.
class HttpRequestTest : public ::testing::TestWithParam<bool> {
 protected:
  HttpRequestTest() : server_({.secure = GetParam()}) {}
  void SetUp() override {
    auto& s = server_.server();
    s.Get("/bot", Describe);
    s.Get("/echo", Describe);
    s.Post("/echo", Describe);
    s.Put("/echo", Describe);
    s.Delete("/echo", Describe);
    s.Options("/echo", Describe);
    // Two Set-Cookie lines, one carrying an attribute, to show how received lines are joined and
    // cut down to name=value.
    s.Get("/set", [](const httplib::Request&, httplib::Response& res) {
      res.headers.emplace("Set-Cookie", "a=1; path=/");
      res.headers.emplace("Set-Cookie", "b=2");
      res.set_content("set", "text/plain");
    });
    // Echoes query parameter c back as a Set-Cookie line. The body is the Cookie header the
    // request carried, so a test can read both what went out and what came back.
    s.Get("/set-one", [](const httplib::Request& req, httplib::Response& res) {
      res.headers.emplace("Set-Cookie", req.get_param_value("c"));
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    // The redirect carries its own body so the no-redirect case can tell the 302 answer from the
    // followed one.
    s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/echo");
      res.set_content("redirect body", "text/plain");
    });
    // A 6000-byte header makes the raw header block larger than the 5000-byte query buffer
    // expected at HttpQueryInfoA.
    s.Get("/big-headers", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Big", std::string(6000, 'h'));
      res.headers.emplace("Set-Cookie", "big=1");
      res.set_content("big", "text/plain");
    });
    // Each 4096-byte block starts with the digit of its index mod 10. The byte at 4096*13 is '3'.
    // The last byte stays 'L' because 10 MiB - 1 is not a multiple of 4096.
    s.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      std::string body(10 * 1024 * 1024, 'L');
      for (size_t i = 0; i < body.size(); i += 4096)
        body[i] = static_cast<char>('0' + i / 4096 % 10);
      res.set_content(std::move(body), "application/octet-stream");
    });
    ASSERT_TRUE(server_.Start());
  }
  std::string Url(const std::string& path) const { return server_.Origin() + path; }
  LocalHttpServer server_;
};

// Names the instances Http and Https instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(HttpAndHttps, HttpRequestTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

TEST_P(HttpRequestTest, ConversationTurnCallReachesTheLayerExactly) {
  CallRecorder recorder;
  std::string url = Url(kTurnQuery);
  Bytes body = HttpRequest(url);
  EXPECT_TRUE(Has(body, std::string("GET ") + kTurnQuery + "\n")) << body.str();
  EXPECT_TRUE(Has(body, "Accept-Language: zh-cn\n"));
  // (the server undoes the percent coding of Referer values; the exact bytes
  // are checked on the wire below)
  EXPECT_TRUE(Has(body, "Referer: " + Url("/bot?appid=tovi&userid=user&spoken=")));
  EXPECT_TRUE(Has(body, std::string("User-Agent: ") + kDefaultUserAgent + "\n"));

  std::vector<std::string> expectedOrder = {
      "InternetOpenA",    "InternetConnectA", "HttpOpenRequestA", "InternetSetOptionA",
      "HttpSendRequestA", "InternetReadFile", "HttpQueryInfoA",   "InternetCloseHandle"};
  EXPECT_EQ(recorder.Operations(), expectedOrder);

  const WinInetCall& open = recorder.First("InternetOpenA");
  EXPECT_EQ(open.agent, kDefaultUserAgent);
  EXPECT_EQ(open.accessType, INTERNET_OPEN_TYPE_DIRECT);
  EXPECT_EQ(open.proxy, std::nullopt);
  EXPECT_EQ(open.proxyBypass, std::nullopt);
  EXPECT_EQ(open.flags, 0u);
  const WinInetCall& connect = recorder.First("InternetConnectA");
  EXPECT_EQ(connect.serverName, "127.0.0.1");
  EXPECT_EQ(connect.port, static_cast<DWORD>(server_.port()));
  EXPECT_EQ(connect.service, INTERNET_SERVICE_HTTP);
  EXPECT_EQ(connect.handle, open.result);
  const WinInetCall& request = recorder.First("HttpOpenRequestA");
  EXPECT_EQ(request.verb, "GET");
  EXPECT_EQ(request.objectName, kTurnQuery);
  EXPECT_EQ(request.version, "HTTP/1.1");
  // The expected open-request flags differ between the two schemes. The test compares only the
  // whole value.
  EXPECT_EQ(request.flags, GetParam() ? 0x80800010u : 0x80004010u);
  const WinInetCall& option = recorder.First("InternetSetOptionA");
  EXPECT_EQ(option.handle, request.result);
  EXPECT_EQ(option.option, INTERNET_OPTION_SECURITY_FLAGS);
  EXPECT_EQ(option.optionValue, 0x1F380u);
  EXPECT_EQ(option.optionLength, 4u);
  const WinInetCall& send = recorder.First("HttpSendRequestA");
  EXPECT_EQ(send.headers, "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn");
  EXPECT_EQ(send.body, std::nullopt);
  // The body is read in 1024-byte pieces; the 10 MiB test below depends on these reads repeating
  // until the end.
  EXPECT_EQ(recorder.First("InternetReadFile").bufferLength, 1024u);
  const WinInetCall& query = recorder.First("HttpQueryInfoA");
  EXPECT_EQ(query.infoLevel, HTTP_QUERY_RAW_HEADERS_CRLF);
  // 5000 bytes is the same length as the all-blank header results expected on overflow and on
  // failure.
  EXPECT_EQ(query.bufferLength, 5000u);
  // Closed request first, then connection, then root.
  std::vector<HINTERNET> closed;
  // Handles are closed in reverse order of opening: request, connection, root.
  for (const WinInetCall& call : recorder.calls) {
    if (call.operation == "InternetCloseHandle") closed.push_back(call.handle);
  }
  EXPECT_EQ(closed, (std::vector<HINTERNET>{request.result, connect.result, open.result}));
}

TEST_P(HttpRequestTest, ExtraHeadersAreNormalisedAndCompleted) {
  CallRecorder recorder;
  std::string url = Url("/echo");
  Bytes body = HttpRequest(url, {.extraHeaders = "x-my-header: 1\r\naccept: text/html"});
  EXPECT_EQ(
      recorder.First("HttpSendRequestA").headers,
      "X-My-Header: 1\r\nAccept: text/html\r\nReferer: " + url + "\r\nAccept-Language: zh-cn");
  EXPECT_TRUE(Has(body, "Accept: text/html\n")) << body.str();
  EXPECT_TRUE(Has(body, "X-My-Header: 1\n"));
}

// One table row: the caller's header block, whether names are normalised, and the agent expected
// at InternetOpenA.
struct AgentRow {
  const char* extraHeaders;
  bool normalize;
  const char* agent;
};

class UserAgentTest : public ::testing::TestWithParam<AgentRow> {};

TEST_P(UserAgentTest, AgentComesFromTheHeaderBlock) {
  CallRecorder recorder;
  const AgentRow& row = GetParam();
  // The port refuses connections, so no server is needed. The open and the send still reach the
  // layer and are recorded.
  HttpRequest("http://127.0.0.1:" + std::to_string(RefusedPort()) + "/",
              {.extraHeaders = row.extraHeaders, .normalizeHeaders = row.normalize});
  EXPECT_EQ(recorder.First("InternetOpenA").agent, row.agent);
  // The line itself is sent as well.
  EXPECT_NE(recorder.First("HttpSendRequestA").headers->find(":"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UserAgentTest,
    ::testing::Values(AgentRow{"user-agent: X", true, "X"},
                      AgentRow{"User-Agent:   spaced  \r\nX-A: 1", true, "spaced"},
                      // Found case-insensitively, not extracted: the first value of the block.
                      AgentRow{"X-First: first\r\nUSER-AGENT: caps", true,
                               "first\r\nUSER-AGENT: caps"},
                      AgentRow{"user-agent: lower", false, "lower"},
                      AgentRow{"X-A: a", true, kDefaultUserAgent}));

TEST_P(HttpRequestTest, WithoutCompletionTheCookieLineFollowsAnEmptyLine) {
  CallRecorder recorder;
  Text cookies = "a=1; b=2";
  Bytes body = HttpRequest(Url("/echo"), {.cookies = &cookies, .completeHeaders = false});
  // Without completion no Accept, Referer or Accept-Language lines are added. The block is empty
  // before the cookie line is appended after its CRLF.
  EXPECT_EQ(recorder.First("HttpSendRequestA").headers, "\r\nCookie: a=1; b=2");
  // Supplying cookies disables the layer's own cookie handling for this request.
  EXPECT_EQ(recorder.First("HttpOpenRequestA").flags & INTERNET_FLAG_NO_COOKIES,
            INTERNET_FLAG_NO_COOKIES);
  EXPECT_TRUE(Has(body, "Cookie: a=1; b=2\n")) << body.str();
  EXPECT_FALSE(Has(body, "Accept"));
}

TEST_P(HttpRequestTest, CookiesWrittenAsAHeaderLineAreSentAsTheyAre) {
  CallRecorder recorder;
  // Text already written as a header line is not given a second "Cookie:" prefix.
  Text cookies = "Cookie: own=1";
  HttpRequest(Url("/echo"), {.cookies = &cookies});
  EXPECT_EQ(
      recorder.First("HttpSendRequestA").headers,
      "Accept: */*\r\nReferer: " + Url("/echo") + "\r\nAccept-Language: zh-cn\r\nCookie: own=1");
}

TEST_P(HttpRequestTest, PostTakesTheBodyTextIntoTheCallersBytes) {
  CallRecorder recorder;
  Bytes bodyBytes;
  // For POST the body text is copied into the caller's Bytes and sent, and a form content type is
  // added.
  Bytes body = HttpRequest(
      Url("/echo"), {.method = kMethodPost, .bodyText = "q=%E4&x=1", .bodyBytes = &bodyBytes});
  EXPECT_EQ(bodyBytes.str(), "q=%E4&x=1");
  EXPECT_TRUE(Has(body, "POST /echo\n")) << body.str();
  EXPECT_TRUE(Has(body, "Content-Type: application/x-www-form-urlencoded\n"));
  EXPECT_TRUE(Has(body, "\n\nq=%E4&x=1"));
  EXPECT_EQ(recorder.First("HttpSendRequestA").body, "q=%E4&x=1");
}

TEST_P(HttpRequestTest, GivenBytesWinOverTheTextAndPutGetsNoContentType) {
  // Length-taking constructors keep the embedded NUL; a C string would stop at it.
  Bytes bodyBytes(std::string("raw\0bytes", 9));
  Bytes body = HttpRequest(Url("/echo"),
                           {.method = kMethodPut, .bodyText = "ignored", .bodyBytes = &bodyBytes});
  EXPECT_TRUE(Has(body, "PUT /echo\n")) << body.str();
  EXPECT_FALSE(Has(body, "Content-Type"));
  EXPECT_TRUE(Has(body, std::string("\n\nraw\0bytes", 11)));
  EXPECT_EQ(bodyBytes.str(), std::string("raw\0bytes", 9));
}

TEST_P(HttpRequestTest, MethodTableAndOutOfRangeIndexes) {
  struct Row {
    int method;
    const char* verb;
  };
  // Indexes outside the method table, above (9) or below (-1), fall back to GET.
  for (Row row : {Row{9, "GET"}, Row{-1, "GET"}, Row{kMethodDelete, "DELETE"},
                  Row{kMethodOptions, "OPTIONS"}}) {
    CallRecorder recorder;
    Bytes body = HttpRequest(Url("/echo"), {.method = row.method});
    EXPECT_EQ(recorder.First("HttpOpenRequestA").verb, row.verb);
    EXPECT_TRUE(Has(body, std::string(row.verb) + " /echo\n")) << body.str();
  }
}

TEST_P(HttpRequestTest, SetCookieLinesAreCollected) {
  // Starts non-empty to show the output is overwritten, not appended to.
  Text received = "stale";
  Text headers;
  HttpRequest(Url("/set"), {.receivedCookies = &received, .responseHeaders = &headers});
  // Both Set-Cookie lines are joined with "; " and the path attribute is dropped.
  EXPECT_EQ(received.str(), "a=1; b=2");
  EXPECT_NE(headers.str().find("\r\nSet-Cookie: a=1; path=/\r\n"), std::string::npos);
  EXPECT_EQ(headers.str().substr(headers.size() - 4), "\r\n\r\n");

  // A response without Set-Cookie empties the received cookies.
  HttpRequest(Url("/echo"), {.receivedCookies = &received});
  EXPECT_EQ(received.str(), "");
}

TEST_P(HttpRequestTest, SuppliedCookiesAreMergedWithTheReceivedOnes) {
  Text cookies = "a=1; b=2";
  Text received;
  // The server sets "b=3; Path=/". Merging puts the received b=3 first and keeps the supplied a=1,
  // whose b was replaced: "b=3; a=1". The supplied text is updated to match.
  Bytes body = HttpRequest(Url("/set-one?c=b%3D3%3B%20Path%3D%2F"),
                           {.cookies = &cookies, .receivedCookies = &received});
  EXPECT_EQ(body.str(), "a=1; b=2");  // what the server got
  EXPECT_EQ(received.str(), "b=3; a=1");
  EXPECT_EQ(cookies.str(), "b=3; a=1");

  // Without merging, the received cookies stay as they came.
  Text kept = "a=1";
  // With mergeReceived false, received holds only the new n=1 and the supplied text is left
  // untouched.
  HttpRequest(Url("/set-one?c=n%3D1"),
              {.cookies = &kept, .receivedCookies = &received, .mergeReceived = false});
  EXPECT_EQ(received.str(), "n=1");
  EXPECT_EQ(kept.str(), "a=1");
}

TEST_P(HttpRequestTest, EmptySuppliedCookiesTurnTheStoreOffAndStillMerge) {
  ForgetStoredCookies();
  // Without supplied cookies the layer stores stored_x=1 and would send it on later calls.
  HttpRequest(Url("/set-one?c=stored_x%3D1"));  // into the layer's store
  CallRecorder recorder;
  // Empty supplied text still counts as supplied: the store is bypassed, nothing is sent, and the
  // received fresh=2 is merged into it.
  Text cookies;
  Text received;
  Bytes body =
      HttpRequest(Url("/set-one?c=fresh%3D2"), {.cookies = &cookies, .receivedCookies = &received});
  EXPECT_EQ(body.str(), "");  // no stored cookie, no cookie header
  EXPECT_EQ(recorder.First("HttpOpenRequestA").flags & INTERNET_FLAG_NO_COOKIES,
            INTERNET_FLAG_NO_COOKIES);
  EXPECT_EQ(recorder.First("HttpSendRequestA").headers->find("Cookie"), std::string::npos);
  EXPECT_EQ(cookies.str(), "fresh=2");
  EXPECT_EQ(received.str(), "fresh=2");
  // A cookie set on a call with supplied cookies is not stored.
  EXPECT_EQ(HttpRequest(Url("/set-one?c=z%3D0")).str(), "stored_x=1");
}

TEST_P(HttpRequestTest, RedirectsFollowedOrNot) {
  Text headers;
  Bytes followed = HttpRequest(Url("/redirect"), {.responseHeaders = &headers});
  EXPECT_TRUE(Has(followed, "GET /echo\n")) << followed.str();
  // When the redirect is followed, the headers returned are those of the final 200 answer.
  EXPECT_EQ(headers.str().rfind("HTTP/1.1 200", 0), 0u);

  Bytes notFollowed =
      HttpRequest(Url("/redirect"), {.responseHeaders = &headers, .noRedirect = true});
  EXPECT_EQ(notFollowed.str(), "redirect body");
  EXPECT_EQ(headers.str().rfind("HTTP/1.1 302", 0), 0u) << headers.str();
}

TEST_P(HttpRequestTest, RawHeadersBeyondTheBufferLeaveBlanksAndNoCookies) {
  Text headers;
  Text received = "before";
  // The headers do not fit the 5000-byte buffer. The result is left blank, and the Set-Cookie the
  // server sent is not seen, so received is cleared. The body is still read.
  Bytes body =
      HttpRequest(Url("/big-headers"), {.receivedCookies = &received, .responseHeaders = &headers});
  EXPECT_EQ(body.str(), "big");
  EXPECT_EQ(headers.str(), std::string(5000, ' '));
  EXPECT_EQ(received.str(), "");
}

TEST_P(HttpRequestTest, TenMebibyteBodyIsReadWhole) {
  Bytes body = HttpRequest(Url("/large"));
  ASSERT_EQ(body.size(), 10 * 1024 * 1024);
  EXPECT_EQ(body.str()[0], '0');
  EXPECT_EQ(body.str()[4096 * 13], '3');
  EXPECT_EQ(body.str().back(), 'L');
}

// Plain HTTP only: cookies land in the layer's store when none are supplied, and supplied cookies
// replace the stored ones on the wire.
TEST(HttpRequestCookieStore, CookiesComeBackOnTheNextCallWithoutSuppliedCookies) {
  LocalHttpServer server;
  server.server().Get("/", [](const httplib::Request& req, httplib::Response& res) {
    if (req.has_param("set")) res.headers.emplace("Set-Cookie", "store_me=yes; Path=/");
    res.set_content(req.get_header_value("Cookie"), "text/plain");
  });
  ASSERT_TRUE(server.Start());
  ForgetStoredCookies();
  HttpRequest(server.Origin() + "/?set=1");
  EXPECT_EQ(HttpRequest(server.Origin() + "/").str(), "store_me=yes");
  Text mine = "mine=1";
  EXPECT_EQ(HttpRequest(server.Origin() + "/", {.cookies = &mine}).str(), "mine=1");
}

TEST(HttpRequestWire, PlainHttpRequestIsExactlyTheseBytes) {
  // Records the raw request bytes, then answers with a fixed two-byte body.
  RawServer server([](int fd, RawServer& self) {
    std::string request = ReadRequest(fd);
    if (request.empty()) return;
    self.Record(request);
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  });
  ForgetStoredCookies();
  std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  EXPECT_EQ(HttpRequest(origin + kTurnQuery).str(), "ok");
  ASSERT_EQ(server.Records().size(), 1u);
  // Host comes from the layer, User-Agent from the InternetOpenA agent, then the three lines the
  // request routine adds. No Cookie line appears, since the store was cleared.
  EXPECT_EQ(server.Records()[0],
            std::string("GET ") + kTurnQuery +
                " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                "\r\nUser-Agent: " + kDefaultUserAgent + "\r\nAccept: */*\r\nReferer: " + origin +
                kTurnQuery + "\r\nAccept-Language: zh-cn\r\n\r\n");
}

TEST(HttpRequestProxy, PlainUrlsGetAnHttpEntryAndSecureOnesTheProxyAsWritten) {
  auto proxy = StartRecordingProxy();
  std::string address = "127.0.0.1:" + std::to_string(proxy->port());
  {
    CallRecorder recorder;
    // The target port is never contacted directly. The recording proxy answers with the request
    // line it received, which carries the absolute URL.
    Bytes body = HttpRequest("http://127.0.0.1:9/p?q", {.proxy = address});
    EXPECT_EQ(body.str(), "via proxy: GET http://127.0.0.1:9/p?q HTTP/1.1");
    const WinInetCall& open = recorder.First("InternetOpenA");
    EXPECT_EQ(open.accessType, INTERNET_OPEN_TYPE_PROXY);
    // An "http=" entry limits the proxy to plain HTTP.
    EXPECT_EQ(open.proxy, "http=" + address);
    EXPECT_EQ(open.proxyBypass, "");
  }
  LocalHttpServer secure({.secure = true});
  secure.server().Get("/s", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure through the tunnel", "text/plain");
  });
  ASSERT_TRUE(secure.Start());
  CallRecorder recorder;
  // A secure URL passes the proxy string as written. The proxy sees only a CONNECT tunnel,
  // recorded second after the plain request above.
  Bytes body = HttpRequest(secure.Origin() + "/s", {.proxy = address});
  EXPECT_EQ(body.str(), "secure through the tunnel");
  EXPECT_EQ(recorder.First("InternetOpenA").proxy, address);
  auto records = proxy->Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], "CONNECT 127.0.0.1:" + std::to_string(secure.port()) + " HTTP/1.1");
}

TEST(HttpRequestFailures, UnreachableServersGiveTheEmptyResultPromptly) {
  auto start = steady_clock::now();
  Text headers = "caller's";
  Text received = "caller's";
  // Even on a refused connection, the caller's header text becomes 5000 blanks and the received
  // cookies are emptied.
  Bytes body = HttpRequest("http://127.0.0.1:" + std::to_string(RefusedPort()) + "/x",
                           {.receivedCookies = &received, .responseHeaders = &headers});
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(headers.str(), std::string(5000, ' '));
  EXPECT_EQ(received.str(), "");
  EXPECT_TRUE(HttpRequest("https://127.0.0.1:" + std::to_string(RefusedPort()) + "/").empty());
  EXPECT_TRUE(HttpRequest("https://bad host name/").empty());

  // A server that speaks no TLS on a secure URL.
  RawServer notTls([](int fd, RawServer&) {
    // The plain-text reply fails the TLS handshake, so the request yields nothing.
    SendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
  });
  EXPECT_TRUE(HttpRequest("https://127.0.0.1:" + std::to_string(notTls.port()) + "/").empty());
  EXPECT_LT(steady_clock::now() - start, milliseconds(3000));
}

TEST(HttpRequestFailures, StallingServerEndsAtAShortenedReceiveTimeout) {
  RawServer server([](int fd, RawServer& self) {
    ReadRequest(fd);
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: s=1\r\n\r\npartial");
    self.WaitForStop(10000);
  });
  DWORD shortWait = 300;
  // The null handle sets the receive timeout process-wide. It is restored before the expectations
  // so later tests are not left with 300 ms.
  ASSERT_TRUE(InternetSetOptionA(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &shortWait, 4));
  auto start = steady_clock::now();
  Text received;
  Bytes body = HttpRequest("http://127.0.0.1:" + std::to_string(server.port()) + "/",
                           {.receivedCookies = &received});
  auto elapsed = steady_clock::now() - start;
  DWORD usual = 30000;
  InternetSetOptionA(nullptr, INTERNET_OPTION_RECEIVE_TIMEOUT, &usual, 4);
  EXPECT_LT(elapsed, milliseconds(3000));
  // Only the 7 bytes sent before the stall come back, short of the 100 announced. The Set-Cookie
  // from the headers is still collected.
  EXPECT_EQ(body.str(), "partial");
  EXPECT_EQ(received.str(), "s=1");
}

}  // namespace

// A full input box sent as the turn sends it: the percent-encoded text in
// the URL and again in the Referer, a request head of about 400 KiB, far
// more than one socket buffer holds. The server reads only after a pause,
// so the sender meets a full socket. The whole head must arrive, promptly.
class LargeRequestHeadTest : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, LargeRequestHeadTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

TEST_P(LargeRequestHeadTest, FourHundredKibibyteHeadArrivesWhole) {
  bool secure = GetParam();
  RawServer server([secure](int fd, RawServer& self) {
    // The pause lets the client fill the socket buffer before anything is read, so the send must
    // cope with partial writes.
    std::this_thread::sleep_for(milliseconds(200));
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    if (!secure) {
      self.Record(ReadRequest(fd));
      SendAll(fd, reply);
      return;
    }
    // For https the raw socket is wrapped so the head is read after decryption.
    TlsConnection tls(fd);
    self.Record(tls.ReadRequest());
    tls.SendAll(reply);
  });
  std::string path = "/bot?appid=tovi&userid=user&spoken=";
  // The path grows past 200 KiB in six-byte escapes. It appears in the request line and again in
  // the Referer, which puts the head above 400 KiB.
  for (int i = 0; path.size() < 200 * 1024; ++i) path += (i % 2 == 0) ? "%C4%E3" : "%BA%C3";
  std::string url = std::string(secure ? "https" : "http") +
                    "://127.0.0.1:" + std::to_string(server.port()) + path;
  auto start = steady_clock::now();
  EXPECT_EQ(HttpRequest(url).str(), "ok");
  EXPECT_LT(steady_clock::now() - start, milliseconds(5000));
  ASSERT_EQ(server.Records().size(), 1u);
  std::string received = server.Records()[0];
  EXPECT_GT(received.size(), 400u * 1024);
  // Checked as truths: a failure message quoting 400 KiB helps nobody.
  EXPECT_TRUE(received.starts_with("GET " + path + " HTTP/1.1\r\n"));
  EXPECT_TRUE(received.find("\r\nReferer: " + url + "\r\n") != std::string::npos);
  EXPECT_TRUE(received.ends_with("\r\n\r\n"));

  // The kept handle serves a small request next, as usual.
  std::string origin = std::string(secure ? "https" : "http") + "://127.0.0.1:" +
                       std::to_string(server.port());
  EXPECT_EQ(HttpRequest(origin + "/small").str(), "ok");
  ASSERT_EQ(server.Records().size(), 2u);
  EXPECT_TRUE(server.Records()[1].starts_with("GET /small HTTP/1.1\r\n"));
}
