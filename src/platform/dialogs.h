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
    Dialogs();
    virtual ~Dialogs();
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    // Every box and dialog belongs to the window that asks for it (asker):
    // it opens centred on that window, stays in front of it, and when it
    // closes that window is the active one again. Without an asker the box
    // belongs to the window the user works in (owner_for).
    //
    // An empty title shows the application title. default_button is the
    // answer that Enter gives; without one (or with one the box does not
    // have) it is the box's first button. A question whose yes destroys data
    // passes the answer that keeps it.
    Answer message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                   const QString& title = {}, std::optional<Answer> default_button = {},
                   QWidget* asker = nullptr)
    {
        return do_message(text, buttons, icon, title, default_of(buttons, default_button),
                          owner_for(asker));
    }
    // An OK box of asker.
    Answer message(const QString& text, QWidget* asker)
    {
        return message(text, Buttons::Ok, Icon::None, {}, {}, asker);
    }
    // A box whose text says what failed and why in the user's words, with
    // the system's or the driver's own text kept as its details.
    Answer message_with_details(const QString& text, const QString& details,
                                Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                                QWidget* asker = nullptr)
    {
        details_ = details;
        const Answer a = do_message(text, buttons, icon, {}, default_of(buttons, {}), owner_for(asker));
        details_.clear();
        return a;
    }
    // The default button a box gets for the given wish.
    static Answer default_of(Buttons buttons, std::optional<Answer> wish);
    // Whether a box of these buttons has the answer.
    static bool has_answer(Buttons buttons, Answer a);
    // nullopt when the user cancelled.
    std::optional<QString> input(const QString& prompt, const QString& title = {},
                                 const QString& initial = {}, QWidget* asker = nullptr)
    {
        return do_input(prompt, title, initial, owner_for(asker));
    }
    // Empty when the user cancelled. filter in Qt's "Name (*.ext)" form.
    QString open_file(const QString& title, const QString& dir, const QString& filter,
                      QWidget* asker = nullptr)
    {
        return do_open_file(title, dir, filter, owner_for(asker));
    }
    QString save_file(const QString& title, const QString& dir, const QString& filter,
                      QWidget* asker = nullptr)
    {
        return do_save_file(title, dir, filter, owner_for(asker));
    }
    // Shows the print dialog for printer; false when the user cancelled.
    bool print_setup(QPrinter& printer, QWidget* asker = nullptr)
    {
        return do_print_setup(printer, owner_for(asker));
    }
    // Shows the page-setup dialog for a sheet's setup, which it changes
    // only when the user confirms; false when the user cancelled.
    bool page_setup(wb::PageSetup& setup, QWidget* asker = nullptr)
    {
        return do_page_setup(setup, owner_for(asker));
    }

    // The program's main window: the owner of last resort, until it exists
    // (or once it is gone) none.
    void set_parent(QWidget* parent) { parent_ = parent; }
    // The window a box of asker belongs to: asker's window; without an
    // asker the modal dialog in front, else the window of the program the
    // user works in: the active one, or, while a window that only shows
    // progress, a pop-up or a tip is active (or another program is), the
    // one that was active before; else the main window.
    QWidget* owner_for(QWidget* asker) const;

protected:
    virtual Answer do_message(const QString& text, Buttons buttons, Icon icon,
                              const QString& title, Answer default_button, QWidget* owner) = 0;
    virtual std::optional<QString> do_input(const QString& prompt, const QString& title,
                                            const QString& initial, QWidget* owner) = 0;
    virtual QString do_open_file(const QString& title, const QString& dir, const QString& filter,
                                 QWidget* owner) = 0;
    virtual QString do_save_file(const QString& title, const QString& dir, const QString& filter,
                                 QWidget* owner) = 0;
    virtual bool do_print_setup(QPrinter& printer, QWidget* owner) = 0;
    virtual bool do_page_setup(wb::PageSetup& setup, QWidget* owner) = 0;
    // The caption of a box: its title, or the application title.
    static QString caption(const QString& title);
    QPointer<QWidget> parent_;
    QString details_;  // of the box being shown (message_with_details)

private:
    void note_active_window();
    QObject watch_;                 // its connection to the window changes
    QPointer<QWidget> worked_in_;  // the last active window that asks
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
        QString asker;    // object name of the window it belongs to (owner_for)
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

protected:
    Answer do_message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                      Answer default_button, QWidget* owner) override;
    std::optional<QString> do_input(const QString& prompt, const QString& title,
                                    const QString& initial, QWidget* owner) override;
    QString do_open_file(const QString& title, const QString& dir, const QString& filter,
                         QWidget* owner) override;
    QString do_save_file(const QString& title, const QString& dir, const QString& filter,
                         QWidget* owner) override;
    bool do_print_setup(QPrinter& printer, QWidget* owner) override;
    bool do_page_setup(wb::PageSetup& setup, QWidget* owner) override;

private:
    std::optional<Reply> next();
    std::deque<Reply> replies_;
    std::vector<Shown> shown_;
};
