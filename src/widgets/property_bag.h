#pragma once
// The saved properties of one painted control: named values with a default.
// A value equal to its default is not stored, a missing name reads as its
// default, and names match without regard to case. The form that holds the
// controls keeps one bag per control, for instance as a group of an INI file.
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QSettings;

class PropertyBag {
public:
    // The stored value as the default's type; the default when the name is
    // missing or its value does not convert.
    QVariant read(const QString& name, const QVariant& def) const;
    // Stores value under name (replacing the entry of that name); a value
    // equal to def is not written. A control's save starts from an empty bag.
    void write(const QString& name, const QVariant& value, const QVariant& def);
    bool contains(const QString& name) const { return !key_of(name).isEmpty(); }
    const QVariantMap& values() const { return values_; }
    void clear() { values_.clear(); }

    // The bag as the group of a settings file (replacing what the group held).
    void load(QSettings& s, const QString& group);
    void save(QSettings& s, const QString& group) const;

private:
    QString key_of(const QString& name) const;
    QVariantMap values_;
};

// Twips (1/1440 inch) per pixel of the primary screen, horizontally or
// vertically: 15 at 96 dots per inch.
double twips_per_pixel_x();
double twips_per_pixel_y();
// A stored twips value back to pixels: both rounded to whole numbers
// (halves to even), the quotient truncated toward zero.
int twips_to_pixels(double twips, double per_pixel);
