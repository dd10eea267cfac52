/*
 * Builds the main window in two steps: the constructor makes the widgets and an unopened Database,
 * then start_up() opens it and reads the title. Code that uses db() for queries has to wait until
 * start_up() has succeeded.
 */
#include "shell/frm_main.h"

#include "platform/app_state.h"
#include "records/database.h"

#include <QDir>
#include <QLabel>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVariant>

frm_main::frm_main(QWidget* parent) : QMainWindow(parent), db_(std::make_unique<Database>())
{
    setObjectName(QStringLiteral("frm_main"));
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar2"));
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QStringLiteral("StatusBar2_%1").arg(i + 1));
        bar->addWidget(panels_[i], i == 0 ? 0 : 1);
    }
    resize(1024, 720);
}

// Defined here because the header only forward-declares Database, and unique_ptr needs the full
// type to delete it.
frm_main::~frm_main() = default;

QLabel* frm_main::status_panel(int n) const
{
    // Callers count panels from 1; other numbers yield null.
    return n >= 1 && n <= 3 ? panels_[n - 1] : nullptr;
}

bool frm_main::start_up(QString* error)
{
    AppState& st = app();
    if (!db_->open(QDir(st.home).filePath(QLatin1String(Database::file_name)), error))
        return false;
    QSqlQuery q = db_->query(QStringLiteral("SELECT title FROM sys LIMIT 1"));
    // A failed query, a missing row and a NULL title all end with the same message.
    if (!q.exec() || !q.next() || q.value(0).isNull()) {
        *error = QStringLiteral("设置表 sys 缺少记录或标题为空");
        return false;
    }
    st.report_title = q.value(0).toString();
    setWindowTitle(QStringLiteral("发电机测试[%1]").arg(st.report_title));
    panels_[0]->setText(st.report_title);
    return true;
}
