// The painted controls' saved properties: what a load takes from the form's
// store and what a save puts back.
#include "widgets/circular_gauge.h"
#include "widgets/switch_control.h"
#include "widgets/rotary_dial.h"
#include "widgets/property_bag.h"

#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each row builds a new set, so a property the row does not store still has its starting value.
struct Controls {
    CircularGauge gauge;
    SwitchControl sw;
    RotaryDial dial;
};

enum class Kind { Gauge, Switch, Dial };

// One property taken through a load and a save. name is used both to store the value and to look
// it up in the saved bag, and label appears only in failure messages.
struct Row {
    const char* label;
    Kind kind;
    const char* name;
    QVariant stored;   // invalid: nothing stored under the name
    std::function<QVariant(Controls&)> loaded;
    QVariant want_loaded;
    QVariant want_saved;  // invalid: left out of the save
};

// Positions are stored in twips at 15 to the pixel: 517 / 15 is 34.47, which loads as 34 and saves
// as 34 * 15 = 510. Loading does not apply the setters' limits, so Span 10, Min -5 and Value 500
// survive here although SetSpan, SetMin and SetValue would change them. A value equal to its
// default is left out of the save, which an invalid want_saved expresses. Switch state 2 reads as
// off but shows picture 1, and still saves as 2.
const Row k_rows[] = {
    {"twips to pixels and back", Kind::Gauge, "XCenter", 517.0,
     [](Controls& c) { return c.gauge.state().XCenter; }, 34, 510.0},
    {"names match without case", Kind::Gauge, "radius", 517.0,
     [](Controls& c) { return c.gauge.state().Radius; }, 34, 510.0},
    {"shadow offset in twips", Kind::Gauge, "TextShadowXOffset", 30.0f,
     [](Controls& c) { return c.gauge.state().TextShadowXOffset; }, 2, 30.0f},
    {"span loads unclamped", Kind::Gauge, "Span", 10,
     [](Controls& c) { return c.gauge.state().Span; }, 10, 10},
    {"negative minimum stays", Kind::Gauge, "Min", -5,
     [](Controls& c) { return c.gauge.state().Min; }, -5, -5},
    {"value above the maximum stays", Kind::Gauge, "Value", 500,
     [](Controls& c) { return c.gauge.Value(); }, 500, 500},
    {"value equal to its default", Kind::Gauge, "Value", 50,
     [](Controls& c) { return c.gauge.Value(); }, 50, QVariant()},
    {"border under its saved name", Kind::Gauge, "Border", false,
     [](Controls& c) { return c.gauge.state().ShowBorder; }, false, false},
    {"auto mask through its setter", Kind::Gauge, "AutoMask", true,
     [](Controls& c) { return c.gauge.UseMask() && c.gauge.MaskColor() == c.gauge.BackColor(); }, true, true},
    {"colour", Kind::Gauge, "StartColor", 0x00FF00u,
     [](Controls& c) { return c.gauge.state().StartColor; }, 0x00FF00u, 0x00FF00u},
    {"greyed state shows the on picture", Kind::Switch, "state", 2,
     [](Controls& c) { return QString("%1 %2").arg(c.sw.state()).arg(c.sw.shown_picture()); },
     QString("0 1"), 2},
    {"fore colour missing: dark red", Kind::Switch, "ForeColor", QVariant(),
     [](Controls& c) { return c.sw.ForeColor(); }, rgb_value(128, 0, 0), QVariant()},
    // "text" and "Text" are one name: "Text1" is kept under "text" (below).
    {"Text1 comes back", Kind::Switch, "Text", QString("Text1"),
     [](Controls& c) { return c.sw.Text(); }, QString("Text1"), QString("Text1")},
    {"text and Text are one name", Kind::Switch, "text", QString("abc"),
     [](Controls& c) { return c.sw.Text(); }, QString("abc"), QString("abc")},
    {"text box switch", Kind::Switch, "distxt", 1,
     [](Controls& c) { return c.sw.distxt(); }, 1, 1},
    {"refused text box value is skipped", Kind::Switch, "distxt", 5,
     [](Controls& c) { return c.sw.distxt(); }, 0, QVariant()},
    {"title", Kind::Switch, "Title", QString("开关"),
     [](Controls& c) { return c.sw.Title(); }, QString("开关"), QString("开关")},
    {"dial value without a redraw", Kind::Dial, "Value", 70,
     [](Controls& c) { return QString("%1 %2").arg(c.dial.Value()).arg(c.dial.cell()); },
     QString("70 0"), 70},
    {"dial at its default", Kind::Dial, "Value", 0,
     [](Controls& c) { return c.dial.Value(); }, 0, QVariant()},
};

class ControlProperties : public ::testing::TestWithParam<Row> {};

// Only the control that the row names is loaded; the other two stay untouched.
void load(Controls& c, Kind k, const PropertyBag& bag)
{
    switch (k) {
    case Kind::Gauge: c.gauge.ReadProperties(bag); break;
    case Kind::Switch: c.sw.ReadProperties(bag); break;
    case Kind::Dial: c.dial.ReadProperties(bag); break;
    }
}

void save(const Controls& c, Kind k, PropertyBag& bag)
{
    switch (k) {
    case Kind::Gauge: c.gauge.WriteProperties(bag); break;
    case Kind::Switch: c.sw.WriteProperties(bag); break;
    case Kind::Dial: c.dial.WriteProperties(bag); break;
    }
}

}  // namespace

TEST_P(ControlProperties, LoadTakesTheStoreAndSaveLeavesDefaultsOut)
{
    const Row& r = GetParam();
    // An ASSERT stops the row here, since 34 and 510 hold only at this scale and the later
    // failures would mislead.
    ASSERT_EQ(twips_per_pixel_x(), 15.0) << "the cases are for 15 twips to the pixel";
    PropertyBag in;
    // An invalid stored value leaves the bag empty, which is how a row tests a missing property.
    if (r.stored.isValid())
        in.write(r.name, r.stored, QVariant());
    Controls c;
    load(c, r.kind, in);
    EXPECT_EQ(r.loaded(c), r.want_loaded) << r.label;
    PropertyBag out;
    save(c, r.kind, out);
    // An invalid default makes a name that was not saved read back as invalid, so one comparison
    // covers both saved and left-out properties.
    EXPECT_EQ(out.read(r.name, QVariant()), r.want_saved) << r.label;
}

// Test names may hold only letters, digits and underscores, so the index is used instead of the
// label with its spaces.
INSTANTIATE_TEST_SUITE_P(Rows, ControlProperties, ::testing::ValuesIn(k_rows),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

// The key lists are compared whole and in order, capitals before small letters. A property whose
// starting value stops matching its saved default appears here as an extra key.
TEST(ControlProperties, FreshControlsStoreOnlyWhatDiffersFromTheDefaults)
{
    Controls c;
    PropertyBag g, s, d;
    c.gauge.WriteProperties(g);
    c.sw.WriteProperties(s);
    c.dial.WriteProperties(d);
    // Centre and radius are 0 until the first resize.
    EXPECT_EQ(g.values().keys(), (QStringList{"Radius", "XCenter", "YCenter"}));
    // A new switch shows white "Text1" in its own font: the text is stored
    // as "text", never as "Text".
    EXPECT_EQ(s.values().keys(), (QStringList{"Font", "ForeColor", "text"}));
    // White has to be stored: a load that finds no ForeColor takes dark red, so leaving it out
    // would change the colour on the next load.
    EXPECT_EQ(s.read("ForeColor", QVariant()).toUInt(), rgb_value(255, 255, 255));
    EXPECT_TRUE(d.values().isEmpty());
}

// Takes a gauge and a switch through bags and a real ini file into fresh controls. Each bag has
// its own group, so the two controls' names cannot mix in the one file.
TEST(ControlProperties, AnIniGroupHoldsTheBag)
{
    // Declared first so that the folder is removed only after both QSettings objects on the file
    // are gone.
    QTemporaryDir dir;
    const QString file = dir.filePath("form.ini");
    Controls a;
    a.gauge.SetSpan(270);
    a.gauge.SetShowValue(true);
    a.gauge.SetNeedleColor(rgb_value(1, 2, 3));
    a.gauge.SetTickFrequency(2.5f);
    a.sw.set_state(true);
    a.sw.SetTitle("开关");
    {
        PropertyBag g, s;
        a.gauge.WriteProperties(g);
        a.sw.WriteProperties(s);
        // The inner scope ends this object's life before the file is opened again, and its
        // destructor writes out pending changes.
        QSettings ini(file, QSettings::IniFormat);
        g.save(ini, "bkCProg1");
        s.save(ini, "kg1");
    }
    QSettings ini(file, QSettings::IniFormat);
    PropertyBag g, s;
    g.load(ini, "bkCProg1");
    s.load(ini, "kg1");
    // New controls, so the changed values below can only have come through the file.
    Controls b;
    b.gauge.ReadProperties(g);
    b.sw.ReadProperties(s);
    EXPECT_EQ(b.gauge.state().Span, 270);
    EXPECT_TRUE(b.gauge.state().ShowValue);
    EXPECT_EQ(b.gauge.state().NeedleColor, rgb_value(1, 2, 3));
    EXPECT_FLOAT_EQ(b.gauge.state().TickFrequency, 2.5f);
    // Gradient was not changed, and a fresh gauge does not store it, so this checks that a name
    // missing from the group loads as its default.
    EXPECT_TRUE(b.gauge.state().Gradient);
    EXPECT_TRUE(b.sw.state());
    EXPECT_EQ(b.sw.shown_picture(), 1);
    EXPECT_EQ(b.sw.Title(), "开关");
}
