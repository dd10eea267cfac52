#include "platform/file_set.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QUuid>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace fileset {

namespace {

const QString k_prefix = QStringLiteral(".~");
const QString k_saving = QStringLiteral(".saving");
const QString k_old = QStringLiteral(".old");
const QString k_journal = QStringLiteral(".journal");

QString journal_name(const QString& token) { return k_prefix + token + k_journal; }

bool exists(const QString& p) { return QFileInfo::exists(p); }

// POSIX rename replaces the target in one step.
bool move_over(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool remove_file(const QString& p) { return !exists(p) || QFile::remove(p); }

// The renames must be on the disk before the commit that relies on them.
void sync_dir(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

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
        ok = remove_file(d.filePath(staging_name(it->name))) && ok;
    }
    sync_dir(d.path());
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
        ok = remove_file(d.filePath(backup_name(e.name))) && ok;
    }
    sync_dir(d.path());
    return ok;
}

}  // namespace

QString staging_name(const QString& name) { return k_prefix + name + k_saving; }
QString backup_name(const QString& name) { return k_prefix + name + k_old; }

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
    QSaveFile f(path(journal_name(token_)));
    if (!step(committed ? Step::Commit : Step::Journal, {}) || !f.open(QIODevice::WriteOnly)
        || f.write(QJsonDocument(j).toJson(QJsonDocument::Compact)) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(f.fileName()));
        return false;
    }
    sync_dir(dir_);
    return true;
}

bool Replacement::install(QString* error)
{
    for (Entry& e : entries_) {
        e.had_old = exists(path(e.name));
        // An old copy left by an earlier run is nobody's: this set's own
        // must be the only one a roll-back could bring back.
        remove_file(path(backup_name(e.name)));
        if (e.replace && !exists(path(staging_name(e.name)))) {
            if (error)
                *error = QStringLiteral("找不到新写入的文件 %1").arg(e.name);
            roll_back();
            return false;
        }
    }
    if (!write_journal(false, error)) {
        roll_back();
        return false;
    }
    journal_written_ = true;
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
    sync_dir(dir_);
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
    sync_dir(dir_);
    if (ok)
        QFile::remove(path(journal_name(token_)));
}

void Replacement::roll_back()
{
    if (done_)
        return;
    done_ = true;
    std::vector<JournalEntry> entries;
    for (const Entry& e : entries_)
        entries.push_back({e.name, e.replace, e.had_old});
    // Before the journal nothing was moved: only the staged files exist.
    if (!journal_written_) {
        for (const Entry& e : entries_)
            remove_file(path(staging_name(e.name)));
        return;
    }
    if (undo(QDir(dir_), entries))
        QFile::remove(path(journal_name(token_)));
}

Recovered recover(const QString& dir, const CommitProbe& probe)
{
    Recovered out;
    const QDir d(dir);
    QSet<QString> owned;  // work files of the sets left unsettled
    bool sweep = true;
    const QStringList journals = d.entryList({k_prefix + QStringLiteral("*") + k_journal},
                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& jn : journals) {
        QFile f(d.filePath(jn));
        const QJsonObject j =
            f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
        f.close();
        std::vector<JournalEntry> entries;
        bool readable = j.value("format").toInt() == 1;
        for (const QJsonValue& v : j.value("files").toArray()) {
            const QJsonObject o = v.toObject();
            JournalEntry e{o.value("name").toString(), o.value("action").toString() != "remove",
                           o.value("had_old").toBool()};
            readable = readable && plain_name(e.name);
            entries.push_back(e);
        }
        if (!readable) {
            // Without its list nothing around it can be judged: leave all.
            out.problems << QStringLiteral("无法读取 %1").arg(QDir::toNativeSeparators(f.fileName()));
            sweep = false;
            continue;
        }
        std::optional<bool> committed;
        if (j.value("commit").toString() == QLatin1String("journal"))
            committed = j.value("state").toString() == QLatin1String("committed");
        else if (probe)
            committed = probe(j.value("token").toString());
        if (committed && (*committed ? complete(d, entries) : undo(d, entries))) {
            ++(*committed ? out.forward : out.back);
            QFile::remove(f.fileName());
            continue;
        }
        out.problems << QStringLiteral("%1 中断的保存未能处理完").arg(QDir::toNativeSeparators(dir));
        for (const JournalEntry& e : entries)
            owned << staging_name(e.name) << backup_name(e.name);
    }
    if (!sweep)
        return out;
    const QStringList work = d.entryList({k_prefix + QStringLiteral("*")},
                                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : work) {
        if (n.endsWith(k_journal) || !is_work_file(n) || owned.contains(n))
            continue;
        if (QFile::remove(d.filePath(n)))
            ++out.strays;
    }
    return out;
}

}  // namespace fileset
