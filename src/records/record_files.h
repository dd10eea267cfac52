#pragma once
// The record files: six workbook files per record in the folder "qx97" of
// the home, each named by a prefix, the serial number as typed and ".vts".
#include <QString>
#include <array>

namespace records {

constexpr const char* kRecordFolder = "qx97";

// The prefixes in the order a save writes them: data_book, alarm_log,
// rt_log, the performance report, steady_book, tran_book.
constexpr std::array<const char*, 6> kSaveOrder = {"wp", "a", "qx", "bg", "d", "s"};
// The order a delete removes them.
constexpr std::array<const char*, 6> kDeleteOrder = {"d", "s", "bg", "wp", "a", "qx"};

QString record_folder(const QString& home);

// Whether a serial number may become part of the record's file names: no
// path separator, no "..", no NUL or other control character. An empty
// serial is allowed (the files are then named by the prefix alone). On
// refusal *error holds the message to show.
bool serial_usable(const QString& serial, QString* error = nullptr);

// The path of one record file; empty (and *error set) when the serial is not
// usable. Every place that names a record file goes through here.
QString record_file(const QString& home, const QString& prefix, const QString& serial,
                    QString* error = nullptr);

}  // namespace records
