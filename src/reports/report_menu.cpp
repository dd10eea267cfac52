#include "reports/report_menu.h"

#include "reports/parallel_run_window.h"
#include "reports/patrol_report_window.h"
#include "reports/accuracy_report_window.h"


namespace reports {

ReportMenu::ReportMenu(ReportHost host, QWidget* owner)
    : QObject(owner), host_(std::move(host)), owner_(owner)
{
}

ReportMenu::~ReportMenu() { release(); }

PatrolReportWindow* ReportMenu::window(QPointer<PatrolReportWindow>& slot)
{
    if (!slot) {
        // Closing discards the window; the next show loads it afresh.
        slot = new PatrolReportWindow(host_, owner_);
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    return slot;
}

void ReportMenu::bring_up(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}

void ReportMenu::open_report_window(int kind)
{
    AppState& st = app();
    st.report_kind = kind;
    if (kind == kind_inspection_sheet || kind == kind_test_sheet) {
        PatrolReportWindow* w = window(shared_);
        w->set_choice(kind, st.single_phase_report);
        w->setWindowModality(Qt::ApplicationModal);
        bring_up(w);
        w->Form_Activate();
        return;
    }
    host_.hide_desk();
    st.single_phase_report = false;
    PatrolReportWindow* w = window(windows_[kind == kind_inspection ? 0 : 1]);
    w->set_choice(kind, false);
    bring_up(w);
    w->Form_Activate();  // also when the platform delivers no activation
}

void ReportMenu::ixjbg_Click() { open_report_window(kind_inspection); }
void ReportMenu::ichu_Click() { open_report_window(kind_factory); }
void ReportMenu::xn97_Click() { open_report_window(kind_perf97); }
void ReportMenu::ijl_Click() { open_report_window(kind_inspection_sheet); }
void ReportMenu::isy_Click() { open_report_window(kind_test_sheet); }

void ReportMenu::mnubl_Click()
{
    app().report_kind = kind_inspection;
    if (!bgbl_)
        bgbl_ = new ParallelRunWindow(host_, owner_);
    bring_up(bgbl_);
    bgbl_->form_init();
}

void ReportMenu::show_accuracy_report_window()
{
    if (!jdcl_) {
        jdcl_ = new AccuracyReportWindow(host_, owner_);
        jdcl_->setAttribute(Qt::WA_DeleteOnClose);
        // The window keeps the report chosen last when it was opened: a
        // later choice in the report menu must not reload it over the rows
        // it has captured.
        jdcl_->set_choice(app().report_kind, app().single_phase_report);
    }
    bring_up(jdcl_);
    jdcl_->Form_Activate();
}

void ReportMenu::release()
{
    for (auto& w : windows_)
        delete w.data();
    delete shared_.data();
    delete jdcl_.data();
    delete bgbl_.data();
}

}  // namespace reports
