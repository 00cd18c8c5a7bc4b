// Repainting a transcript-like scene (transcript_scene.h) with the SDL
// backend, and measuring texts.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/directui/transcript_scene.h"
#include "directui/backend/sdl/text_layout.h"

namespace {

using bench_scene::Ascii;
using bench_scene::HostileEntries;
using bench_scene::OffscreenCanvas;
using bench_scene::OrdinaryEntries;
using bench_scene::Scene;

// The Scene constructor has already painted once to find the content height, so every timed paint
// here is a repaint with the text caches warm, scrolled so the bottom shows; the counter lets the
// 1,000 and 10,000 entry runs be compared against their content heights.
void BM_TranscriptRepaint(benchmark::State& state) {
  Scene scene(OrdinaryEntries(int(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(scene.Paint(scene.contentHeight()));
  state.counters["contentHeight"] = scene.contentHeight();
}
BENCHMARK(BM_TranscriptRepaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first paint after the caches are emptied: every text measured anew.
void BM_TranscriptFirstPaint(benchmark::State& state) {
  Scene scene(OrdinaryEntries(int(state.range(0))));
  for (auto _ : state) {
    // Emptying the caches happens inside the timed loop, so its own cost is counted along with the
    // paint that then measures each text again.
    exdui::ClearTextCaches();
    benchmark::DoNotOptimize(scene.Paint(scene.contentHeight()));
  }
}
BENCHMARK(BM_TranscriptFirstPaint)->Arg(1000)->Unit(benchmark::kMillisecond);

// Measuring a short message that no cache holds.
void BM_MeasureShortUncached(benchmark::State& state) {
  OffscreenCanvas offscreen(8, 8);
  const HEXHANDLE canvas = offscreen.canvas;
  const HEXHANDLE font = _font_createfromfamily(u"微软雅黑", 18, 0);
  int n = 0;
  for (auto _ : state) {
    // The counter makes each text differ from all earlier ones, so no measurement can come from a
    // cache; building the string is timed too.
    const std::u16string text = Ascii("short message number " + std::to_string(n++) + " here");
    float w = 0, h = 0;
    // 460 is the wrap width the scene gives its texts (580 - 120), so these measurements match the
    // ones a scene paint makes.
    _canvas_calctextsize(canvas, font, text.c_str(), -1, 0, 0, 460, 9999.0f, &w, &h);
    benchmark::DoNotOptimize(w);
  }
}
BENCHMARK(BM_MeasureShortUncached)->Unit(benchmark::kMicrosecond);

// Measuring the same short message again: a cache hit.
void BM_MeasureShortCached(benchmark::State& state) {
  OffscreenCanvas offscreen(8, 8);
  const HEXHANDLE canvas = offscreen.canvas;
  const std::u16string text = u"the same short message every time";
  for (auto _ : state) {
    float w = 0, h = 0;
    _canvas_calctextsize(canvas, 0, text.c_str(), -1, 0, 0, 460, 9999.0f, &w, &h);
    benchmark::DoNotOptimize(w);
  }
}
BENCHMARK(BM_MeasureShortCached)->Unit(benchmark::kMicrosecond);

// Twenty ordinary entries plus one of about 350,000 Chinese characters and one of 100,000 unbroken
// letters, painted after the constructor's first paint has warmed the caches.
void BM_HostileRepaint(benchmark::State& state) {
  Scene scene(HostileEntries());
  for (auto _ : state) benchmark::DoNotOptimize(scene.Paint(scene.contentHeight()));
  state.counters["contentHeight"] = scene.contentHeight();
}
BENCHMARK(BM_HostileRepaint)->Unit(benchmark::kMillisecond);

void BM_HostileFirstPaint(benchmark::State& state) {
  Scene scene(HostileEntries());
  for (auto _ : state) {
    exdui::ClearTextCaches();
    benchmark::DoNotOptimize(scene.Paint(scene.contentHeight()));
  }
}
BENCHMARK(BM_HostileFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
