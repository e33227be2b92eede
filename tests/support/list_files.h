// The character-list files, written for a test.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace korvasto::testing {

// Writes the list files into `dir`: each holds `everywhere`, except those
// of the sets named in `own`, which hold their own text.
void write_lists(const std::filesystem::path& dir, const std::string& everywhere,
                 const std::map<std::string, std::string>& own = {});

}  // namespace korvasto::testing
