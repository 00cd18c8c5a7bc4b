/*
 * Carries a user's sentence to the model server and turns every outcome into an answer a person
 * can read. Answer builds the message list from the system prompt, the user's remembered exchanges
 * and the new sentence, then posts it through the upstream client. It checks, in turn, the
 * transport outcome, the HTTP status, the completion JSON and whether the client can show the
 * text. Only an answer that passes every check is remembered; each failure returns a fixed
 * sentence plus a log reason passed through Redacted.
 */
#include "bot/bridge.h"

#include <ctime>
#include <utility>

#include "bot/answers.h"
#include "bot/chat_completion.h"
#include "bot/reply_text.h"

const char* const kDefaultSystemPrompt =
    "You are Tovi, a friendly chat companion. Answer in the language the user writes in, "
    "in one to three short sentences of plain text, without Markdown, lists or emoji.";

const char* const kUnreachableAnswer = "连接不上模型服务，请确认它已经启动。";
const char* const kTimedOutAnswer = "模型服务太久没有回答，请稍后再试。";
const char* const kCertificateAnswer = "模型服务的证书没有通过检查，没有向它发送消息。";
const char* const kErrorStatusAnswer = "模型服务报告了错误";
const char* const kNotACompletionAnswer = "模型服务的回答看不懂，它可能不是兼容的聊天接口。";
const char* const kNoAnswerAnswer = "模型这次没有给出回答，换个说法试试吧。";

namespace {

constexpr const char* kClearCommand = "清屏";
// How much of an unexpected body goes into the log line.
constexpr size_t kLoggedBodyBytes = 200;

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// For example, a 500-byte body logs its first 200 bytes plus "...".
std::string Shortened(const std::string& body) {
  if (body.size() <= kLoggedBodyBytes) return body;
  return body.substr(0, kLoggedBodyBytes) + "...";
}

}  // namespace

// settings_ is declared before memory_ and upstream_, so those two read the moved-in settings only
// after they are set. Reordering the members would break this.
Bridge::Bridge(BridgeSettings settings)
    : settings_(std::move(settings)),
      memory_(MemoryBounds{settings_.historyExchanges}),
      upstream_(settings_.upstream, settings_.apiKey, settings_.timeout) {}

BridgeAnswer Bridge::Answer(const std::string& user, const std::string& sentence) {
  BridgeAnswer reply;
  // This is an exact match on the raw sentence, with no trimming, so "清屏 " goes to the model.
  if (sentence == kClearCommand) {
    memory_.Forget(user);
    reply.answer = AnswerFor(sentence, LocalNow());
    return reply;
  }

  std::vector<ChatMessage> messages;
  if (!settings_.systemPrompt.empty()) messages.push_back({"system", settings_.systemPrompt});
  // History returns a copy made under the memory's lock, so moving out of it leaves the stored
  // exchanges intact.
  for (Exchange& e : memory_.History(user)) {
    messages.push_back({"user", std::move(e.sentence)});
    messages.push_back({"assistant", std::move(e.answer)});
  }
  messages.push_back({"user", sentence});

  UpstreamResponse response =
      upstream_.PostChatCompletion(ChatCompletionBody(settings_.model, messages));
  switch (response.outcome) {
    case UpstreamOutcome::kUnreachable:
      reply.answer = kUnreachableAnswer;
      break;
    case UpstreamOutcome::kTimedOut:
      reply.answer = kTimedOutAnswer;
      break;
    case UpstreamOutcome::kCertificate:
      reply.answer = kCertificateAnswer;
      break;
    // An oversized response is answered as something that is not a completion.
    case UpstreamOutcome::kTooLarge:
      reply.answer = kNotACompletionAnswer;
      break;
    case UpstreamOutcome::kResponse:
      break;
  }
  // A non-empty answer here means the transport failed. The log reason names the upstream address
  // and the client's detail.
  if (!reply.answer.empty()) {
    reply.logReason = Redacted("upstream " + settings_.upstream.schemeHostPort + ": " +
                               response.detail);
    return reply;
  }
  if (response.status < 200 || response.status > 299) {
    reply.answer = std::string(kErrorStatusAnswer) + "（状态 " + std::to_string(response.status) +
                   "），请稍后再试。";
    reply.logReason = Redacted("upstream status " + std::to_string(response.status) + ": " +
                               Shortened(response.body));
    return reply;
  }
  CompletionResult completion = ReadChatCompletion(response.body);
  if (completion.reading != CompletionReading::kAnswer) {
    reply.answer = completion.reading == CompletionReading::kNoChoices ? kNoAnswerAnswer
                                                                        : kNotACompletionAnswer;
    reply.logReason = Redacted("upstream answer not read, " + completion.detail + ": " +
                               Shortened(response.body));
    return reply;
  }
  // An answer made only of characters the client cannot show would arrive
  // as an empty reply, which the client shows as nothing at all.
  if (ClientSafeAnswer(completion.answer).empty()) {
    reply.answer = kNoAnswerAnswer;
    reply.logReason = "upstream answer has nothing the client can show";
    return reply;
  }
  reply.answer = completion.answer;
  // Failed turns are never remembered, so the next request resends the history without them.
  memory_.Remember(user, Exchange{sentence, completion.answer});
  return reply;
}

// The key is sent to the model server only; should a server echo it in an
// error, it is cut out before anything is logged.
std::string Bridge::Redacted(std::string text) const {
  const std::string& key = settings_.apiKey;
  // An empty key would match at every position, so nothing is replaced.
  if (key.empty()) return text;
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
    text.replace(at, key.size(), "[key]");
  return text;
}
