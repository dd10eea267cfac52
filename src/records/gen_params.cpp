/*
 * Holds the texts of the parameter boxes, checks the numeric ones and passes the rated voltage and
 * frequency on to the application state. Edits arrive through set_text; entering a box remembers
 * its last good number, and leaving it either commits the new number or falls back to the one that
 * holds. The current texts and the held ones are kept apart for that reason.
 */
#include "records/gen_params.h"

#include "platform/app_state.h"
#include "platform/format.h"

#include <algorithm>
#include <iterator>

namespace records {

// An entry's position is its box index, and the methods below use those indexes as bare numbers,
// so entries cannot be reordered or inserted without changing them too.
const std::array<ParamField, kParamCount>& param_fields()
{
    static const std::array<ParamField, kParamCount> fields{{
        {"产品型号", "xinghao", false, 15, "0"},
        {"产品编号", "bianhao", false, 15, "0"},
        {"额定电压", "ed_v", true, 0, "380"},
        {"额定频率", "ed_f", true, 0, "50"},
        {"电压倍率", "pt", true, 0, "1"},
        {"电流倍率", "ct", true, 0, "1"},
        {"原动机", "yuandongji", false, 12, ""},
        {"调速器", "tiaosuqi", false, 12, ""},
        {"发电机", "fadianji", false, 12, ""},
        {"励磁方式", "licifangshi", false, 12, ""},
        {"功率因数", "pf", true, 0, "1"},
        {"满载频率", "f2", true, 0, "50"},
        {"环境温度", "gwendu", false, 12, ""},
        {"相对湿度", "shidu", false, 12, ""},
        {"大气压力", "daqiyali", false, 12, ""},
        {"测量人员", "celiangrenyuan", false, 12, ""},
        {"检定人员", "jiandingrenyuan", false, 12, ""},
        {"空载频率", nullptr, false, 0, "50"},
        {"机组编号：", nullptr, false, 15, "0"},
    }};
    return fields;
}

QString number_text(float v) { return fmt::single_text(v); }

GenParams::GenParams()
{
    for (int i = 0; i < kParamCount; ++i)
        text_[i] = QString::fromUtf8(param_fields()[i].design_text);
    held_ = text_;
}

// The two serial boxes set each other. The equality test ends that recursion: the second box's
// call back finds the text already there and returns. The text is stored before on_change runs, so
// a handler reads the new one.
void GenParams::set_text(int i, const QString& t)
{
    if (i < 0 || i >= kParamCount || text_[i] == t)
        return;
    text_[i] = t;
    if (on_change)
        on_change(i);
    if (i == kSerialBox)
        set_text(kSerialMirror, t);
    else if (i == kSerialMirror)
        set_text(kSerialBox, t);
}

namespace {

// Voltage, frequency, the two ratios, power factor and full-load frequency.
constexpr int kNumberBoxes[] = {2, 3, 4, 5, 10, 11};

bool number_box(int i) { return std::find(std::begin(kNumberBoxes), std::end(kNumberBoxes), i) != std::end(kNumberBoxes); }

QString caption_of(int i) { return QString::fromUtf8(param_fields()[i].caption); }

}  // namespace

// Box 1, the serial, need only be non-empty, so its default "0" passes; a numeric box holding 0 is
// refused.
bool GenParams::check() const
{
    for (int i : {1, 2, 3, 4, 5, 10, 11})
        if (text_[i].isEmpty())
            return false;
    for (int i : kNumberBoxes)
        if (const fmt::TypedFloat t = fmt::typed_float(text_[i]); !t.ok() || t.value == 0)
            return false;
    return true;
}

// Reports the first unreadable number in box order. A zero is readable and gives no message here,
// though check() refuses it.
QString GenParams::number_problem() const
{
    for (int i : kNumberBoxes) {
        if (text_[i].isEmpty())
            continue;  // "请填写主要参数！" says what an empty box lacks
        if (const fmt::TypedFloat t = fmt::typed_float(text_[i]); !t.ok())
            return caption_of(i) + t.reason;
    }
    return {};
}

// Text that does not parse leaves the earlier rated value in force.
void GenParams::take_rated_values() const
{
    AppState& st = app();
    if (const fmt::TypedFloat t = fmt::typed_float(text_[2]); t.ok())
        st.rated_voltage = float(t.value);
    if (const fmt::TypedFloat t = fmt::typed_float(text_[3]); t.ok())
        st.rated_frequency = float(t.value);
}

// The rated pair is read from the application state, so the fallback is the value in force now,
// even if it was set elsewhere since the box was entered.
QString GenParams::held_text(int i) const
{
    const AppState& st = app();
    if (i == 2)
        return number_text(st.rated_voltage);
    if (i == 3)
        return number_text(st.rated_frequency);
    return held_[i];
}

// Text that is already bad on entry is not remembered, so the fallback stays a number.
void GenParams::focus_entered(int i)
{
    if (number_box(i) && fmt::typed_float(text_[i]).ok())
        held_[i] = text_[i];
}

// Returns an empty string when the entry stands, otherwise the message to show. With user_left
// false the box keeps its text and only the outcome is reported. If the voltage box fails to parse
// while 400 is in force, the message names 400 and a user's box goes back to it.
QString GenParams::focus_left(int i, bool user_left)
{
    if (number_box(i)) {
        const fmt::TypedFloat t = fmt::typed_float(text_[i]);
        if (t.ok()) {
            AppState& st = app();
            if (i == 2)
                st.rated_voltage = float(t.value);
            else if (i == 3)
                st.rated_frequency = float(t.value);
            // Full-width digits were taken as the digits they are.
            if (user_left)
                set_text(i, fmt::ascii_forms(text_[i]));
            // Taken after the conversion, so the remembered text has the plain digits.
            held_[i] = text_[i];
            return {};
        }
        const QString why = caption_of(i) + t.reason
                            + QStringLiteral("，%1仍为 %2。").arg(caption_of(i), held_text(i));
        // The box shows what holds while the user reads why.
        if (user_left)
            set_text(i, held_text(i));
        return why;
    }
    switch (i) {
    case kSerialBox: set_text(kSerialMirror, text_[kSerialBox]); break;
    case kSerialMirror: set_text(kSerialBox, text_[kSerialMirror]); break;
    default: break;
    }
    return {};
}

// Rated values and full-load frequency come from the application state, not from the design texts.
// Boxes 12 to 16, the ambient conditions and the staff, are not reset and carry over to the next
// record.
void GenParams::reset_for_new_record()
{
    const AppState& st = app();
    set_text(0, QStringLiteral("0"));
    set_text(1, QStringLiteral("0"));
    set_text(2, number_text(st.rated_voltage));
    set_text(3, number_text(st.rated_frequency));
    set_text(4, QStringLiteral("1"));
    set_text(5, QStringLiteral("1"));
    for (int i = 6; i <= 9; ++i)
        set_text(i, QString());
    set_text(10, QStringLiteral("1"));
    set_text(11, number_text(st.freq_f2));
}

// Takes the leading boxes in index order, so a field to be stored must stand before those that are
// not.
std::array<QString, kStoredParams> GenParams::stored() const
{
    std::array<QString, kStoredParams> out;
    for (int i = 0; i < kStoredParams; ++i)
        out[i] = text_[i];
    return out;
}

}  // namespace records
