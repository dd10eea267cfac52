#include "platform/file_set.h"

#include "platform/durable_file.h"
#include "platform/file_set_settle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace fileset {

using namespace settle;

namespace {

const QString k_prefix = QStringLiteral(".~");
const QString k_saving = QStringLiteral(".saving");
const QString k_old = QStringLiteral(".old");
const QString k_journal = QStringLiteral(".journal");

bool exists(const QString& p) { return QFileInfo::exists(p); }

bool remove_file(const QString& p) { return !exists(p) || QFile::remove(p); }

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
    if (present(path(journal_name()))) {
        if (error)
            *error = QStringLiteral("%1 中上次中断的保存尚未处理完，请重新启动程序后再试")
                         .arg(QDir::toNativeSeparators(dir_));
        return false;
    }
    // A set replaces and removes regular files only, and its work files are
    // regular files of its own: a folder, link, pipe or device under any of
    // these names is refused before anything is written, since no step
    // could move it, remove it or write into it safely.
    for (const Entry& e : entries_) {
        const QString staged = staging_name(e.name);
        for (const QString& n : {e.name, staged, durable::temporary_name(staged), backup_name(e.name)}) {
            if (const QString why = durable::irregular(path(n)); !why.isEmpty()) {
                if (error)
                    *error = why + QStringLiteral("，请将它移走后重试");
                return false;
            }
        }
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
    // Before the journal nothing was written or moved, and what stood under
    // a staging name that is no file refused the set: it is left alone.
    if (!journal_written_) {
        for (const Entry& e : entries_) {
            const QString staged = staging_name(e.name);
            for (const QString& n : {durable::temporary_name(staged), staged})
                if (kind(path(n)) == Kind::Regular)
                    QFile::remove(path(n));
        }
        return;
    }
    if (undo(QDir(dir_), entries, nullptr))
        QFile::remove(path(journal_name()));
}

}  // namespace fileset
