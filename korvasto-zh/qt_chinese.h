// Qt's own texts in korvasto-zh (the file dialog's labels and buttons, the
// boxes' "OK"), in Chinese like the window's.
#pragma once

class QTranslator;

namespace korvasto {

// Loads Qt's Chinese translation into `translator`: the one in the folder
// "translations" beside the program, where the Windows build puts it (its Qt
// has none installed), else the one of the Qt it runs on (on Debian, from
// qt6-translations-l10n). Returns whether either was found; without one,
// Qt's texts stay in English and the window works as before.
bool load_qt_chinese(QTranslator& translator);

}  // namespace korvasto
