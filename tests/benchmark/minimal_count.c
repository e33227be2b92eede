/* The least a program can do to give korvasto-cli's counts on one font, as a
 * yardstick for timing whole processes: it maps the font, marks the codes of
 * its format 4, 12 and 13 subtables in a bitset, reads the nine lists with
 * a plain decoder, counts, and writes once. It trusts its input (real fonts
 * and the shipped lists only) and is linked statically where it can be.
 *   minimal_count FONT        run in the lists folder
 * Prints the nine lists' counts, the GB 18030 count and the twelve blocks'. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#define END 0x33480u /* one past the last code counted */
static uint64_t bits[(END + 63) / 64];
static const uint8_t* font;
static size_t font_size;

static unsigned u16(size_t at) { return at + 2 <= font_size ? (font[at] << 8) | font[at + 1] : 0; }
static uint32_t u32(size_t at) { return ((uint32_t)u16(at) << 16) | u16(at + 2); }
static void mark(uint32_t code) {
  if (code < END) bits[code >> 6] |= 1ull << (code & 63);
}
static int has(uint32_t code) { return code < END && (bits[code >> 6] >> (code & 63)) & 1; }

static const char* lists[] = {
    "gb2312-han.txt",          "gb12345-han.txt",       "gbk-han.txt",
    "tongyong-guifan-han.txt", "3500changyong-han.txt", "4808changyong-han.txt",
    "6341cichangyong-han.txt", "big5-han.txt",          "hkscs-han.txt"};
static const uint32_t blocks[][2] = {{0x2F00, 0x2FDF},   {0x2E80, 0x2EFF},   {0x4E00, 0x9FFF},
                                     {0x3400, 0x4DBF},   {0xF900, 0xFAFF},   {0x20000, 0x2A6DF},
                                     {0x2A700, 0x2B73F}, {0x2B740, 0x2B81F}, {0x2B820, 0x2CEAF},
                                     {0x2CEB0, 0x2EBEF}, {0x2F800, 0x2FA1F}, {0x30000, 0x3134F}};

static void read_format4(size_t at, unsigned glyphs) {
  const unsigned segments = u16(at + 6) / 2;
  const size_t ends = at + 14, starts = ends + 2 * segments + 2;
  const size_t deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
  for (unsigned n = 0; n < segments; n++) {
    const unsigned end = u16(ends + 2 * n), start = u16(starts + 2 * n);
    const unsigned delta = u16(deltas + 2 * n), offset = u16(offsets + 2 * n);
    for (unsigned code = start; code <= end && code != 0xFFFF; code++) {
      unsigned glyph = offset ? u16(offsets + 2 * n + offset + 2 * (code - start)) : code;
      if (glyph) glyph = (glyph + delta) & 0xFFFF;
      if (glyph && glyph < glyphs) mark(code);
    }
  }
}

static void read_groups(size_t at, unsigned glyphs, int many_to_one) {
  const uint32_t groups = u32(at + 12);
  for (uint32_t n = 0; n < groups; n++) {
    const size_t group = at + 16 + 12 * (size_t)n;
    const uint32_t start = u32(group), glyph = u32(group + 8);
    uint32_t end = u32(group + 4);
    if (start >= END) break;
    if (end >= END) end = END - 1;
    for (uint32_t code = start; code <= end; code++) {
      const uint32_t g = many_to_one ? glyph : glyph + (code - start);
      if (g && g < glyphs) mark(code);
    }
  }
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) return 1;
  font_size = (size_t)status.st_size;
  font = mmap(NULL, font_size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (font == MAP_FAILED) return 1;
  size_t cmap = 0;
  unsigned glyphs = 0;
  for (unsigned i = 0, tables = u16(4); i < tables; i++) {
    const size_t entry = 12 + 16 * i;
    if (u32(entry) == 0x636D6170u) cmap = u32(entry + 8);            /* 'cmap' */
    if (u32(entry) == 0x6D617870u) glyphs = u16(u32(entry + 8) + 4); /* 'maxp' */
  }
  for (unsigned i = 0, subtables = u16(cmap + 2); i < subtables; i++) {
    const unsigned platform = u16(cmap + 4 + 8 * i), encoding = u16(cmap + 6 + 8 * i);
    if (platform != 0 && !(platform == 3 && (encoding == 1 || encoding == 10))) continue;
    const size_t at = cmap + u32(cmap + 8 + 8 * i);
    const unsigned format = u16(at);
    if (format == 4) read_format4(at, glyphs);
    if (format == 12 || format == 13) read_groups(at, glyphs, format == 13);
  }

  static char text[1 << 17];
  char out[2048];
  int used = 0;
  for (int l = 0; l < 9; l++) {
    const int list = open(lists[l], O_RDONLY);
    const ssize_t size = list < 0 ? -1 : read(list, text, sizeof text);
    if (size < 0) return 1;
    close(list);
    unsigned count = 0, entries = 0;
    for (ssize_t p = 0; p < size;) {
      const unsigned char b = (unsigned char)text[p];
      uint32_t code;
      int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (p + length > size) break;
      code = length == 1   ? b
             : length == 2 ? (b & 31u) << 6 | (text[p + 1] & 63u)
             : length == 3 ? (b & 15u) << 12 | (text[p + 1] & 63u) << 6 | (text[p + 2] & 63u)
                           : (b & 7u) << 18 | (text[p + 1] & 63u) << 12 | (text[p + 2] & 63u) << 6 |
                                 (text[p + 3] & 63u);
      p += length;
      if (code == '\n' || code == '\r') continue;
      entries++;
      count += (unsigned)has(code);
    }
    used += snprintf(out + used, sizeof out - (size_t)used, "%s %u/%u\n", lists[l], count, entries);
  }
  unsigned counts[12];
  for (int b = 0; b < 12; b++) {
    counts[b] = 0;
    for (uint32_t code = blocks[b][0]; code <= blocks[b][1]; code++)
      counts[b] += (unsigned)has(code);
  }
  used += snprintf(out + used, sizeof out - (size_t)used, "gb18030 %u\n", counts[2] + counts[3]);
  for (int b = 0; b < 12; b++) {
    used += snprintf(out + used, sizeof out - (size_t)used, "block %d %u\n", b, counts[b]);
  }
  return write(1, out, (size_t)used) == used ? 0 : 1;
}
