#include "bot/bot_service.h"

#include <algorithm>
#include <ctime>

#include "bot/answers.h"

const char* const kSentenceTooLongAnswer = "这句话太长了，我读不完，请分几次说吧。";

namespace {

// A sentence can be tens of kilobytes; the log shows its start.
constexpr size_t kLoggedTargetBytes = 300;

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

HttpReply BotReply(const BotService& service, const RequestHead& head) {
  if (service.verbose) {
    // One call per line, so lines from several workers do not mix.
    std::fprintf(service.log, "%s %.*s%s\n", head.method.c_str(),
                 static_cast<int>(std::min(head.target.size(), kLoggedTargetBytes)),
                 head.target.c_str(), head.target.size() > kLoggedTargetBytes ? "..." : "");
    std::fflush(service.log);
  }
  HttpReply reply;
  if (head.tooLarge) {
    // The client shows any body it gets, so a sentence too long to read
    // still gets an answer that says so.
    reply.status = 431;
    reply.contentType = "application/json; charset=utf-8";
    reply.body = ReplyJson(kSentenceTooLongAnswer);
    return reply;
  }
  if (head.path != "/bot") {
    reply.status = 404;
    return reply;
  }
  if (head.method != "GET") {
    reply.status = 405;
    return reply;
  }
  std::string spoken = QueryValue(head.query, "spoken");
  std::string answer;
  if (service.bridge == nullptr) {
    answer = AnswerFor(spoken, LocalNow());
  } else {
    BridgeAnswer bridged = service.bridge->Answer(QueryValue(head.query, "userid"), spoken);
    if (service.verbose && !bridged.logReason.empty()) {
      std::fprintf(service.log, "%s\n", bridged.logReason.c_str());
      std::fflush(service.log);
    }
    answer = bridged.answer;
  }
  reply.contentType = "application/json; charset=utf-8";
  reply.body = ReplyJson(answer);
  return reply;
}
