#include "records/record_binding.h"

#include "records/gen_params.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "records/record_lifecycle.h"
#include "widgets/typing_limit.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>
#include <type_traits>

namespace records {

RecordWidgets RecordWidgets::find(QObject* root)
{
    // One walk over the window's objects rather than one per name; each name
    // takes the first object of its type that the walk meets.
    RecordWidgets w;
    auto take = [](auto*& slot, QObject* o) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
        if (!slot)
            slot = qobject_cast<T*>(o);
    };
    const QLatin1String text2("Text2_");
    for (QObject* o : root->findChildren<QObject*>()) {
        const QString name = o->objectName();
        if (name.startsWith(text2)) {
            bool ok = false;
            const int i = QStringView(name).mid(text2.size()).toInt(&ok);
            if (ok && i >= 0 && i < kParamCount && name == text2 + QString::number(i))
                take(w.text2[std::size_t(i)], o);
        } else if (name == QLatin1String("Frame3_0")) {
            take(w.frame, o);
        } else if (name == QLatin1String("CurtButton1_1")) {
            take(w.ok, o);
        } else if (name == QLatin1String("inew")) {
            take(w.inew, o);
        } else if (name == QLatin1String("isave")) {
            take(w.isave, o);
        } else if (name == QLatin1String("CurtButton2_8")) {
            take(w.meter_button, o);
        } else if (name == QLatin1String("Combo5")) {
            take(w.curve_chooser, o);
        }
    }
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
    if (event->type() == QEvent::FocusIn)
        for (int i = 0; i < kParamCount; ++i)
            if (w_.text2[std::size_t(i)] == watched)
                params_.focus_entered(i);
    if (event->type() == QEvent::FocusOut) {
        // The user's own move to another control is told why a typed
        // number was not taken; a switch to another window or a menu is no
        // leaving of the box, and tells nothing.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        const bool left = why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason;
        for (int i = 0; i < kParamCount; ++i)
            if (QLineEdit* box = w_.text2[std::size_t(i)]; box == watched)
                if (const QString not_taken = params_.focus_left(i, left); left && !not_taken.isEmpty())
                    dialogs().message(not_taken, box->window());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace records
