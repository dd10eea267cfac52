#include "platform/file_set.h"

#include "platform/durable_file.h"
#include "platform/file_set_settle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace fileset {

using namespace settle;

namespace {

const QString k_prefix = QStringLiteral(".~");
const QString k_journal = QStringLiteral(".journal");

// A name from a journal must stay inside its folder.
bool plain_name(const QString& n)
{
    return !n.isEmpty() && n != QLatin1String(".") && n != QLatin1String("..") && !n.contains(u'/')
           && !n.contains(QChar(0));
}

struct Journal {
    bool readable = false;
    QString why;  // when not readable
    QJsonObject json;
    std::vector<JournalEntry> entries;
};

Journal read_journal(const QString& path)
{
    Journal j;
    QByteArray bytes;
    int err = 0;
    if (!durable::read_file(path, &bytes, &err)) {
        j.why = durable::reason(err);
        return j;
    }
    j.json = QJsonDocument::fromJson(bytes).object();
    bool ok = j.json.value("format").toInt() == 1;
    for (const QJsonValue& v : j.json.value("files").toArray()) {
        const QJsonObject o = v.toObject();
        JournalEntry e{o.value("name").toString(), o.value("action").toString() != "remove",
                       o.value("had_old").toBool()};
        ok = ok && plain_name(e.name);
        j.entries.push_back(e);
    }
    j.readable = ok;
    if (!ok)
        j.why = QStringLiteral("内容已损坏");
    return j;
}

// Keeps an unreadable journal under a name no recovery reads again.
QString set_aside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString to = path + QLatin1Char('.') + stamp + QStringLiteral(".damaged");
    for (int n = 2; present(to); ++n)
        to = path + QLatin1Char('.') + stamp + QStringLiteral("-%1.damaged").arg(n);
    if (!move_over(path, to))
        return {};
    durable::sync_folder(QFileInfo(path).absolutePath());
    return to;
}

bool is_damaged_journal(const QString& name)
{
    return name.startsWith(k_prefix) && name.endsWith(QStringLiteral(".damaged"))
           && name.contains(k_journal + QLatin1Char('.'));
}

// What an interrupted QSaveFile of an earlier version left: the target's
// name, a dot and six random letters or digits. For our own work files any
// six; beside a workbook or layout file only a mix that a word of the user's
// ("bg.vts.backup") would not be.
bool is_old_save_temporary(const QString& name)
{
    static const QRegularExpression work(QStringLiteral(R"(^\.~.+\.(saving|journal)\.[A-Za-z0-9]{6}$)"));
    static const QRegularExpression own(
        QStringLiteral(R"(^[^/]+\.(vts|lay|def)\.[A-Za-z0-9]{6}$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (work.match(name).hasMatch())
        return true;
    if (!own.match(name).hasMatch())
        return false;
    const QString tail = name.right(6);
    return std::any_of(tail.begin(), tail.end(), [](QChar c) { return c.isUpper() || c.isDigit(); });
}

}  // namespace

Recovered recover(const QString& dir, const CommitProbe& probe, Sweep sweep)
{
    Recovered out;
    const QDir d(dir);
    // A kill while the journal itself was written leaves its temporary.
    QStringList notes;
    const bool temporary_cleared =
        clear(d, durable::temporary_name(journal_name()), QStringLiteral("files.journal"), &notes);
    (temporary_cleared ? out.kept : out.problems) << notes;
    QStringList journals;
    QStringList listed;
    if (present(d.filePath(journal_name())))
        journals << journal_name();
    if (sweep == Sweep::Yes) {
        listed = d.entryList({k_prefix + QStringLiteral("*"), QStringLiteral("*.??????")},
                             QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& n : listed)
            if (n.endsWith(k_journal) && n != journal_name())
                journals << n;  // one of an earlier version
    }
    QSet<QString> owned;  // work files of the sets left unsettled
    bool damaged = false;
    for (const QString& jn : journals) {
        const QString jp = d.filePath(jn);
        const Journal j = read_journal(jp);
        if (!j.readable) {
            // Without its list nothing around it can be judged: the files
            // stay as they are, and the journal goes aside so that it does
            // not stand in the way of every later set.
            damaged = true;
            const QString kept = set_aside(jp);
            const QString shown = QDir::toNativeSeparators(jp);
            if (kept.isEmpty()) {
                out.problems << QStringLiteral("无法读取 %1：%2").arg(shown, j.why);
                continue;
            }
            out.set_aside.push_back({jp, kept});
            out.problems << QStringLiteral("无法读取 %1：%2。它已改名为 %3 保留，它所涉及的文件保持原样；"
                                           "此后的保存照常进行。")
                                .arg(shown, j.why, QDir::toNativeSeparators(kept));
            continue;
        }
        std::optional<bool> committed;
        if (j.json.value("commit").toString() == QLatin1String("journal"))
            committed = j.json.value("state").toString() == QLatin1String("committed");
        else if (probe)
            committed = probe(j.json.value("token").toString());
        // What stood in the way and was kept aside is told once; the set
        // itself is settled, and its journal goes.
        notes.clear();
        if (committed && (*committed ? complete(d, j.entries, &notes) : undo(d, j.entries, &notes))) {
            ++(*committed ? out.forward : out.back);
            out.kept << notes;
            QFile::remove(jp);
            continue;
        }
        out.problems << notes
                     << QStringLiteral("%1 中断的保存未能处理完，请确认该文件夹可以写入，然后重新启动程序")
                            .arg(QDir::toNativeSeparators(dir));
        for (const JournalEntry& e : j.entries)
            owned << staging_name(e.name) << backup_name(e.name);
    }
    if (sweep == Sweep::No)
        return out;
    // A journal kept aside may have named any of the work files here.
    for (const QString& n : listed)
        damaged = damaged || is_damaged_journal(n);
    if (damaged)
        return out;
    for (const QString& n : listed) {
        const bool work = is_work_file(n) && !n.endsWith(k_journal) && !owned.contains(n);
        if ((work || is_old_save_temporary(n)) && QFile::remove(d.filePath(n)))
            ++out.strays;
    }
    return out;
}

}  // namespace fileset
