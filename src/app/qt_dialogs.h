#pragma once
// The dialogs the user meets: Qt's message, input, file, print and
// page-setup boxes. The entry routine installs one in AppState for the
// program's run.
#include "platform/dialogs.h"

// Each box is a child of its owner (Dialogs::owner_for) and centred on it;
// when it closes the owner is the active window again (placement::Keeper).
class QtDialogs final : public Dialogs {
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
};
