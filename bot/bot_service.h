// What the bot answers on its one address, /bot?appid=...&userid=...&spoken=...
#pragma once

#include <cstdio>

#include "bot/bridge.h"
#include "bot/request_head.h"

struct BotService {
  Bridge* bridge = nullptr;  // null: the rules answer
  bool verbose = false;      // one line per request, and why a model gave no answer
  FILE* log = stdout;
};

// The reply for a request: the answer to `spoken` for `userid` as JSON, 404
// for any other path, 405 for any method but GET.
HttpReply BotReply(const BotService& service, const RequestHead& head);
