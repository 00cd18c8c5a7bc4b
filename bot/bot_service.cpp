/*
 * Turns a parsed request head into the bot's HTTP reply. When verbose, it writes the request line
 * to the log. It then rejects other paths and methods and answers "spoken", either by the rules at
 * the current local time or through the bridge. The answer is wrapped as UTF-8 JSON.
 */
#include "bot/bot_service.h"

#include <ctime>

#include "bot/answers.h"

namespace {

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
    std::fprintf(service.log, "%s %s\n", head.method.c_str(), head.target.c_str());
    std::fflush(service.log);
  }
  HttpReply reply;
  // The path is tested before the method, so a POST to another path gets 404, not 405.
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
