#include "platform/logo.h"

#include "platform/shared_library.h"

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

// libwmf's functions, bound when the first metafile is read: few homes
// hold one, and the library need not load at every start.
#define GENTEST_WMF_FUNCTIONS(X)                                                                  \
    X(wmf_api_create) X(wmf_api_destroy) X(wmf_svg_function) X(wmf_mem_open) X(wmf_mem_close) \
    X(wmf_scan) X(wmf_play) X(wmf_stream_create) X(wmf_stream_destroy)

struct Wmf {
    GENTEST_WMF_FUNCTIONS(GENTEST_LIBRARY_POINTER)
};

const Wmf* wmf()
{
    static SharedLibrary lib(GENTEST_WMF_LIB);
    static Wmf api;
    static const bool bound = lib.open() GENTEST_WMF_FUNCTIONS(GENTEST_LIBRARY_BIND);
    return bound ? &api : nullptr;
}

struct WmfApi {
    const Wmf& lib;
    wmfAPI* api = nullptr;
    ~WmfApi()
    {
        if (api)
            lib.wmf_api_destroy(api);  // frees everything the library allocated
    }
};

// The metafile played through libwmf's SVG device, which keeps its shapes,
// text and pictures; Qt then draws the SVG.
QByteArray wmf_to_svg(const QByteArray& bytes, QSize* size)
{
    const Wmf* lib = wmf();
    if (!lib)
        return {};
    const Wmf& lw = *lib;
    WmfApi h{lw};
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = lw.wmf_svg_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (lw.wmf_api_create(&h.api, flags, &options) != wmf_E_None)
        return {};
    // libwmf reads the buffer without writing it; its signature just lacks the const.
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    if (lw.wmf_mem_open(h.api, data.data(), static_cast<long>(data.size())) != wmf_E_None)
        return {};
    // What the metafile draws, in points; at 96 dots per inch that many
    // pixels times 4/3, so the drawing keeps its proportions.
    wmfD_Rect bbox;
    if (lw.wmf_scan(h.api, 0, &bbox) != wmf_E_None) {
        lw.wmf_mem_close(h.api);
        return {};
    }
    const double wide = std::ceil((bbox.BR.x - bbox.TL.x) * 96.0 / 72.0 - 0.01);
    const double high = std::ceil((bbox.BR.y - bbox.TL.y) * 96.0 / 72.0 - 0.01);
    if (!(wide >= 1 && high >= 1 && wide <= kLargestSide && high <= kLargestSide)) {
        lw.wmf_mem_close(h.api);
        return {};
    }
    const auto w = static_cast<unsigned int>(wide), hgt = static_cast<unsigned int>(high);
    wmf_svg_t* svg = WMF_SVG_GetData(h.api);
    svg->out = lw.wmf_stream_create(h.api, nullptr);  // into memory
    svg->Description = const_cast<char*>("logo");
    svg->bbox = bbox;
    svg->width = w;
    svg->height = hgt;
    svg->flags |= WMF_SVG_INLINE_IMAGES;
    const bool played = lw.wmf_play(h.api, 0, &bbox) == wmf_E_None;
    char* text = nullptr;
    unsigned long length = 0;
    lw.wmf_stream_destroy(h.api, svg->out, &text, &length);
    QByteArray out = played && text ? QByteArray(text, static_cast<qsizetype>(length)) : QByteArray();
    lw.wmf_mem_close(h.api);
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
