/*
 * Builds the JSON body of a chat completions request and reads the answer back out of a response
 * with nlohmann::json. Reading never throws: parsing runs without exceptions, and each shape check
 * records its reason in detail. reading stays kNotACompletion unless the reply is a completion
 * with a missing or empty answer (kNoChoices) or a usable one (kAnswer).
 */
#include "bot/chat_completion.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string WithoutThinking(const std::string& content) {
  constexpr std::string_view kOpen = "<think>";
  constexpr std::string_view kClose = "</think>";
  std::string answer = Trimmed(content);
  // Only a block at the very start counts: "<think>a</think> Hi" gives "Hi", while a <think> later
  // in the text stays.
  if (answer.compare(0, kOpen.size(), kOpen) != 0) return answer;
  size_t close = answer.find(kClose);
  // A block that never closes is all thinking: the model was cut off.
  if (close == std::string::npos) return std::string();
  return Trimmed(std::string_view(answer).substr(close + kClose.size()));
}

}  // namespace

std::string ChatCompletionBody(const std::string& model, const std::vector<ChatMessage>& messages) {
  nlohmann::json body = nlohmann::json::object();
  if (!model.empty()) body["model"] = model;
  nlohmann::json list = nlohmann::json::array();
  for (const ChatMessage& m : messages) list.push_back({{"role", m.role}, {"content", m.content}});
  body["messages"] = std::move(list);
  // With stream false, the server sends one whole response. The dump below is compact and leaves
  // UTF-8 unescaped.
  body["stream"] = false;
  // Invalid UTF-8 in a sentence is replaced, not a reason to fail the turn.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

CompletionResult ReadChatCompletion(const std::string& body) {
  CompletionResult result;
  // With exceptions turned off, bad JSON yields a discarded value instead of throwing.
  nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
  if (reply.is_discarded()) {
    result.detail = "the body is not JSON";
    return result;
  }
  if (!reply.is_object() || !reply.contains("choices") || !reply["choices"].is_array()) {
    result.detail = "the JSON has no list of choices";
    return result;
  }
  const nlohmann::json& choices = reply["choices"];
  if (choices.empty()) {
    result.reading = CompletionReading::kNoChoices;
    result.detail = "the list of choices is empty";
    return result;
  }
  const nlohmann::json& first = choices[0];
  if (!first.is_object() || !first.contains("message") || !first["message"].is_object()) {
    result.detail = "the first choice has no message";
    return result;
  }
  const nlohmann::json& message = first["message"];
  // A null content counts as an empty answer rather than a malformed reply, so the bridge answers
  // it with kNoAnswerAnswer.
  if (message.contains("content") && message["content"].is_null()) {
    result.reading = CompletionReading::kNoChoices;
    result.detail = "the message has no content";
    return result;
  }
  if (!message.contains("content") || !message["content"].is_string()) {
    result.detail = "the message content is not text";
    return result;
  }
  result.answer = WithoutThinking(message["content"].get<std::string>());
  // An unclosed <think> block or blank content ends here as kNoChoices.
  if (result.answer.empty()) {
    result.reading = CompletionReading::kNoChoices;
    result.detail = "the message content is empty";
    return result;
  }
  result.reading = CompletionReading::kAnswer;
  return result;
}
