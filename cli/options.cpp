#include "cli/options.h"

#include <algorithm>
#include <charconv>

#include "cli/font_sources.h"
#include "core/file_error.h"
#include "core/global_var.h"
#include "core/missing_char.h"
#include "core/sequence_row.h"
#include "core/sfnt/gsub.h"

namespace korvasto::cli {
namespace {

long parse_index(const std::string& text) {
  long value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    throw usage_error("--index needs a face number (0, 1, ...), not " + text);
  }
  return value;
}

unsigned parse_jobs(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 1024) {
    throw usage_error("--jobs needs a number of files to count at a time (1 to 1024), not " + text);
  }
  return value;
}

// N or N% of --min and --require; `option` names what the number is for.
options::threshold parse_threshold(const std::string& option, const std::string& text) {
  options::threshold result;
  result.percent = text.ends_with('%');
  const auto* const end = text.data() + text.size() - (result.percent ? 1 : 0);
  const auto [stop, error] = std::from_chars(text.data(), end, result.value);
  const bool whole = result.percent || result.value == static_cast<long long>(result.value);
  if (text.empty() || error != std::errc() || stop != end || !(result.value >= 0) || !whole ||
      (result.percent && result.value > 100)) {
    throw usage_error(option + " needs a count (6763) or a share of the row (99.5%), not " + text);
  }
  return result;
}

void add_key_line(std::string& text, std::string_view key, std::string_view name) {
  text += "    ";
  text += key;
  text.append(key.size() < 18 ? 18 - key.size() : 1, ' ');
  text += name;
  text += "\n";
}

// The edits (a byte put in, taken out or changed) that make `a` into `b`,
// letter case aside.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    auto diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const auto above = row[j];
      const bool same = same_family(a.substr(i - 1, 1), b.substr(j - 1, 1));
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The key nearest to `text`, the first in catalogue order of those as near,
// if it is near enough to be the one meant: a few edits from it.
std::optional<std::string_view> nearest_key(std::string_view text) {
  std::string_view best;
  auto best_distance = static_cast<std::size_t>(-1);
  const auto consider = [&](std::string_view key) {
    const auto distance = edit_distance(text, key);
    if (distance < best_distance) best = key, best_distance = distance;
  };
  for (const auto& set : set_rows) consider(set.key);
  for (const auto& block : block_rows) consider(block.key);
  consider(own_chars_key);
  consider(compat_variants_key);
  if (best_distance > std::max<std::size_t>(2, text.size() / 3)) return std::nullopt;
  return best;
}

// A key given by --missing or --rank, as the catalogue writes it.
std::string key_of_option(const std::string& option, const std::string& text) {
  const auto key = key_named(text);
  if (!key) {
    // The text is the user's and may be long; no key is past 64 bytes.
    const auto nearest = text.size() > 64 ? std::nullopt : nearest_key(text);
    throw usage_error("unknown key " + text + " for " + option + "; " +
                      (nearest ? "did you mean " + std::string(*nearest) + "? The keys are "
                               : std::string("the keys are ")) +
                      coverage_keys() + ", " + std::string(compat_variants_key) +
                      ", and chars with --chars or --has");
  }
  return *key;
}

// "KEY", "KEY=N" or "KEY=N%" of --require.
options::requirement parse_requirement(const std::string& text) {
  const auto equals = text.find('=');
  options::requirement result;
  result.key = key_of_option("--require", text.substr(0, equals));
  result.want = "100%";
  if (equals == std::string::npos) return result;
  result.want = text.substr(equals + 1);
  result.at_least = parse_threshold("--require " + result.key, result.want);
  return result;
}

}  // namespace

std::optional<std::string> key_named(std::string_view text) {
  for (const auto& set : set_rows) {
    if (same_family(set.key, text)) return std::string(set.key);
  }
  for (const auto& block : block_rows) {
    if (same_family(block.key, text)) return std::string(block.key);
  }
  if (same_family(own_chars_key, text)) return std::string(own_chars_key);
  if (same_family(compat_variants_key, text)) return std::string(compat_variants_key);
  return std::nullopt;
}

std::string coverage_keys() {
  std::string keys;
  const auto add = [&](std::string_view key) {
    if (!keys.empty()) keys += ", ";
    keys += key;
  };
  for (const auto& set : set_rows) add(set.key);
  for (const auto& block : block_rows) add(block.key);
  return keys;
}

std::string usage_text() {
  return "usage: korvasto-cli [OPTIONS] FONT|FOLDER...\n"
         "       korvasto-cli [OPTIONS] --family NAME | --installed\n"
         "       korvasto-cli [--json] [--code-points] --diff OLD NEW\n"
         "       korvasto-cli [--json] --regional-check COLLECTION\n"
         "Counts how many characters of each Chinese character set and CJK block\n"
         "the fonts map. Reads TrueType/OpenType fonts, collections, WOFF and WOFF2.\n"
         "A FOLDER is searched, with its sub-folders, for the font files in it\n"
         "(.ttf .otf .ttc .otc .woff .woff2), which are counted in name order.\n"
         "FILE#N is face N of FILE only. A file two names reach is counted once.\n"
         "  --family NAME  count the installed faces of family NAME (letter case\n"
         "                 aside; any name the font gives its family, such as\n"
         "                 \"Noto Sans CJK SC\" or 霞鹜文楷); may be given again;\n"
         "                 NAME:STYLE takes the faces of that style only\n"
         "  --installed    count every installed face\n"
         "  --lists DIR    read the seventeen *-han.txt character lists from DIR\n"
         "                 (default: the working directory when they are there, else\n"
         "                 the install's; --help ends with the one this run reads)\n"
         "  --json         one JSON object per face, one per line\n"
         "  --csv          a header row, then one row of counts per face\n"
         "  --markdown     a summary in GitHub-flavoured Markdown for a CI job's page:\n"
         "                 each face's rows as a table, the requirements met and\n"
         "                 unmet, and what each unmet row misses\n"
         "  --index N      count only face N of each file (0 is the first)\n"
         "  --missing KEY  print the characters of set or block KEY that the one\n"
         "                 face given does not map, one per line (not with --json\n"
         "                 or --csv); keys in any letter case\n"
         "  --empty KEY    print the characters of set or block KEY that the one\n"
         "                 face given maps to glyphs that draw nothing, one per\n"
         "                 line (not with --json, --csv or --missing)\n"
         "  --sequences KEY  print the variation sequences of the characters of set\n"
         "                 or block KEY that the one face given maps, one per line:\n"
         "                 U+XXXX, the character, the selector and the glyph id, or\n"
         "                 default (not with --json, --csv or --missing)\n"
         "  --regional LANG KEY  print the characters of set or block KEY whose\n"
         "                 glyph the one face given changes through 'locl' under\n"
         "                 LANG (zh-Hans, zh-Hant, zh-HK, zh-MO, ja, ko, or a tag such\n"
         "                 as ZHS): U+XXXX, the character, the default glyph id and\n"
         "                 the regional one, one per line\n"
         "  --vertical     print the characters Unicode marks Tu or Tr in vertical\n"
         "                 text that the one face given maps and its 'vert' leaves\n"
         "                 as they are: U+XXXX, the character and Tu or Tr, one per\n"
         "                 line\n"
         "  --regional-check  for a collection whose faces are regions (family names\n"
         "                 ending JP, KR, SC, TC, HK; or K, SC, TC, HC and none):\n"
         "                 the characters whose glyph under another region's\n"
         "                 language system is not that region's face's default\n"
         "                 glyph, counted per row for each face and region, then\n"
         "                 listed (text or --json)\n"
         "  --code-points  with --missing, --empty or --diff: U+XXXX, one a line, in\n"
         "                 place of the characters\n"
         "  --check-cff    accepted for scripts: CFF and CFF2 outlines are checked\n"
         "                 for empty glyphs as TrueType ones are\n"
         "  --chars FILE   one more row, chars, of the characters of the UTF-8 text\n"
         "                 FILE (- for standard input), white space and control\n"
         "                 characters aside\n"
         "  --has TEXT     the row chars of the characters of TEXT, where U+ and 4 to\n"
         "                 6 hex digits stand for that code point (--has 𠮷U+2A6D6);\n"
         "                 a passage (over 24 characters, or with line ends) is\n"
         "                 named by its length\n"
         "  --rank KEY     the faces sorted by their count of KEY, most first, one\n"
         "                 line a face (with --json, --csv or --html: in that order)\n"
         "  --stack        count the fonts as one face, a fallback chain in the order\n"
         "                 given: each character from the first face that maps it\n"
         "  --min N|N%     with --rank: only the faces whose count of KEY reaches N,\n"
         "                 or N% of the row's entries that can count\n"
         "  --diff OLD NEW the rows with characters added or removed between two\n"
         "                 fonts, then the code points added and removed; --index N\n"
         "                 picks the face in both, collections of as many faces go\n"
         "                 member by member\n"
         "  --html FILE    write the faces side by side as one HTML page to FILE,\n"
         "                 with each row's missing characters (not with --json,\n"
         "                 --csv, --missing or --empty)\n"
         "  --require KEY  exit with status 3 unless every face has all of row KEY;\n"
         "                 KEY=N: at least N of its characters, KEY=N%: N% of them;\n"
         "                 may be given for several rows\n"
         "  --require-kept KEY|all\n"
         "                 with --diff: exit with status 3 when the new font lost a\n"
         "                 character of row KEY (all: of any row), and say which\n"
         "  --badge DIR    write a badge (shields.io endpoint JSON) for each face\n"
         "                 and row of --require into folder DIR, made if need be\n"
         "  --keep-going   report a file that cannot be read and go on with the rest\n"
         "  --jobs N       count N faces at a time (default: one for each core); the\n"
         "                 output is the same, in the order of the files\n"
         "  --help         show this help\n"
         "  --version      show the version\n";
}

std::string help_text() {
  std::string text = usage_text();
  text +=
      "The keys for --missing, --empty, --rank and --require, with the rows they name:\n  sets:\n";
  for (const auto& set : set_rows) add_key_line(text, set.key, set.name);
  text += "  blocks:\n";
  for (const auto& block : block_rows) add_key_line(text, block.key, block.name);
  text += "  sequences (for --missing, --rank and --require):\n";
  add_key_line(text, compat_variants_key, compat_variants_name);
  text += "  with --chars or --has:\n";
  add_key_line(text, own_chars_key, "the characters of the file or text");
  text +=
      "Examples:\n"
      "  korvasto-cli --family \"Noto Sans CJK SC\"   (Debian: fonts-noto-cjk)\n"
      "  korvasto-cli --family 霞鹜文楷             (Debian: fonts-lxgw-wenkai)\n"
      "  korvasto-cli --installed --has 𠮷 --rank chars\n"
      "  korvasto-cli --chars manuscript.txt --missing chars font.otf\n"
      "  korvasto-cli --diff old/font.otf new/font.otf\n"
      "Exit status:\n"
      "  0  every face was counted\n"
      "  1  a font, list or text could not be read (the run stops there unless\n"
      "     --keep-going), or standard output could not be written\n"
      "  2  a usage error\n"
      "  3  a face misses what --require asks, or a row of --require-kept lost a\n"
      "     character (a failure of status 1 gives 1)\n";
  return text;
}

std::string listing_option(const options& opts) {
  return opts.empty       ? "--empty"
         : opts.sequences ? "--sequences"
         : opts.regional  ? "--regional"
         : opts.vertical  ? "--vertical"
                          : "--missing";
}

options parse_options(std::span<const std::string> args) {
  options result;
  bool only_files = false;
  bool diff = false;
  const auto value_of = [&](std::size_t& i, const std::string& what) -> const std::string& {
    if (++i == args.size()) throw usage_error(args[i - 1] + " needs " + what);
    return args[i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_files || arg.empty() || arg[0] != '-' || arg == "-") {
      result.fonts.push_back(path_from_text(arg));
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      result.help = true;
    } else if (arg == "--version") {
      result.version = true;
    } else if (arg == "--json" || arg == "--csv" || arg == "--markdown") {
      const auto form = arg == "--json"  ? output_form::json
                        : arg == "--csv" ? output_form::csv
                                         : output_form::markdown;
      if (result.form != output_form::text && result.form != form) {
        throw usage_error(form != output_form::markdown && result.form != output_form::markdown
                              ? "give --json or --csv, not both"
                              : "give one of --json, --csv and --markdown");
      }
      result.form = form;
    } else if (arg == "--lists") {
      const auto& dir = value_of(i, "a directory");
      // An empty name would silently read the lists of the default folder.
      if (dir.empty()) throw usage_error("--lists needs a directory, not an empty name");
      result.lists = path_from_text(dir);
    } else if (arg == "--index") {
      result.index = parse_index(value_of(i, "a face number"));
    } else if (arg == "--missing" || arg == "--empty" || arg == "--sequences") {
      if (result.missing) {
        throw usage_error(arg == "--sequences" || result.sequences
                              ? "give one of --missing, --empty and --sequences, once"
                              : "give one of --missing and --empty, once");
      }
      result.missing = key_of_option(arg, value_of(i, "a set or block key"));
      result.empty = arg == "--empty";
      result.sequences = arg == "--sequences";
    } else if (arg == "--regional") {
      if (result.missing)
        throw usage_error("give one of --missing, --empty, --sequences and --regional, once");
      const auto& language = value_of(
          i, "a language (zh-Hans, zh-Hant, zh-HK, zh-MO, ja, ko or a tag) and a set or block key");
      auto tag = language_tag(language);
      if (tag.empty()) {
        throw usage_error(
            "--regional needs a language: zh-Hans, zh-Hant, zh-HK, zh-MO, ja, ko or an OpenType "
            "tag such as ZHS, not " +
            language);
      }
      result.regional = std::move(tag);
      result.missing = key_of_option(arg, value_of(i, "a set or block key after the language"));
    } else if (arg == "--vertical") {
      if (result.missing) {
        throw usage_error(
            "give one of --missing, --empty, --sequences, --regional and --vertical, once");
      }
      result.vertical = true;
      result.missing = std::string();
    } else if (arg == "--regional-check") {
      result.regional_check = true;
    } else if (arg == "--rank") {
      result.rank = key_of_option(arg, value_of(i, "a set or block key"));
    } else if (arg == "--min") {
      result.rank_min = parse_threshold("--min", value_of(i, "a count or a share (N or N%)"));
    } else if (arg == "--chars") {
      if (result.chars_file) throw usage_error("give --chars once");
      const auto& file = value_of(i, "a text file (- for standard input)");
      if (file.empty()) throw usage_error("--chars needs a text file, not an empty name");
      result.chars_file = path_from_text(file);
    } else if (arg == "--has") {
      if (result.has) throw usage_error("give --has once, with all its characters");
      result.has = value_of(i, "the characters to look for");
    } else if (arg == "--diff") {
      // The two fonts are the run's fonts, wherever they are given, so that
      // an option between --diff and them is read as the option it is.
      diff = true;
    } else if (arg == "--stack") {
      result.stack = true;
    } else if (arg == "--code-points") {
      result.code_points = true;
    } else if (arg == "--check-cff") {
      // CFF outlines are checked as TrueType ones are; kept for scripts.
    } else if (arg == "--html") {
      result.html = path_from_text(value_of(i, "a file to write the report to"));
      if (result.html.empty()) throw usage_error("--html needs a file to write the report to");
    } else if (arg == "--family") {
      result.families.push_back(value_of(i, "a family name"));
    } else if (arg == "--installed") {
      result.installed = true;
    } else if (arg == "--jobs") {
      result.jobs = parse_jobs(value_of(i, "a number of files to count at a time"));
    } else if (arg == "--require") {
      auto wanted = parse_requirement(value_of(i, "a set or block key, KEY=N or KEY=N%"));
      for (const auto& given : result.requirements) {
        if (given.key == wanted.key) throw usage_error("give --require " + given.key + " once");
      }
      result.requirements.push_back(std::move(wanted));
    } else if (arg == "--require-kept") {
      const auto& text = value_of(i, "a set or block key, or all");
      result.require_kept.push_back(text == "all" ? text : key_of_option(arg, text));
    } else if (arg == "--badge") {
      result.badges = path_from_text(value_of(i, "a folder to write the badges to"));
      if (result.badges.empty()) throw usage_error("--badge needs a folder, not an empty name");
    } else if (arg == "--keep-going") {
      result.keep_going = true;
    } else {
      throw usage_error("unknown option " + arg);
    }
  }
  if (result.help || result.version) return result;
  if (result.chars_file && result.has) throw usage_error("give --chars or --has, not both");
  const bool own = result.chars_file || result.has;
  const auto names_own = [](const std::string& key) { return key == own_chars_key; };
  if (!own && ((result.missing && *result.missing == own_chars_key) ||
               (result.rank && *result.rank == own_chars_key) ||
               std::any_of(result.requirements.begin(), result.requirements.end(),
                           [&](const options::requirement& r) { return names_own(r.key); }) ||
               std::any_of(result.require_kept.begin(), result.require_kept.end(), names_own))) {
    throw usage_error("the key chars names the row of --chars FILE or --has TEXT: give one");
  }
  // Its entries are pairs, not characters: only what counts or lists pairs
  // takes it, and a stack's faces have no one 'cmap' to read them from.
  const auto names_sequences = [](const std::string& key) { return is_sequence_row_key(key); };
  if (result.missing && names_sequences(*result.missing) &&
      (result.empty || result.sequences || result.regional)) {
    throw usage_error(std::string(compat_variants_key) + " is a row of variation sequences: " +
                      listing_option(result) + " takes a row of characters");
  }
  if (std::any_of(result.require_kept.begin(), result.require_kept.end(), names_sequences)) {
    throw usage_error("--require-kept checks rows of characters, and " +
                      std::string(compat_variants_key) + " is a row of variation sequences");
  }
  if (result.stack &&
      ((result.missing && names_sequences(*result.missing)) ||
       std::any_of(result.requirements.begin(), result.requirements.end(),
                   [&](const options::requirement& r) { return names_sequences(r.key); }))) {
    throw usage_error("--stack reads no variation sequences, so " +
                      std::string(compat_variants_key) + " has no count: give it without --stack");
  }
  if (result.code_points && !result.missing && !diff) {
    throw usage_error("--code-points goes with --missing, --empty or --diff");
  }
  if (!result.require_kept.empty() && !diff) {
    throw usage_error(
        "--require-kept goes with --diff OLD NEW; --require checks one font's counts");
  }
  if (!result.badges.empty() && result.requirements.empty()) {
    throw usage_error("--badge makes a badge for each row of --require KEY: give one");
  }
  if (diff) {
    if (!result.requirements.empty() || !result.badges.empty()) {
      throw usage_error(
          "--diff checks what a font kept with --require-kept KEY; --require and "
          "--badge check counted faces");
    }
    if (result.form == output_form::markdown) {
      throw usage_error("--diff prints text or --json: give it without --markdown");
    }
    if (!result.families.empty() || result.installed || result.stack) {
      throw usage_error(
          "--diff compares two font files: give it without --family, --installed or --stack");
    }
    const auto& fonts = result.fonts;
    if (fonts.size() != 2) {
      throw usage_error("--diff needs two fonts, the old and the new, and " +
                        (fonts.empty()       ? std::string("none is given")
                         : fonts.size() == 1 ? "only " + path_text(fonts[0]) + " is given"
                                             : std::to_string(fonts.size()) + " are given"));
    }
    if (fonts[0].empty() || fonts[1].empty()) {
      throw usage_error("--diff needs two fonts, not an empty name");
    }
    result.diff = {fonts[0], fonts[1]};
    result.fonts.clear();
    if (result.missing || result.rank || !result.html.empty() || result.form == output_form::csv) {
      throw usage_error("--diff prints text or --json: give it without " + listing_option(result) +
                        ", --rank, --html or --csv");
    }
    return result;
  }
  if (result.regional_check) {
    if (result.missing || result.rank || result.stack || !result.html.empty() ||
        !result.requirements.empty() || !result.badges.empty() ||
        (result.form != output_form::text && result.form != output_form::json)) {
      throw usage_error("--regional-check prints text or --json: give it without " +
                        (result.missing ? listing_option(result) + ", " : std::string()) +
                        "--rank, --stack, --html, --require, --badge, --csv or --markdown");
    }
    if (result.fonts.size() != 1 || !result.families.empty() || result.installed || result.index) {
      throw usage_error(
          "--regional-check checks the faces of one collection: give one font file, without "
          "--index, --family or --installed");
    }
    return result;
  }
  if (result.rank_min && !result.rank) throw usage_error("--min goes with --rank KEY");
  if (result.stack && result.rank) {
    throw usage_error("--stack makes the fonts one face, which --rank cannot sort: give one");
  }
  if (result.rank && result.missing) {
    throw usage_error("--rank sorts the faces and " + listing_option(result) +
                      " lists one face's: give one of them");
  }
  if (result.fonts.empty() && result.families.empty() && !result.installed) {
    throw usage_error("give at least one font file or folder, --family NAME or --installed");
  }
  if (result.index && (!result.families.empty() || result.installed)) {
    throw usage_error("--index picks a face of a file named; the installed fonts name their faces");
  }
  const auto listing = listing_option(result);
  if (result.missing && result.form != output_form::text) {
    throw usage_error(listing + " prints text: give it without " +
                      (result.form == output_form::markdown ? "--markdown" : "--json or --csv"));
  }
  if (result.missing && !result.requirements.empty()) {
    throw usage_error(listing + " lists one row; --require checks counted faces: give one of them");
  }
  // The Markdown summary goes to standard output beside the page, as a job
  // in a release pipeline wants both.
  if (!result.html.empty() && (result.missing || (result.form != output_form::text &&
                                                  result.form != output_form::markdown))) {
    throw usage_error("--html writes its own page: give it without --json, --csv or " +
                      (result.missing ? listing : std::string("--missing")));
  }
  if ((result.sequences || result.regional || result.vertical) && result.stack) {
    throw usage_error(listing_option(result) + " lists one face's glyphs: give it without --stack");
  }
  if (result.missing && !result.stack &&
      result.fonts.size() + result.families.size() + result.installed != 1) {
    throw usage_error(listing + " works on one face: give one font file or family");
  }
  return result;
}

}  // namespace korvasto::cli
