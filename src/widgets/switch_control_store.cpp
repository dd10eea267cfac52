// Saving and loading the switch's settings in its form's property bag.
#include "widgets/switch_control.h"
#include "widgets/property_bag.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace {
// Stored values and defaults both pass through here and so have the same type; loading turns them
// back with toUInt.
QVariant color(ColorValue c) { return QVariant::fromValue(static_cast<uint>(c)); }
const ColorValue k_fore_default = rgb_value(128, 0, 0);
}  // namespace

// Serves as the font default for saving and loading alike. A switch saved in its surroundings'
// font stores none and takes on the font of the place where it is loaded.
QFont SwitchControl::ambient_font() const
{
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void SwitchControl::WriteProperties(PropertyBag& bag) const
{
    // Values equal to their defaults are left out, so entries of an earlier save would survive
    // without this.
    bag.clear();
    bag.write("BackColor", color(back_color_), color(sys_color(15)));
    // Has to be the same default as in ReadProperties. White, the colour of a new switch, differs
    // from it and is therefore stored.
    bag.write("ForeColor", color(fore_color_), color(k_fore_default));
    bag.write("Enabled", !testAttribute(Qt::WA_Disabled), true);
    bag.write("Font", label1_->font().toString(), ambient_font().toString());
    bag.write("BackStyle", back_style_, 1);
    bag.write("text", label1_->text(), QString());
    bag.write("state", check1_, 0);
    bag.write("Text", label1_->text(), QStringLiteral("Text1"));
    bag.write("Title", label2_->text(), QString());
    bag.write("Style", label1_->isEnabled(), true);
    bag.write("distxt", check2_, 0);
}

void SwitchControl::ReadProperties(const PropertyBag& bag)
{
    ext_top_ = y();
    ext_left_ = x();
    back_color_ = bag.read("BackColor", color(sys_color(15))).toUInt();
    // A load without a stored colour gives dark red, not the white of a new switch.
    fore_color_ = bag.read("ForeColor", color(k_fore_default)).toUInt();
    setEnabled(bag.read("Enabled", true).toBool());
    QFont f;
    // A font text that cannot be parsed leaves the text box's font as it was.
    if (f.fromString(bag.read("Font", ambient_font().toString()).toString()))
        label1_->setFont(f);
    // The fields are set directly, so one apply_colors serves both colours and the style, and no
    // PropertyChanged is raised.
    back_style_ = bag.read("BackStyle", 1).toInt();
    apply_colors();
    // Handlers of statechg, which the step below can raise, see this text; "Text" replaces it
    // afterwards.
    label1_->setText(bag.read("text", QString()).toString());
    // A part refuses a value outside 0 to 2; that step is skipped.
    const int state = bag.read("state", 0).toInt();
    if (state >= 0 && state <= 2 && state != check1_) {
        check1_ = state;
        position_changed();
    }
    label1_->setText(bag.read("Text", QStringLiteral("Text1")).toString());
    label1_->setEnabled(bag.read("Style", true).toBool());
    const int box = bag.read("distxt", 0).toInt();
    if (box >= 0 && box <= 2 && box != check2_) {
        check2_ = box;
        // Only marks the layout as stale; unlike set_distxt, loading leaves the work to the next
        // paint.
        text_box_changed();
    }
    label2_->setText(bag.read("Title", QString()).toString());
}
