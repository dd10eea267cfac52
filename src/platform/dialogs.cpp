/*
 * Chooses the owner window and default button for the program's dialogs, and provides a backend
 * that answers from a queue instead of a user. The public calls in Dialogs settle these choices
 * and then hand over to the do_ methods. Focus changes keep worked_in_ current, and owner_for()
 * falls back on it when no suitable window is active. ScriptedDialogs logs a request in shown_
 * first and then takes one reply from the queue, so replies must be pushed in the order of the
 * requests.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QWidget>

QString application_title()
{
    return QStringLiteral("发电机测试");
}

QString Dialogs::caption(const QString& title)
{
    return title.isEmpty() ? application_title() : title;
}

static Answer first_answer(Buttons b)
{
    switch (b) {
    case Buttons::Ok:
    case Buttons::OkCancel: return Answer::Ok;
    case Buttons::YesNo: return Answer::Yes;
    case Buttons::RetryCancel: return Answer::Retry;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    }
    // Reached only by a value outside the enumeration, since the named sets return above.
    return Answer::Ok;
}

bool Dialogs::has_answer(Buttons b, Answer a)
{
    switch (b) {
    case Buttons::Ok: return a == Answer::Ok;
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    case Buttons::RetryCancel: return a == Answer::Retry || a == Answer::Cancel;
    case Buttons::AbortRetryIgnore:
        return a == Answer::Abort || a == Answer::Retry || a == Answer::Ignore;
    }
    return false;
}

// A wish the box cannot offer is dropped without notice: No stays No on a YesNo box, but on an
// OkCancel box it becomes Ok.
Answer Dialogs::default_of(Buttons buttons, std::optional<Answer> wish)
{
    return wish && has_answer(buttons, *wish) ? *wish : first_answer(buttons);
}

namespace {

// A window that does not ask anything itself: a pop-up menu, a tip, or a
// window shown without taking the focus (the busy dialog's progress).
bool asks_nothing(const QWidget* w)
{
    // Qt's window types share bits (ToolTip contains those of Popup), so the whole type is
    // compared rather than single flags.
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen
           || w->testAttribute(Qt::WA_ShowWithoutActivating);
}

}  // namespace

Dialogs::Dialogs()
{
    // Under a plain QCoreApplication the cast gives null and nothing is connected. With watch_ as
    // the context object, the connection ends when this object is destroyed, so the lambda does
    // not outlive the this it captured.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::focusWindowChanged, &watch_,
                         [this] { note_active_window(); });
    // A window may already be active, and no focus change would report it.
    note_active_window();
}

Dialogs::~Dialogs() = default;

void Dialogs::note_active_window()
{
    // A modal dialog is the owner while it is up (activeModalWidget); once
    // it closes the user is back in the window below it.
    QWidget* w = QApplication::activeWindow();
    // With no active window, or one that fails these tests, the window remembered earlier stays.
    if (w && !asks_nothing(w) && w->windowModality() == Qt::NonModal)
        worked_in_ = w;
}

QWidget* Dialogs::owner_for(QWidget* asker) const
{
    // The asker may be any child widget; window() climbs to its top-level window. Its visibility
    // is not checked.
    if (asker)
        return asker->window();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // A window that has just hidden itself may still count as the active
    // one until the window system says otherwise.
    QWidget* w = QApplication::activeWindow();
    if (w && !asks_nothing(w) && w->isVisible())
        return w;
    // The QPointer turns null when its window is destroyed, so a deleted window is passed over
    // here just as a hidden one is.
    if (worked_in_ && worked_in_->isVisible())
        return worked_in_;
    // May be null, in which case the box has no owner.
    return parent_;
}

// ---- ScriptedDialogs -----------------------------------------------------------

std::optional<ScriptedDialogs::Reply> ScriptedDialogs::next()
{
    if (replies_.empty())
        return std::nullopt;
    // Moved out first, because pop_front() destroys the element that front() refers to.
    Reply r = std::move(replies_.front());
    replies_.pop_front();
    return r;
}

std::vector<QString> ScriptedDialogs::messages() const
{
    // Other kinds are skipped, so an index into this list is not an index into shown_.
    std::vector<QString> out;
    for (const Shown& s : shown_)
        if (s.kind == Kind::Message)
            out.push_back(s.text);
    return out;
}

namespace {
// A null owner and a window without an object name both give an empty string.
QString name_of(const QWidget* owner) { return owner ? owner->objectName() : QString(); }
}  // namespace

Answer ScriptedDialogs::do_message(const QString& text, Buttons buttons, Icon icon,
                                   const QString& title, Answer default_button, QWidget* owner)
{
    // details_ is filled only for the duration of message_with_details(), so a plain message is
    // logged with empty details.
    shown_.push_back({Kind::Message, caption(title), text, buttons, icon, {}, default_button, details_,
                      name_of(owner)});
    // next() removes the reply before its type is checked: a text queued where a message box comes
    // up is used up, and the box gets its default button.
    if (auto r = next(); r && std::holds_alternative<Answer>(*r))
        return std::get<Answer>(*r);
    return default_button;
}

std::optional<QString> ScriptedDialogs::do_input(const QString& prompt, const QString& title,
                                                 const QString& initial, QWidget* owner)
{
    // The fields are filled by position: the initial text goes into the one named filter.
    shown_.push_back({Kind::Input, caption(title), prompt, Buttons::OkCancel, Icon::None, initial,
                      Answer::Ok, {}, name_of(owner)});
    // A queued empty text is returned as a present but empty value, unlike the nullopt below.
    if (auto r = next(); r && std::holds_alternative<QString>(*r))
        return std::get<QString>(*r);
    return std::nullopt;
}

QString ScriptedDialogs::do_open_file(const QString& title, const QString& dir,
                                      const QString& filter, QWidget* owner)
{
    shown_.push_back({Kind::OpenFile, caption(title), dir, Buttons::OkCancel, Icon::None, filter,
                      Answer::Ok, {}, name_of(owner)});
    // Here an empty queued text, a reply of another type and an empty queue all look the same to
    // the caller: an empty path.
    if (auto r = next(); r && std::holds_alternative<QString>(*r))
        return std::get<QString>(*r);
    return {};
}

QString ScriptedDialogs::do_save_file(const QString& title, const QString& dir,
                                      const QString& filter, QWidget* owner)
{
    shown_.push_back({Kind::SaveFile, caption(title), dir, Buttons::OkCancel, Icon::None, filter,
                      Answer::Ok, {}, name_of(owner)});
    if (auto r = next(); r && std::holds_alternative<QString>(*r))
        return std::get<QString>(*r);
    return {};
}

bool ScriptedDialogs::do_print_setup(QPrinter&, QWidget* owner)
{
    shown_.push_back({Kind::Print, application_title(), {}, Buttons::OkCancel, Icon::None, {},
                      Answer::Ok, {}, name_of(owner)});
    // The printer is not touched, so true means confirmed with the settings the caller passed in.
    if (auto r = next(); r && std::holds_alternative<bool>(*r))
        return std::get<bool>(*r);
    return false;
}

bool ScriptedDialogs::do_page_setup(wb::PageSetup&, QWidget* owner)
{
    shown_.push_back({Kind::PageSetup, application_title(), {}, Buttons::OkCancel, Icon::None, {},
                      Answer::Ok, {}, name_of(owner)});
    if (auto r = next(); r && std::holds_alternative<bool>(*r))
        return std::get<bool>(*r);
    return false;
}
