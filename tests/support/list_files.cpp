#include "tests/support/list_files.h"

#include "core/count_char.h"
#include "tests/support/font_builder.h"

namespace korvasto::testing {

void write_lists(const std::filesystem::path& dir, const std::string& everywhere,
                 const std::map<std::string, std::string>& own) {
  for (const auto key : list_keys) {
    const auto text = own.find(std::string(key));
    write_file(dir / list_file_name(key), text != own.end() ? text->second : everywhere);
  }
}

}  // namespace korvasto::testing
