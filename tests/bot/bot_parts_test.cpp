// The bot's parts one by one: the answer text the client reads, the chat
// completion body and its reading, the bounded memory, the request head.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bot/answers.h"
#include "bot/chat_completion.h"
#include "bot/conversation_memory.h"
#include "bot/reply_text.h"
#include "bot/request_head.h"
#include "bot/upstream_client.h"
#include "text/text.h"

namespace {

// What the client shows for a reply: the whole reply percent-decoded and
// converted to code page 936, the answer taken up to the first quote; here
// converted back to UTF-8 to compare.
std::string AnswerTheClientReads(const std::string& reply) {
  Text decoded = PercentDecode(Text(reply), true);
  // TextBetween stops at the first straight quote after the marker, so a raw quote left in an
  // answer would cut what the client shows.
  return GbkToUtf8(TextBetween(decoded, Text("\"text\": \""), Text("\""))).str();
}

// sent is checked against ClientSafeAnswer alone, and shown is checked after a round trip through
// ReplyJson and the client's decoding.
struct SafeCase {
  const char* name;
  std::string answer;
  std::string sent;   // between the quotes of the reply
  std::string shown;  // what the client makes of it
};

class ClientSafeAnswerTest : public ::testing::TestWithParam<SafeCase> {};

TEST_P(ClientSafeAnswerTest, TravelsAsTheClientReadsIt) {
  const SafeCase& c = GetParam();
  EXPECT_EQ(ClientSafeAnswer(c.answer), c.sent);
  EXPECT_EQ(AnswerTheClientReads(ReplyJson(c.answer)), c.shown);
}

// "%41 stays" comes out as %2541, so the client's decoding returns the literal text. CRLF and a
// lone CR each become one %0A. Tab, \x01 and \x7F each become a space. Characters the client
// cannot show are dropped, and so are bytes that are not valid UTF-8, while the euro sign and the
// ellipsis pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientSafeAnswerTest,
    ::testing::Values(
        SafeCase{"plain", "Hello, 世界", "Hello, 世界", "Hello, 世界"},
        SafeCase{"percent", "100% sure, %41 stays", "100%25 sure, %2541 stays",
                 "100% sure, %41 stays"},
        SafeCase{"quotes", "say \"a\" and \"b\"", "say “a” and “b”", "say “a” and “b”"},
        SafeCase{"backslash", "C:\\x \\\"", "C:%5Cx %5C“", "C:\\x \\“"},
        SafeCase{"lineBreaks", "a\nb\r\nc\rd", "a%0Ab%0Ac%0Ad", "a\nb\nc\nd"},
        SafeCase{"controls", "a\tb\x01" "c\x7F", "a b c ", "a b c "},
        SafeCase{"emoji", "好\xF0\x9F\x98\x80!\xE2\x9C\x85", "好!", "好!"},
        // Not in code page 936: a Korean syllable and an Arabic letter.
        SafeCase{"otherScripts", "a\xEA\xB0\x80\xD8\xA8z", "az", "az"},
        SafeCase{"notUtf8", "a\xC3(\xFF\xED\xA0\x80z", "a(z", "a(z"},
        SafeCase{"euroAndDots", "\xE2\x82\xAC \xE2\x80\xA6", "\xE2\x82\xAC \xE2\x80\xA6",
                 "\xE2\x82\xAC \xE2\x80\xA6"}),
    [](const ::testing::TestParamInfo<SafeCase>& info) { return std::string(info.param.name); });

// The 1000 three-byte characters make 3000 bytes, which this test takes to be over
// kMaxAnswerBytes. The kept part must be a byte prefix of the answer that is at most
// kMaxAnswerBytes long and more than kMaxAnswerBytes - 3. The cut therefore fell on a character
// boundary, with no partial three-byte character before the ellipsis.
TEST(ClientSafeAnswer, CutsALongAnswerAtACharacterWithAnEllipsis) {
  std::string answer;
  for (int i = 0; i < 1000; ++i) answer += "长";  // 3,000 bytes
  std::string sent = ClientSafeAnswer(answer);
  const std::string ellipsis = "\xE2\x80\xA6";
  ASSERT_GE(sent.size(), ellipsis.size());
  EXPECT_EQ(sent.substr(sent.size() - ellipsis.size()), ellipsis);
  std::string kept = sent.substr(0, sent.size() - ellipsis.size());
  EXPECT_LE(kept.size(), kMaxAnswerBytes);
  EXPECT_GT(kept.size(), kMaxAnswerBytes - 3);
  EXPECT_EQ(kept, answer.substr(0, kept.size()));
  // Exactly at the bound nothing is cut.
  EXPECT_EQ(ClientSafeAnswer(std::string(kMaxAnswerBytes, 'a')), std::string(kMaxAnswerBytes, 'a'));
}

// The body always has stream false and the messages in order, with the quote and the newline
// JSON-escaped. "model" appears only when a name is given.
TEST(ChatCompletion, BuildsTheBodyWithTheModelOnlyWhenNamed) {
  std::vector<ChatMessage> messages = {{"system", "Be brief."}, {"user", "\"hi\"\n"}};
  nlohmann::json named = nlohmann::json::parse(ChatCompletionBody("llama3.2", messages));
  EXPECT_EQ(named["model"], "llama3.2");
  EXPECT_EQ(named["stream"], false);
  EXPECT_EQ(named["messages"], nlohmann::json::parse(
                                   R"([{"role":"system","content":"Be brief."},)"
                                   R"({"role":"user","content":"\"hi\"\n"}])"));
  nlohmann::json unnamed = nlohmann::json::parse(ChatCompletionBody("", messages));
  EXPECT_FALSE(unnamed.contains("model"));
  // Bytes that are no UTF-8 do not make the body invalid.
  EXPECT_FALSE(
      nlohmann::json::parse(ChatCompletionBody("", {{"user", "a\xFF"}}), nullptr, false)
          .is_discarded());
}

// The expected reading and answer for one raw response body.
struct ReadingCase {
  std::string body;
  CompletionReading reading;
  std::string answer;
};

class ReadChatCompletionTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadChatCompletionTest, ReadsTheFirstChoice) {
  CompletionResult result = ReadChatCompletion(GetParam().body);
  // On a mismatch, the reader's detail is printed to show why.
  EXPECT_EQ(result.reading, GetParam().reading) << result.detail;
  EXPECT_EQ(result.answer, GetParam().answer);
}

// Content is trimmed, and only the first choice is read. A think block is removed only at the
// start, so a later one is kept. Empty, blank or null content reads as kNoChoices. A legacy "text"
// choice, non-string content, an error object, an array, an empty body and a truncated body all
// read as kNotACompletion.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ReadChatCompletionTest,
    ::testing::Values(
        // The shape Ollama, the llama.cpp server and vLLM document.
        ReadingCase{R"({"id":"c","object":"chat.completion","choices":[{"index":0,)"
                    R"("message":{"role":"assistant","content":" Hi there! \n"},)"
                    R"("finish_reason":"stop"}]})",
                    CompletionReading::kAnswer, "Hi there!"},
        ReadingCase{R"({"choices":[{"message":{"content":"first"}},{"message":{"content":"2"}}]})",
                    CompletionReading::kAnswer, "first"},
        ReadingCase{R"({"choices":[{"message":{"content":"<think>a\nb</think>\n\n答案"}}]})",
                    CompletionReading::kAnswer, "答案"},
        ReadingCase{R"({"choices":[{"message":{"content":"x <think>kept</think>"}}]})",
                    CompletionReading::kAnswer, "x <think>kept</think>"},
        ReadingCase{R"({"choices":[]})", CompletionReading::kNoChoices, ""},
        ReadingCase{R"({"choices":[{"message":{"content":"  "}}]})", CompletionReading::kNoChoices,
                    ""},
        ReadingCase{R"({"choices":[{"message":{"content":null,"tool_calls":[]}}]})",
                    CompletionReading::kNoChoices, ""},
        ReadingCase{R"({"choices":[{"text":"legacy completion"}]})",
                    CompletionReading::kNotACompletion, ""},
        ReadingCase{R"({"choices":[{"message":{"content":42}}]})",
                    CompletionReading::kNotACompletion, ""},
        ReadingCase{R"({"error":{"message":"model not found"}})",
                    CompletionReading::kNotACompletion, ""},
        ReadingCase{R"([1,2])", CompletionReading::kNotACompletion, ""},
        ReadingCase{"", CompletionReading::kNotACompletion, ""},
        ReadingCase{"{\"choices\": [", CompletionReading::kNotACompletion, ""}));

TEST(ConversationMemory, BoundsExchangesBytesAndUsers) {
  // The bounds are 3 exchanges per user, 100 bytes of text and 2 users. Five exchanges for "a"
  // leave s3, s4 and s5.
  ConversationMemory memory(MemoryBounds{3, 100, 2});
  for (int i = 1; i <= 5; ++i) memory.Remember("a", {"s" + std::to_string(i), "a"});
  std::vector<Exchange> kept = memory.History("a");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept.front().sentence, "s3");
  EXPECT_EQ(kept.back().sentence, "s5");

  // 60 bytes and 60 bytes do not fit in 100: the older goes.
  memory.Remember("b", {std::string(30, 'x'), std::string(30, 'y')});
  // Each exchange is 60 bytes, and 60 plus 60 is over 100, so the exchange with the x and y text
  // goes.
  memory.Remember("b", {std::string(30, 'z'), std::string(30, 'w')});
  ASSERT_EQ(memory.History("b").size(), 1u);
  EXPECT_EQ(memory.History("b")[0].sentence, std::string(30, 'z'));
  // An exchange larger than the bound alone is not kept at all.
  memory.Remember("b", {std::string(101, 'q'), ""});
  // The 101-byte exchange alone exceeds the bound and is dropped. The earlier exchange stays.
  EXPECT_EQ(memory.History("b").size(), 1u);

  // A third user pushes out the one heard least recently ("a").
  memory.Remember("c", {"hello", "hi"});
  // "b" was heard after "a", so adding "c" pushes out "a" and the count stays at 2.
  EXPECT_EQ(memory.UserCount(), 2u);
  EXPECT_TRUE(memory.History("a").empty());
  // 60 bytes come from b, plus 5 and 2 bytes from c's "hello" and "hi".
  EXPECT_EQ(memory.TextBytes(), 60u + 7u);

  // Forgetting one user leaves the others untouched.
  memory.Forget("b");
  EXPECT_TRUE(memory.History("b").empty());
  EXPECT_EQ(memory.History("c").size(), 1u);
}

TEST(ConversationMemory, RemembersNothingWithAHistoryOfZero) {
  // With a bound of zero exchanges nothing is stored, and the user is not even counted.
  ConversationMemory memory(MemoryBounds{0});
  memory.Remember("a", {"s", "a"});
  EXPECT_TRUE(memory.History("a").empty());
  EXPECT_EQ(memory.UserCount(), 0u);
}

struct UrlCase {
  const char* url;
  bool valid;
  const char* schemeHostPort;
  const char* pathPrefix;
};

class UpstreamUrlTest : public ::testing::TestWithParam<UrlCase> {};

// For an invalid URL only the return value is checked, not the address fields.
TEST_P(UpstreamUrlTest, SplitsTheBaseUrl) {
  UpstreamAddress address;
  ASSERT_EQ(ParseUpstreamUrl(GetParam().url, address), GetParam().valid) << GetParam().url;
  if (!GetParam().valid) return;
  EXPECT_EQ(address.schemeHostPort, GetParam().schemeHostPort);
  EXPECT_EQ(address.pathPrefix, GetParam().pathPrefix);
}

// A trailing slash is dropped from the prefix, a URL without a path gives an empty prefix, and an
// IPv6 host keeps its brackets. A non-HTTP scheme, a missing scheme or host, an empty port, port 0
// or 65536, user credentials and a query string are all rejected.
INSTANTIATE_TEST_SUITE_P(
    Urls, UpstreamUrlTest,
    ::testing::Values(UrlCase{"http://127.0.0.1:11434/v1", true, "http://127.0.0.1:11434", "/v1"},
                      UrlCase{"http://127.0.0.1:8080/v1/", true, "http://127.0.0.1:8080", "/v1"},
                      UrlCase{"https://api.example.com/openai/v1", true, "https://api.example.com",
                              "/openai/v1"},
                      UrlCase{"http://localhost:8000", true, "http://localhost:8000", ""},
                      UrlCase{"http://[::1]:8080/v1", true, "http://[::1]:8080", "/v1"},
                      UrlCase{"ftp://127.0.0.1/v1", false, "", ""},
                      UrlCase{"127.0.0.1:11434/v1", false, "", ""},
                      UrlCase{"http:///v1", false, "", ""},
                      UrlCase{"http://host:/v1", false, "", ""},
                      UrlCase{"http://host:0/v1", false, "", ""},
                      UrlCase{"http://host:65536/v1", false, "", ""},
                      UrlCase{"http://u:p@host/v1", false, "", ""},
                      UrlCase{"http://host/v1?key=1", false, "", ""}));

TEST(RequestHead, FindsTheEndAndReadsTheParts) {
  const std::string raw =
      "GET /bot?appid=tovi&userid=user&spoken=%E4%BD%A0+%68i HTTP/1.1\r\n"
      "Host: 127.0.0.1\r\nconnection: Close\r\n\r\nextra";
  // "extra" is 5 bytes after the blank line, so the head length counts through the blank line. A
  // head without a blank line gives 0, meaning it is not complete yet.
  ASSERT_EQ(RequestHeadLength(raw), raw.size() - 5);
  EXPECT_EQ(RequestHeadLength("GET / HTTP/1.1\r\nHost: x\r\n"), 0u);
  RequestHead head;
  ASSERT_TRUE(ParseRequestHead(raw.substr(0, RequestHeadLength(raw)), head));
  EXPECT_EQ(head.method, "GET");
  EXPECT_EQ(head.path, "/bot");
  // The header name is matched whatever its case, so "connection: Close" turns keep-alive off.
  EXPECT_FALSE(head.keepAlive);
  EXPECT_FALSE(head.hasBody);
  // '+' becomes a space and percent escapes are decoded.
  EXPECT_EQ(QueryValue(head.query, "spoken"), "你 hi");
  EXPECT_EQ(QueryValue(head.query, "userid"), "user");
  EXPECT_EQ(QueryValue(head.query, "missing"), "");
  // Escapes that are malformed or cut short are left as written.
  EXPECT_EQ(QueryValue("a=%zz%4", "a"), "%zz%4");

  RequestHead posted;
  // HTTP/1.1 is keep-alive when nothing says otherwise, and a non-zero Content-Length marks a
  // body.
  ASSERT_TRUE(ParseRequestHead("POST /bot HTTP/1.1\r\nContent-Length: 12\r\n\r\n", posted));
  EXPECT_TRUE(posted.hasBody);
  EXPECT_TRUE(posted.keepAlive);
  RequestHead old;
  // HTTP/1.0 is not keep-alive, and a Content-Length of 0 means there is no body.
  ASSERT_TRUE(ParseRequestHead("GET / HTTP/1.0\r\nContent-Length: 0\r\n\r\n", old));
  EXPECT_FALSE(old.keepAlive);
  EXPECT_FALSE(old.hasBody);
  // Rejected: a request line with no version, HTTP/2, a path that does not begin with '/', a
  // header line without a colon, and an empty request line.
  for (const char* bad : {"GET /\r\n\r\n", "GET / HTTP/2\r\n\r\n", "GET bot HTTP/1.1\r\n\r\n",
                          "GET / HTTP/1.1\r\nno colon\r\n\r\n", "\r\n\r\n"}) {
    RequestHead ignored;
    EXPECT_FALSE(ParseRequestHead(bad, ignored)) << bad;
  }
}

}  // namespace
