/*
 * Carries the waveform windows' requests to the meter and supplies their shared helpers for status
 * text, retry prompts, export paths and stored numbers. Each read takes the station from the host
 * at that moment, so a change in the box applies from the next request.
 */
#include "waveform/wave_link.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace waveform {

// The host function must be set and return a book; neither is checked here.
Workbook& WaveHost::data() const
{
    return *data_book();
}

Workbook& WaveHost::log() const
{
    return *rt_log();
}

WaveLink::WaveLink(const QString& window, WaveHost host)
    : ep_(meter::LinkEndpoint::for_window(window)), host_(std::move(host))
{
}

std::uint8_t WaveLink::station() const
{
    // A host without a station box gets station 1.
    return meter::station_byte(host_.station_text ? host_.station_text() : QStringLiteral(" 1"));
}

meter::ReadResult WaveLink::read(int reg, int tp, int reg_c)
{
    // The count is narrowed to one byte, so reg_c must not exceed 255.
    return ep_.TX(station(), reg, static_cast<std::uint8_t>(tp), static_cast<std::uint8_t>(reg_c));
}

meter::ReadResult WaveLink::read_block(int reg, int tp, int reg_c, int values, const QString& failure)
{
    for (;;) {
        meter::ReadResult r = read(reg, tp, reg_c);
        ep_.link().reset_failures();
        // A reply with too few values is treated like a failed one. There is no limit on attempts;
        // only Cancel ends the loop.
        if (r.ok && r.size() >= values) return r;
        if (!ask_retry(failure)) return meter::ReadResult{};
    }
}

bool WaveLink::write(int reg, int value)
{
    // The station box is checked here too, so a bad text fails the job
    // before anything is sent.
    (void)station();
    return ep_.para_set(reg, value, 2);
}

void WaveLink::status(const QString& text) const
{
    if (host_.status) host_.status(text);
}

void WaveLink::end_status(const QString& title, bool ok) const
{
    status(title + (ok ? QStringLiteral("成功!") : QStringLiteral("通讯失败!")));
}

bool ask_retry(const QString& text)
{
    return dialogs().message(text, Buttons::RetryCancel, Icon::None, QStringLiteral("提示"))
           == Answer::Retry;
}

QString export_dir()
{
    const QString p = app().export_path;
    if (p.isEmpty()) return QDir::homePath();
    const QFileInfo fi(p);
    // For a file this is its folder, even if the file is gone: /data/out/a.csv gives /data/out.
    return fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath();
}

QString export_proposal(const QString& name)
{
    // QDir leaves an absolute name unchanged, so name should be a bare file name.
    return QDir(export_dir()).filePath(name);
}

QString value_text(float v)
{
    if (v == 0.0f) return QStringLiteral("0");
    return fmt::single_text(v);
}

}  // namespace waveform
