// One thread that stops upstream requests which outlive their deadline, by
// shutting their connection down; the request then fails at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace httplib {
class Client;
}

class RequestWatchdog {
 public:
  using Clock = std::chrono::steady_clock;
  RequestWatchdog();
  ~RequestWatchdog();
  RequestWatchdog(const RequestWatchdog&) = delete;
  RequestWatchdog& operator=(const RequestWatchdog&) = delete;

  // Watches a request being made on `client` until Release.
  uint64_t Watch(httplib::Client& client, Clock::time_point deadline);
  // Ends the watch; true when the deadline passed and the request was stopped.
  // After it returns the watchdog no longer touches the client.
  bool Release(uint64_t ticket);

 private:
  struct Watched {
    httplib::Client* client;
    Clock::time_point deadline;
  };
  void Run();

  std::mutex lock_;
  std::condition_variable changed_;
  std::map<uint64_t, Watched> watched_;
  std::set<uint64_t> expired_;
  uint64_t nextTicket_ = 1;
  bool stopping_ = false;
  std::thread thread_;
};
