#include "core/sfnt/head.h"

#include "core/sfnt/big_endian.h"

namespace korvasto {

std::optional<head_table> read_head(const sfnt_face& face) {
  const auto head = face.part("head", 0, 54);
  if (!head || !holds(*head, 50, 2)) return std::nullopt;
  return head_table{be16_signed(*head, 50) != 0};
}

}  // namespace korvasto
