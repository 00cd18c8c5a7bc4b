// How long one HttpRequest may take and how large a body it collects. A
// server that never answers, answers a byte at a time or sends without end
// must not hold the window or the memory for as long as it likes.
#pragma once

#include <cstdint>

struct HttpRequestLimits {
  // The whole call, from opening the first handle to the last read.
  int wholeRequestMs = 30000;
  // Connecting, TLS handshake included, given to WinInet as its connect
  // time-out, so that an address that never answers ends early.
  int connectMs = 10000;
  // A body larger than this makes the request fail with an empty result.
  int64_t bodyCapBytes = 64 << 20;
};

// The limits every HttpRequest call reads at its start.
const HttpRequestLimits& CurrentHttpRequestLimits();
// Tests shorten the limits so that a fault shows within a second.
void SetHttpRequestLimits(const HttpRequestLimits& limits);
