// Loading the seventeen shipped lists, and font_import + count_char on large real
// CJK fonts with them and on crafted 'cmap' tables. Fonts that are not
// installed are skipped. Run:
//   build/tests/benchmark/korvasto_benchmark
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/count_char.h"
#include "core/face_sequences.h"
#include "core/get_char.h"
#include "tests/support/font_builder.h"

namespace {

void load_lists(benchmark::State& state) {
  for (auto _ : state) {
    auto lists = korvasto::load_character_lists(KORVASTO_LISTS);
    benchmark::DoNotOptimize(lists);
  }
}
BENCHMARK(load_lists)->Unit(benchmark::kMicrosecond);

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

// 'cmap' tables made to cost time: 65,535 records at one format 13 subtable
// over every code, or 65,535 distinct such subtables of 28 bytes each. Read
// code by code per record, either took minutes.
void count_crafted_cmap(benchmark::State& state, bool shared) {
  namespace t = korvasto::testing;
  std::vector<t::cmap_entry> records;
  while (records.size() < 65535) {
    if (shared && !records.empty()) {
      records.push_back({3, 10, {}, 0});
    } else {
      records.push_back({3, 10, t::format13({{0, 0xFFFFFFFF, 1}})});
    }
  }
  const auto font = t::fresh_directory("benchmark-cmap") / "crafted.ttf";
  t::write_file(font, t::font_with_cmap(records));
  const auto lists = korvasto::load_character_lists(KORVASTO_LISTS);
  for (auto _ : state) {
    auto counts = korvasto::count_char(korvasto::font_import(font), lists);
    benchmark::DoNotOptimize(counts);
  }
}
BENCHMARK_CAPTURE(count_crafted_cmap, SharedSubtable, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count_crafted_cmap, DistinctSubtables, false)->Unit(benchmark::kMillisecond);

// Every member of a collection of 65,536 members (one small font), opened one
// after another from one font_file as korvasto-cli opens them. Opened each
// from scratch, FreeType read the whole collection header for each member:
// 26 s.
void count_huge_collection(benchmark::State& state) {
  namespace t = korvasto::testing;
  const auto font = t::fresh_directory("benchmark-collection") / "many.ttc";
  t::write_file(
      font, t::shared_collection(t::font_with_cmap({{3, 1, t::format4({{0x4E2D, 1}})}}), 65536));
  const auto lists = korvasto::load_character_lists(KORVASTO_LISTS);
  for (auto _ : state) {
    const korvasto::font_file file(font);
    for (long i = 0; i < file.face_count(); ++i) {
      auto counts = korvasto::count_char(file.face(i), lists);
      benchmark::DoNotOptimize(counts);
    }
  }
  state.SetItemsProcessed(state.iterations() * 65536);
}
BENCHMARK(count_huge_collection)->Unit(benchmark::kMillisecond);

// Every face of the CJK fonts of Debian's fonts-noto-cjk, fonts-babelstone-han,
// fonts-hanazono, fonts-lxgw-wenkai and fonts-cns11643-sung, as korvasto-cli
// counts them in one call, lists read once; the time is per call, items are
// faces.
void count_all_cjk_fonts(benchmark::State& state) {
  std::vector<std::filesystem::path> fonts;
  for (const char* dir :
       {"/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/babelstone",
        "/usr/share/fonts/truetype/hanazono", "/usr/share/fonts/truetype/lxgw-wenkai",
        "/usr/share/fonts/truetype/cns11643"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      const auto name = entry.path().filename().string();
      if (name.find("CJK") != std::string::npos ||
          std::string_view(dir).find("noto") == std::string_view::npos) {
        fonts.push_back(entry.path());
      }
    }
  }
  std::sort(fonts.begin(), fonts.end());
  if (fonts.empty()) {
    state.SkipWithError("no CJK fonts installed");
    return;
  }
  std::int64_t faces = 0;
  const auto lists = korvasto::load_character_lists(KORVASTO_LISTS);
  for (auto _ : state) {
    for (const auto& font : fonts) {
      const korvasto::font_file file(font);
      const auto first = file.face(0);
      for (long i = 0; i < first.face_count(); ++i) {
        auto counts = korvasto::count_char(i == 0 ? first : file.face(i), lists);
        benchmark::DoNotOptimize(counts);
        ++faces;
      }
    }
  }
  state.SetItemsProcessed(faces);
  state.counters["fonts"] = static_cast<double>(fonts.size());
}
BENCHMARK(count_all_cjk_fonts)->Unit(benchmark::kMillisecond);

// The variation sequences of a face beside its count: Noto Sans CJK JP
// holds 14,787 of them, its SC face 25.
void count_sequences(benchmark::State& state, long face_index) {
  const char* font = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  if (!std::filesystem::exists(font)) {
    state.SkipWithError("font not installed");
    return;
  }
  const auto lists = korvasto::load_character_lists(KORVASTO_LISTS);
  const auto face = korvasto::font_import_face(font, face_index);
  korvasto::code_bits mapped;
  face([&](korvasto::code_run run) { mapped.set(run.first, run.last); });
  const bool sequences = state.range(0) != 0;
  for (auto _ : state) {
    if (sequences) {
      auto found = korvasto::count_face_sequences(face, mapped, lists);
      benchmark::DoNotOptimize(found);
    } else {
      auto counts = korvasto::count_char(face, lists);
      benchmark::DoNotOptimize(counts);
    }
  }
}
BENCHMARK_CAPTURE(count_sequences, NotoSansCJK_JP, 0)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(count_sequences, NotoSansCJK_SC, 2)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
