#pragma once
// The logo of the home folder, shown on the report sheets and printed with
// the curves: "logo.png", else "logo.svg", else the old "logo.wmf". The
// old name usually holds a Windows metafile, drawn here through libwmf; a
// picture of another format under that name is read as what it is.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// The first of the three names that reads as a picture; null when none does.
QImage read_logo(const QString& home);

// A Windows metafile (with or without its placeable header): what it draws,
// at its own size at 96 dots per inch, `scale` times as fine, on a
// transparent ground. libwmf's SVG output names each colour by the nearest
// SVG colour name, so a colour that has no name of its own comes out near
// it. Null when the bytes are no metafile libwmf can play.
QImage read_wmf(const QByteArray& bytes, qreal scale = 2.0);

}  // namespace platform
