#pragma once
// The one place where the program asks the user something. Windows call
// dialogs() (platform/app_state.h); the entry routine installs QtDialogs
// (app/qt_dialogs.h), tests install ScriptedDialogs and read back what was
// shown.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QStringList>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

class QPrinter;
namespace wb {
struct PageSetup;
}

enum class Buttons { Ok, OkCancel, YesNo, RetryCancel, AbortRetryIgnore };
enum class Icon { None, Information, Warning, Critical, Question };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// The application title: caption of message boxes that give none, and the
// name under which the preferences are kept.
QString application_title();

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // An empty title shows the application title. default_button is the
    // answer that Enter gives; without one (or with one the box does not
    // have) it is the box's first button. A question whose yes destroys data
    // passes the answer that keeps it.
    Answer message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                   const QString& title = {}, std::optional<Answer> default_button = {})
    {
        return do_message(text, buttons, icon, title, default_of(buttons, default_button));
    }
    // A box whose text says what failed and why in the user's words, with
    // the system's or the driver's own text kept as its details.
    Answer message_with_details(const QString& text, const QString& details,
                                Buttons buttons = Buttons::Ok, Icon icon = Icon::None)
    {
        details_ = details;
        const Answer a = do_message(text, buttons, icon, {}, default_of(buttons, {}));
        details_.clear();
        return a;
    }
    // The default button a box gets for the given wish.
    static Answer default_of(Buttons buttons, std::optional<Answer> wish);
    // Whether a box of these buttons has the answer.
    static bool has_answer(Buttons buttons, Answer a);
    // nullopt when the user cancelled.
    std::optional<QString> input(const QString& prompt, const QString& title = {},
                                 const QString& initial = {})
    {
        return do_input(prompt, title, initial);
    }
    // Empty when the user cancelled. filter in Qt's "Name (*.ext)" form.
    virtual QString open_file(const QString& title, const QString& dir,
                              const QString& filter) = 0;
    virtual QString save_file(const QString& title, const QString& dir,
                              const QString& filter) = 0;
    // Shows the print dialog for printer; false when the user cancelled.
    virtual bool print_setup(QPrinter& printer) = 0;
    // Shows the page-setup dialog for a sheet's setup, which it changes
    // only when the user confirms; false when the user cancelled.
    virtual bool page_setup(wb::PageSetup& setup) = 0;

    // The window the boxes and dialogs open centred on and stay in front of
    // (the main window); until it exists, or once it is gone, none.
    void set_parent(QWidget* parent) { parent_ = parent; }

protected:
    virtual Answer do_message(const QString& text, Buttons buttons, Icon icon,
                              const QString& title, Answer default_button) = 0;
    virtual std::optional<QString> do_input(const QString& prompt, const QString& title,
                                            const QString& initial) = 0;
    // The caption of a box: its title, or the application title.
    static QString caption(const QString& title);
    QPointer<QWidget> parent_;
    QString details_;  // of the box being shown (message_with_details)
};

// Test backend: records every request and answers from a queue. With the
// queue empty a message gets its default button, as Enter would give it; an
// input box, a file dialog and the print dialog are cancelled.
class ScriptedDialogs final : public Dialogs {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Print, PageSetup };
    struct Shown {
        Kind kind;
        QString title;
        QString text;  // message text, input prompt, or the file dialog's folder
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QString filter;
        Answer default_button = Answer::Ok;  // of a message box
        QString details;  // of a message box
    };
    // One queued reply: an Answer for a message box, a text for an input box
    // or a file dialog (empty text = cancel), a bool for the print dialog and
    // the page-setup dialog (true: confirmed unchanged).
    using Reply = std::variant<Answer, QString, bool>;

    void push(Reply r) { replies_.push_back(std::move(r)); }
    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<QString> messages() const;  // texts of the message boxes, in order
    const Shown* last() const { return shown_.empty() ? nullptr : &shown_.back(); }
    void clear() { shown_.clear(); replies_.clear(); }
    std::size_t pending() const { return replies_.size(); }

    Answer do_message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                      Answer default_button) override;
    std::optional<QString> do_input(const QString& prompt, const QString& title,
                                    const QString& initial) override;
    QString open_file(const QString& title, const QString& dir, const QString& filter) override;
    QString save_file(const QString& title, const QString& dir, const QString& filter) override;
    bool print_setup(QPrinter& printer) override;
    bool page_setup(wb::PageSetup& setup) override;

private:
    std::optional<Reply> next();
    std::deque<Reply> replies_;
    std::vector<Shown> shown_;
};
