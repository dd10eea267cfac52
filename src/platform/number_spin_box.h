#pragma once
// A spin box that reads its text as every number box of the program does
// (fmt::typed_float): full-width digits, signs, point and blanks, as the
// Chinese input method types them, are their ASCII forms, and a comma is
// refused rather than taken for a thousands separator. Its range and
// decimals keep their Qt meaning: a keystroke that would leave no number
// within them is refused, as by any spin box. The text it shows, and the
// point it takes, are the C locale's whatever the system's locale, since
// the boxes' one reading knows only "." for a point. No prefix or suffix.
#include <QDoubleSpinBox>

namespace fmt {

class NumberSpinBox : public QDoubleSpinBox {
public:
    explicit NumberSpinBox(QWidget* parent);

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;
};

}  // namespace fmt
