// The Markdown summary of korvasto-cli (--markdown): GitHub-flavoured
// Markdown for the summary page of a CI job, which GitHub takes up to 1 MiB
// of.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/counted_face.h"

namespace korvasto::forms {

// The summary GitHub shows of a job, at most this many bytes.
inline constexpr std::size_t markdown_limit = std::size_t{1} << 20;

// A heading; with --require, a table of the faces and the required rows
// (count / size and a mark each), and the unmet requirements; then for each
// face a heading and a table of every row (count / size, percentage, the
// requirement, a mark: ✅ complete or meeting its requirement, ❌ below it,
// ➖ incomplete and not required), and, for each unmet required row only, a
// <details> block of its missing characters (its first_missing, then how
// many more); last, the files that could not be read (`failures`, their
// messages). The lists are shortened evenly where the whole would pass
// `limit` bytes otherwise. Names from fonts and files are escaped, so no
// name can make a table cell, a heading or a block of its own.
std::string markdown_report(const std::vector<counted_face>& faces,
                            const std::vector<std::string>& failures,
                            std::size_t limit = markdown_limit);

}  // namespace korvasto::forms
