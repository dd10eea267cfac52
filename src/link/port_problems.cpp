/*
 * Words the reasons a port cannot be used and checks a device with stat and access before it is
 * opened. device_problem resolves the setting through device_path, then tests step by step, so the
 * first fault found is the one reported; serial_error_reason words what shows only once the
 * library tries the port. No state is kept.
 */
#include "link/port_problems.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace meter {

QString port_label(int n, const QString& device)
{
    // Each arg call fills the lowest marker left, so the device goes in last and a percent sign in
    // its name is not filled in turn.
    return QStringLiteral("通讯口%1（%2）")
        .arg(n)
        .arg(device.isEmpty() ? QStringLiteral("未设置设备") : device);
}

QString usb_label() { return QStringLiteral("USB通讯口"); }

QString device_path(const QString& device)
{
    // A slash further in does not count: serial/x becomes /dev/serial/x.
    if (device.startsWith(u'/') || device.startsWith(QLatin1String("./"))
        || device.startsWith(QLatin1String("../")))
        return device;
    return QStringLiteral("/dev/") + device;
}

std::optional<QString> device_problem(const QString& device)
{
    // An empty name would open the folder /dev itself.
    if (device.trimmed().isEmpty())
        return QStringLiteral("未设置串口设备");
    const QByteArray path = QFile::encodeName(device_path(device));
    struct stat st {};
    // stat follows symbolic links, so a link is judged by the device it points to.
    if (::stat(path.constData(), &st) != 0)
        return QStringLiteral("设备不存在");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("这是一个文件夹，不是串口设备");
    // Other character devices pass too, so nullopt does not prove a serial port.
    if (!S_ISCHR(st.st_mode))
        return QStringLiteral("不是串口设备");
    if (::access(path.constData(), R_OK | W_OK) != 0)
        return QStringLiteral("没有读写权限");
    return std::nullopt;
}

QString serial_error_reason(QSerialPort::SerialPortError e)
{
    switch (e) {
    case QSerialPort::NoError:
        return QStringLiteral("未知原因");
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("设备不存在");
    case QSerialPort::PermissionError:
        return QStringLiteral("没有权限或已被其他程序占用");
    case QSerialPort::OpenError:
        return QStringLiteral("设备已被打开");
    case QSerialPort::NotOpenError:
        return QStringLiteral("设备未打开");
    case QSerialPort::WriteError:
        return QStringLiteral("写入失败");
    case QSerialPort::ReadError:
        return QStringLiteral("读取失败");
    case QSerialPort::ResourceError:
        return QStringLiteral("设备已断开");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("设备不支持串口设置");
    case QSerialPort::TimeoutError:
        return QStringLiteral("操作超时");
    case QSerialPort::UnknownError:
        break;
    }
    // Reached by UnknownError and by any code that has no case above.
    return QStringLiteral("系统错误");
}

}  // namespace meter
