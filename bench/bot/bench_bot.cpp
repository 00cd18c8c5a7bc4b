// What the bridge itself costs: a turn through the bridge against the fake
// model server, beside the bare round trip of the same request to the same
// server; and the memory of 1,000 users' histories at their bound.
//
// Run build/bench_bot; the difference of the first two is the bot's own
// time per turn (JSON both ways, memory, deadline, reply text).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <string>

#include "bot/bot_service.h"
#include "bot/bridge.h"
#include "bot/chat_completion.h"
#include "tests/bot/fake_model_server.h"

namespace {

// An answer of a realistic length, some 120 characters of Chinese.
std::string TypicalAnswer() {
  std::string answer;
  for (int i = 0; i < 12; ++i) answer += "这是模型给出的一句回答，";
  return answer + "\"好\"。";
}

FakeModelServer& Server() {
  static FakeModelServer* server = [] {
    auto* s = new FakeModelServer;
    std::string body = CompletionJson(TypicalAnswer());
    s->Start([body](const ModelRequest&) { return ModelReply{200, body}; });
    return s;
  }();
  return *server;
}

BridgeSettings Settings() {
  BridgeSettings settings;
  ParseUpstreamUrl(Server().BaseUrl(), settings.upstream);
  settings.model = "fake";
  settings.systemPrompt = kDefaultSystemPrompt;
  return settings;
}

// The same request body a turn with a full history sends, posted bare.
void BM_BareRoundTrip(benchmark::State& state) {
  httplib::Client client("http://127.0.0.1:" + std::to_string(Server().Port()));
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  std::vector<ChatMessage> messages = {{"system", kDefaultSystemPrompt}};
  for (int i = 0; i < 10; ++i) {
    messages.push_back({"user", "第" + std::to_string(i) + "句话，说点什么吧"});
    messages.push_back({"assistant", TypicalAnswer()});
  }
  messages.push_back({"user", "你好"});
  const std::string body = ChatCompletionBody("fake", messages);
  for (auto _ : state) {
    auto result = client.Post("/v1/chat/completions", body, "application/json");
    if (!result || result->status != 200) state.SkipWithError("no response");
    benchmark::DoNotOptimize(result->body.data());
  }
}
BENCHMARK(BM_BareRoundTrip)->UseRealTime();

// A whole turn as the service makes it, with the user's history full.
void BM_BridgeTurn(benchmark::State& state) {
  Bridge bridge(Settings());
  BotService service{&bridge, false, stdout};
  RequestHead head;
  ParseRequestHead("GET /bot?appid=tovi&userid=user&spoken=%E4%BD%A0%E5%A5%BD HTTP/1.1\r\n\r\n",
                   head);
  for (int i = 0; i < 10; ++i) bridge.Answer("user", "第" + std::to_string(i) + "句话，说点什么吧");
  for (auto _ : state) {
    HttpReply reply = BotReply(service, head);
    if (reply.body.find("这是模型") == std::string::npos) state.SkipWithError("no answer");
    benchmark::DoNotOptimize(reply.body.data());
  }
}
BENCHMARK(BM_BridgeTurn)->UseRealTime();

long ResidentKilobytes() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * 4;
}

// 1,000 users, each at the byte bound of their history.
void BM_ThousandUsersAtTheBound(benchmark::State& state) {
  for (auto _ : state) {
    long before = ResidentKilobytes();
    ConversationMemory memory(MemoryBounds{});
    // Long answers, so the byte bound (16 KiB a user) is the one that holds.
    const std::string answer =
        TypicalAnswer() + TypicalAnswer() + TypicalAnswer() + TypicalAnswer();
    for (int user = 0; user < 1000; ++user) {
      for (int i = 0; i < 40; ++i)
        memory.Remember("user" + std::to_string(user), {"第" + std::to_string(i) + "句话", answer});
    }
    state.counters["text_MB"] = static_cast<double>(memory.TextBytes()) / 1e6;
    state.counters["rss_MB"] = static_cast<double>(ResidentKilobytes() - before) / 1e3;
    state.counters["users"] = static_cast<double>(memory.UserCount());
  }
}
BENCHMARK(BM_ThousandUsersAtTheBound)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
