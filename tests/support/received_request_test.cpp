// Reading back what a local server received from a request's exact bytes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/received_request.h"

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct ParseCase {
  const char* name;
  std::string bytes;
  std::string method;
  std::string target;
  std::string path;
  Headers headers;
  std::string body;
};

// gtest prints a parameter through this, so failing cases show their name instead of their bytes.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << c.name;
}

class ParseReceivedRequestTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseReceivedRequestTest, GivesTheLineHeadersAndBody) {
  const ParseCase& c = GetParam();
  ReceivedRequest parsed = ParseReceivedRequest(c.bytes);
  EXPECT_EQ(parsed.method, c.method);
  EXPECT_EQ(parsed.target, c.target);
  EXPECT_EQ(parsed.path, c.path);
  EXPECT_EQ(parsed.headers, c.headers);
  EXPECT_EQ(parsed.body, c.body);
}

// HeadCutShort expects no headers because its last line has no CR LF. LineWithoutVersion expects
// an empty target because its request line has no space. Nothing expects every field empty.
INSTANTIATE_TEST_SUITE_P(
    Requests, ParseReceivedRequestTest,
    ::testing::Values(
        ParseCase{"GetWithQuery",
                  "GET /bot?appid=tovi&spoken=%68%69 HTTP/1.1\r\nHost: 127.0.0.1:9\r\n"
                  "Referer:  https://x/%68\r\nX-Empty:\r\n\r\n",
                  "GET",
                  "/bot?appid=tovi&spoken=%68%69",
                  "/bot",
                  {{"Host", "127.0.0.1:9"}, {"Referer", "https://x/%68"}, {"X-Empty", ""}},
                  ""},
        ParseCase{"PostWithBody",
                  "POST /v1/chat/completions HTTP/1.1\r\nContent-Length: 7\r\n\r\n{\"a\":1}",
                  "POST",
                  "/v1/chat/completions",
                  "/v1/chat/completions",
                  {{"Content-Length", "7"}},
                  "{\"a\":1}"},
        ParseCase{"HeadCutShort", "GET / HTTP/1.1\r\nHost: a", "GET", "/", "/", {}, ""},
        ParseCase{"LineWithoutVersion", "GET\r\n\r\n", "GET", "", "", {}, ""},
        ParseCase{"Nothing", "", "", "", "", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Two names differing only in case are both kept, and the first in list order wins.
TEST(ReceivedRequestHeader, FindsTheFirstOfThatNameInAnyAsciiCase) {
  ReceivedRequest request;
  // The third name holds bytes outside ASCII, which the lookup compares unchanged.
  request.headers = {{"User-Agent", "first"}, {"user-agent", "second"}, {"X-\xC3\x84", "bytes"}};
  EXPECT_EQ(request.Header("user-agent"), "first");
  EXPECT_EQ(request.Header("USER-AGENT"), "first");
  // A prefix of a name does not match, since the sizes must be equal.
  EXPECT_EQ(request.Header("User-Agen"), "");
  EXPECT_EQ(request.Header("Accept"), "");
  // Only ASCII letters fold: other bytes must match exactly.
  EXPECT_EQ(request.Header("x-\xC3\x84"), "bytes");
  // One differing non-ASCII byte is enough for no match.
  EXPECT_EQ(request.Header("x-\xC3\xA4"), "");
}

}  // namespace
