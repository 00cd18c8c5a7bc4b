// tovi-bot as a service: it makes its certificate on first start in the
// cache folder, keeps it, answers over HTTPS and stops cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/app/run_program.h"
#include "tests/bot/fake_model_server.h"
#include "tests/bot/running_bot.h"

namespace {

class BotServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { cache_ = MakeTempDirectory("tovi-botcache-"); }
  void TearDown() override { RemoveTree(cache_); }
  std::string cache_;
};

TEST_F(BotServiceTest, AnswersOverHttpsAndStopsOnSigterm) {
  RunningBot bot(cache_, FreePort());
  ASSERT_NE(bot.Banner().find("listening"), std::string::npos) << bot.Banner();
  EXPECT_NE(bot.Ask("%68%69").find("\"text\": \"Hello! I am Tovi."), std::string::npos);
  // 你好, and a percent sign that must travel escaped.
  EXPECT_NE(bot.Ask("%E4%BD%A0%E5%A5%BD").find("\"text\": \"你好！"), std::string::npos);
  EXPECT_NE(bot.Ask("%35%30%25").find("50%25"), std::string::npos);
  EXPECT_EQ(bot.Stop(), 0);
}

TEST_F(BotServiceTest, MakesItsCertificateOnceAndKeepsTheKeyPrivate) {
  const std::string folder = cache_ + "/tovi-bot";
  {
    RunningBot bot(cache_, FreePort());
    ASSERT_NE(bot.Banner().find("listening"), std::string::npos);
  }
  struct stat key {};
  ASSERT_EQ(stat((folder + "/key.pem").c_str(), &key), 0);
  EXPECT_EQ(key.st_mode & 077, 0u) << "the key is readable by others";
  const std::string first = ReadFileBytes(folder + "/cert.pem");
  ASSERT_NE(first.find("BEGIN CERTIFICATE"), std::string::npos);
  {
    RunningBot bot(cache_, FreePort());
    ASSERT_NE(bot.Banner().find("listening"), std::string::npos);
  }
  EXPECT_EQ(ReadFileBytes(folder + "/cert.pem"), first);
}

TEST_F(BotServiceTest, ReplacesAnUnreadableCertificate) {
  const std::string folder = cache_ + "/tovi-bot";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  WriteFileBytes(folder + "/cert.pem", "not a certificate");
  WriteFileBytes(folder + "/key.pem", "not a key");
  RunningBot bot(cache_, FreePort());
  ASSERT_NE(bot.Banner().find("listening"), std::string::npos);
  EXPECT_NE(bot.Ask("%68%69").find("Hello"), std::string::npos);
}

TEST(BotCommandLine, RejectsBadBridgeOptions) {
  const std::vector<std::vector<std::string>> cases = {
      {"--upstream", "ftp://127.0.0.1/v1"},
      {"--upstream", "127.0.0.1:11434/v1"},
      {"--upstream", "http://user:secret@127.0.0.1/v1"},
      {"--upstream", "http://127.0.0.1:99999/v1"},
      {"--upstream", "http://127.0.0.1/v1", "--timeout", "0"},
      {"--upstream", "http://127.0.0.1/v1", "--timeout", "soon"},
      {"--upstream", "http://127.0.0.1/v1", "--history", "-1"},
      {"--upstream", "http://127.0.0.1/v1", "--history", "101"},
      {"--upstream"},
      {"--model", "llama3.2"},  // a model without a server to ask
  };
  for (const auto& args : cases) {
    ProgramRun run = RunProgram(TestProgramDirectory() + "/tovi-bot", args, "/");
    EXPECT_EQ(run.exitCode, 2) << args[0] << " " << args.back();
    EXPECT_NE(run.err.find("usage"), std::string::npos) << run.err;
  }
}

// The whole bot bridged to a fake model: the answer reaches the client's own
// request routine, failures are logged with --verbose, and the key is sent
// to the model server and appears in no line the bot prints.
TEST_F(BotServiceTest, BridgesToAModelAndNeverLogsTheKey) {
  const std::string key = "sk-tovi-test-4f1c9a77e2";
  FakeModelServer model;
  ASSERT_TRUE(model.Start([&key](const ModelRequest& request) {
    ModelReply reply;
    if (request.body.find("refuse me") != std::string::npos) {
      // Some servers quote the key they refused.
      reply.status = 401;
      reply.body = "{\"error\": {\"message\": \"Incorrect API key provided: " + key + "\"}}";
    } else if (request.body.find("take your time") != std::string::npos) {
      reply.delay = std::chrono::milliseconds(1500);
      reply.body = CompletionJson("too late");
    } else {
      reply.body = CompletionJson("模型说：\"你好\"，100%！");
    }
    return reply;
  }));
  RunningBot bot(cache_, FreePort(),
                 {"--upstream", model.BaseUrl(), "--model", "tiny", "--timeout", "0.5", "--verbose"},
                 {"TOVI_BOT_API_KEY=" + key});
  ASSERT_NE(bot.Banner().find("listening"), std::string::npos) << bot.Banner();

  EXPECT_NE(bot.Ask("%68%69").find("\"text\": \"模型说：“你好”，100%25！\""), std::string::npos);
  // "refuse me" and "take your time"
  std::string refused = bot.Ask("%72%65%66%75%73%65%20%6D%65");
  EXPECT_NE(refused.find("状态 401"), std::string::npos) << refused;
  std::string late = bot.Ask("%74%61%6B%65%20%79%6F%75%72%20%74%69%6D%65");
  EXPECT_NE(late.find("太久没有回答"), std::string::npos) << late;
  EXPECT_EQ(bot.Stop(), 0);

  std::vector<ModelRequest> requests = model.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const ModelRequest& r : requests) EXPECT_EQ(r.authorization, "Bearer " + key);
  std::string log = bot.Banner() + bot.Output();
  EXPECT_EQ(log.find(key), std::string::npos) << log;
  EXPECT_NE(log.find("GET /bot?appid=tovi&userid=user&spoken=%68%69"), std::string::npos) << log;
  EXPECT_NE(log.find("upstream status 401"), std::string::npos) << log;
  EXPECT_NE(log.find("time-out"), std::string::npos) << log;
}

TEST(BotCommandLine, RejectsABadPort) {
  for (const char* port : {"0", "70000", "12ab", ""}) {
    ProgramRun run = RunProgram(TestProgramDirectory() + "/tovi-bot", {"--port", port}, "/");
    EXPECT_EQ(run.exitCode, 2) << port;
    EXPECT_NE(run.err.find("usage"), std::string::npos);
  }
}

}  // namespace
