#include "platform/file_set.h"

#include "platform/durable_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cstdio>

namespace fileset {

namespace {

const QString k_prefix = QStringLiteral(".~");
const QString k_saving = QStringLiteral(".saving");
const QString k_old = QStringLiteral(".old");
const QString k_journal = QStringLiteral(".journal");

bool exists(const QString& p) { return QFileInfo::exists(p); }

// POSIX rename replaces the target in one step.
bool move_over(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool remove_file(const QString& p) { return !exists(p) || QFile::remove(p); }

// A name from a journal must stay inside its folder.
bool plain_name(const QString& n)
{
    return !n.isEmpty() && n != QLatin1String(".") && n != QLatin1String("..") && !n.contains(u'/')
           && !n.contains(QChar(0));
}

struct JournalEntry {
    QString name;
    bool replace = true;
    bool had_old = false;
};

// The staged file and the temporary a writer may have left for it.
bool remove_staged(const QDir& d, const QString& name)
{
    const QString staged = staging_name(name);
    return remove_file(d.filePath(durable::temporary_name(staged))) && remove_file(d.filePath(staged));
}

// Puts the old files back and removes the new ones; true when all went.
bool undo(const QDir& d, const std::vector<JournalEntry>& entries)
{
    bool ok = true;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const QString target = d.filePath(it->name);
        const QString backup = d.filePath(backup_name(it->name));
        if (exists(backup))
            ok = move_over(backup, target) && ok;
        else if (it->replace && !it->had_old)
            ok = remove_file(target) && ok;  // only this set put a file there
        ok = remove_staged(d, it->name) && ok;
    }
    durable::sync_folder(d.path());
    return ok;
}

// Completes a committed set: every new file in place, the old copies gone.
bool complete(const QDir& d, const std::vector<JournalEntry>& entries)
{
    bool ok = true;
    for (const JournalEntry& e : entries) {
        const QString staged = d.filePath(staging_name(e.name));
        if (e.replace && exists(staged))
            ok = move_over(staged, d.filePath(e.name)) && ok;
        ok = remove_staged(d, e.name) && ok;
        ok = remove_file(d.filePath(backup_name(e.name))) && ok;
    }
    durable::sync_folder(d.path());
    return ok;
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
    for (int n = 2; exists(to); ++n)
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

QString staging_name(const QString& name) { return durable::temporary_name(name); }
QString backup_name(const QString& name) { return k_prefix + name + k_old; }
QString journal_name() { return QStringLiteral(".~files.journal"); }

bool is_work_file(const QString& name)
{
    return name.startsWith(k_prefix)
           && (name.endsWith(k_saving) || name.endsWith(k_old) || name.endsWith(k_journal));
}

Replacement::Replacement(QString dir, CommitBy by)
    : dir_(std::move(dir)), by_(by), token_(QUuid::createUuid().toString(QUuid::Id128))
{
}

Replacement::~Replacement()
{
    if (!done_)
        roll_back();
}

QString Replacement::path(const QString& name) const { return QDir(dir_).filePath(name); }

QString Replacement::replace(const QString& name)
{
    entries_.push_back({name, true, false});
    return path(staging_name(name));
}

void Replacement::remove(const QString& name) { entries_.push_back({name, false, false}); }

bool Replacement::write_journal(bool committed, QString* error)
{
    QJsonArray files;
    for (const Entry& e : entries_)
        files.append(QJsonObject{{"name", e.name},
                                 {"action", e.replace ? "replace" : "remove"},
                                 {"had_old", e.had_old}});
    const QJsonObject j{{"format", 1},
                        {"token", token_},
                        {"commit", by_ == CommitBy::Journal ? "journal" : "caller"},
                        {"state", committed ? "committed" : "prepared"},
                        {"files", files}};
    const QString p = path(journal_name());
    int err = 0;
    if (!step(committed ? Step::Commit : Step::Journal, {})) {
        if (error)
            *error = QStringLiteral("无法写入 %1：写入被中止").arg(QDir::toNativeSeparators(p));
        return false;
    }
    // Written beside itself and renamed: a journal is whole or absent.
    if (!durable::replace_file(p, QJsonDocument(j).toJson(QJsonDocument::Compact), &err)) {
        if (error)
            *error = durable::cannot_write(p, err);
        return false;
    }
    return true;
}

bool Replacement::begin(QString* error)
{
    if (begun_)
        return true;
    if (exists(path(journal_name()))) {
        if (error)
            *error = QStringLiteral("%1 中上次中断的保存尚未处理完，请重新启动程序后再试")
                         .arg(QDir::toNativeSeparators(dir_));
        return false;
    }
    for (Entry& e : entries_) {
        e.had_old = exists(path(e.name));
        // An old copy left by an earlier run is nobody's: this set's own
        // must be the only one a roll-back could bring back.
        remove_file(path(backup_name(e.name)));
    }
    if (!write_journal(false, error))
        return false;
    begun_ = journal_written_ = true;
    return true;
}

bool Replacement::install(QString* error)
{
    if (!begin(error)) {
        roll_back();
        return false;
    }
    for (const Entry& e : entries_) {
        if (e.replace && !exists(path(staging_name(e.name)))) {
            if (error)
                *error = QStringLiteral("找不到新写入的文件 %1").arg(e.name);
            roll_back();
            return false;
        }
    }
    for (const Entry& e : entries_) {
        const bool aside = !e.had_old
                           || (step(Step::MoveAside, e.name)
                               && move_over(path(e.name), path(backup_name(e.name))));
        const bool in = aside
                        && (!e.replace
                            || (step(Step::MoveIn, e.name)
                                && move_over(path(staging_name(e.name)), path(e.name))));
        if (!in) {
            if (error)
                *error = QStringLiteral("无法替换文件 %1").arg(QDir::toNativeSeparators(path(e.name)));
            roll_back();
            return false;
        }
    }
    // The moves must be on the disk before the commit that relies on them.
    int err = 0;
    if (!durable::sync_folder(dir_, &err)) {
        if (error)
            *error = durable::cannot_write(dir_, err);
        roll_back();
        return false;
    }
    return true;
}

bool Replacement::commit(QString* error)
{
    if (!write_journal(true, error)) {
        roll_back();
        return false;
    }
    return true;
}

void Replacement::finish()
{
    done_ = true;
    bool ok = true;
    for (const Entry& e : entries_)
        ok = step(Step::Finish, e.name) && remove_file(path(backup_name(e.name))) && ok;
    durable::sync_folder(dir_);
    if (ok)
        QFile::remove(path(journal_name()));
}

void Replacement::roll_back()
{
    if (done_)
        return;
    done_ = true;
    std::vector<JournalEntry> entries;
    for (const Entry& e : entries_)
        entries.push_back({e.name, e.replace, e.had_old});
    // Before the journal nothing was written or moved.
    if (!journal_written_) {
        for (const Entry& e : entries_)
            remove_staged(QDir(dir_), e.name);
        return;
    }
    if (undo(QDir(dir_), entries))
        QFile::remove(path(journal_name()));
}

Recovered recover(const QString& dir, const CommitProbe& probe, Sweep sweep)
{
    Recovered out;
    const QDir d(dir);
    // A kill while the journal itself was written leaves its temporary.
    remove_file(d.filePath(durable::temporary_name(journal_name())));
    QStringList journals;
    QStringList listed;
    if (exists(d.filePath(journal_name())))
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
        if (committed && (*committed ? complete(d, j.entries) : undo(d, j.entries))) {
            ++(*committed ? out.forward : out.back);
            QFile::remove(jp);
            continue;
        }
        out.problems << QStringLiteral("%1 中断的保存未能处理完，请确认该文件夹可以写入，然后重新启动程序")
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
