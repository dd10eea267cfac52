#include "platform/logo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace platform {

namespace {

// Beyond this a logo is a damaged size field, not a picture.
constexpr int kLargestSide = 4096;

// Frees everything the library allocated for one metafile.
struct WmfApi {
    wmfAPI* api = nullptr;
    ~WmfApi()
    {
        if (api)
            wmf_api_destroy(api);
    }
};

// The metafile played through libwmf's SVG device, which keeps its shapes,
// text and pictures; Qt then draws the SVG.
QByteArray wmf_to_svg(const QByteArray& bytes, QSize* size)
{
    WmfApi h;
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&h.api, flags, &options) != wmf_E_None)
        return {};
    // libwmf reads the buffer without writing it; its signature just lacks the const.
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    if (wmf_mem_open(h.api, data.data(), static_cast<long>(data.size())) != wmf_E_None)
        return {};
    // What the metafile draws, in points; at 96 dots per inch that many
    // pixels times 4/3, so the drawing keeps its proportions.
    wmfD_Rect bbox;
    if (wmf_scan(h.api, 0, &bbox) != wmf_E_None) {
        wmf_mem_close(h.api);
        return {};
    }
    const double wide = std::ceil((bbox.BR.x - bbox.TL.x) * 96.0 / 72.0 - 0.01);
    const double high = std::ceil((bbox.BR.y - bbox.TL.y) * 96.0 / 72.0 - 0.01);
    if (!(wide >= 1 && high >= 1 && wide <= kLargestSide && high <= kLargestSide)) {
        wmf_mem_close(h.api);
        return {};
    }
    const auto w = static_cast<unsigned int>(wide), hgt = static_cast<unsigned int>(high);
    wmf_svg_t* svg = WMF_SVG_GetData(h.api);
    svg->out = wmf_stream_create(h.api, nullptr);  // into memory
    svg->Description = const_cast<char*>("logo");
    svg->bbox = bbox;
    svg->width = w;
    svg->height = hgt;
    svg->flags |= WMF_SVG_INLINE_IMAGES;
    const bool played = wmf_play(h.api, 0, &bbox) == wmf_E_None;
    char* text = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(h.api, svg->out, &text, &length);
    QByteArray out = played && text ? QByteArray(text, static_cast<qsizetype>(length)) : QByteArray();
    wmf_mem_close(h.api);
    *size = QSize(static_cast<int>(w), static_cast<int>(hgt));
    return out;
}

}  // namespace

QImage read_wmf(const QByteArray& bytes, qreal scale)
{
    QSize size;
    const QByteArray svg = wmf_to_svg(bytes, &size);
    if (svg.isEmpty())
        return {};
    // Qt's SVG plug-in draws it: the SVG library loads with the first
    // metafile, not at every start.
    QBuffer buffer;
    buffer.setData(svg);
    QImageReader reader(&buffer, "svg");
    reader.setScaledSize((QSizeF(size) * scale).toSize());
    return reader.read();
}

QImage read_logo(const QString& home)
{
    const QDir dir(home);
    for (const char* name : {"logo.png", "logo.svg", "logo.wmf"}) {
        const QString path = dir.filePath(QLatin1String(name));
        if (!QFile::exists(path))
            continue;
        QImage img(path);
        if (img.isNull() && std::strcmp(name, "logo.wmf") == 0) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                img = read_wmf(f.readAll());
        }
        if (!img.isNull())
            return img;
    }
    return {};
}

}  // namespace platform
