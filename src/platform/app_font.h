#pragma once
// The application font by the family it stands for. The desktop's default
// font usually comes as a generic name ("Sans Serif"); Qt finds the real
// family behind a generic name again for every script the text uses
// (Latin, Han, and the Σ and Ф of the program's captions), each time by
// sorting every installed font, which is a good part of the time to the
// first painted window. Named by the family it resolves to, the font draws
// the same glyphs and Qt looks the family up once.
namespace app_font {

// Names the application font by the family its generic name resolves to
// now (size and style stay). Call once the QApplication exists, before the
// windows are built. Leaves the font alone when it already names a family
// that exists as such.
void name_resolved_family();

}  // namespace app_font
