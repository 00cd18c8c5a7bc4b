/*
 * Takes a URL apart with text operations only: UrlHost lowers the case and cuts the host out, then
 * optionally trims it to trailing labels and drops the port. UrlPort and UrlPath each derive their
 * value from that host.
 */
#include "web/url_parts.h"

namespace {

Text HostWithoutLevels(Text s, bool mainDomain) {
  // A trailing "/" gives TextBetween a closing mark even when the URL has no path.
  if (TextRight(s, 1) != Text("/")) s = ConcatText(s, "/");
  if (TextLeft(s, 8) == Text("https://")) {
    s = TextBetween(s, "https://", "/");
  } else {
    if (FindText(s, "http://") == -1) s = ConcatText("http://", s);
    s = TextBetween(s, "http://", "/");
  }
  if (mainDomain) {
    TextArray labels = SplitText(s, ".");
    int count = ArraySize(labels);
    if (count > 1) {
      s = ConcatText(ArrayElement(labels, count - 1), ".", ArrayElement(labels, count));
    }
  }
  return s;
}

Text HostWithLevels(Text s, bool mainDomain, int levels) {
  s = ReplaceText(s, "http://");
  s = ReplaceText(s, "https://");
  int slash = FindText(s, "/");
  if (slash != -1) s = TextLeft(s, slash - 1);
  int length = TextLength(s);
  int m = length;
  // Each pass moves m back to the previous dot, skipping one more trailing label per level.
  for (int i = 0; i < levels; ++i) {
    if (m != -1) m = FindTextReverse(s, ".", m);
  }
  int d1 = FindTextReverse(s, ".", m);
  if (mainDomain) return d1 == -1 ? s : TextRight(s, length - d1);
  if (d1 != -1) {
    int d2 = FindTextReverse(s, ".", d1);
    if (d2 != -1) s = TextRight(s, length - d2);
  }
  return s;
}

}  // namespace

Text UrlHost(const Text& url, bool mainDomain, bool keepPort, std::optional<int> levels) {
  Text s = ToLowerCase(url);
  s = levels.has_value() ? HostWithLevels(s, mainDomain, *levels)
                         : HostWithoutLevels(s, mainDomain);
  // The port is removed last, so the label trimming above still sees any ":port".
  return keepPort ? s : HostWithoutPort(s);
}

Text HostWithoutPort(const Text& hostWithPort) {
  int colon = FindText(hostWithPort, ":");
  return colon == -1 ? hostWithPort : TextLeft(hostWithPort, colon - 1);
}

int UrlPort(const Text& url) {
  return UrlPortOfHost(url, UrlHost(url, false, true));
}

int UrlPortOfHost(const Text& url, const Text& hostWithPort) {
  int colon = FindTextReverse(hostWithPort, ":");
  // "example.com:8080" yields 8080.
  if (colon != -1) return TextToInt(TextRight(hostWithPort, TextLength(hostWithPort) - colon));
  return TextLeft(ToLowerCase(url), 5) == Text("https") ? 443 : 80;
}

Text UrlPath(const Text& url) {
  return UrlPathAfterHost(url, UrlHost(url));
}

Text UrlPathAfterHost(const Text& url, const Text& host) {
  int a = FindText(url, host, 1, true);
  int b = FindText(url, "/", a, true);
  // A URL with no path asks for the root.
  if (b == -1) return "/";
  return TextRight(url, TextLength(url) - b + 1);
}
