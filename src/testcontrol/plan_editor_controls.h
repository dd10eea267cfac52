#pragma once
// The painted and sized controls of the plan editor (功能定义管理): its
// title strips, the output rating boxes and the rated-load box.
#include "platform/number_spin_box.h"

#include <QLabel>
#include <QLineEdit>

namespace testcontrol {

// A title strip down the left of a part: its characters one under the other,
// white bold italic on grey; the text itself stays as given.
class TitleStrip : public QLabel {
public:
    TitleStrip(const char* text, const QString& name, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A rating box that shows its value as the plan stores it (7.125, 7.5, 10)
// rather than cut to a fixed number of decimals, and reads a typed rating
// as every number box does.
class RatingBox : public fmt::NumberSpinBox {
public:
    explicit RatingBox(QWidget* parent);

protected:
    QString textFromValue(double v) const override;
};

// The rated-load box, bold and framed: as wide as the largest rated load a
// set has, seven digits and three decimals, needs to show whole, so that
// the start of a value never scrolls out of sight.
class RatedLoadBox : public QLineEdit {
public:
    explicit RatedLoadBox(QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

}  // namespace testcontrol
