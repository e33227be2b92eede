// The report page's style sheet and script, compiled in from forms/page/, each
// with its hash as a Content-Security-Policy source ("sha256-<base64>").
#pragma once

#include <string_view>

namespace korvasto::forms {

extern const std::string_view page_style;
extern const std::string_view page_style_hash;
extern const std::string_view page_script;
extern const std::string_view page_script_hash;

}  // namespace korvasto::forms
