#pragma once
// The dialogs the user meets: Qt's message, input, file, print and
// page-setup boxes. The entry routine installs one in AppState for the
// program's run.
#include "platform/dialogs.h"

class QtDialogs final : public Dialogs {
public:
    Answer do_message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                      Answer default_button) override;
    std::optional<QString> do_input(const QString& prompt, const QString& title,
                                    const QString& initial) override;
    QString open_file(const QString& title, const QString& dir, const QString& filter) override;
    QString save_file(const QString& title, const QString& dir, const QString& filter) override;
    bool print_setup(QPrinter& printer) override;
    bool page_setup(wb::PageSetup& setup) override;
};
