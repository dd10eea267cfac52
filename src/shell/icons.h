#pragma once
// The pictures of the main window and the login window, painted in code.
#include <QIcon>
#include <QList>
#include <QPainterPath>
#include <QPixmap>

namespace icons {

QList<QPixmap> group_icons();  // ImgLst_32: 32 x 32, Ico 1..3
// ImgLst_16: 16 x 16, Ico 1..6 is ItemIcons()(Ico - 1), a numbered disc.
// Each is painted apart, so that the navigation bar paints only those it
// shows; their digits are taken from the font when the set is made.
inline constexpr int item_icon_count = 6;
class ItemIcons {
public:
    ItemIcons();
    QPixmap operator()(int index) const;

private:
    QList<QPainterPath> digits_;
};
QPixmap desk(int width, int height);  // the desk picture Image1
// Alarm switches Image2(0..3): sound on, sound off, flashing on, flashing off.
QPixmap alarm_switch(int index);
// Mode switch Image3(0) "to automatic" and Image3(1) "to manual".
QPixmap mode_switch(int index);
// The login window's face, 492 x 223; pure red marks what is cut away.
QPixmap login_face();
// The tool bar's pictures, by button number (1 系统参数, 4 保存, 6 查询,
// 8 导出数据, 10 性能报表, 12 打印); a null icon for any other button.
// Each is drawn when first shown, at the size shown.
QIcon toolbar_icon(int button);
// The program's own icon (window icon; the desktop entry installs the same
// picture).
QIcon program_icon();

}  // namespace icons
