#pragma once
// Boxes a test watches or holds: every box and dialog goes on to `inner`
// (usually the test's scripted boxes); a test overrides do_message to see a
// message box come, or to keep it standing, before it is answered.
#include "platform/dialogs.h"

class ForwardingDialogs : public Dialogs {
public:
    explicit ForwardingDialogs(Dialogs& inner) : inner_(inner) {}

protected:
    Answer do_message(const QString& text, Buttons b, Icon i, const QString& title, Answer def,
                      QWidget* owner) override
    {
        return inner_.message(text, b, i, title, def, owner);
    }
    std::optional<QString> do_input(const QString& p, const QString& t, const QString& i,
                                    QWidget* o) override
    {
        return inner_.input(p, t, i, o);
    }
    QString do_open_file(const QString& t, const QString& d, const QString& f, QWidget* o) override
    {
        return inner_.open_file(t, d, f, o);
    }
    QString do_save_file(const QString& t, const QString& d, const QString& f, QWidget* o) override
    {
        return inner_.save_file(t, d, f, o);
    }
    bool do_print_setup(QPrinter& p, QWidget* o) override { return inner_.print_setup(p, o); }
    bool do_page_setup(wb::PageSetup& s, QWidget* o) override { return inner_.page_setup(s, o); }

private:
    Dialogs& inner_;
};
