// One size of the transcript scaling run, in a process of its own: the real
// library in a window under SDL's offscreen driver, a transcript of N
// entries made and added as the conversation turn makes them, then
//   - AddEntry with relayout as the (N+1)th entry, taken off again between
//     runs outside the timing (median of the runs),
//   - a full repaint, the paint message sent to the content object (median),
//   - resident memory per entry (growth of VmRSS while the N entries were
//     added and laid out, divided by N),
//   - whether the view shows bubbles (pixels of both bubble colours inside
//     the frame on the window surface).
// Usage: bench_transcript_scaling N [runs]. Prints one line of key=value.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "text/text.h"
#include "transcript/local_blocks.h"
#include "transcript/transcript.h"
#include "ui/exdui.h"
#include "tests/support/test_files.h"

namespace {

constexpr int kFrameX = 10, kFrameY = 42, kFrameWidth = 580, kFrameHeight = 388;

Bytes gUserAvatar, gBotAvatar;

Bytes ReadResource(const char* name) {
  return Bytes(ReadFileBytes(std::string(TOVI_RESOURCE_DIR) + "/" + name));
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the process: on a machine shared with other work, wall time
// also counts the time the process waited for a core.
double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The user's and the bot's messages alternate, each text different, as a
// long conversation's would be.
MessageEntry* Entry(int i) {
  const bool own = i % 2 == 0;
  const std::string text =
      own ? "How is the weather today, number " + std::to_string(i) + "?"
          : "Sunny, with a light breeze from the sea, answer " + std::to_string(i);
  return MakeEntry(own ? KindOwn : KindOther, own ? gUserAvatar : gBotAvatar,
                   Text(own ? "\xD7\xD4\xBC\xBA" : "Tovi"), Text(text), 0);
}

TranscriptState* StateOf(HEXHANDLE frame) {
  auto content = static_cast<HEXHANDLE>(Ex_ObjGetLong(frame, EXOL_USERDATA));
  return reinterpret_cast<TranscriptState*>(Ex_ObjGetLong(content, EXOL_USERDATA));
}

void DropLast(HEXHANDLE frame) {
  PointerArray* entries = StateOf(frame)->entries;
  const int32_t n = PointerArrayCount(entries);
  auto* slot = reinterpret_cast<EntrySlot*>(PointerArrayGet(entries, n));
  PointerArrayRemove(entries, n);
  _img_destroy(slot->entry->avatar);
  FreeLocalBlock(slot->entry->name);
  FreeLocalBlock(slot->entry->text);
  FreeLocalBlock(slot->entry);
  FreeLocalBlock(slot);
}

// Pixels of the frame on the window surface close to each bubble colour.
void CountBubblePixels(int* dark, int* light) {
  *dark = *light = 0;
  SDL_Window* window = nullptr;
  for (uint32_t id = 1; id < 64 && window == nullptr; ++id) window = SDL_GetWindowFromID(id);
  SDL_Surface* screen = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (screen == nullptr) return;
  SDL_LockSurface(screen);
  for (int y = kFrameY; y < kFrameY + kFrameHeight && y < screen->h; ++y) {
    for (int x = kFrameX; x < kFrameX + kFrameWidth && x < screen->w; ++x) {
      const uint8_t* p = static_cast<const uint8_t*>(screen->pixels) + y * screen->pitch +
                         x * screen->format->BytesPerPixel;
      uint32_t value = 0;
      std::memcpy(&value, p, std::min<int>(4, screen->format->BytesPerPixel));
      uint8_t r, g, b;
      SDL_GetRGB(value, screen->format, &r, &g, &b);
      auto near = [&](int R, int G, int B) {
        return std::abs(r - R) <= 6 && std::abs(g - G) <= 6 && std::abs(b - B) <= 6;
      };
      *dark += near(0x1A, 0x49, 0x7D) ? 1 : 0;
      *light += near(0xE5, 0xE5, 0xE5) ? 1 : 0;
    }
  }
  SDL_UnlockSurface(screen);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s entries [runs]\n", argv[0]);
    return 2;
  }
  const int n = std::atoi(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Ex_Init(0, 0x2 | 0x100 | 0x800000 | 0x800, 0, nullptr, nullptr, 0, nullptr, 0);
  HEXHANDLE window = Ex_WndCreate(0, nullptr, u"transcript scaling", 0, 0, 600, 500, 0, 0);
  HEXHANDLE dui = Ex_DUIBindWindowEx(
      window, 0, 0x100 | 0x2 | 0x4 | 0x1 | 0x20000 | 0x10000 | 0x800 | 0x400, 0, nullptr);
  Ex_DUISetLong(dui, EXWL_BACKGROUNDCOLOR, static_cast<intptr_t>(0xFFFFFFFFu));
  Ex_DUIShowWindow(dui, 5, 0, 0, 0);
  ConnectDirectUiMessagePump();
  gUserAvatar = ReadResource("avatar-user.jpg");
  gBotAvatar = ReadResource("avatar-bot.jpg");

  HEXHANDLE frame = CreateTranscript(dui, kFrameX, kFrameY, kFrameWidth, kFrameHeight);
  // One turn first, so that fonts, avatars and the first layouts are in
  // place before memory is counted.
  AddEntry(frame, 0, Entry(0), 0, 1);
  AddEntry(frame, 0, Entry(1), 0, 1);
  for (int i = 0; i < 3; ++i) Ex_WndDispatchPending();
  const long residentBefore = ResidentKilobytes();
  const auto buildStart = std::chrono::steady_clock::now();
  for (int i = 2; i < n; ++i) AddEntry(frame, 0, Entry(i), 0, 0);
  RelayoutTranscript(frame);
  const double buildMs = Milliseconds(std::chrono::steady_clock::now() - buildStart);
  for (int i = 0; i < 3; ++i) Ex_WndDispatchPending();
  const long residentAfter = ResidentKilobytes();

  int dark = 0, light = 0;
  CountBubblePixels(&dark, &light);

  std::vector<double> adds, repaints, addsCpu, repaintsCpu;
  for (int r = 0; r < runs; ++r) {
    MessageEntry* entry = Entry(n + (r % 2));
    const double cpu = CpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    AddEntry(frame, 0, entry, 0, 1);
    adds.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    addsCpu.push_back(CpuMilliseconds() - cpu);
    DropLast(frame);
  }
  auto content = static_cast<HEXHANDLE>(Ex_ObjGetLong(frame, EXOL_USERDATA));
  for (int r = 0; r < runs; ++r) {
    const double cpu = CpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    Ex_ObjSendMessage(content, EXM_PAINT, 0, 0);
    repaints.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    repaintsCpu.push_back(CpuMilliseconds() - cpu);
  }
  const double add = Median(adds), repaint = Median(repaints);
  const double perEntryBytes = n > 2 ? (residentAfter - residentBefore) * 1024.0 / (n - 2) : 0;
  std::printf(
      "entries=%d add_ms=%.3f repaint_ms=%.3f add_cpu_ms=%.3f repaint_cpu_ms=%.3f add_us_per_entry=%.4f repaint_us_per_entry=%.4f "
      "bytes_per_entry=%.0f build_ms=%.1f content_height=%d drawn=%s dark_pixels=%d "
      "light_pixels=%d\n",
      n, add, repaint, Median(addsCpu), Median(repaintsCpu), add * 1000.0 / n, repaint * 1000.0 / n, perEntryBytes, buildMs,
      StateOf(frame)->metrics->contentHeight, dark > 100 && light > 100 ? "yes" : "no", dark,
      light);
  std::fflush(stdout);
  // The process ends here: its records go with it.
  std::_Exit(0);
}
