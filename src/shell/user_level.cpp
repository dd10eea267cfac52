// What a login or a cancelled login changes in the main window.
#include "platform/app_state.h"
#include "platform/settings_store.h"
#include "shell/main_window.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>

// Stores the flags and applies them to the panes at once, so a caller needs no separate
// apply_dock_features. With (true, true, false) panes move, close and float; with (false, false,
// true) they do none of these, because s5 overrides the other two.
void MainWindow::set_dock_switches(bool s10, bool s8, bool s5)
{
    dock_s10_ = s10;
    dock_s8_ = s8;
    dock_s5_ = s5;
    apply_dock_features();
}

void MainWindow::set_operator_dock_switches() { set_dock_switches(false, false, true); }

// The three switches per level: an operator's panes stay where the scheme
// puts them; an administrator may move and close them; the super-user may
// also float them.
bool MainWindow::panes_movable() const { return !dock_s5_; }
bool MainWindow::panes_closable() const { return !dock_s5_; }
bool MainWindow::panes_floatable() const { return !dock_s5_ && dock_s10_ && dock_s8_; }

void MainWindow::apply_dock_features()
{
    QDockWidget::DockWidgetFeatures f = QDockWidget::NoDockWidgetFeatures;
    if (panes_movable())
        f |= QDockWidget::DockWidgetMovable;
    if (panes_closable())
        f |= QDockWidget::DockWidgetClosable;
    if (panes_floatable())
        f |= QDockWidget::DockWidgetFloatable;
    for (QDockWidget* d : panes_) {
        if (!d)
            continue;
        // Taking the floatable feature away does not dock a pane that already floats, so it is
        // docked here first; otherwise it would stay loose after a change to a lower level.
        if (!panes_floatable() && d->isFloating())
            d->setFloating(false);
        d->setFeatures(f);
    }
}

void MainWindow::apply_user(UserKind kind, const QString& typed_name)
{
    AppState& st = app();
    QAction* gl = menu(QStringLiteral("mnugl"))->menuAction();
    QAction* relay = action(QStringLiteral("mnurelay"));
    if (kind == UserKind::SuperUser) {
        set_dock_switches(true, true, false);
        relay->setVisible(true);
    } else {
        relay->setVisible(false);
    }
    if (kind == UserKind::Operator) {
        set_operator_dock_switches();
        gl->setVisible(false);
        // picture2_ comes up only while picdesk_ is not hidden.
        if (!picdesk_->isHidden())
            picture2_->setVisible(true);
        st.user_level = 0;
        st.desk_width_offset = 300;
    } else {
        gl->setVisible(true);
        picture2_->setVisible(false);
        // Only s5 is cleared here: s10 and s8 are passed back as they stand, so the super-user's
        // values set above survive this second call.
        set_dock_switches(dock_s10_, dock_s8_, false);
        st.user_level = 1;
        st.desk_width_offset = 0;
    }
    st.user_name = typed_name;
    if (hooks_.chart_options && st.settings && st.settings->is_super_user_name_lower(typed_name))
        hooks_.chart_options(true);
    text2_[16]->setText(typed_name);
    refresh_form();
}

// Brings the operator's restrictions back without a login: st.user_name and the name shown in
// text2_[16] keep their values.
void MainWindow::apply_login_cancel()
{
    AppState& st = app();
    set_operator_dock_switches();
    menu(QStringLiteral("mnugl"))->menuAction()->setVisible(false);
    st.user_level = 0;
    st.desk_width_offset = 300;
    if (!picdesk_->isHidden())
        picture2_->setVisible(true);
    refresh_form();
}

// Qt asks for this menu on a right click. Its default entries show and hide the docks, so while
// panes may not be closed the null return means no menu appears.
QMenu* MainWindow::createPopupMenu()
{
    return panes_closable() ? QMainWindow::createPopupMenu() : nullptr;
}
