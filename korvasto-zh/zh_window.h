// The window of korvasto-zh: the sets in three groups beside the blocks,
// labelled in Chinese.
#pragma once

#include "gui-common/count_window.h"

namespace korvasto {

class zh_window : public count_window {
 public:
  zh_window();
};

}  // namespace korvasto
