// The request limits of the process: one record, read at the start of every
// request. The client never changes them; tests do, between requests.
#include "web/request_limits.h"

namespace {

HttpRequestLimits& Limits() {
  static HttpRequestLimits limits;
  return limits;
}

}  // namespace

const HttpRequestLimits& CurrentHttpRequestLimits() {
  return Limits();
}

void SetHttpRequestLimits(const HttpRequestLimits& limits) {
  Limits() = limits;
}
