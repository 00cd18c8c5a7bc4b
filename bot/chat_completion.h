// The chat completions request body and the answer read from its response,
// as OpenAI-compatible servers (Ollama, the llama.cpp server, vLLM) speak them.
#pragma once

#include <string>
#include <vector>

struct ChatMessage {
  std::string role;  // "system", "user" or "assistant"
  std::string content;
};

// The JSON body of POST .../chat/completions: the model when one is named
// (servers that serve one model need none), then the messages in order.
std::string ChatCompletionBody(const std::string& model, const std::vector<ChatMessage>& messages);

enum class CompletionReading {
  kAnswer,       // `answer` holds the first choice's content
  kNoChoices,    // a completion, but without a choice or with empty content
  kNotACompletion,
};

struct CompletionResult {
  CompletionReading reading = CompletionReading::kNotACompletion;
  std::string answer;
  std::string detail;  // why it was not read, for the log
};

// Reads the first choice's message content from a response body. A leading
// <think>...</think> block, which reasoning models put before their answer,
// and the blanks around the answer are left out.
CompletionResult ReadChatCompletion(const std::string& body);
