// The window of korvasto-en: the sets in one list above the blocks, labelled
// in English.
#pragma once

#include "gui-common/count_window.h"

namespace korvasto {

class en_window : public count_window {
 public:
  en_window();
};

}  // namespace korvasto
