#include "records/record_files.h"

#include "platform/home.h"

#include <QDir>

namespace records {

QString record_folder(const QString& home)
{
    return QDir(home).filePath(QLatin1String(kRecordFolder));
}

bool serial_usable(const QString& serial, QString* error)
{
    // The serial itself is checked, not the glued name: "A1." is a fine
    // serial even though "dA1..vts" holds two dots in a row.
    if (serial.isEmpty() || home::is_safe_name(serial))
        return true;
    if (error) {
        QString shown = serial;
        for (QChar& c : shown)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                c = u'?';
        *error = QStringLiteral("产品编号“%1”不能用作文件名（不可含有 / 、\\、.. 或控制字符），"
                                "请修改后重试！")
                     .arg(shown);
    }
    return false;
}

QString record_file(const QString& home, const QString& prefix, const QString& serial,
                    QString* error)
{
    if (!serial_usable(serial, error))
        return {};
    return QDir(record_folder(home)).filePath(prefix + serial + QStringLiteral(".vts"));
}

}  // namespace records
