// Warm repeated requests for counting instructions under callgrind, where
// the count is stable however loaded the machine is:
//
//   valgrind --tool=callgrind --toggle-collect='*RepeatRequests*'
//            build/bench_web_instructions MODE 300
//
// MODE is "layer" (HttpRequest), "bare" (libcurl reusing one easy handle) or
// "same" (that handle sending the request head HttpRequest sends). One warm
// call comes first and is not counted; only the calling thread is, so the
// in-process server's work stays out. Divide the count by the calls.
#include <curl/curl.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/local_http_server.h"
#include "web/http_request.h"

namespace {

const std::string kReply(2048, 'r');  // about the size of a chatbot reply

size_t Collect(char* data, size_t size, size_t count, void* into) {
  static_cast<std::string*>(into)->append(data, size * count);
  return size * count;
}

struct BareHandle {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
};

// The counted loop: kept out of line so that callgrind can switch on it.
__attribute__((noinline)) int RepeatRequests(const std::string& url, BareHandle* bare,
                                             int calls) {
  int failed = 0;
  for (int i = 0; i < calls; ++i) {
    if (bare == nullptr) {
      failed += HttpRequest(url).size() != static_cast<int>(kReply.size());
    } else {
      bare->body.clear();
      failed += curl_easy_perform(bare->easy) != CURLE_OK || bare->body.size() != kReply.size();
    }
  }
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_web_instructions layer|bare|same CALLS\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int calls = std::atoi(argv[2]);
  LocalHttpServer server({.secure = true, .keepAliveSeconds = 1});
  server.server().Get("/bot", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kReply, "application/json");
  });
  if (!server.Start()) {
    std::fprintf(stderr, "bench_web_instructions: cannot start the local server\n");
    return 1;
  }
  const std::string url = server.Origin() + "/bot?appid=tovi&userid=user&spoken=%68%69";
  if (mode == "layer") {
    HttpRequest(url);
    return RepeatRequests(url, nullptr, calls) == 0 ? 0 : 1;
  }
  BareHandle bare;
  bare.easy = curl_easy_init();
  const std::string referer = "Referer: " + url;
  if (mode == "same") {
    for (const char* line : {"Accept: */*", referer.c_str(), "Accept-Language: zh-cn"}) {
      bare.headers = curl_slist_append(bare.headers, line);
    }
    curl_easy_setopt(bare.easy, CURLOPT_USERAGENT, kDefaultUserAgent);
    curl_easy_setopt(bare.easy, CURLOPT_HTTPHEADER, bare.headers);
  }
  curl_easy_setopt(bare.easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(bare.easy, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(bare.easy, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(bare.easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(bare.easy, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(bare.easy, CURLOPT_WRITEDATA, &bare.body);
  curl_easy_perform(bare.easy);
  int failed = RepeatRequests(url, &bare, calls);
  curl_easy_cleanup(bare.easy);
  curl_slist_free_all(bare.headers);
  return failed == 0 ? 0 : 1;
}
