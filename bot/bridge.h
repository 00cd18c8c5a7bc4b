// The bridge from a sentence of the client to a language model and back:
// the user's remembered exchanges go along, the answer is remembered, and
// every failure becomes a short sentence a person can understand.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "bot/conversation_memory.h"
#include "bot/upstream_client.h"

struct BridgeSettings {
  UpstreamAddress upstream;
  std::string model;         // left out of the request when empty
  std::string systemPrompt;  // left out when empty
  std::string apiKey;        // never logged
  size_t historyExchanges = 10;
  std::chrono::milliseconds timeout{20000};
};

// Asks for short answers in the user's own language: the answers are read
// in a small bubble.
extern const char* const kDefaultSystemPrompt;

// The sentences the bot answers when the model gives no answer.
extern const char* const kUnreachableAnswer;
extern const char* const kTimedOutAnswer;
extern const char* const kCertificateAnswer;
extern const char* const kErrorStatusAnswer;  // followed by the status in brackets
extern const char* const kNotACompletionAnswer;
extern const char* const kNoAnswerAnswer;

struct BridgeAnswer {
  std::string answer;     // UTF-8, never empty
  std::string logReason;  // empty when the model answered; never holds the key
};

class Bridge {
 public:
  explicit Bridge(BridgeSettings settings);

  // The answer to `sentence` (UTF-8) from `user`. "清屏" forgets the user's
  // exchanges and is answered by the rules, without asking the model.
  BridgeAnswer Answer(const std::string& user, const std::string& sentence);

  ConversationMemory& Memory() { return memory_; }

 private:
  std::string Redacted(std::string text) const;

  BridgeSettings settings_;
  ConversationMemory memory_;
  UpstreamClient upstream_;
};
