#pragma once
// A file that appears under its name only once it is whole and on the disk,
// for the files the user names (exports, prints to PDF), which may be
// written by a library that opens the file by name itself. It is written
// without a name in its folder (Linux O_TMPFILE), so that a process killed
// while writing leaves nothing behind in the user's folder; commit() syncs
// it and links it under its name. Where the folder's file system keeps no
// unnamed files (FAT, exFAT), it is written under the durable writer's
// temporary name (durable::temporary_name) instead; and a file that
// replaces another is linked under that name beside it for the moment
// before it is moved over it. A process killed then leaves
// ".~NAME.saving" in the folder; the next file opened in that folder
// removes every such leftover that no writer holds.
#include <QByteArray>
#include <QString>

namespace durable {

class PendingFile {
public:
    explicit PendingFile(QString path);
    ~PendingFile();  // what was not committed is gone
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Makes the file, empty; false with *err the system's error number (the
    // folder is missing, not writable, the name is a folder...).
    bool open(int* err = nullptr);
    const QString& path() const { return path_; }
    // The name another writer opens to write the file from its start.
    QString writer_path() const;
    // Appends bytes; false with *err.
    bool write(const QByteArray& bytes, int* err = nullptr);
    // The file's size now and its last n bytes (fewer when it is shorter).
    qint64 size() const;
    QByteArray tail(qint64 n) const;
    // Why the disk takes no more bytes of this file now: the error number of
    // a one-byte write past its end, or 0 when it takes it (the byte is taken
    // back). For a writer that failed without saying why.
    int refusal() const;
    // Syncs the file, puts it under its name (in place of the file there,
    // whose permissions it takes) and syncs the folder. On failure the old
    // file is whole and *err says why.
    bool commit(int* err = nullptr);

private:
    QString path_;
    QString temporary_;  // the named fallback; empty while unnamed
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace durable
