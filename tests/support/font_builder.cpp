#include "tests/support/font_builder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "core/file_error.h"

namespace korvasto::testing {
namespace {

void put16(bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void put24(bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  put16(out, v);
}
void put32(bytes& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v);
}
void set16(bytes& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v >> 8);
  out[at + 1] = static_cast<std::uint8_t>(v);
}
void set32(bytes& out, std::size_t at, std::uint32_t v) {
  set16(out, at, v >> 16);
  set16(out, at + 2, v);
}

bytes groups_subtable(std::uint16_t format, const std::vector<group>& groups) {
  bytes out;
  put16(out, format);
  put16(out, 0);
  put32(out, static_cast<std::uint32_t>(16 + 12 * groups.size()));
  put32(out, 0);  // language
  put32(out, static_cast<std::uint32_t>(groups.size()));
  for (const auto& g : groups) {
    put32(out, g.first);
    put32(out, g.last);
    put32(out, g.glyph);
  }
  return out;
}

bytes head_table() {
  bytes out;
  put32(out, 0x00010000);                     // version
  put32(out, 0x00010000);                     // fontRevision
  put32(out, 0);                              // checksumAdjustment
  put32(out, 0x5F0F3CF5);                     // magic
  put16(out, 0);                              // flags
  put16(out, 1000);                           // unitsPerEm
  for (int i = 0; i < 4; ++i) put32(out, 0);  // created, modified
  for (int i = 0; i < 4; ++i) put16(out, 0);  // bounding box
  put16(out, 0);                              // macStyle
  put16(out, 8);                              // lowestRecPPEM
  put16(out, 2);                              // fontDirectionHint
  put16(out, 0);                              // indexToLocFormat
  put16(out, 0);                              // glyphDataFormat
  return out;
}

bytes maxp_table(std::uint16_t glyphs) {
  bytes out;
  put32(out, 0x00005000);  // version 0.5: glyph count only
  put16(out, glyphs);
  return out;
}

bytes hhea_table(std::uint16_t glyphs) {
  bytes out;
  put32(out, 0x00010000);
  put16(out, 800);     // ascender
  put16(out, 0xFF38);  // descender -200
  put16(out, 0);       // lineGap
  put16(out, 1000);    // advanceWidthMax
  for (int i = 0; i < 11; ++i) put16(out, 0);
  put16(out, glyphs);  // numberOfHMetrics
  return out;
}

bytes hmtx_table(std::uint16_t glyphs) {
  bytes out;
  for (std::uint16_t i = 0; i < glyphs; ++i) {
    put16(out, 1000);
    put16(out, 0);
  }
  return out;
}

}  // namespace

bytes format0(const code_map& codes, std::uint16_t language) {
  bytes out;
  put16(out, 0);
  put16(out, 262);
  put16(out, language);
  bytes glyphs(256, 0);
  for (const auto& [code, glyph] : codes) glyphs.at(code) = static_cast<std::uint8_t>(glyph);
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  return out;
}

bytes format4(const code_map& codes, std::uint16_t language) {
  // One segment a code, then the closing 0xFFFF segment.
  const std::size_t segments = codes.size() + 1;
  bytes out;
  put16(out, 4);
  put16(out, static_cast<std::uint32_t>(16 + 8 * segments));
  put16(out, language);
  put16(out, static_cast<std::uint32_t>(2 * segments));
  std::uint32_t power = 1, log = 0;
  while (power * 2 <= segments) {
    power *= 2;
    ++log;
  }
  put16(out, 2 * power);
  put16(out, log);
  put16(out, static_cast<std::uint32_t>(2 * segments - 2 * power));
  for (const auto& [code, glyph] : codes) put16(out, code);
  put16(out, 0xFFFF);
  put16(out, 0);  // reservedPad
  for (const auto& [code, glyph] : codes) put16(out, code);
  put16(out, 0xFFFF);
  for (const auto& [code, glyph] : codes) put16(out, (glyph - code) & 0xFFFF);
  put16(out, 1);
  for (std::size_t i = 0; i < segments; ++i) put16(out, 0);  // idRangeOffset
  return out;
}

bytes format2(const code_map& codes) {
  // Subheader 0 for the codes of one byte, then one for each first byte of a
  // code of two; each covers all 256 second bytes with an array of its own.
  std::vector<std::uint32_t> leads;
  for (const auto& [code, glyph] : codes) {
    if (code > 0xFF && std::find(leads.begin(), leads.end(), code >> 8) == leads.end()) {
      leads.push_back(code >> 8);
    }
  }
  const std::size_t subheaders = leads.size() + 1;
  bytes out;
  put16(out, 2);
  put16(out, static_cast<std::uint32_t>(6 + 512 + 8 * subheaders + 512 * subheaders));
  put16(out, 0);  // language
  for (std::uint32_t high = 0; high < 256; ++high) {
    const auto lead = std::find(leads.begin(), leads.end(), high);
    put16(out,
          lead == leads.end() ? 0 : static_cast<std::uint32_t>(8 * (lead - leads.begin() + 1)));
  }
  for (std::size_t k = 0; k < subheaders; ++k) {
    put16(out, 0);    // firstCode
    put16(out, 256);  // entryCount
    put16(out, 0);    // idDelta
    // From this field to the subheader's array, after every subheader.
    put16(out, static_cast<std::uint32_t>(2 + 8 * (subheaders - k - 1) + 512 * k));
  }
  const auto arrays = out.size();
  out.resize(arrays + 512 * subheaders, 0);
  for (const auto& [code, glyph] : codes) {
    const auto lead = std::find(leads.begin(), leads.end(), code >> 8);
    const std::size_t k = code > 0xFF ? static_cast<std::size_t>(lead - leads.begin()) + 1 : 0;
    set16(out, arrays + 512 * k + 2 * (code & 0xFF), glyph);
  }
  return out;
}

bytes format6(std::uint16_t first, const std::vector<std::uint16_t>& glyphs) {
  bytes out;
  put16(out, 6);
  put16(out, static_cast<std::uint32_t>(10 + 2 * glyphs.size()));
  put16(out, 0);  // language
  put16(out, first);
  put16(out, static_cast<std::uint32_t>(glyphs.size()));
  for (const auto glyph : glyphs) put16(out, glyph);
  return out;
}

bytes format8(const std::vector<group>& groups) {
  bytes out;
  put16(out, 8);
  put16(out, 0);
  put32(out, static_cast<std::uint32_t>(16 + 8192 + 12 * groups.size()));
  put32(out, 0);             // language
  out.resize(12 + 8192, 0);  // is32: no code of 16 bits starts one of 32
  put32(out, static_cast<std::uint32_t>(groups.size()));
  for (const auto& g : groups) {
    put32(out, g.first);
    put32(out, g.last);
    put32(out, g.glyph);
  }
  return out;
}

bytes format10(std::uint32_t first, const std::vector<std::uint16_t>& glyphs) {
  bytes out;
  put16(out, 10);
  put16(out, 0);
  put32(out, static_cast<std::uint32_t>(20 + 2 * glyphs.size()));
  put32(out, 0);  // language
  put32(out, first);
  put32(out, static_cast<std::uint32_t>(glyphs.size()));
  for (const auto glyph : glyphs) put16(out, glyph);
  return out;
}

bytes format12(const std::vector<group>& groups) { return groups_subtable(12, groups); }
bytes format13(const std::vector<group>& groups) { return groups_subtable(13, groups); }

bytes format14(const std::vector<std::uint32_t>& bases) {
  bytes out;
  put16(out, 14);
  put32(out, 0);  // length, set below
  put32(out, 1);
  put24(out, 0xFE00);
  put32(out, 21);  // defaultUVSOffset: right after this one record
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(bases.size()));
  for (const auto base : bases) {
    put24(out, base);
    out.push_back(0);
  }
  set32(out, 2, static_cast<std::uint32_t>(out.size()));
  return out;
}

bytes cmap_table(const std::vector<cmap_entry>& entries) {
  bytes out;
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  std::size_t offset = 4 + 8 * entries.size();
  std::vector<std::size_t> offsets;
  for (const auto& e : entries) {
    if (e.shares) {
      offsets.push_back(offsets.at(*e.shares));
      continue;
    }
    offsets.push_back(e.subtable.empty() ? 0x7FFFFFF0 : offset);
    offset += e.subtable.size();
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    put16(out, entries[i].platform);
    put16(out, entries[i].encoding);
    put32(out, static_cast<std::uint32_t>(offsets[i]));
  }
  for (const auto& e : entries) {
    if (!e.shares) out.insert(out.end(), e.subtable.begin(), e.subtable.end());
  }
  return out;
}

bytes font_with(std::vector<table> tables, std::uint16_t glyph_count) {
  std::map<std::string, bytes> all;
  all["head"] = head_table();
  all["maxp"] = maxp_table(glyph_count);
  all["hhea"] = hhea_table(glyph_count);
  all["hmtx"] = hmtx_table(glyph_count);
  // A short 'loca' that gives every glyph 16 bytes of a token 'glyf', long
  // enough to draw, so that no glyph reads as empty; a test of empty glyphs
  // gives its own.
  // Offsets of 4 bytes where halves of 2 cannot reach the last glyph.
  const bool long_offsets = 16 * std::uint32_t{glyph_count} > 0x1FFFE;
  if (long_offsets) all["head"][51] = 1;  // indexToLocFormat
  bytes loca;
  for (std::uint32_t g = 0; g <= glyph_count; ++g) {
    if (long_offsets) {
      put32(loca, 16 * g);
    } else {
      put16(loca, 8 * g);
    }
  }
  all["loca"] = std::move(loca);
  all["glyf"] = bytes(16 * std::size_t{glyph_count}, 0);
  for (auto& t : tables) all[t.tag] = std::move(t.data);  // Sorted by tag, as sfnt wants.

  bytes out;
  put32(out, 0x00010000);
  put16(out, static_cast<std::uint32_t>(all.size()));
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  std::size_t offset = 12 + 16 * all.size();
  for (const auto& [tag, data] : all) {
    if (tag.size() != 4) throw std::invalid_argument("table tags have four letters");
    out.insert(out.end(), tag.begin(), tag.end());
    put32(out, 0);  // checksum, not checked by readers
    put32(out, static_cast<std::uint32_t>(offset));
    put32(out, static_cast<std::uint32_t>(data.size()));
    offset += (data.size() + 3) & ~std::size_t{3};
  }
  for (const auto& [tag, data] : all) {
    out.insert(out.end(), data.begin(), data.end());
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
  }
  return out;
}

bytes font_with_cmap(const std::vector<cmap_entry>& entries, std::uint16_t glyph_count) {
  return font_with({{"cmap", cmap_table(entries)}}, glyph_count);
}

bytes name_table(const std::vector<name_entry>& entries) {
  bytes out;
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(6 + 12 * entries.size()));
  std::size_t offset = 0;
  for (const auto& e : entries) {
    put16(out, e.platform);
    put16(out, e.encoding);
    put16(out, e.language);
    put16(out, e.name_id);
    put16(out, static_cast<std::uint32_t>(2 * e.text.size()));
    put16(out, static_cast<std::uint32_t>(offset));
    offset += 2 * e.text.size();
  }
  for (const auto& e : entries) {
    for (const char16_t c : e.text) put16(out, c);
  }
  return out;
}

bytes name_table(const std::string& family, const std::string& style) {
  const auto wide = [](const std::string& text) {
    std::u16string out;
    for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
    return out;
  };
  return name_table({{3, 1, 0x0409, 1, wide(family)}, {3, 1, 0x0409, 2, wide(style)}});
}

bytes woff(const bytes& font) {
  const std::size_t tables = (font[4] << 8) | font[5];
  bytes out;
  put32(out, 0x774F4646);  // 'wOFF'
  put32(out, 0x00010000);
  put32(out, 0);  // length, set below
  put16(out, static_cast<std::uint32_t>(tables));
  put16(out, 0);
  put32(out, static_cast<std::uint32_t>(font.size()));
  for (int i = 0; i < 6; ++i) put32(out, 0);  // versions, metadata, private data
  std::size_t offset = 44 + 20 * tables;
  bytes data;
  for (std::size_t t = 0; t < tables; ++t) {
    const auto* entry = &font[12 + 16 * t];
    const auto field = [&](std::size_t at) {
      return static_cast<std::uint32_t>((entry[at] << 24) | (entry[at + 1] << 16) |
                                        (entry[at + 2] << 8) | entry[at + 3]);
    };
    const auto start = field(8), length = field(12);
    out.insert(out.end(), entry, entry + 4);
    put32(out, static_cast<std::uint32_t>(offset + data.size()));
    put32(out, length);  // compLength equal to origLength: stored as is
    put32(out, length);
    put32(out, field(4));
    data.insert(data.end(), font.begin() + start, font.begin() + start + length);
    data.resize((data.size() + 3) & ~std::size_t{3}, 0);
  }
  out.insert(out.end(), data.begin(), data.end());
  set32(out, 8, static_cast<std::uint32_t>(out.size()));
  return out;
}

bytes collection(const std::vector<bytes>& fonts) {
  bytes out;
  put32(out, 0x74746366);  // 'ttcf'
  put32(out, 0x00010000);
  put32(out, static_cast<std::uint32_t>(fonts.size()));
  std::size_t offset = 12 + 4 * fonts.size();
  std::vector<std::size_t> starts;
  for (const auto& f : fonts) {
    starts.push_back(offset);
    put32(out, static_cast<std::uint32_t>(offset));
    offset += f.size();
  }
  // Table offsets in a collection count from the start of the file.
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    bytes font = fonts[i];
    const std::size_t tables = (font[4] << 8) | font[5];
    for (std::size_t t = 0; t < tables; ++t) {
      const std::size_t at = 12 + 16 * t + 8;
      const std::uint32_t local =
          (font[at] << 24) | (font[at + 1] << 16) | (font[at + 2] << 8) | font[at + 3];
      set32(font, at, static_cast<std::uint32_t>(local + starts[i]));
    }
    out.insert(out.end(), font.begin(), font.end());
  }
  return out;
}

bytes shared_collection(const bytes& font, std::size_t members) {
  bytes out;
  put32(out, 0x74746366);  // 'ttcf'
  put32(out, 0x00010000);
  put32(out, static_cast<std::uint32_t>(members));
  const std::size_t start = 12 + 4 * members;
  for (std::size_t i = 0; i < members; ++i) put32(out, static_cast<std::uint32_t>(start));
  auto shifted = collection({font});
  shifted.erase(shifted.begin(), shifted.begin() + 16);
  const std::size_t tables = (shifted[4] << 8) | shifted[5];
  for (std::size_t t = 0; t < tables; ++t) {
    const std::size_t at = 12 + 16 * t + 8;
    const std::uint32_t offset =
        (shifted[at] << 24) | (shifted[at + 1] << 16) | (shifted[at + 2] << 8) | shifted[at + 3];
    set32(shifted, at, static_cast<std::uint32_t>(offset - 16 + start));
  }
  out.insert(out.end(), shifted.begin(), shifted.end());
  // FreeType takes a collection to hold at least 32 bytes a member.
  if (out.size() < 32 * members) out.resize(32 * members);
  return out;
}

bytes collection_sharing(const bytes& font, const std::vector<std::optional<bytes>>& cmaps) {
  const std::size_t tables = (font.at(4) << 8) | font.at(5), directory = 12 + 16 * tables;
  const std::size_t members = cmaps.size(), header = 12 + 4 * members;
  const std::size_t base = (header + members * directory + 3) & ~std::size_t{3};
  bytes out;
  put32(out, 0x74746366);  // 'ttcf'
  put32(out, 0x00010000);
  put32(out, static_cast<std::uint32_t>(members));
  for (std::size_t m = 0; m < members; ++m) {
    put32(out, static_cast<std::uint32_t>(header + m * directory));
  }
  bytes tail(font);
  std::vector<std::size_t> cmap_at;
  for (const auto& cmap : cmaps) {
    tail.resize((tail.size() + 3) & ~std::size_t{3});
    cmap_at.push_back(cmap ? base + tail.size() : 0);
    if (cmap) tail.insert(tail.end(), cmap->begin(), cmap->end());
  }
  for (std::size_t m = 0; m < members; ++m) {
    bytes entries(font.begin(), font.begin() + static_cast<std::ptrdiff_t>(directory));
    for (std::size_t t = 0; t < tables; ++t) {
      const std::size_t at = 12 + 16 * t;
      const std::uint32_t offset = (entries[at + 8] << 24) | (entries[at + 9] << 16) |
                                   (entries[at + 10] << 8) | entries[at + 11];
      set32(entries, at + 8, static_cast<std::uint32_t>(offset + base));
      if (cmaps[m] && std::equal(entries.begin() + at, entries.begin() + at + 4, "cmap")) {
        set32(entries, at + 8, static_cast<std::uint32_t>(cmap_at[m]));
        set32(entries, at + 12, static_cast<std::uint32_t>(cmaps[m]->size()));
      }
    }
    out.insert(out.end(), entries.begin(), entries.end());
  }
  out.resize(base);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

void write_file(const std::filesystem::path& path, const bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path_text(path));
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  write_file(path, bytes(text.begin(), text.end()));
}

namespace {

// The directories this process made, removed when it ends.
struct made_directories {
  std::vector<std::filesystem::path> paths;
  ~made_directories() {
    std::error_code ignored;
    for (const auto& path : paths) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

std::filesystem::path fresh_directory(const std::string& name) {
  static made_directories made;
  // The process id keeps tests that CTest runs side by side apart.
  const auto dir = std::filesystem::temp_directory_path() /
                   path_from_text("korvasto-test-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  made.paths.push_back(dir);
  return dir;
}

bytes named_font(const std::string& family, const std::vector<group>& groups) {
  return font_with(
      {{"cmap", cmap_table({{3, 10, format12(groups)}})}, {"name", name_table(family, "Regular")}});
}

}  // namespace korvasto::testing
