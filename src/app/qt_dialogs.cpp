#include "app/qt_dialogs.h"

#include "widgets/window_placement.h"
#include "workbook/page_setup_dialog.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>


static QMessageBox::StandardButton standard_button(Answer a)
{
    using SB = QMessageBox::StandardButton;
    switch (a) {
    case Answer::Ok: return SB::Ok;
    case Answer::Cancel: return SB::Cancel;
    case Answer::Yes: return SB::Yes;
    case Answer::No: return SB::No;
    case Answer::Retry: return SB::Retry;
    case Answer::Abort: return SB::Abort;
    case Answer::Ignore: return SB::Ignore;
    }
    return SB::Ok;
}

namespace {

// A message box takes its final size only as it is shown, after Qt has
// placed it for the size it had before: it is centred on its window again
// then, before it appears on screen.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (!owner || !owner->isVisible())
            return;
        const QScreen* screen = owner->screen();
        if (!screen)
            return;
        // The frames as the placement counts them: Qt's own frameGeometry()
        // of the owner can hold margins read while the window manager was
        // rebuilding its frame.
        const QMargins m = placement::frame_margins(this);
        const QRect frame = geometry().marginsAdded(m);
        const QRect owner_frame = owner->geometry().marginsAdded(placement::frame_margins(owner));
        const QRect r = placement::on_screen(frame, frame.size(), true, owner_frame, screen->availableGeometry());
        move(r.topLeft() + QPoint(m.left(), m.top()) - (geometry().topLeft() - frameGeometry().topLeft()));
    }
};

}  // namespace

// A message box sizes itself to its text; a longer title would be cut short
// in the title bar. A row as wide as the title, with room for the title
// bar's icon and buttons, keeps it whole.
static void keep_title_whole(QMessageBox& box)
{
    const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
    const int width = fm.horizontalAdvance(box.windowTitle()) + 8 * fm.height();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

Answer QtDialogs::do_message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                             Answer default_button, QWidget* owner)
{
    CentredBox box(owner);
    box.setWindowTitle(caption(title));
    box.setText(text);
    if (!details_.isEmpty())
        box.setDetailedText(details_);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    using SB = QMessageBox::StandardButton;
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(SB::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(SB::Ok | SB::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(SB::Yes | SB::No); break;
    case Buttons::RetryCancel: box.setStandardButtons(SB::Retry | SB::Cancel); break;
    case Buttons::AbortRetryIgnore: box.setStandardButtons(SB::Abort | SB::Retry | SB::Ignore); break;
    }
    box.setDefaultButton(standard_button(default_button));
    keep_title_whole(box);
    switch (box.exec()) {
    case SB::Ok: return Answer::Ok;
    case SB::Yes: return Answer::Yes;
    case SB::No: return Answer::No;
    case SB::Retry: return Answer::Retry;
    case SB::Abort: return Answer::Abort;
    case SB::Ignore: return Answer::Ignore;
    default: break;
    }
    // Escape or the title bar's close: the box's cancelling button.
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    default: return Answer::Cancel;
    }
}

std::optional<QString> QtDialogs::do_input(const QString& prompt, const QString& title,
                                           const QString& initial, QWidget* owner)
{
    bool ok = false;
    QString text = QInputDialog::getText(owner, caption(title), prompt, QLineEdit::Normal,
                                         initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::do_open_file(const QString& title, const QString& dir, const QString& filter,
                                QWidget* owner)
{
    return QFileDialog::getOpenFileName(owner, caption(title), dir, filter);
}

QString QtDialogs::do_save_file(const QString& title, const QString& dir, const QString& filter,
                                QWidget* owner)
{
    return QFileDialog::getSaveFileName(owner, caption(title), dir, filter);
}

bool QtDialogs::do_print_setup(QPrinter& printer, QWidget* owner)
{
    QPrintDialog dlg(&printer, owner);
    return dlg.exec() == QDialog::Accepted;
}

bool QtDialogs::do_page_setup(wb::PageSetup& setup, QWidget* owner)
{
    PageSetupDialog dlg(setup, owner);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    setup = dlg.result_setup();
    return true;
}
