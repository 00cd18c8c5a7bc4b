// The drawing benchmark's scene timed without Google Benchmark (which is not
// packaged for MinGW), so that both backends are measured the same way in the
// same run: median wall time of repeated paints.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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

}  // namespace

int main() {
  using bench_scene::Scene;
  if (!exdui::Backend().Init()) {
    std::fprintf(stderr, "the %s backend did not start: %s\n", exdui::Backend().name,
                 exdui::Backend().LastError());
    return 1;
  }
  std::printf("backend %s\n", exdui::Backend().name);
  for (int count : {1000, 10000}) {
    Scene scene(bench_scene::OrdinaryEntries(count));
    const double ms = MedianMs(21, [&] { scene.Paint(scene.contentHeight()); });
    std::printf("full repaint, %d entries: %.2f ms\n", count, ms);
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
