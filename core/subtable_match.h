// Which of FreeType's charmaps stands for which record of a font's raw 'cmap'
// table. FreeType keeps the records' order but drops those it cannot decode,
// and says nothing of which it dropped or of where a charmap's subtable lies.
#pragma once

#include <ft2build.h>

#include <vector>
#include FT_FREETYPE_H

#include "core/cmap_records.h"

namespace korvasto {

// For each record of `face`'s 'cmap' (`records`, in stored order), FreeType's
// charmap for it, or null when FreeType dropped the record. Exact even when
// a dropped record looks like a kept one (same platform, encoding, format and
// language): the face's own table is then tried again by FreeType with a
// mark on every record, in a face of its own made in `library`.
std::vector<FT_CharMap> match_charmaps(FT_Library library, FT_Face face,
                                       const std::vector<cmap_record>& records);

}  // namespace korvasto
