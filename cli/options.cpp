#include "cli/options.h"

#include <charconv>

#include "core/file_error.h"
#include "core/global_var.h"
#include "core/missing_char.h"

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

void add_key_line(std::string& text, std::string_view key, std::string_view name) {
  text += "    ";
  text += key;
  text.append(key.size() < 18 ? 18 - key.size() : 1, ' ');
  text += name;
  text += "\n";
}

}  // namespace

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
         "Counts how many characters of each Chinese character set and CJK block\n"
         "the fonts map. Reads TrueType/OpenType fonts, collections, WOFF and WOFF2.\n"
         "A FOLDER is searched, with its sub-folders, for the font files in it\n"
         "(.ttf .otf .ttc .otc .woff .woff2), which are counted in name order.\n"
         "  --family NAME  count the installed faces of family NAME (letter case\n"
         "                 aside; any name the font gives its family, such as\n"
         "                 \"Noto Sans CJK SC\" or 思源黑体); may be given again\n"
         "  --installed    count every installed face\n"
         "  --lists DIR    read the nine *-han.txt character lists from DIR (default:\n"
         "                 the working directory when they are there, else the\n"
         "                 install's; --help ends with the one this run reads)\n"
         "  --json         one JSON object per face, one per line\n"
         "  --csv          a header row, then one row of counts per face\n"
         "  --index N      count only face N of each file (0 is the first)\n"
         "  --missing KEY  print the characters of set or block KEY that the one\n"
         "                 face given does not map, one per line (not with --json\n"
         "                 or --csv)\n"
         "  --html FILE    write the faces side by side as one HTML page to FILE,\n"
         "                 with each row's missing characters (not with --json,\n"
         "                 --csv or --missing)\n"
         "  --keep-going   report a file that cannot be read and go on with the rest\n"
         "  --jobs N       count N faces at a time (default: one for each core); the\n"
         "                 output is the same, in the order of the files\n"
         "  --help         show this help\n"
         "  --version      show the version\n";
}

std::string help_text() {
  std::string text = usage_text();
  text += "The keys for --missing, with the rows they name:\n  sets:\n";
  for (const auto& set : set_rows) add_key_line(text, set.key, set.name);
  text += "  blocks:\n";
  for (const auto& block : block_rows) add_key_line(text, block.key, block.name);
  text +=
      "Exit status:\n"
      "  0  every face was counted\n"
      "  1  a font or list could not be read (the run stops there unless\n"
      "     --keep-going), or standard output could not be written\n"
      "  2  a usage error\n";
  return text;
}

options parse_options(std::span<const std::string> args) {
  options result;
  bool only_files = false;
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
    } else if (arg == "--json" || arg == "--csv") {
      const auto form = arg == "--json" ? output_form::json : output_form::csv;
      if (result.form != output_form::text && result.form != form) {
        throw usage_error("give --json or --csv, not both");
      }
      result.form = form;
    } else if (arg == "--lists") {
      const auto& dir = value_of(i, "a directory");
      // An empty name would silently read the lists of the default folder.
      if (dir.empty()) throw usage_error("--lists needs a directory, not an empty name");
      result.lists = path_from_text(dir);
    } else if (arg == "--index") {
      result.index = parse_index(value_of(i, "a face number"));
    } else if (arg == "--missing") {
      result.missing = value_of(i, "a set or block key");
      if (!is_coverage_key(*result.missing)) {
        throw usage_error("unknown key " + *result.missing + " for --missing; the keys are " +
                          coverage_keys());
      }
    } else if (arg == "--html") {
      result.html = path_from_text(value_of(i, "a file to write the report to"));
      if (result.html.empty()) throw usage_error("--html needs a file to write the report to");
    } else if (arg == "--family") {
      result.families.push_back(value_of(i, "a family name"));
    } else if (arg == "--installed") {
      result.installed = true;
    } else if (arg == "--jobs") {
      result.jobs = parse_jobs(value_of(i, "a number of files to count at a time"));
    } else if (arg == "--keep-going") {
      result.keep_going = true;
    } else {
      throw usage_error("unknown option " + arg);
    }
  }
  if (result.help || result.version) return result;
  if (result.fonts.empty() && result.families.empty() && !result.installed) {
    throw usage_error("give at least one font file or folder, --family NAME or --installed");
  }
  if (result.index && (!result.families.empty() || result.installed)) {
    throw usage_error("--index picks a face of a file named; the installed fonts name their faces");
  }
  if (result.missing && result.form != output_form::text) {
    throw usage_error("--missing prints text: give it without --json or --csv");
  }
  if (!result.html.empty() && (result.missing || result.form != output_form::text)) {
    throw usage_error("--html writes its own page: give it without --json, --csv or --missing");
  }
  if (result.missing && result.fonts.size() + result.families.size() + result.installed != 1) {
    throw usage_error("--missing works on one face: give one font file or family");
  }
  return result;
}

}  // namespace korvasto::cli
