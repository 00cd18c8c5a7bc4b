// The bridge to a language model against a fake OpenAI-compatible server on
// 127.0.0.1: what it sends, what it remembers, and what it answers when the
// server fails in each way.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bot/answers.h"
#include "bot/bot_service.h"
#include "bot/bridge.h"
#include "tests/bot/fake_model_server.h"
#include "tests/bot/running_bot.h"

namespace {

using std::chrono::milliseconds;

// Points the bridge at the fake server with a 2000 ms deadline. It uses EXPECT rather than ASSERT
// because gtest's ASSERT macros only work in functions that return void.
BridgeSettings SettingsFor(const FakeModelServer& server) {
  BridgeSettings settings;
  EXPECT_TRUE(ParseUpstreamUrl(server.BaseUrl(), settings.upstream));
  settings.timeout = milliseconds(2000);
  return settings;
}

// The messages of a recorded request as (role, content) pairs.
std::vector<std::pair<std::string, std::string>> MessagesOf(const ModelRequest& request) {
  // The body is parsed with exceptions off, so a malformed body becomes a discarded value and
  // yields an empty list instead of throwing. A message without a role or content reads as "".
  std::vector<std::pair<std::string, std::string>> messages;
  nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body["messages"].is_array()) return messages;
  for (const auto& m : body["messages"])
    messages.emplace_back(m.value("role", ""), m.value("content", ""));
  return messages;
}

// Answers "answer N" to the Nth request.
FakeModelServer::Responder Numbered() {
  // The counter is shared, so every copy of the returned lambda counts the same requests. The
  // pre-increment makes the first reply "answer 1".
  auto count = std::make_shared<int>(0);
  return [count](const ModelRequest&) {
    ModelReply reply;
    reply.body = CompletionJson("answer " + std::to_string(++*count));
    return reply;
  };
}

TEST(BotBridge, SendsModelSystemPromptAndHistoryInOrder) {
  FakeModelServer server;
  ASSERT_TRUE(server.Start(Numbered()));
  BridgeSettings settings = SettingsFor(server);
  // Both a model name and a system prompt are set, so the test can check that the body carries
  // both.
  settings.model = "qwen2.5:0.5b";
  settings.systemPrompt = "Be brief.";
  Bridge bridge(settings);
  EXPECT_EQ(bridge.Answer("user", "你好").answer, "answer 1");
  BridgeAnswer second = bridge.Answer("user", "and then?");
  EXPECT_EQ(second.answer, "answer 2");
  EXPECT_TRUE(second.logReason.empty());

  std::vector<ModelRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, "/v1/chat/completions");
  // No apiKey is set in these settings, so the request must carry no Authorization header.
  EXPECT_EQ(requests[1].authorization, "");  // no key, no Authorization
  nlohmann::json body = nlohmann::json::parse(requests[1].body);
  EXPECT_EQ(body["model"], "qwen2.5:0.5b");
  using Messages = std::vector<std::pair<std::string, std::string>>;
  // The second request holds, in order, the system prompt, the first exchange with the model's
  // earlier answer, and then the new sentence.
  EXPECT_EQ(MessagesOf(requests[1]), (Messages{{"system", "Be brief."},
                                               {"user", "你好"},
                                               {"assistant", "answer 1"},
                                               {"user", "and then?"}}));
  // Both turns went over one kept-alive connection.
  EXPECT_EQ(requests[0].remotePort, requests[1].remotePort);
}

// Leaves the model name and system prompt unset and sets only a key.
TEST(BotBridge, LeavesOutWhatWasNotGivenAndSendsTheKeyAsBearer) {
  FakeModelServer server;
  ASSERT_TRUE(server.Start(Numbered()));
  BridgeSettings settings = SettingsFor(server);
  settings.apiKey = "sk-abc123";
  Bridge bridge(settings);
  bridge.Answer("user", "hi");
  std::vector<ModelRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].authorization, "Bearer sk-abc123");
  nlohmann::json body = nlohmann::json::parse(requests[0].body);
  // An empty model name is left out of the body entirely rather than sent as "".
  EXPECT_FALSE(body.contains("model"));
  EXPECT_EQ(MessagesOf(requests[0]).size(), 1u);  // no system message, the sentence alone
}

// With historyExchanges at 2, "user" has one, two and three remembered. Request 4 therefore
// carries only two and three before "four", and "one" has dropped out. Request 3 carries only
// "elsewhere", so each user has a history of their own.
TEST(BotBridge, KeepsTheLastExchangesPerUserAndClearsThemOnClearScreen) {
  FakeModelServer server;
  ASSERT_TRUE(server.Start(Numbered()));
  BridgeSettings settings = SettingsFor(server);
  settings.historyExchanges = 2;
  Bridge bridge(settings);
  for (const char* s : {"one", "two", "three"}) bridge.Answer("user", s);
  bridge.Answer("other", "elsewhere");
  bridge.Answer("user", "four");
  using Messages = std::vector<std::pair<std::string, std::string>>;
  std::vector<ModelRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(MessagesOf(requests[3]), (Messages{{"user", "elsewhere"}}));
  EXPECT_EQ(MessagesOf(requests[4]), (Messages{{"user", "two"},
                                               {"assistant", "answer 2"},
                                               {"user", "three"},
                                               {"assistant", "answer 3"},
                                               {"user", "four"}}));

  // 清屏 is answered by the rules without asking the model, and forgets.
  std::tm now{};
  // The rule answer to 清屏 does not depend on the time, so an all-zero tm is enough here.
  EXPECT_EQ(bridge.Answer("user", "清屏").answer, AnswerFor("清屏", now));
  // The request count is still 5, which proves the model was not asked.
  EXPECT_EQ(server.Requests().size(), 5u);
  bridge.Answer("user", "five");
  // After the clear, "five" is sent with no earlier exchanges.
  EXPECT_EQ(MessagesOf(server.Requests().back()), (Messages{{"user", "five"}}));
  // The clear only touched "user": the history of "other" still holds its one exchange.
  EXPECT_EQ(bridge.Memory().History("other").size(), 1u);
}

// The leading think block is removed both from the answer and from what memory keeps for the next
// turn.
TEST(BotBridge, LeavesOutTheThinkingOfReasoningModels) {
  FakeModelServer server;
  ASSERT_TRUE(server.Start([](const ModelRequest&) {
    return ModelReply{200, CompletionJson("<think>\nThe user greets me.\n</think>\n\nHello!")};
  }));
  Bridge bridge(SettingsFor(server));
  EXPECT_EQ(bridge.Answer("user", "hi").answer, "Hello!");
  ASSERT_EQ(bridge.Memory().History("user").size(), 1u);
  EXPECT_EQ(bridge.Memory().History("user")[0].answer, "Hello!");
}

// name becomes the test's name, reply is what the fake server sends, expectedAnswer is the
// sentence the user gets, and inLog is text that must appear in logReason.
struct FailureCase {
  const char* name;
  ModelReply reply;
  std::string expectedAnswer;
  const char* inLog;
};

class BotBridgeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BotBridgeFailure, AnswersASentenceLogsWhyAndRemembersNothing) {
  const FailureCase& c = GetParam();
  FakeModelServer server;
  // Capturing c by reference is fine here, because the parameter outlives the server inside this
  // test.
  ASSERT_TRUE(server.Start([&c](const ModelRequest&) { return c.reply; }));
  BridgeSettings settings = SettingsFor(server);
  // The deadline is 400 ms, while the "slow" case delays its reply by 1500 ms.
  settings.timeout = milliseconds(400);
  // The key must never reach the log. The status500 case echoes the key in its error body, and the
  // log shows "[key]" in its place.
  settings.apiKey = "sk-never-shown";
  Bridge bridge(settings);
  auto started = std::chrono::steady_clock::now();
  BridgeAnswer answer = bridge.Answer("user", "hi");
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(answer.answer, c.expectedAnswer);
  EXPECT_NE(answer.logReason.find(c.inLog), std::string::npos) << answer.logReason;
  EXPECT_EQ(answer.logReason.find("sk-never-shown"), std::string::npos) << answer.logReason;
  // A failed turn adds nothing to memory, so the next request does not carry a broken exchange.
  EXPECT_TRUE(bridge.Memory().History("user").empty());
  // Far less than the server's delay: the deadline holds the whole request.
  EXPECT_LT(took, milliseconds(1400));
}

// The expected answer for a 500 joins the shared error sentence with the status code.
const std::string kStatus500 = std::string(kErrorStatusAnswer) + "（状态 500），请稍后再试。";

// ModelReply is filled in order: status, body, then an optional content type and delay. The
// malformed and HTML bodies fail as not JSON. An object without choices and an empty choices list
// fail differently, and so do null content, a think block that never closes, and content made only
// of characters the client-safe text drops. The last argument names each case.
INSTANTIATE_TEST_SUITE_P(
    Cases, BotBridgeFailure,
    ::testing::Values(
        FailureCase{"slow", {200, CompletionJson("late"), "application/json", milliseconds(1500)},
                    kTimedOutAnswer, "time-out"},
        FailureCase{"status500", {500, "{\"error\": \"sk-never-shown is overloaded\"}"},
                    kStatus500, "status 500: {\"error\": \"[key] is overloaded\"}"},
        FailureCase{"malformed", {200, "{\"choices\": [{\"message\": "}, kNotACompletionAnswer,
                    "not JSON"},
        FailureCase{"html", {200, "<html>It works!</html>", "text/html"}, kNotACompletionAnswer,
                    "not JSON"},
        FailureCase{"noChoicesList", {200, "{\"object\": \"list\", \"data\": []}"},
                    kNotACompletionAnswer, "no list of choices"},
        FailureCase{"emptyChoices", {200, "{\"choices\": []}"}, kNoAnswerAnswer,
                    "list of choices is empty"},
        FailureCase{"nullContent", {200, "{\"choices\": [{\"message\": {\"content\": null}}]}"},
                    kNoAnswerAnswer, "no content"},
        FailureCase{"onlyThinking", {200, CompletionJson("<think>cut off")}, kNoAnswerAnswer,
                    "content is empty"},
        FailureCase{"onlyEmoji", {200, CompletionJson("\xF0\x9F\x98\x80\xF0\x9F\x91\x8D")},
                    kNoAnswerAnswer, "nothing the client can show"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(BotBridge, AnswersWhenTheServerRefusesTheConnection) {
  BridgeSettings settings;
  // The port comes from FreePort and no server is started on it, so the connection is refused. The
  // log then names the upstream address.
  ASSERT_TRUE(ParseUpstreamUrl("http://127.0.0.1:" + std::to_string(FreePort()) + "/v1",
                               settings.upstream));
  Bridge bridge(settings);
  BridgeAnswer answer = bridge.Answer("user", "hi");
  EXPECT_EQ(answer.answer, kUnreachableAnswer);
  EXPECT_NE(answer.logReason.find("upstream http://127.0.0.1:"), std::string::npos);
}

// Certificate checks are on: a self-signed certificate nobody trusts is
// refused, and the same server is used once its certificate is trusted.
TEST(BotBridge, ChecksTheCertificateOfAnHttpsServer) {
  FakeModelServer server;
  // The fake server serves HTTPS with its own certificate, which nothing trusts yet.
  ASSERT_TRUE(server.Start(Numbered(), /*https=*/true));
  {
    Bridge bridge(SettingsFor(server));
    // This bridge sits in its own scope, so it is destroyed before the trust setting changes.
    EXPECT_EQ(bridge.Answer("user", "hi").answer, kCertificateAnswer);
  }
  // The old value is saved so it can be restored afterwards, keeping later tests in this process
  // unaffected. OpenSSL reads SSL_CERT_FILE as the file of trusted certificates.
  const char* previous = getenv("SSL_CERT_FILE");
  std::string saved = previous != nullptr ? previous : "";
  setenv("SSL_CERT_FILE", server.CertificatePath().c_str(), 1);
  {
    // A new Bridge is built after SSL_CERT_FILE names the server's certificate.
    Bridge bridge(SettingsFor(server));
    EXPECT_EQ(bridge.Answer("user", "hi").answer, "answer 1");
    EXPECT_EQ(bridge.Answer("user", "again").answer, "answer 2");
  }
  // Restores the variable exactly as it was, unsetting it if it had not been set.
  if (previous != nullptr) {
    setenv("SSL_CERT_FILE", saved.c_str(), 1);
  } else {
    unsetenv("SSL_CERT_FILE");
  }
  std::vector<ModelRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);  // nothing was sent to the untrusted server
  // Both trusted answers used the same client port, so they shared one connection.
  EXPECT_EQ(requests[0].remotePort, requests[1].remotePort);
}

// The reply the client reads, from a model answer with everything the
// client would misread.
TEST(BotBridge, WritesTheModelsAnswerSoTheClientReadsItAsMeant) {
  FakeModelServer server;
  ASSERT_TRUE(server.Start([](const ModelRequest&) {
    // The answer mixes a percent sign, straight quotes, CRLF, a backslash and a multi-byte
    // character that the client cannot show.
    return ModelReply{200, CompletionJson("50% \"sure\"\r\nC:\\tmp \xF0\x9F\x98\x80 done")};
  }));
  Bridge bridge(SettingsFor(server));
  BotService service{&bridge, false, stdout};
  RequestHead head;
  // spoken is percent-encoded, as the client sends it.
  ASSERT_TRUE(ParseRequestHead(
      "GET /bot?appid=tovi&userid=user&spoken=%68%69 HTTP/1.1\r\nHost: x\r\n\r\n", head));
  // BotReply goes through the service and the bridge to the fake model, and returns the reply body
  // the client reads.
  HttpReply reply = BotReply(service, head);
  EXPECT_EQ(reply.status, 200);
  // The percent sign became %25, the quotes became curly, and CRLF became a single %0A. The
  // backslash became %5C, and the unshowable character was dropped, leaving its two surrounding
  // spaces.
  EXPECT_EQ(reply.body,
            "{\"status\": \"ok\", \"data\": {\"type\": 1, \"text\": \"50%25 “sure”%0AC:%5Ctmp  "
            "done\"}}");
}

}  // namespace
