// The name under which a face's missing characters are offered for saving,
// the same in the windows and the HTML report.
#pragma once

#include <QString>

namespace korvasto {

// A part of a file name that every system takes: control and format
// characters (C1 controls, bidi controls such as U+202E, U+200B), line and
// paragraph separators, lone surrogates, folder separators and what Windows
// refuses become "_"; a run of spaces becomes one hyphen; no leading dot or
// hyphen; at most 100 UTF-16 units, never half of a pair; never empty
// ("face").
QString file_name_part(const QString& text);

// "<face>-<key>-missing.txt" of those parts, at most 255 bytes of UTF-8 (the
// most a file name may have on Linux and macOS): a long face name is cut
// between characters, the ending kept.
QString saved_file_name(const QString& face, const QString& key);

}  // namespace korvasto
