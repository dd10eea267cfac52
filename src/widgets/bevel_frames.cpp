#include "widgets/bevel_frames.h"

#include "widgets/paint_helpers.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace {
const QString k_name = QStringLiteral("bevel_frames");
}

BevelFrames::BevelFrames(QWidget* container) : QObject(container), container_(container)
{
    setObjectName(k_name);
    container->installEventFilter(this);
}

BevelFrames& BevelFrames::on(QWidget* container)
{
    if (auto* f = container->findChild<BevelFrames*>(k_name, Qt::FindDirectChildrenOnly))
        return *f;
    return *new BevelFrames(container);  // owned by the container
}

void BevelFrames::draw(QWidget* ctl, int width, int style, int many)
{
    if (!ctl || ctl->parentWidget() != container_)
        return;
    bool kept = false;
    for (const Frame& f : frames_)
        kept = kept || (f.ctl == ctl && f.width == width && f.style == style && f.many == many);
    if (!kept)
        frames_.push_back({ctl, width, style, many});
    // Switches the control's own frame off, as the rings stand for it.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter none(&scratch);
    draw_3d_frame(none, ctl, width, style, many);
    const int reach = std::max(width + 1, 1) + 1;
    container_->update(ctl->geometry().adjusted(-reach, -reach, reach, reach));
}

bool BevelFrames::eventFilter(QObject* watched, QEvent* event)
{
    // The container's own painting comes after this and its children after
    // that, so the rings lie under both, as lines drawn on the surface do.
    if (watched == container_ && event->type() == QEvent::Paint && !frames_.empty()) {
        QPainter p(container_);
        for (const Frame& f : frames_)
            if (f.ctl && !f.ctl->isHidden())
                draw_3d_frame(p, f.ctl->geometry(), f.width, f.style, f.many);
    }
    return QObject::eventFilter(watched, event);
}

void keep_3d_frame(QWidget* ctl, int width, int style, int many)
{
    if (ctl && ctl->parentWidget())
        BevelFrames::on(ctl->parentWidget()).draw(ctl, width, style, many);
}
