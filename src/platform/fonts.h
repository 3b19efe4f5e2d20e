// Fonts for Japanese text. Scripts name the fonts of Windows ("ＭＳ ゴシック", "メイリオ" ...),
// which a Linux machine does not have: each such name stands for a face of the installed
// Japanese fonts, Gothic or Mincho, fixed or proportional as the name says, so that text keeps
// its look and its widths. Where the desktop's default font has no Japanese glyphs, windows,
// controls and boxes use the Japanese Gothic.
#pragma once

#include <QString>
#include <QStringList>

namespace kvs {

// The faces of Japanese fonts: Gothic (sans-serif) or Mincho (serif), with fixed widths (every
// half-width character as wide, a full-width one twice that) or proportional ("P").
enum class JapaneseFace { Gothic, PGothic, Mincho, PMincho };

// The installed family that shows a face: one of the face's own families when one is
// installed, else the nearest face's; empty when no font with Japanese glyphs is installed.
QString JapaneseFamily(JapaneseFace face);

// Makes the font names scripts use resolve to the installed Japanese families (in every
// spelling: full-width or half-width letters, Japanese or English) and, when the default font
// has no Japanese glyphs, makes the proportional Japanese Gothic the application's font.
// Without any Japanese font it writes one line to the debug log and changes nothing.
// Called once the application object with windows exists.
void SetUpFonts();

// The installed font families, as "フォント一覧" lists them: neither the vertical forms ("@"
// names) nor the generic names (Sans Serif, Serif, Monospace) that stand for other families.
QStringList InstalledFamilies();

} // namespace kvs
