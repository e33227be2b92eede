// Where korvasto-cli reads its seventeen character lists. Started in a folder that
// holds them, it reads them there, as the windows do; started anywhere else,
// it reads the lists of the install it belongs to, found from its own path so
// that a moved install keeps working. --lists names any other folder.
#pragma once

#include <filesystem>
#include <string>

#include "core/count_char.h"

namespace korvasto::cli {

enum class list_origin { given, working_directory, installed, not_found };

struct list_folder {
  list_origin origin = list_origin::not_found;
  std::filesystem::path dir;  // For load_character_lists; empty: the working directory.
  std::filesystem::path
      installed;  // The install's folder; empty when this program's path is unknown.
};

// The folder in which an install keeps the lists, found from this program's
// own path; empty when that path cannot be found.
std::filesystem::path installed_list_folder();

// Where a run reads its lists: `given` (the --lists folder) when it is not
// empty; else the working directory when the first list file is there; else
// `installed` when the first list file is there.
list_folder find_list_folder(const std::filesystem::path& given,
                             const std::filesystem::path& installed = installed_list_folder());

// The end of --help: the folder this run would read the lists from.
std::string list_folder_line(const list_folder& folder);

// Reads the seventeen lists from `folder`. Throws file_error; when the folder was
// not named with --lists, the message says where the lists were looked for
// and that --lists DIR names another folder.
character_lists load_lists(const list_folder& folder);

}  // namespace korvasto::cli
