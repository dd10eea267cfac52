#include "records/record_binding.h"

#include "records/gen_params.h"
#include "records/record_lifecycle.h"
#include "widgets/typing_limit.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

namespace records {

RecordWidgets RecordWidgets::find(QObject* root)
{
    RecordWidgets w;
    for (int i = 0; i < kParamCount; ++i)
        w.text2[i] = root->findChild<QLineEdit*>(QStringLiteral("Text2_%1").arg(i));
    w.frame = root->findChild<QWidget*>(QStringLiteral("Frame3_0"));
    w.ok = root->findChild<QAbstractButton*>(QStringLiteral("CurtButton1_1"));
    w.inew = root->findChild<QAction*>(QStringLiteral("inew"));
    w.isave = root->findChild<QAction*>(QStringLiteral("isave"));
    w.meter_button = root->findChild<QWidget*>(QStringLiteral("CurtButton2_8"));
    w.curve_chooser = root->findChild<QWidget*>(QStringLiteral("Combo5"));
    return w;
}

RecordBinding::RecordBinding(const RecordWidgets& w, GenParams& params, RecordLifecycle& life,
                             QObject* parent)
    : QObject(parent), w_(w), params_(params), life_(life)
{
    for (int i = 0; i < kParamCount; ++i) {
        QLineEdit* box = w_.text2[i];
        if (!box)
            continue;
        // The limit is for typing: a stored text longer than it comes back
        // whole and is saved again unchanged.
        widgets::limit_typing(box, param_fields()[i].max_length);
        // The model starts from what the boxes show; from then on typing
        // goes to the model and the model's changes (mirror, reset) to the
        // boxes.
        params_.set_text(i, box->text());
        connect(box, &QLineEdit::textChanged, this,
                [this, i](const QString& t) { params_.set_text(i, t); });
        box->installEventFilter(this);
    }
    params_.on_change = [this](int i) {
        QLineEdit* box = w_.text2[std::size_t(i)];
        if (box && box->text() != params_.text(i))
            box->setText(params_.text(i));
    };
    if (w_.ok)
        connect(w_.ok, &QAbstractButton::clicked, this, [this] { life_.CurtButton1_Click(1); });
    if (w_.inew)
        connect(w_.inew, &QAction::triggered, this, [this] { life_.inew_Click(); });
    if (w_.isave)
        connect(w_.isave, &QAction::triggered, this, [this] { life_.isave_Click(); });
    // There is no edit command: iedit, idel and icancel keep the hidden,
    // disabled state the window gives them and have no handler.
    life_.hooks.apply_controls = [this](const RecordControls& c) { apply(c); };
    apply(life_.controls());
}

void RecordBinding::apply(const RecordControls& c)
{
    if (w_.frame)
        w_.frame->setEnabled(c.params_frame);
    if (w_.isave)
        w_.isave->setEnabled(c.save_item);
    if (w_.meter_button)
        w_.meter_button->setEnabled(c.meter_button);
    if (w_.curve_chooser)
        w_.curve_chooser->setEnabled(c.curve_chooser);
    if (QLineEdit* top = w_.text2[kSerialMirror])
        top->setReadOnly(!c.serial_editable);
}

bool RecordBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int i = 0; i < kParamCount; ++i)
            if (w_.text2[std::size_t(i)] == watched)
                params_.focus_left(i);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace records
