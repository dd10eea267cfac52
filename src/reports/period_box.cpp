#include "reports/period_box.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace reports {
namespace {

const QString caption = QStringLiteral("召测周期");

}  // namespace

PeriodBox::PeriodBox(QComboBox* box, std::function<bool()> running)
    : QObject(box), box_(box), running_(std::move(running))
{
    // A typed period is the box's text, not a new entry of its list.
    box_->setInsertPolicy(QComboBox::NoInsert);
    box_->installEventFilter(this);
    if (QLineEdit* edit = box_->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, &PeriodBox::left);
}

bool PeriodBox::take(const QString& text)
{
    const fmt::TypedFloat t = fmt::typed_float(text);
    if (!t.ok())
        return false;
    period_ = t.value;
    period_text_ = fmt::ascii_forms(text).trimmed();
    return true;
}

QString PeriodBox::start_refusal()
{
    const QString text = box_->currentText();
    if (take(text))
        return {};
    return caption + fmt::typed_float(text).reason + QStringLiteral("。");
}

double PeriodBox::at_tick()
{
    take(box_->currentText());
    return period_;
}

void PeriodBox::left()
{
    const QString text = box_->currentText();
    if (take(text)) {
        box_->setEditText(period_text_);  // full-width digits as theirs
        return;
    }
    if (!running_())
        return;  // the start says why
    // The box shows the period that holds while the user reads why.
    box_->setEditText(period_text_);
    dialogs().message(caption + fmt::typed_float(text).reason
                          + QStringLiteral("，%1仍为 %2 秒。").arg(caption, period_text_),
                      box_->window());
}

bool PeriodBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == box_ && event->type() == QEvent::FocusOut) {
        // A switch to another window, or the box's own list opening, is no
        // leaving of the box.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            left();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace reports
