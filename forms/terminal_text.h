#pragma once

#include <string>
#include <string_view>

namespace korvasto::forms {

// `text` made safe to show on a terminal: control characters (C0, DEL, and
// C1 as UTF-8 characters) and bytes that are not UTF-8 become \xHH escapes,
// one per byte, so that a crafted file or face name can neither move the
// cursor nor start a terminal command, and still shows which bytes it holds.
// Bidirectional and invisible format controls (U+202E, U+2028, U+200B, ...)
// become \uXXXX escapes, so that a name cannot reorder what is shown.
// Everything else, backslashes included, stays as it is.
std::string terminal_text(std::string_view text);

}  // namespace korvasto::forms
