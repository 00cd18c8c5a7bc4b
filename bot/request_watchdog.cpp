/*
 * Keeps the watched requests in a map by ticket and lets one thread sleep until the earliest
 * deadline. When it passes, the thread stops every client whose deadline is due and records the
 * ticket as expired, which Release reports and clears.
 */
#include "bot/request_watchdog.h"

#include <httplib.h>

// thread_ is the last member, so the lock, the maps and the flags exist before Run starts.
RequestWatchdog::RequestWatchdog() : thread_([this] { Run(); }) {}

RequestWatchdog::~RequestWatchdog() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

uint64_t RequestWatchdog::Watch(httplib::Client& client, Clock::time_point deadline) {
  bool earliest = true;
  uint64_t ticket = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // With nothing watched, earliest stays true, and the thread, which is waiting with no
    // deadline, is woken.
    for (const auto& [id, w] : watched_) earliest = earliest && deadline < w.deadline;
    ticket = nextTicket_++;
    watched_.emplace(ticket, Watched{&client, deadline});
  }
  // The thread only needs waking when it is waiting for a later deadline.
  if (earliest) changed_.notify_one();
  return ticket;
}

bool RequestWatchdog::Release(uint64_t ticket) {
  std::lock_guard<std::mutex> hold(lock_);
  watched_.erase(ticket);
  return expired_.erase(ticket) > 0;
}

void RequestWatchdog::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stopping_) {
    Clock::time_point earliest = Clock::time_point::max();
    for (const auto& [id, w] : watched_) earliest = std::min(earliest, w.deadline);
    if (earliest == Clock::time_point::max()) {
      changed_.wait(hold);
      continue;
    }
    // A wake-up before the deadline, from Watch, from the destructor or a spurious one, goes back
    // to recompute the earliest deadline and recheck stopping_.
    if (changed_.wait_until(hold, earliest) != std::cv_status::timeout) continue;
    const Clock::time_point now = Clock::now();
    for (auto it = watched_.begin(); it != watched_.end();) {
      if (it->second.deadline <= now) {
        // Under the lock, so Release cannot return while the client is used.
        it->second.client->stop();
        expired_.insert(it->first);
        it = watched_.erase(it);
      } else {
        ++it;
      }
    }
  }
}
