// font_import + count_char on large real CJK fonts, with the shipped lists.
// Fonts that are not installed are skipped. Run:
//   build/tests/benchmark/korvasto_benchmark
#include <benchmark/benchmark.h>

#include <filesystem>

#include "get_char.h"

namespace {

void count_font(benchmark::State& state, const char* font) {
  if (!std::filesystem::exists(font)) {
    state.SkipWithError("font not installed");
    return;
  }
  for (auto _ : state) {
    auto counts = korvasto::count_char(korvasto::font_import(font), KORVASTO_LISTS);
    benchmark::DoNotOptimize(counts);
  }
}

BENCHMARK_CAPTURE(count_font, BabelStoneHan,
                  "/usr/share/fonts/truetype/babelstone/BabelStoneHan.ttf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count_font, DroidSansFallbackFull,
                  "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
