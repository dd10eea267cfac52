#include "records/record_lifecycle.h"

#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"

#include <utility>

namespace records {

namespace {

template <typename F, typename... A>
void call(const F& f, A&&... a)
{
    if (f)
        f(std::forward<A>(a)...);
}

}  // namespace

QString busy_refusal(const QString& task_title)
{
    return task_title + QStringLiteral(",进行中!请勿操做此项!");
}

RecordLifecycle::RecordLifecycle(GenParams& params, RecordBooks& books, RecordStore& store,
                                 QString home)
    : params_(params), books_(books), store_(store), home_(std::move(home))
{
}

bool RecordLifecycle::refuse_while_busy()
{
    // A job holds the busy state, or an exchange waits for its reply: the
    // record's books must stay where the job writes them.
    if (!meter::JobHandle::busy())
        return false;
    dialogs().message(hooks.task_title ? busy_refusal(hooks.task_title()) : meter::JobHandle::refusal());
    return true;
}

void RecordLifecycle::set_controls(const RecordControls& c)
{
    controls_ = c;
    call(hooks.apply_controls, controls_);
}

void RecordLifecycle::inew_Click()
{
    // A new record while the meter is working would pull its books away
    // from under the running job.
    if (refuse_while_busy())
        return;
    call(hooks.untick_wave);
    data_new();
}

void RecordLifecycle::data_new()
{
    AppState& st = app();
    call(hooks.hide_picture);
    // The previous record's alarms do not carry over into the new one.
    call(hooks.alarms_off);
    st.new_record = true;
    saved_key_.clear();

    // A missing or damaged template is reported; the record then starts
    // from an empty book rather than from the previous record's data.
    QString error;
    if (!books_.load_data_template(home_, &error)) {
        books_.data_book = Workbook();
        dialogs().message(error);
    }
    RecordControls c = controls_;
    c.params_frame = true;
    c.serial_editable = true;
    if (!books_.load_steady_template(home_, st.three_phase, &error)) {
        books_.steady_book = Workbook();
        dialogs().message(error);
    }
    c.save_item = true;
    set_controls(c);
    call(hooks.reset_run_time);
    params_.reset_for_new_record();

    books_.clear_transient_results();
    call(hooks.chart_init);
    call(hooks.chart_fmt, 1, 6);
    CurtButton1_Click(1);
    books_.tran_book.set_active_sheet(1);
    books_.print_book.set_active_sheet(1);
    call(hooks.books_changed);
}

void RecordLifecycle::CurtButton1_Click(int index)
{
    if (index != 1)
        return;
    // A box whose text is no number the boxes take is named first: taken
    // as another number it would go into every result computed from it.
    if (const QString problem = params_.number_problem(); !problem.isEmpty()) {
        dialogs().message(problem + QStringLiteral("，请修改后重试！"));
        return;
    }
    if (!params_.check()) {
        dialogs().message(QStringLiteral("请填写主要参数！"));
        return;
    }
    // While a meter job runs the check must not release it: link_busy and
    // the controls the job disabled stay as the job left them.
    const bool busy = meter::JobHandle::busy();
    if (!busy) {
        call(hooks.en_btn);
        call(hooks.enable_job_controls);
    }
    RecordControls c = controls_;
    c.meter_button = true;
    if (!busy)
        c.curve_chooser = true;
    set_controls(c);
    params_.take_rated_values();
}

void RecordLifecycle::record_loaded(const QString& serial)
{
    if (!app().new_record)
        saved_key_ = serial;
}

void RecordLifecycle::isave_Click()
{
    if (refuse_while_busy())
        return;
    AppState& st = app();
    RecordRow row;
    row.boxes = params_.stored();
    row.three_phase = st.three_phase;

    const bool insert = st.new_record;
    // A saved record keeps its key: its row and its files are the only ones
    // an update may touch.
    if (!insert && row.serial() != saved_key_) {
        dialogs().message(QStringLiteral("产品编号“%1”与已保存记录的编号“%2”不同，未保存！")
                              .arg(row.serial(), saved_key_));
        return;
    }
    if (!save_allowed(row, insert))
        return;
    QString error;
    const Workbook* report = &empty_report_;
    if (hooks.refresh_report) {
        report = hooks.refresh_report(&error);
        if (!report) {
            // A record without its report is not what the user asked to keep.
            dialogs().message(QStringLiteral("性能报告无法生成，记录未保存：%1").arg(error));
            return;
        }
    }
    const std::vector<RecordFileWriter> files = books_.writers(*report);
    // An earlier save that a crash cut short is settled first; when that
    // renamed something of the user's out of its way, it is told once,
    // before what became of this save.
    const auto tell_kept = [this] {
        if (const QStringList kept = store_.take_kept(); !kept.isEmpty())
            dialogs().message(QStringLiteral("上次中断的保存已处理完毕：\n%1").arg(kept.join(QLatin1Char('\n'))));
    };
    RecordStore::Outcome out = store_.save(row, insert, insert ? QString() : saved_key_, files,
                                           today(), &error);
    tell_kept();
    bool inserted = insert;
    if (out == RecordStore::Outcome::NoRow) {
        // The record was deleted since it was saved (查询, 删除): its files
        // must not come back without a row that lists them.
        if (dialogs().message(QStringLiteral("编号为“%1”的记录已不在数据库中（可能已被删除），未保存。\r\n"
                                             "要将当前数据作为新记录保存吗？")
                                  .arg(saved_key_),
                              Buttons::OkCancel)
            != Answer::Ok)
            return;
        if (!save_allowed(row, true))
            return;
        out = store_.save(row, true, QString(), files, today(), &error);
        tell_kept();
        inserted = true;
    }
    if (out != RecordStore::Outcome::Saved) {
        dialogs().message(error);
        return;
    }

    st.new_record = false;
    if (inserted)
        saved_key_ = row.serial();
    RecordControls c = controls_;
    c.params_frame = false;
    c.save_item = false;
    c.meter_button = false;
    c.curve_chooser = false;
    c.serial_editable = false;  // the saved record keeps its key and file names
    set_controls(c);

    if (dialogs().message(QStringLiteral("保存成功!开始新的测试吗？\r\n注意：选确定则清除所有数据！"),
                          Buttons::OkCancel) != Answer::Ok)
        return;
    if (dialogs().message(QStringLiteral("确定开始新的测试吗？"), Buttons::OkCancel) != Answer::Ok)
        return;
    // A job may have started while the questions were open.
    if (refuse_while_busy())
        return;
    new_test();
}

bool RecordLifecycle::save_allowed(const RecordRow& row, bool insert)
{
    QString error;
    if (!RecordStore::validate(row, &error)) {
        dialogs().message(error);
        return false;
    }
    if (!insert)
        return true;
    const std::optional<bool> dup = store_.exists(row.serial(), &error);
    if (!dup) {
        dialogs().message(error);
        return false;
    }
    if (*dup) {
        dialogs().message(QStringLiteral("此发电机编号重复，请修改后重试！ "));
        return false;
    }
    return true;
}

void RecordLifecycle::new_test()
{
    data_new();
    books_.clear_logs();
    call(hooks.reset_realtime_chart);
    call(hooks.unload_test_windows);
    call(hooks.select_regular_group);
    QString error;
    if (hooks.refresh_report && !hooks.refresh_report(&error))
        dialogs().message(error);
    call(hooks.books_changed);
}

}  // namespace records
