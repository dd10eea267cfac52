#pragma once
// The layout files of the display schemes: Layout<n>.lay in the home holds
// the main window's saved dock arrangement, Layout.def is the default and
// mode/Layout<n>.lay are the factory copies.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace layouts {

// The schemes the factory folder provides and the restore copies back.
inline constexpr std::array<int, 8> factory_schemes = {1, 2, 3, 4, 5, 6, 32, 33};
// Schemes that a navigation click stores and loads (the rest name windows).
inline bool is_scheme(int n) { return n < 6 || n == 32 || n == 33; }

QString file_name(int n);  // "Layout<n>.lay"
QString path(const QString& home, int n);
QString default_path(const QString& home);  // "Layout.def"

// The bytes of scheme n, or of Layout.def when the scheme has no file;
// empty when neither can be read.
QByteArray read(const QString& home, int n);
// Replaces the scheme's file as a whole (written beside it, synced, then
// renamed); false with the reason, naming the file.
bool write(const QString& home, int n, const QByteArray& state, QString* error = nullptr);

struct Restored {
    int restored = 0;      // working files replaced by their factory copy
    QStringList missing;   // factory copies that could not be read (their
                           // working files stay as they were)
    QString error;         // not empty: nothing was restored, and why
    QStringList kept;      // what the recovery of an earlier restore kept
                           // aside out of its way (that restore settled)
};
// Copies mode/Layout<n>.lay over Layout<n>.lay for every factory scheme, all
// of them or none (a crash included).
Restored restore_factory(const QString& home);

}  // namespace layouts
