/*
 * Keeps a control's named values in a map, moves them to and from a settings group, and converts
 * twips to pixels. read() and write() both find an entry through key_of(), so spellings that
 * differ only in case meet in one entry. load() replaces the whole bag, and save() the whole
 * group.
 */
#include "widgets/property_bag.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <cmath>

QString PropertyBag::key_of(const QString& name) const
{
    // The map itself compares keys with case, so this walks all of them; a null string means no
    // match.
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return {};
}

QVariant PropertyBag::read(const QString& name, const QVariant& def) const
{
    const QString key = key_of(name);
    if (key.isEmpty())
        return def;
    QVariant v = values_.value(key);
    if (!def.isValid() || v.metaType() == def.metaType())
        return v;
    // A settings file gives texts back; they take the default's type.
    if (def.metaType().id() == QMetaType::Bool && v.metaType().id() == QMetaType::QString) {
        // QVariant would turn a text such as "yes" into true; here anything but true or false
        // gives the default.
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("false"))
            return t == QLatin1String("true");
        return def;
    }
    return v.convert(def.metaType()) ? v : def;
}

void PropertyBag::write(const QString& name, const QVariant& value, const QVariant& def)
{
    // Equal to its default: not written, so an entry of the same name stays
    // (the switch writes "text" and then "Text", which are one name).
    if (value == def)
        return;
    // The old spelling goes first, or "text" and "Text" would stand side by side.
    const QString key = key_of(name);
    if (!key.isEmpty())
        values_.remove(key);
    values_.insert(name, value);
}

void PropertyBag::load(QSettings& s, const QString& group)
{
    values_.clear();
    s.beginGroup(group);
    for (const QString& k : s.childKeys())
        values_.insert(k, s.value(k));
    s.endGroup();
}

void PropertyBag::save(QSettings& s, const QString& group) const
{
    s.beginGroup(group);
    // An empty name removes everything in the current group, so dropped entries do not linger.
    s.remove(QString());
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        s.setValue(it.key(), it.value());
    s.endGroup();
}

namespace {
double dpi(bool horizontal)
{
    const QScreen* sc = QGuiApplication::primaryScreen();
    const double d = sc ? (horizontal ? sc->logicalDotsPerInchX() : sc->logicalDotsPerInchY()) : 96.0;
    return d > 0 ? d : 96.0;
}
}  // namespace

double twips_per_pixel_x() { return 1440.0 / dpi(true); }
double twips_per_pixel_y() { return 1440.0 / dpi(false); }

int twips_to_pixels(double twips, double per_pixel)
{
    const auto t = static_cast<long long>(std::nearbyint(twips));
    const auto f = static_cast<long long>(std::nearbyint(per_pixel));
    // At 100 dots per inch, 14.4 twips per pixel round to 14, so 1440 twips give 102 pixels.
    return f == 0 ? 0 : static_cast<int>(t / f);
}
