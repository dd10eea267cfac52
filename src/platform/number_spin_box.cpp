#include "platform/number_spin_box.h"

#include "platform/format.h"

namespace fmt {

NumberSpinBox::NumberSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setLocale(QLocale::c());
}

QValidator::State NumberSpinBox::validate(QString& text, int& pos) const
{
    // The full-width forms map one to one, so the cursor keeps its place;
    // the text stays as typed until the box is left and shows its value.
    QString ascii = ascii_forms(text);
    if (ascii.contains(u','))
        return QValidator::Invalid;
    int at = pos;
    const QValidator::State state = QDoubleSpinBox::validate(ascii, at);
    // What Qt would take and the one reading would not is no number yet.
    if (state == QValidator::Acceptable && !typed_float(ascii).ok())
        return QValidator::Intermediate;
    return state;
}

double NumberSpinBox::valueFromText(const QString& text) const
{
    const TypedFloat t = typed_float(text);
    return t.ok() ? t.value : value();
}

}  // namespace fmt
