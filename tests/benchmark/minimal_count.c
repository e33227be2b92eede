/* The least a program can do to give the counts of a default korvasto-cli run,
 * as a yardstick for timing whole processes: it maps the font, marks in a
 * bitset the codes of every Unicode 'cmap' subtable of each face (formats 0,
 * 2, 4, 6, 8, 10, 12 and 13; every face of a collection), reads the
 * seventeen lists with a plain decoder, counts, and writes once. It makes no
 * release check (code pages, empty glyphs) and trusts its input: real fonts
 * and the shipped lists only, which hold no code twice. whole-process.sh
 * links it as the package links korvasto-cli, with the C library, zlib and
 * the brotli decoder shared, and checks its counts against korvasto-cli's.
 *   minimal_count FONT        run in the lists folder
 * Prints for each face "face N", then "KEY COUNT" for each list row, the
 * GB 18030 row and its 2022 levels, and each block row. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#define END 0x33480u /* one past the last code counted (the last block row's) */
#define WORDS ((END + 63) / 64)
static uint64_t* bits; /* the face's, among every face's */
static const uint8_t* font;
static size_t font_size;

static unsigned u16(size_t at) { return at + 2 <= font_size ? (font[at] << 8) | font[at + 1] : 0; }
static uint32_t u32(size_t at) { return ((uint32_t)u16(at) << 16) | u16(at + 2); }
static void mark(uint32_t code, uint32_t glyph, unsigned glyphs) {
  if (code < END && glyph && glyph < glyphs) bits[code >> 6] |= 1ull << (code & 63);
}
static int has(uint32_t code) { return code < END && (bits[code >> 6] >> (code & 63)) & 1; }

/* In korvasto-cli's order; the two Adobe lists count every code. */
static const char* lists[] = {"gb2312",
                              "gb12345",
                              "gbk",
                              "tongyong-guifan",
                              "3500changyong",
                              "4808changyong",
                              "6341cichangyong",
                              "big5",
                              "hkscs",
                              "tongyong-guifan-2",
                              "tongyong-guifan-3",
                              "hkscs-2016",
                              "hk-glyph",
                              "cns11643-1",
                              "cns11643-2",
                              "adobe-gb1-6",
                              "adobe-cns1-7"};
#define LISTS 17
#define TONGYONG 3
static const char* block_keys[] = {"kangxi",      "kangxi-sup", "basic",    "ext-a",       "compat",
                                   "ext-b",       "ext-c",      "ext-d",    "ext-e",       "ext-f",
                                   "compat-sup",  "ext-g",      "ext-h",    "ext-i",       "ext-j",
                                   "cjk-symbols", "fullwidth",  "bopomofo", "bopomofo-ext"};
#define BLOCKS 19
#define OLD_BLOCKS 12 /* the lists count only codes of these, the Adobe lists aside */
static const uint32_t blocks[BLOCKS][2] = {
    {0x2F00, 0x2FDF},   {0x2E80, 0x2EFF},   {0x4E00, 0x9FFF},   {0x3400, 0x4DBF},
    {0xF900, 0xFAFF},   {0x20000, 0x2A6DF}, {0x2A700, 0x2B73F}, {0x2B740, 0x2B81F},
    {0x2B820, 0x2CEAF}, {0x2CEB0, 0x2EBEF}, {0x2F800, 0x2FA1F}, {0x30000, 0x3134F},
    {0x31350, 0x323AF}, {0x2EBF0, 0x2EE5F}, {0x323B0, 0x3347F}, {0x3000, 0x303F},
    {0xFF00, 0xFFEF},   {0x3100, 0x312F},   {0x31A0, 0x31BF}};
/* GB 18030-2022: level 1's ranges and compatibility ideographs, and the
 * Extensions B to F that level 3 adds whole. */
static const uint32_t level1[][2] = {{0x4E00, 0x9FEF}, {0x3400, 0x4DB5}};
static const uint32_t level1_compat[] = {0xFA0E, 0xFA0F, 0xFA11, 0xFA13, 0xFA14, 0xFA1F,
                                         0xFA21, 0xFA23, 0xFA24, 0xFA27, 0xFA28, 0xFA29};
static const uint32_t level3[][2] = {{0x20000, 0x2A6D6},
                                     {0x2A700, 0x2B734},
                                     {0x2B740, 0x2B81D},
                                     {0x2B820, 0x2CEA1},
                                     {0x2CEB0, 0x2EBE0}};

static int in_ranges(uint32_t code, const uint32_t (*ranges)[2], int n) {
  for (int r = 0; r < n; r++)
    if (code >= ranges[r][0] && code <= ranges[r][1]) return 1;
  return 0;
}
static int in_level1(uint32_t code) {
  if (in_ranges(code, level1, 2)) return 1;
  for (int c = 0; c < 12; c++)
    if (code == level1_compat[c]) return 1;
  return 0;
}
static unsigned count_range(uint32_t first, uint32_t last) {
  unsigned n = 0;
  for (uint32_t code = first; code <= last; code++) n += (unsigned)has(code);
  return n;
}

static void read_format4(size_t at, unsigned glyphs) {
  const unsigned segments = u16(at + 6) / 2;
  const size_t ends = at + 14, starts = ends + 2 * segments + 2;
  const size_t deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
  for (unsigned n = 0; n < segments; n++) {
    const unsigned end = u16(ends + 2 * n), start = u16(starts + 2 * n);
    const unsigned delta = u16(deltas + 2 * n), offset = u16(offsets + 2 * n);
    if (offset == 0xFFFF) continue;
    for (unsigned code = start; code <= end; code++) {
      unsigned glyph = offset ? u16(offsets + 2 * n + offset + 2 * (code - start)) : code;
      if (offset == 0 || glyph) glyph = (glyph + delta) & 0xFFFF;
      mark(code, glyph, glyphs);
    }
  }
}

static void read_format2(size_t at, unsigned glyphs) {
  const size_t keys = at + 6, subheaders = at + 518;
  for (unsigned high = 0; high < 256; high++) {
    const unsigned key = high == 0 ? 0 : u16(keys + 2 * high) & ~7u;
    if (high != 0 && key == 0) continue;
    const size_t sub = subheaders + key;
    const unsigned first = u16(sub), count = u16(sub + 2), delta = u16(sub + 4);
    const unsigned offset = u16(sub + 6);
    if (offset == 0) continue;
    for (unsigned low = first; low < 256 && low - first < count; low++) {
      if (high == 0 && u16(keys + 2 * low) != 0) continue;
      const unsigned id = u16(sub + 6 + offset + 2 * (low - first));
      if (id) mark(high << 8 | low, (id + delta) & 0xFFFF, glyphs);
    }
  }
}

/* Formats 0, 6 and 10: a glyph array over consecutive codes. */
static void read_array(size_t ids, uint32_t first, uint32_t count, int width, unsigned glyphs) {
  for (uint32_t i = 0; i < count && first + i < END; i++)
    mark(first + i, width == 1 ? (ids + i < font_size ? font[ids + i] : 0) : u16(ids + 2 * i),
         glyphs);
}

static void read_groups(size_t groups_at, uint32_t groups, unsigned glyphs, int many_to_one) {
  for (uint32_t n = 0; n < groups; n++) {
    const size_t group = groups_at + 12 * (size_t)n;
    const uint32_t start = u32(group), glyph = u32(group + 8);
    uint32_t end = u32(group + 4);
    if (start >= END) break;
    if (end >= END) end = END - 1;
    for (uint32_t code = start; code <= end; code++)
      mark(code, many_to_one ? glyph : glyph + (code - start), glyphs);
  }
}

static void read_face(size_t directory) {
  size_t cmap = 0;
  unsigned glyphs = 0x10000; /* without 'maxp' every 16-bit id counts */
  for (unsigned i = 0, tables = u16(directory + 4); i < tables; i++) {
    const size_t entry = directory + 12 + 16 * i;
    if (u32(entry) == 0x636D6170u) cmap = u32(entry + 8);            /* 'cmap' */
    if (u32(entry) == 0x6D617870u) glyphs = u16(u32(entry + 8) + 4); /* 'maxp' */
  }
  for (unsigned i = 0, subtables = u16(cmap + 2); i < subtables; i++) {
    const unsigned platform = u16(cmap + 4 + 8 * i), encoding = u16(cmap + 6 + 8 * i);
    if (platform != 0 && !(platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10)))
      continue;
    const size_t at = cmap + u32(cmap + 8 + 8 * i);
    switch (u16(at)) {
      case 0:
        read_array(at + 6, 0, 256, 1, glyphs);
        break;
      case 2:
        read_format2(at, glyphs);
        break;
      case 4:
        read_format4(at, glyphs);
        break;
      case 6:
        read_array(at + 10, u16(at + 6), u16(at + 8), 2, glyphs);
        break;
      case 8:
        read_groups(at + 8208, u32(at + 8204), glyphs, 0);
        break;
      case 10:
        read_array(at + 20, u32(at + 12), u32(at + 16), 2, glyphs);
        break;
      case 12:
        read_groups(at + 16, u32(at + 12), glyphs, 0);
        break;
      case 13:
        read_groups(at + 16, u32(at + 12), glyphs, 1);
        break;
    }
  }
}

static char out[1 << 16];
static int used;

/* Each list is decoded once, and its codes counted in every face as they
 * come. */
static int count_lists(uint64_t* faces_bits, long faces, unsigned* counts, unsigned* level2_more,
                       unsigned* level3_more) {
  static char text[1 << 18];
  for (int l = 0; l < LISTS; l++) {
    char name[64];
    snprintf(name, sizeof name, "%s-han.txt", lists[l]);
    const int all_codes = l >= LISTS - 2;
    const int list = open(name, O_RDONLY);
    const ssize_t size = list < 0 ? -1 : read(list, text, sizeof text);
    if (size < 0) return 0;
    close(list);
    for (ssize_t p = 0; p < size;) {
      const unsigned char b = (unsigned char)text[p];
      int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (p + length > size) break;
      const uint32_t code = length == 1   ? b
                            : length == 2 ? (b & 31u) << 6 | (text[p + 1] & 63u)
                            : length == 3
                                ? (b & 15u) << 12 | (text[p + 1] & 63u) << 6 | (text[p + 2] & 63u)
                                : (b & 7u) << 18 | (text[p + 1] & 63u) << 12 |
                                      (text[p + 2] & 63u) << 6 | (text[p + 3] & 63u);
      p += length;
      if (code == '\n' || code == '\r') continue;
      /* Most entries lie in the CJK Unified Ideographs block. */
      if (!(all_codes ? code < END
                      : (code >= 0x4E00 && code <= 0x9FFF) || in_ranges(code, blocks, OLD_BLOCKS)))
        continue;
      const int extra = l == TONGYONG && !in_level1(code);
      for (long face = 0; face < faces; face++) {
        if (!((faces_bits[WORDS * face + (code >> 6)] >> (code & 63)) & 1)) continue;
        counts[LISTS * face + l]++;
        if (extra) {
          level2_more[face]++;
          level3_more[face] += (unsigned)!in_ranges(code, level3, 5);
        }
      }
    }
  }
  return 1;
}

static void write_face(long face, const unsigned* counts, unsigned level2_more,
                       unsigned level3_more) {
  unsigned block_counts[BLOCKS];
  for (int b = 0; b < BLOCKS; b++) block_counts[b] = count_range(blocks[b][0], blocks[b][1]);
  unsigned level1_count =
      count_range(level1[0][0], level1[0][1]) + count_range(level1[1][0], level1[1][1]);
  for (int c = 0; c < 12; c++) level1_count += (unsigned)has(level1_compat[c]);
  unsigned level3_ranges = 0;
  for (int r = 0; r < 5; r++) level3_ranges += count_range(level3[r][0], level3[r][1]);

  used += snprintf(out + used, sizeof out - (size_t)used, "face %ld\n", face);
  for (int l = 0; l < LISTS; l++)
    used += snprintf(out + used, sizeof out - (size_t)used, "%s %u\n", lists[l], counts[l]);
  used += snprintf(out + used, sizeof out - (size_t)used,
                   "gb18030 %u\ngb18030-2022-1 %u\ngb18030-2022-2 %u\ngb18030-2022-3 %u\n",
                   block_counts[2] + block_counts[3], level1_count, level1_count + level2_more,
                   level1_count + level3_ranges + level3_more);
  for (int b = 0; b < BLOCKS; b++)
    used +=
        snprintf(out + used, sizeof out - (size_t)used, "%s %u\n", block_keys[b], block_counts[b]);
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) return 1;
  font_size = (size_t)status.st_size;
  font = mmap(NULL, font_size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (font == MAP_FAILED) return 1;
  const int collection = u32(0) == 0x74746366u; /* 'ttcf' */
  const long faces = collection ? (long)u32(8) : 1;
  uint64_t* faces_bits = calloc((size_t)faces * WORDS, sizeof *faces_bits);
  unsigned* counts = calloc((size_t)faces * (LISTS + 2), sizeof *counts);
  if (!faces_bits || !counts) return 1;
  unsigned *level2_more = counts + LISTS * faces, *level3_more = level2_more + faces;
  for (long face = 0; face < faces; face++) {
    bits = faces_bits + WORDS * face;
    read_face(collection ? u32(12 + 4 * (size_t)face) : 0);
  }
  if (!count_lists(faces_bits, faces, counts, level2_more, level3_more)) return 1;
  for (long face = 0; face < faces; face++) {
    bits = faces_bits + WORDS * face;
    write_face(face, counts + LISTS * face, level2_more[face], level3_more[face]);
    if (used > (int)sizeof out / 2 || face == faces - 1) {
      if (write(1, out, (size_t)used) != used) return 1;
      used = 0;
    }
  }
  return 0;
}
