#include "widgets/app_style.h"

#include <QApplication>
#include <qdrawutil.h>
#include <QGroupBox>
#include <QImageReader>
#include <QStyleOption>

namespace widgets {

namespace {

const QString kImages = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");

// Fusion's room between a titled group box's top and its frame.
constexpr int kGroupBoxTopMargin = 3;

// The arrow pictures Qt's common style puts in these icons, in its order.
QIcon extension_icon(bool vertical)
{
    static const char* const horizontal[] = {"toolbar-ext-h-8.png", "toolbar-ext-h-16.png",
                                             "toolbar-ext-h-32.png"};
    static const char* const upright[] = {"toolbar-ext-v-5.png", "toolbar-ext-v-10.png",
                                          "toolbar-ext-v-20.png"};
    QIcon icon;
    for (const char* file : vertical ? upright : horizontal) {
        const QImage image = read_png(kImages + QLatin1String(file));
        if (image.isNull())
            return {};
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

QImage read_png(const QString& path)
{
    QImageReader reader(path, "png");
    // With a format given and detection off, the reader goes straight to
    // Qt's own PNG reader instead of asking each plug-in.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

AppStyle::AppStyle(QStyle* fusion) : QProxyStyle(fusion) {}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* data) const
{
    if (hint == SH_Widget_Animation_Duration)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    const bool rtl = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    const bool vertical = icon == SP_ToolBarVerticalExtensionButton;
    if ((icon == SP_ToolBarHorizontalExtensionButton && !rtl) || vertical) {
        QIcon& made = extension_[vertical ? 1 : 0];
        if (made.isNull())
            made = extension_icon(vertical);
        if (!made.isNull())
            return made;
    }
    const int button = icon == SP_TitleBarCloseButton || icon == SP_DockWidgetCloseButton ? 0
                       : icon == SP_TitleBarNormalButton                               ? 1
                       : icon == SP_TitleBarMinButton                                  ? 2
                                                                                       : -1;
    if (button >= 0) {
        QIcon& made = pane_button_[button];
        if (made.isNull())
            made = QProxyStyle::standardIcon(icon, option, widget);
        return made;
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (group_frame_.isNull())
        group_frame_ = QPixmap::fromImage(read_png(kImages + QLatin1String("fusion_groupbox.png")));
    if (group_frame_.isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // As Fusion draws it: the frame starts below the title, or near the top
    // of a box that has neither a title nor a check box.
    int top = kGroupBoxTopMargin;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    if (!box || box->isCheckable() || !box->title().isEmpty())
        top += qMax(proxy()->pixelMetric(PM_ExclusiveIndicatorHeight),
                    option->fontMetrics.height());
    qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), group_frame_);
}

void install_app_style()
{
    QStyle* current = QApplication::style();
    if (!current || current->name() != QLatin1String("fusion"))
        return;
    QApplication::setStyle(new AppStyle(current));
}

}  // namespace widgets
