// The file the HTML report is written to. It may be a file the user has: it
// is replaced only where a shell's `>` would write over it, keeps its mode,
// and is never one of the fonts the report counts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/font_sources.h"

namespace korvasto::cli {

// Why `report` may not be written when it is one of the files of `fonts`,
// however either is named (a link, a hard link, another spelling of the
// path): writing the report would destroy that font. Nothing when it is none
// of them, or does not exist yet.
std::optional<std::string> report_overwrites_font(const std::filesystem::path& report,
                                                  const std::vector<font_source>& fonts);

// The same for the other files a run reads (its character lists, the text
// of --chars): a report written over one of them would lose the user's file.
std::optional<std::string> report_overwrites_input(
    const std::filesystem::path& report, const std::vector<std::filesystem::path>& inputs);

// Throws output_failure "<report>: cannot be replaced: <reason>" when
// `report` names a file this user may not write (mode 0444 for an ordinary
// user), which a shell's `>` would refuse as well. Looked at before anything
// is counted, and again when the report is written.
void check_replaceable(const std::filesystem::path& report);

// Writes `text` to `report` through a temporary file beside it that is
// renamed over it at the end, so that a failed write (a full disk) leaves
// neither a partial report nor the temporary file. The new file has the mode
// (and, where the system allows, the owner) of the one it replaces; a new
// report the default mode. A link stays, and the file it names is replaced; a
// pipe or a device (/dev/stdout) is written as it is. Throws output_failure
// naming `report`.
void replace_report(const std::filesystem::path& report, std::string_view text);

}  // namespace korvasto::cli
