#include "testcontrol/test_plan.h"

#include "platform/dialogs.h"
#include "platform/app_state.h"
#include "platform/format.h"
#include "shell/scheme_names.h"
#include "testcontrol/tc_common.h"

#include <algorithm>

namespace testcontrol {
namespace {

const QString k_set = QStringLiteral("定值为:");
const QString k_actual = QStringLiteral("实际值:");

double set_value(double rated, int k)
{
    return k == 3 ? rated : rated * kLevelFactor[k];
}

// Takes outputs from 23 down to 0 while their rating fits the rest; returns
// what is left of the budget.
double select(PlanForm& f, int k, double budget)
{
    double rest = budget;
    for (int j = kOutputs - 1; j >= 0; --j) {
        const double v = f.ratings[j];
        if (v != 0 && v <= rest) {
            f.matrix[24 * k + j] = true;
            rest -= v;
        }
    }
    return rest;
}

}  // namespace

PlanForm::PlanForm()
{
    set_caption.fill(QStringLiteral("定值为："));
    actual_caption.fill(QStringLiteral("实际值："));
}

double PlanForm::level_sum(int k) const
{
    double s = 0;
    for (int j = 0; j < kOutputs; ++j)
        if (box(k, j)) s += ratings[j];
    return s;
}

QString rated_load_problem(const PlanForm& f)
{
    // Read as every number box reads its text; an empty box is told to be
    // filled in (load_calc).
    const fmt::TypedFloat t = fmt::typed_float(f.rated_text);
    if (t.ok() || f.rated_text.isEmpty()) return {};
    return QStringLiteral("额定负载") + t.reason;
}

bool load_calc(PlanForm& f)
{
    // A rated load that is no number the boxes take (a typo, a comma, one
    // a float cannot hold, which would make every set value infinite and
    // every actual value "nan") is refused before anything changes.
    if (const QString problem = rated_load_problem(f); !problem.isEmpty()) {
        dialogs().message(problem + QStringLiteral("，请重新填写！"));
        return false;
    }
    // Unticking a box shows its level's sum, so only the levels that had a
    // box ticked end at 0; the others keep the value they showed.
    for (int k = 0; k < kLevels; ++k)
        if (std::any_of(f.matrix.begin() + 24 * k, f.matrix.begin() + 24 * (k + 1), [](bool b) { return b; }))
            f.actual_caption[k] = k_actual + general_text(0);
    f.matrix.fill(false);
    const double rated = fmt::typed_float(f.rated_text).value;
    if (rated == 0) {
        dialogs().message(QStringLiteral("请填写额定负载！"));
        return false;
    }
    for (int k = 0; k < kLevels; ++k) {
        const double t = set_value(rated, k);
        f.set_caption[k] = k_set + general_text(t);
        const double rest = select(f, k, t);
        f.actual_caption[k] = k_actual + general_text(set_value(rated, k) - rest);
    }
    return true;
}

PlanForm read_plan(const Workbook& book, const QStringList& scheme_names)
{
    PlanForm f;
    for (int j = 0; j < kOutputs; ++j) f.ratings[j] = fmt::leading_number(book.text(2001 + j, 6));
    for (int i = 0; i < 5; ++i) f.names[i] = scheme_names.value(i);
    std::array<QString, kLevels> stored;
    for (int k = 0; k < kLevels; ++k) {
        stored[k] = book.entry(2002 + k, 1);
        f.actual_caption[k] = k_actual + stored[k];
    }
    f.rated_text = book.entry(2007, 1);
    // An empty or non-numeric rated load counts as 0, and so does one a
    // float cannot hold: nothing to rebuild.
    const fmt::TypedFloat typed = fmt::typed_float(f.rated_text);
    const double rated = typed.value;
    if (!typed.ok() || rated == 0) return f;
    for (int k = 0; k < kLevels; ++k) {
        f.set_caption[k] = k_set + (k == 3 ? f.rated_text : general_text(set_value(rated, k)));
        select(f, k, fmt::leading_number(stored[k]));
        if (f.level_sum(k) != 0 || std::any_of(f.matrix.begin() + 24 * k, f.matrix.begin() + 24 * k + 24, [](bool b) { return b; }))
            f.actual_caption[k] = k_actual + general_text(f.level_sum(k));
    }
    for (int s = 0; s <= 10; ++s)
        for (int c = 1; c <= 5; ++c)
            f.ticks[5 * s + c] = book.entry(2010 + s, c) == QLatin1String("TRUE");
    f.ticks[56] = book.entry(2022, 1) == QLatin1String("TRUE");
    f.ticks[57] = book.entry(2023, 1) == QLatin1String("TRUE");
    // The "加感性负载" nodes of the two 0 % steps never stay ticked.
    f.ticks[2] = f.ticks[52] = false;
    return f;
}

bool tree_node_check(PlanForm& f, int n, bool ticked)
{
    if ((n == 2 || n == 52) && ticked) {
        // The tick stands until the tree loses the focus (clear_no_load).
        f.ticks[n] = true;
        dialogs().message(QStringLiteral("空载下不允许加感性负载！"), Buttons::Ok, Icon::Information);
        return true;
    }
    f.ticks[n] = ticked;
    const bool step = n <= 51 && (n - 1) % 5 == 0;
    if (step) {
        for (int i = n + 1; i <= n + 4; ++i) f.ticks[i] = ticked;
        if (ticked) f.ticks[2] = f.ticks[52] = false;
    } else if (ticked) {
        f.ticks[5 * ((n - 1) / 5) + 1] = true;
    }
    return false;
}

void clear_no_load(PlanForm& f) { f.ticks[2] = f.ticks[52] = false; }

void write_plan(Workbook& book, const PlanForm& f)
{
    // The sheet keeps the ticks as logical entries, which read back "TRUE" / "FALSE".
    const auto flag = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    for (int j = 0; j < kOutputs; ++j) book.set_text(2001 + j, 6, general_text(f.ratings[j]));
    for (int c = 1; c <= 5; ++c) book.set_entry(2001, c, f.names[c - 1]);
    for (int k = 0; k < kLevels; ++k) book.set_entry(2002 + k, 1, f.actual_caption[k].mid(4));
    book.set_entry(2007, 1, f.rated_text);
    for (int s = 0; s <= 10; ++s)
        for (int c = 1; c <= 5; ++c) book.set_entry(2010 + s, c, flag(f.ticks[5 * s + c]));
    book.set_entry(2022, 1, flag(f.ticks[56]));
    book.set_entry(2023, 1, flag(f.ticks[57]));
}

bool save_plan(const PlanForm& f, Workbook& save_book, const QString& path, Workbook& data_book,
               QString* error)
{
    Workbook staged = save_book;
    write_plan(staged, f);
    if (!staged.save(path, error)) return false;
    save_book = std::move(staged);
    write_plan(data_book, f);
    // The names as the next start reads them from the file (an empty one
    // shows its standard name), so that the bar shows them so at once.
    app().scheme_names = scheme_names::from_book(save_book);
    return true;
}

}  // namespace testcontrol
