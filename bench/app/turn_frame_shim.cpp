// Preloaded into the real client by the turn benchmark (real_turn_run.py):
// times each conversation turn inside the process, from the moment the
// library takes Enter from the event queue to the first frame handed to the
// screen that shows both of the turn's bubbles.
//
// Enter: an SDL key-down of Return returned by SDL_WaitEvent,
// SDL_WaitEventTimeout or SDL_PollEvent. The frame: the first present after
// it that covers the transcript and whose lowest bubble in the transcript
// view is the bot's (light grey): the turn adds the user's dark blue bubble
// first and the bot's below it, so a frame shown between the two has a dark
// blue bubble lowest. For each turn one line "enter_ns frame_ns" goes to the
// descriptor named by TOVI_BENCH_TURN_FD. Every call is passed on unchanged.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The transcript view inside the 600 x 500 window, and the part of it where
// only bubbles are (not avatars, not the scroll bar).
constexpr int kViewTop = 42, kViewBottom = 42 + 388;
constexpr int kBubbleLeft = 70, kBubbleRight = 530;

int64_t g_enterNs = -1;  // the pending turn's Enter, or -1

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void NoteEvent(int got, const SDL_Event* event) {
  if (got == 0 || event == nullptr || event->type != SDL_KEYDOWN || event->key.repeat != 0) return;
  const SDL_Keycode key = event->key.keysym.sym;
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && g_enterNs < 0) g_enterNs = NowNs();
}

enum class Lowest { None, Own, Bot };

bool Near(uint8_t r, uint8_t g, uint8_t b, uint32_t rgb) {
  return std::abs(r - int(rgb >> 16 & 0xFF)) <= 6 && std::abs(g - int(rgb >> 8 & 0xFF)) <= 6 &&
         std::abs(b - int(rgb & 0xFF)) <= 6;
}

// Which bubble colour comes lowest in the view of the frame being presented.
Lowest LowestBubble(SDL_Window* window) {
  SDL_Surface* screen = SDL_GetWindowSurface(window);
  if (screen == nullptr || screen->format->BytesPerPixel != 4) return Lowest::None;
  Lowest lowest = Lowest::None;
  SDL_LockSurface(screen);
  for (int y = std::min(kViewBottom, screen->h) - 1; y >= kViewTop && lowest == Lowest::None; --y) {
    const auto* row = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(screen->pixels) + y * screen->pitch);
    int own = 0, bot = 0;
    for (int x = kBubbleLeft; x < std::min(kBubbleRight, screen->w); ++x) {
      uint8_t r, g, b;
      SDL_GetRGB(row[x], screen->format, &r, &g, &b);
      own += Near(r, g, b, 0x1A497D) ? 1 : 0;
      bot += Near(r, g, b, 0xE5E5E5) ? 1 : 0;
    }
    if (own >= 8) lowest = Lowest::Own;
    if (bot >= 8) lowest = Lowest::Bot;
  }
  SDL_UnlockSurface(screen);
  return lowest;
}

bool CoversView(const SDL_Rect* rects, int count) {
  if (rects == nullptr) return true;
  for (int i = 0; i < count; ++i) {
    if (rects[i].y < kViewBottom && rects[i].y + rects[i].h > kViewTop) return true;
  }
  return false;
}

void NotePresent(SDL_Window* window, const SDL_Rect* rects, int count) {
  if (g_enterNs < 0 || !CoversView(rects, count)) return;
  const int64_t now = NowNs();
  if (LowestBubble(window) != Lowest::Bot) return;
  const char* fd = std::getenv("TOVI_BENCH_TURN_FD");
  if (fd != nullptr) {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%lld %lld\n", static_cast<long long>(g_enterNs),
                                static_cast<long long>(now));
    if (n > 0 && write(std::atoi(fd), line, static_cast<size_t>(n)) < 0) return;
  }
  g_enterNs = -1;
}

template <class Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int SDL_WaitEvent(SDL_Event* event) {
  static auto next = Next<int (*)(SDL_Event*)>("SDL_WaitEvent");
  const int got = next ? next(event) : 0;
  NoteEvent(got, event);
  return got;
}

__attribute__((visibility("default"))) int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  static auto next = Next<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
  const int got = next ? next(event, timeout) : 0;
  NoteEvent(got, event);
  return got;
}

__attribute__((visibility("default"))) int SDL_PollEvent(SDL_Event* event) {
  static auto next = Next<int (*)(SDL_Event*)>("SDL_PollEvent");
  const int got = next ? next(event) : 0;
  NoteEvent(got, event);
  return got;
}

__attribute__((visibility("default"))) int SDL_UpdateWindowSurface(SDL_Window* window) {
  NotePresent(window, nullptr, 0);
  static auto next = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  return next ? next(window) : -1;
}

__attribute__((visibility("default"))) int SDL_UpdateWindowSurfaceRects(SDL_Window* window,
                                                                        const SDL_Rect* rects,
                                                                        int count) {
  NotePresent(window, rects, count);
  static auto next =
      Next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  return next ? next(window, rects, count) : -1;
}

}  // extern "C"
