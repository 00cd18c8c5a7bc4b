// What each user said to the model and what it answered, kept in memory only
// and bounded: per user in exchanges and bytes, and in the number of users.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bot/chat_completion.h"

struct MemoryBounds {
  size_t exchangesPerUser = 10;
  size_t bytesPerUser = 16 * 1024;  // sentences and answers together
  size_t users = 1024;              // the least recently heard user goes first
};

struct Exchange {
  std::string sentence;
  std::string answer;
};

class ConversationMemory {
 public:
  explicit ConversationMemory(MemoryBounds bounds);

  // The user's exchanges, oldest first.
  std::vector<Exchange> History(const std::string& user);
  // Keeps an exchange, dropping the user's oldest ones past the bounds. An
  // exchange larger than the byte bound alone is not kept.
  void Remember(const std::string& user, Exchange exchange);
  void Forget(const std::string& user);

  size_t UserCount();
  // Bytes of text held, sentences and answers of every user.
  size_t TextBytes();

 private:
  struct UserHistory {
    std::deque<Exchange> exchanges;
    size_t bytes = 0;
    unsigned long long lastHeard = 0;
  };
  void ForgetLeastRecentUser();

  MemoryBounds bounds_;
  std::mutex lock_;
  std::unordered_map<std::string, UserHistory> users_;
  unsigned long long clock_ = 0;
};
