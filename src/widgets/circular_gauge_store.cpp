// Saving and loading the gauge's properties in its form's property bag.
#include "widgets/circular_gauge.h"
#include "widgets/property_bag.h"

#include <QApplication>
#include <QBuffer>

namespace {

// The value and its default both pass through here, so the bag is handed the same variant type for
// the two.
QVariant color(ColorValue c) { return QVariant::fromValue(static_cast<uint>(c)); }

// A null pixmap gives an empty array, which is also the default that WriteProperties passes for
// the pictures.
QByteArray png_of(const QPixmap& p)
{
    QByteArray bytes;
    if (p.isNull())
        return bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    p.save(&buf, "PNG");
    return bytes;
}

// The reverse of png_of: empty bytes give a null pixmap, and so do bytes that cannot be decoded.
QPixmap pixmap_of(const QByteArray& bytes)
{
    QPixmap p;
    if (!bytes.isEmpty())
        p.loadFromData(bytes);
    return p;
}

// The colours and Booleans of the state, in the order they are saved and loaded.
struct ColorEntry { const char* name; ColorValue CircularGauge::State::*field; ColorValue def; };
// Defaults are colour values with red in the low byte: 192 is a red of 192, 65535 (0x00FFFF) full
// red and green, thus yellow, and 49152 (0x00C000) a green of 192. A sys_color() entry is stored
// as its index, so it still follows the palette after loading.
const ColorEntry k_colors[] = {
    {"StartColor", &CircularGauge::State::StartColor, 192},
    {"MidColor", &CircularGauge::State::MidColor, 65535},
    {"EndColor", &CircularGauge::State::EndColor, 49152},
    {"CircleColor", &CircularGauge::State::CircleColor, sys_color(15)},
    {"BorderColor", &CircularGauge::State::BorderColor, 0},
    {"TextColor", &CircularGauge::State::TextColor, 0xFFFFFF},
    {"NeedleColor", &CircularGauge::State::NeedleColor, sys_color(18)},
    {"TextShadowColor", &CircularGauge::State::TextShadowColor, 0x808080},
    {"TickColor", &CircularGauge::State::TickColor, 0},
};
struct BoolEntry { const char* name; bool CircularGauge::State::*field; bool def; };
// The strings are the keys for saving and loading alike and need not match the field: ShowBorder
// is kept as "Border". AutoMask is left out of the table because loading has to set it last,
// through its setter.
const BoolEntry k_bools[] = {
    {"Tricolor", &CircularGauge::State::Tricolor, true},
    {"Fade", &CircularGauge::State::Fade, false},
    {"Border", &CircularGauge::State::ShowBorder, true},
    {"Clockwise", &CircularGauge::State::Clockwise, true},
    {"ShowZeroLine", &CircularGauge::State::ShowZeroLine, false},
    {"Gradient", &CircularGauge::State::Gradient, true},
    {"ShowValue", &CircularGauge::State::ShowValue, false},
    {"TextShadow", &CircularGauge::State::TextShadow, false},
    {"AutoSize", &CircularGauge::State::AutoSize, true},
    {"ShowNeedle", &CircularGauge::State::ShowNeedle, false},
    {"ShowArc", &CircularGauge::State::ShowArc, true},
    {"ShowCircle", &CircularGauge::State::ShowCircle, true},
    {"ShowValueAsPercent", &CircularGauge::State::ShowValueAsPercent, false},
};
struct IntEntry { const char* name; int CircularGauge::State::*field; int def; };
// Only WriteProperties walks this table. ReadProperties names the same four keys one by one, so a
// default changed here has to be changed there too.
const IntEntry k_angles_and_sizes[] = {
    {"OffsetAngle", &CircularGauge::State::OffsetAngle, 0},
    {"Span", &CircularGauge::State::Span, 360},
    {"BorderWidth", &CircularGauge::State::BorderWidth, 1},
    {"TickSize", &CircularGauge::State::TickSize, 4},
};
// Pixel values kept in twips: the default in pixels and the axis.
struct TwipsEntry { const char* name; int CircularGauge::State::*field; int def_px; bool horizontal; bool single; };
// The flag after the default picks the horizontal or vertical scale; Radius goes by the horizontal
// one. The last flag marks the two shadow offsets, which are stored as float instead of double.
const TwipsEntry k_twips[] = {
    {"XCenter", &CircularGauge::State::XCenter, 50, true, false},
    {"YCenter", &CircularGauge::State::YCenter, 50, false, false},
    {"Radius", &CircularGauge::State::Radius, 25, true, false},
    {"TextOffsetX", &CircularGauge::State::TextOffsetX, 0, true, false},
    {"TextOffsetY", &CircularGauge::State::TextOffsetY, 0, false, false},
    {"TextShadowXOffset", &CircularGauge::State::TextShadowXOffset, 1, true, true},
    {"TextShadowYOffset", &CircularGauge::State::TextShadowYOffset, 1, false, true},
};

// At 15 twips a pixel, 50 pixels are stored as 750. Defaults take the same path as values, so
// equal pixels give equal variants.
QVariant twips_value(double px, const TwipsEntry& e)
{
    const double t = px * (e.horizontal ? twips_per_pixel_x() : twips_per_pixel_y());
    return e.single ? QVariant(static_cast<float>(t)) : QVariant(t);
}

}  // namespace

// Serves as the font default in both directions; a gauge without a parent falls back to the
// application's font.
QFont CircularGauge::ambient_font() const
{
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

// Clearing first keeps entries of an earlier save from surviving. Every key and default written
// here has to agree with its counterpart in ReadProperties.
void CircularGauge::WriteProperties(PropertyBag& bag) const
{
    bag.clear();
    bag.write("Max", st_.Max, 100);
    bag.write("Min", st_.Min, 0);
    bag.write("Value", st_.Value, 50);
    // BackColor and MaskColor are members of the widget and not of State, so the pointer-to-member
    // table cannot hold them.
    bag.write("BackColor", color(back_color_), color(sys_color(15)));
    for (const ColorEntry& e : k_colors)
        bag.write(e.name, color(st_.*e.field), color(e.def));
    bag.write("MaskColor", color(mask_color_), color(sys_color(15)));
    for (const BoolEntry& e : k_bools)
        bag.write(e.name, st_.*e.field, e.def);
    bag.write("AutoMask", st_.AutoMask, false);
    for (const IntEntry& e : k_angles_and_sizes)
        bag.write(e.name, st_.*e.field, e.def);
    bag.write("TickWidth", st_.TickWidth, 1);
    bag.write("TickFrequency", st_.TickFrequency, 10.0f);
    for (const TwipsEntry& e : k_twips)
        bag.write(e.name, twips_value(st_.*e.field, e), twips_value(e.def_px, e));
    bag.write("TickStyle", st_.TickStyle, 0);
    bag.write("TickPosition", st_.TickPosition, 0);
    bag.write("Font", font().toString(), ambient_font().toString());
    bag.write("Picture", png_of(picture_), QByteArray());
    bag.write("MaskPicture", png_of(mask_picture_), QByteArray());
    bag.write("Inset", Inset(), false);
    bag.write("UseMask", transparent_, false);
}

// Plain fields are filled first and the steps that depend on them follow: RecheckColors() after
// the colours, compose_mask() after the pictures, SetAutoMask() at the very end.
void CircularGauge::ReadProperties(const PropertyBag& bag)
{
    // Stored values are taken as they stand: no clamping, no announcing.
    st_.Max = bag.read("Max", 100).toInt();
    st_.Min = bag.read("Min", 0).toInt();
    st_.Value = bag.read("Value", 50).toInt();
    back_color_ = bag.read("BackColor", color(sys_color(15))).toUInt();
    for (const ColorEntry& e : k_colors)
        st_.*e.field = bag.read(e.name, color(e.def)).toUInt();
    mask_color_ = bag.read("MaskColor", color(sys_color(15))).toUInt();
    // Must come after the three reads above, when back, table and mask colours are all the loaded
    // ones.
    RecheckColors();
    for (const BoolEntry& e : k_bools)
        st_.*e.field = bag.read(e.name, e.def).toBool();
    st_.OffsetAngle = bag.read("OffsetAngle", 0).toInt();
    st_.Span = bag.read("Span", 360).toInt();
    st_.BorderWidth = bag.read("BorderWidth", 1).toInt();
    st_.TickSize = bag.read("TickSize", 4).toInt();
    st_.TickFrequency = bag.read("TickFrequency", 10.0f).toFloat();
    st_.TickWidth = bag.read("TickWidth", 1).toInt();
    for (const TwipsEntry& e : k_twips) {
        const double per_px = e.horizontal ? twips_per_pixel_x() : twips_per_pixel_y();
        // Uses the scale in force at loading: 750 twips give 50 pixels at 15 twips a pixel but 75
        // at 10, so the physical length is kept and not the pixel count.
        st_.*e.field = twips_to_pixels(bag.read(e.name, twips_value(e.def_px, e)).toDouble(), per_px);
    }
    st_.TickStyle = bag.read("TickStyle", 0).toInt();
    st_.TickPosition = bag.read("TickPosition", 0).toInt();
    QFont f;
    // Text that does not parse as a font leaves the widget's present font in place.
    if (f.fromString(bag.read("Font", ambient_font().toString()).toString()))
        setFont(f);
    picture_ = pixmap_of(bag.read("Picture", QByteArray()).toByteArray());
    mask_picture_ = pixmap_of(bag.read("MaskPicture", QByteArray()).toByteArray());
    // With no picture loaded, a stretched copy of a former one must not stay behind; the same goes
    // for the mask.
    if (picture_.isNull())
        back_stretched_ = QImage();
    if (mask_picture_.isNull())
        mask_stretched_ = QImage();
    compose_mask();
    const bool inset = bag.read("Inset", false).toBool();
    // Inset is not kept as a flag here: it becomes a sunken panel frame, one pixel wide.
    setFrameStyle(inset ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    setLineWidth(1);
    // Set ahead of SetAutoMask(), so that the setter already works with the loaded flag.
    transparent_ = bag.read("UseMask", false).toBool();
    // Last, through its setter: the mask rule, the redraw and the announcement.
    SetAutoMask(bag.read("AutoMask", false).toBool());
}
