#pragma once
// How the program's Chinese text is hinted. The Chinese fonts of a Debian
// desktop (WenQuanYi, Noto CJK) go through FreeType's auto-hinter, which
// analyses every glyph's strokes before it is drawn; with hundreds of
// distinct characters on the main window that analysis is a good part of
// the time to the first painted window. Drawn unhinted, those characters
// keep their shapes and stay as readable at the window's sizes (only the
// grey of a horizontal stroke spreads by a pixel row now and then); Latin
// text and digits keep the desktop's hinting.
namespace font_hinting {

// Adds a fontconfig rule: fonts that cover Simplified Chinese are drawn
// without hinting. Call before the first text is measured or drawn (before
// the QApplication). Returns false when fontconfig refused the rule; text
// is then hinted as the desktop says.
bool install();

}  // namespace font_hinting
