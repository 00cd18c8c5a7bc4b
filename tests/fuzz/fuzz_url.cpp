// libFuzzer target: the URL parts on any text. Texts: the URL.
#include "tests/fuzz/fuzz_input.h"
#include "web/url_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzInput input = SplitFuzzInput(data, size);
  const Text& url = input.At(0);
  const bool mainDomain = input.Option(0);
  std::optional<int> levels;
  if (input.Option(1)) levels = static_cast<int8_t>(input.options) >> 2;

  const Text host = UrlHost(url, mainDomain, false, levels);
  const Text hostWithPort = UrlHost(url, mainDomain, true, levels);
  // The host is in lower case, and is the host with its port cut off.
  Require(ToLowerCase(host) == host && ToLowerCase(hostWithPort) == hostWithPort);
  Require(hostWithPort.str().compare(0, host.str().size(), host.str()) == 0);

  const Text path = UrlPath(url);
  Require(TextLeft(path, 1) == Text("/"));
  Require(path == Text("/") || url.str().find(path.str()) != std::string::npos);

  // Without a colon after the host, the port comes from the scheme.
  if (FindTextReverse(UrlHost(url, false, true), ":") == -1) {
    const int port = UrlPort(url);
    Require(port == (ToLowerCase(TextLeft(url, 5)) == Text("https") ? 443 : 80));
  }
  return 0;
}
