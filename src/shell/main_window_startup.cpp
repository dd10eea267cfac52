// The load step of the main window and the settings it reads.
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/file_set.h"
#include "platform/logo.h"
#include "platform/format.h"
#include "link/meter_link.h"
#include "platform/settings_store.h"
#include "platform/usb_bridge.h"
#include "platform/database.h"
#include "shell/main_window.h"
#include "shell/scheme_names.h"
#include "shell/sys_settings.h"
#include "widgets/balloon_tip.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

bool MainWindow::start_up(QString* error, QString* details)
{
    AppState& st = app();
    // The load step's preparations step the transient books through their
    // sheets; the curve-kind box keeps the "  全部曲线" the step sets.
    starting_up_ = true;
    struct Started {
        bool& f;
        ~Started() { f = false; }
    } started{starting_up_};
    st.desk_width_offset = 300;
    if (meter::MeterLink* link = meter::program_link()) {
        link->set_settings_source([this] { return link_settings(); });
        // The link's failures (port, device, reason) show in the middle panel
        // of the status bar, beside the task's own text.
        link->on_status = [panel = QPointer<StatusPanel>(panels_[1])](const QString& t) {
            if (panel) panel->setText(t);
        };
        // A changed port or baud lets go of the port held open until now.
        for (QComboBox* box : {combos_[1], combos_[2]})
            connect(box, &QComboBox::currentTextChanged, this, [] {
                if (meter::MeterLink* l = meter::program_link()) l->release_port();
            });
    }
    // The close command is gone from the title bar since construction.
    // The guided tour's balloon tip, in its looks: a balloon on the tooltip colours.
    if (!tour_tip_) {
        tour_tip_ = new BalloonTip(this);
        tour_tip_->setObjectName(QStringLiteral("tour_tip"));
        tour_tip_->looks.style = 1;
        tour_tip_->Shadow = true;
    }
    if (!db_->open(QDir(st.home).filePath(QLatin1String(Database::file_name)), error, details))
        return false;
    recover_interrupted_saves();
    read_preferences();

    QStringList names;
    if (!scheme_names::from_file(QDir(st.home).filePath(QStringLiteral("save.vts")), &names, error, details))
        return false;
    st.scheme_names = names;
    if (menu_left_)
        InitializeFace(menu_left_);

    create_panes();
    set_operator_dock_switches();
    load_state(0);

    SysRow row;
    if (!sys_settings::read(*db_, &row, error, details))
        return false;
    apply_sys_row(row);
    st.three_phase = true;
    setWindowTitle(QStringLiteral("发电机测试[%1]").arg(st.report_title));
    panels_[0]->setText(st.report_title);
    if (hooks_.attach_records) {
        records_ = hooks_.attach_records(error, details);
        if (!records_)
            return false;
        attach_record_views();
        Q_EMIT records_attached();
    }

    // The logo: our own picture formats first, the old metafile last.
    const QImage logo_image = platform::read_logo(st.home);
    logo_loaded = !logo_image.isNull();
    if (auto* logo = findChild<QLabel*>(QStringLiteral("Picture1_3")); logo && logo_loaded)
        logo->setPixmap(QPixmap::fromImage(logo_image));

    if (hooks_.chart_init)
        hooks_.chart_init();
    if (st.rated_voltage == 0)
        st.rated_voltage = 380;
    if (st.rated_frequency == 0)
        st.rated_frequency = 50;
    if (st.freq_f2 == 0)
        st.freq_f2 = 50;
    text2_[2]->setText(fmt::single_text(st.rated_voltage));
    text2_[3]->setText(fmt::single_text(st.rated_frequency));
    text2_[11]->setText(fmt::single_text(st.freq_f2));
    if (hooks_.prepare_books)
        hooks_.prepare_books();
    if (hooks_.pego1_init)
        hooks_.pego1_init();
    if (hooks_.pego2_init)
        hooks_.pego2_init();
    if (hooks_.startup_phasor)
        hooks_.startup_phasor();
    if (hooks_.new_record)
        hooks_.new_record();
    else
        en_btn();
    // The bridge is opened here when the port box sends the link through it;
    // otherwise the first exchange that does loads its library.
    if (UsbBridge* usb = st.usb; usb && meter::port_number(port_text()) <= 0 && usb->loaded()) {
        usb->open_device(0);
        usb->set_timeouts(0, UsbBridge::write_timeout_ms, UsbBridge::read_timeout_ms);
    }
    return true;
}

void MainWindow::recover_interrupted_saves()
{
    // A record save or delete, or a layout restore, that a crash cut short is
    // finished or undone before anything reads those files. The home holds
    // few files: it is also swept for the temporaries of interrupted saves.
    const QString home = app().home;
    const fileset::Recovered at_home = fileset::recover(home, {}, fileset::Sweep::Yes);
    QStringList problems = at_home.problems, kept = at_home.kept;
    QString why;
    if (hooks_.recover_records && !hooks_.recover_records(&why, &kept))
        problems << why;
    // A set settled with something of the user's kept aside on the way is
    // done: the box says what was kept, under a heading that says so.
    if (!problems.isEmpty())
        dialogs().message(QStringLiteral("上次程序中断时未完成的保存未能处理：\n%1")
                              .arg((problems + kept).join(QLatin1Char('\n'))));
    else if (!kept.isEmpty())
        dialogs().message(QStringLiteral("上次程序中断时未完成的保存已处理完毕：\n%1")
                              .arg(kept.join(QLatin1Char('\n'))));
}

void MainWindow::read_preferences()
{
    AppState& st = app();
    SettingsStore* s = st.settings;
    if (!s)
        return;
    st.export_path = s->export_path();
    st.alarm_sound = s->alarm_sound();
    st.alarm_flash = s->alarm_flash();
    // An "off" switch shows its other icon; "on" keeps the design state.
    if (!st.alarm_sound) {
        image2_[0]->setVisible(false);
        image2_[1]->setVisible(true);
    }
    if (!st.alarm_flash) {
        image2_[2]->setVisible(false);
        image2_[3]->setVisible(true);
    }
}

void MainWindow::apply_sys_row(const SysRow& r)
{
    AppState& st = app();
    st.report_title = r.title;
    action(QStringLiteral("a3"))->setChecked(r.a3);
    action(QStringLiteral("a4"))->setChecked(!r.a3);
    action(QStringLiteral("iqxdw"))->setChecked(r.dw);
    combos_[0]->setEditText(r.taiwei);
    combos_[1]->setCurrentIndex(r.io);
    combos_[2]->setEditText(r.band);
    set_item_enabled(QStringLiteral("mnubl"), r.io <= 5);
    if (auto* c5 = findChild<QComboBox*>(QStringLiteral("Combo5")); c5 && c5->count() > 7)
        c5->setCurrentIndex(7);
    st.alarm_limits = r.limits;
    st.rated_voltage = r.eddy;
    st.rated_frequency = r.edpl;
    st.freq_f2 = r.f2;
    st.alarm_enabled = r.b1;
    action(QStringLiteral("al_en"))->setChecked(r.b1);
}

SysRow MainWindow::collect_sys_row() const
{
    const AppState& st = app();
    SysRow r;
    r.title = st.report_title;
    r.a3 = action(QStringLiteral("a3"))->isChecked();
    r.dw = action(QStringLiteral("iqxdw"))->isChecked();
    r.taiwei = combos_[0]->currentText();
    // Only a list entry counts; a typed port is not kept.
    r.io = combos_[1]->findText(combos_[1]->currentText(), Qt::MatchExactly);
    r.band = combos_[2]->currentText();
    r.limits = st.alarm_limits;
    r.eddy = st.rated_voltage;
    r.edpl = st.rated_frequency;
    r.f2 = st.freq_f2;
    r.b1 = st.alarm_enabled;
    return r;
}

void MainWindow::update_mnubl_from_text()
{
    set_item_enabled(QStringLiteral("mnubl"), combos_[1]->lineEdit()->text() != QLatin1String("usb"));
}

void MainWindow::dis_btn()
{
    if (nav_widget_)
        nav_widget_->setEnabled(false);
    menu(QStringLiteral("mnudata"))->menuAction()->setEnabled(false);
    menu(QStringLiteral("mnubg"))->menuAction()->setEnabled(false);
    for (int k = 0; k < 2; ++k) {
        image3_[k]->setEnabled(false);
        label1_[k]->setEnabled(false);
    }
    tb_buttons_[1]->setEnabled(false);
    combo5_->setEnabled(false);
    // The station, port and baud boxes take no change while a job runs: its
    // exchanges, its release among them, all go where it started.
    for (QComboBox* c : combos_)
        c->setEnabled(false);
    if (QWidget* tran = findChild<QWidget*>(QStringLiteral("F1Book1_0")))
        tran->setEnabled(false);
    // "查看曲线" opens windows that read the books the job writes.
    if (QWidget* curves = findChild<QWidget*>(QStringLiteral("CurtButton4_0")))
        curves->setEnabled(false);
    if (hooks_.dis_btn_extra)
        hooks_.dis_btn_extra();
}

void MainWindow::en_btn()
{
    if (nav_widget_)
        nav_widget_->setEnabled(true);
    menu(QStringLiteral("mnudata"))->menuAction()->setEnabled(true);
    if (!image3_[0]->isHidden())
        menu(QStringLiteral("mnubg"))->menuAction()->setEnabled(true);
    for (int k = 0; k < 2; ++k) {
        image3_[k]->setEnabled(true);
        label1_[k]->setEnabled(true);
    }
    tb_buttons_[1]->setEnabled(true);
    combo5_->setEnabled(true);
    for (QComboBox* c : combos_)
        c->setEnabled(true);
    if (QWidget* tran = findChild<QWidget*>(QStringLiteral("F1Book1_0")))
        tran->setEnabled(true);
    if (QWidget* curves = findChild<QWidget*>(QStringLiteral("CurtButton4_0")))
        curves->setEnabled(true);
    if (hooks_.en_btn_extra)
        hooks_.en_btn_extra();
}
