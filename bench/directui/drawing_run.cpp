// The drawing benchmark's scene timed without Google Benchmark (which is not
// packaged for MinGW), so that both backends are measured the same way in the
// same run: median wall time of repeated paints.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/directui/transcript_scene.h"
#ifdef _WIN32
#include "directui/backend/win32/dwrite_text.h"
#else
#include "directui/backend/sdl/text_layout.h"
#endif

namespace {

void ClearCaches() {
#ifdef _WIN32
  exdui::win32::ClearDWriteTextCaches();
#else
  exdui::ClearTextCaches();
#endif
}

double MedianMs(int runs, const std::function<void()>& paint) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    paint();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Both bubble colours must show in the frame: a scene that draws nothing
// would time nothing.
bool ShowsBubbles(const test_shell::PixelView& view) {
  const int own = test_shell::CountNear(view, 0xFF1A497D, 4, 0, 0, view.width, view.height);
  const int bots = test_shell::CountNear(view, 0xFFE5E5E5, 4, 0, 0, view.width, view.height);
  return own > 500 && bots > 500;
}

}  // namespace

int main(int argc, char** argv) {
  // With a folder given, the timed frames are written there as PNG files.
  const std::string frames = argc > 1 ? argv[1] : "";
  using bench_scene::Scene;
  if (!exdui::Backend().Init()) {
    std::fprintf(stderr, "the %s backend did not start: %s\n", exdui::Backend().name,
                 exdui::Backend().LastError());
    return 1;
  }
  std::printf("backend %s\n", exdui::Backend().name);
  std::printf("full repaint: the drawing calls issued; frame: the same with its pixels ready\n");
  for (int count : {1000, 10000}) {
    Scene scene(bench_scene::OrdinaryEntries(count));
    const double ms = MedianMs(21, [&] { scene.Paint(scene.contentHeight()); });
    const double frame = MedianMs(21, [&] {
      scene.Paint(scene.contentHeight());
      scene.Pixels();
    });
    if (!ShowsBubbles(scene.Pixels())) {
      std::fprintf(stderr, "the scene of %d entries shows no bubbles\n", count);
      return 1;
    }
    if (!frames.empty())
      test_shell::WriteFile(frames + "/frame-" + std::to_string(count) + ".png",
                            test_shell::EncodePng(scene.Pixels()));
    std::printf("full repaint, %d entries: %.2f ms, frame %.2f ms\n", count, ms, frame);
  }
  {
    Scene empty({});
    const double frame = MedianMs(21, [&] {
      empty.Paint(0);
      empty.Pixels();
    });
    std::printf("frame of an empty view: %.2f ms\n", frame);
  }
  {
    Scene scene(bench_scene::OrdinaryEntries(1000));
    const double ms = MedianMs(5, [&] {
      ClearCaches();
      scene.Paint(scene.contentHeight());
    });
    std::printf("first paint, 1000 entries (caches emptied): %.2f ms\n", ms);
  }
  {
    Scene scene(bench_scene::HostileEntries());
    const double repaint = MedianMs(11, [&] { scene.Paint(scene.contentHeight()); });
    const double first = MedianMs(5, [&] {
      ClearCaches();
      scene.Paint(scene.contentHeight());
    });
    std::printf("hostile scene: repaint %.2f ms, first paint %.2f ms\n", repaint, first);
  }
  exdui::Backend().Quit();
  return 0;
}
