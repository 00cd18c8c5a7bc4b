/*
 * Keeps each user's recent exchanges in memory under one mutex, bounded by exchanges and bytes per
 * user and by the number of users. Remember trims the user's oldest exchanges to fit these bounds.
 * When a new user arrives at the user bound, it first drops the user least recently remembered,
 * going by the counter clock_. History hands out copies.
 */
#include "bot/conversation_memory.h"

#include <utility>

namespace {

size_t SizeOf(const Exchange& e) {
  return e.sentence.size() + e.answer.size();
}

}  // namespace

ConversationMemory::ConversationMemory(MemoryBounds bounds) : bounds_(bounds) {}

std::vector<Exchange> ConversationMemory::History(const std::string& user) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = users_.find(user);
  if (found == users_.end()) return {};
  return std::vector<Exchange>(found->second.exchanges.begin(), found->second.exchanges.end());
}

void ConversationMemory::Remember(const std::string& user, Exchange exchange) {
  // An exchange larger than the byte bound on its own is dropped before locking. This guarantees
  // the trim loop below ends with the new exchange kept.
  if (bounds_.exchangesPerUser == 0 || SizeOf(exchange) > bounds_.bytesPerUser) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (users_.find(user) == users_.end() && users_.size() >= bounds_.users) ForgetLeastRecentUser();
  UserHistory& history = users_[user];
  // Only Remember advances lastHeard, so reading History does not make a user recent.
  history.lastHeard = ++clock_;
  history.bytes += SizeOf(exchange);
  history.exchanges.push_back(std::move(exchange));
  // For example, with a bound of 10 exchanges, the 11th one pushes the oldest out.
  while (history.exchanges.size() > bounds_.exchangesPerUser ||
         history.bytes > bounds_.bytesPerUser) {
    history.bytes -= SizeOf(history.exchanges.front());
    history.exchanges.pop_front();
  }
}

void ConversationMemory::Forget(const std::string& user) {
  std::lock_guard<std::mutex> hold(lock_);
  users_.erase(user);
}

size_t ConversationMemory::UserCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return users_.size();
}

size_t ConversationMemory::TextBytes() {
  std::lock_guard<std::mutex> hold(lock_);
  size_t total = 0;
  for (const auto& [user, history] : users_) total += history.bytes;
  return total;
}

// A scan over all users, done only when a new user arrives at the bound.
void ConversationMemory::ForgetLeastRecentUser() {
  auto oldest = users_.begin();
  for (auto it = users_.begin(); it != users_.end(); ++it)
    if (it->second.lastHeard < oldest->second.lastHeard) oldest = it;
  if (oldest != users_.end()) users_.erase(oldest);
}
