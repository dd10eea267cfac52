#pragma once
// The generator parameters of the record in the main window: the nineteen
// boxes Text2_0..Text2_18 of the frame "发电机参数" and the top bar. Boxes
// 0 to 16 are the columns of table fdj; 17 is the no-load frequency (not
// stored) and 18 the top-bar mirror of the serial number (box 1).
#include <QString>
#include <array>
#include <functional>

namespace records {

constexpr int kParamCount = 19;
constexpr int kStoredParams = 17;  // boxes 0..16 are columns of fdj
constexpr int kSerialBox = 1;
constexpr int kSerialMirror = 18;

struct ParamField {
    const char* caption;     // the box's label
    const char* column;      // its column of fdj, nullptr when not stored
    bool numeric;            // bound as a number when saved
    int max_length;          // characters the box takes, 0 = no limit
    const char* design_text; // the box's text when the window opens
};

const std::array<ParamField, kParamCount>& param_fields();

// The text of a rated value as the boxes show it: the shortest decimal
// form, no leading blank (380 gives "380").
QString number_text(float v);

class GenParams {
public:
    GenParams();  // the design texts

    const QString& text(int i) const { return text_.at(i); }
    // Sets box i; a change of box 1 or 18 copies itself into the other one.
    // on_change runs for every box whose text actually changed.
    void set_text(int i, const QString& t);
    std::function<void(int box)> on_change;

    QString serial() const { return text_[kSerialBox]; }

    // Every number box (2-5, 10, 11) reads its text as fmt::typed_float
    // does, on leaving the box, at "确定" and at the save alike.
    //
    // The parameter check behind "确定": boxes 1-5, 10 and 11 not empty
    // (blanks count as text) and the numbers of 2-5, 10 and 11 not 0.
    bool check() const;

    // The first of the number boxes that holds a text but no number the
    // boxes take, as its caption and the reason ("额定电压“1e39”超出数值
    // 范围…"); empty when there is none. "确定" refuses such a box before
    // its check, and so does the save.
    QString number_problem() const;

    // The user enters box i: the number it holds is what holds until a
    // new one is taken.
    void focus_entered(int i);
    // The box leaves the focus: a number box's number is taken (box 2 / 3
    // give rated_voltage / rated_frequency) or refused, which is returned
    // ("额定电压“1e39”超出数值范围（…），额定电压仍为 380。"; empty when it
    // was taken); 1 and 18 re-sync the mirror. When the user left the box
    // (not for another window), the box then shows what holds: the refused
    // text gives way to the number that stays, a taken one shows in ASCII.
    QString focus_left(int i, bool user_left = true);
    // rated_voltage and rated_frequency from boxes 2 and 3, as leaving them
    // does (a refused text leaves them as they are).
    void take_rated_values() const;

    // The start of a new record: boxes 0-11 reset from the program's rated
    // values; 12 to 17 keep their texts; 18 follows 1.
    void reset_for_new_record();

    // Boxes 0..16 in column order.
    std::array<QString, kStoredParams> stored() const;

private:
    // What box i stands for now: the rated value of 2 and 3, the last
    // number taken in the others.
    QString held_text(int i) const;
    std::array<QString, kParamCount> text_;
    std::array<QString, kParamCount> held_;  // of the number boxes: the last text taken
};

}  // namespace records
