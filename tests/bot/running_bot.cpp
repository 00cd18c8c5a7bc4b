#include "tests/bot/running_bot.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/app/run_program.h"
#include "text/text.h"
#include "web/http_request.h"

RunningBot::RunningBot(const std::string& cache, int port, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment)
    : port_(port) {
  int fds[2];
  if (pipe(fds) != 0) return;
  std::string program = TestProgramDirectory() + "/tovi-bot";
  std::vector<std::string> argv = {program, "--port", std::to_string(port)};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = fork();
  if (pid_ == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    execv(program.c_str(), pointers.data());
    _exit(127);
  }
  close(fds[1]);
  out_ = fdopen(fds[0], "r");
  char line[256] = {};
  if (out_ != nullptr && std::fgets(line, sizeof line, out_) != nullptr) banner_ = line;
}

RunningBot::~RunningBot() {
  if (pid_ > 0 && !stopped_) Stop();
  if (out_ != nullptr) std::fclose(out_);
}

int RunningBot::Stop() {
  stopped_ = true;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 250; ++i) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  return -1;
}

std::string RunningBot::Ask(const std::string& spokenEscapes) const {
  Text url = ConcatText(Text("https://127.0.0.1:" + std::to_string(port_)),
                        "/bot?appid=tovi&userid=user&spoken=", Text(spokenEscapes));
  return HttpRequest(url).str();
}

std::string RunningBot::Output() {
  std::string all;
  if (out_ == nullptr) return all;
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, out_)) > 0) all.append(chunk, n);
  return all;
}

int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}
