// SheetView: painting, pointer, keys and cell editing.
#include "workbook/sheet_paint.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook_sheet.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <functional>

using wb::CellRange;

namespace {

// The in-cell editor: Enter commits, Escape gives up.
class CellEditor : public QLineEdit {
public:
    CellEditor(QWidget* parent, std::function<void()> on_enter, std::function<void()> on_escape)
        : QLineEdit(parent), on_enter_(std::move(on_enter)), on_escape_(std::move(on_escape))
    {
        setObjectName(QStringLiteral("cell_editor"));
        setFrame(false);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) on_escape_();
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) on_enter_();
        else QLineEdit::keyPressEvent(e);
    }

private:
    std::function<void()> on_enter_, on_escape_;
};

CellRange with_merges(const Workbook& b, int s, CellRange r)
{
    for (const auto& m : b.merges(s))
        if (m.r1 <= r.r2 && m.r2 >= r.r1 && m.c1 <= r.c2 && m.c2 >= r.c1)
            r = {std::min(r.r1, m.r1), std::min(r.c1, m.c1), std::max(r.r2, m.r2), std::max(r.c2, m.c2)};
    return r;
}

}  // namespace

void SheetView::paint_canvas(QPainter& p)
{
    const QRect all(QPoint(0, 0), canvas_->size());
    p.fillRect(all, QColor(236, 236, 236));
    if (!book_) return;
    const wb::Sheet* sh = book_->sheet(sheet());
    const int hw = heading_w(), hh = heading_h();
    // The visible block.
    int r2 = top_row_, c2 = left_col_;
    for (double y = hh; r2 <= sh->row_count && y < all.height(); ++r2) y += sh->row_height(r2) * k();
    for (double x = hw; c2 <= sh->col_count && x < all.width(); ++c2) x += sh->col_width(c2) * k();
    const CellRange block{top_row_, left_col_, r2 - 1, c2 - 1};
    const wb::SheetGrid g(*sh, block, QPointF(hw, hh), k());
    wb::PaintOptions opt;
    opt.gridlines = gridlines_;
    opt.font_zoom = zoom_;
    wb::paint_block(p, *book_, sheet(), g, opt);

    const CellRange sel = with_merges(*book_, sheet(), book_->selection(sheet()));
    const CellRange vis{std::max(sel.r1, block.r1), std::max(sel.c1, block.c1),
                        std::min(sel.r2, block.r2), std::min(sel.c2, block.c2)};
    if (!vis.empty()) {
        p.save();
        p.setClipRect(QRectF(hw, hh, all.width() - hw, all.height() - hh));
        const QRectF rect = g.range_rect(sel);
        if (sel.r1 != sel.r2 || sel.c1 != sel.c2) p.fillRect(rect, QColor(0, 120, 215, 40));
        p.setPen(QPen(QColor(0, 120, 215), 2));
        p.drawRect(rect.adjusted(1, 1, -1, -1));
        p.restore();
    }
    // Headings with their stored texts.
    QFont font = p.font();
    font.setPointSizeF(9 * zoom_);
    p.setFont(font);
    const QColor face(228, 228, 228), edge(170, 170, 170), on(200, 215, 235);
    if (hh > 0)
        for (int c = block.c1; c <= block.c2; ++c) {
            const QRectF r(g.x(c), 0, g.x(c + 1) - g.x(c), hh);
            if (r.width() <= 0) continue;
            p.fillRect(r, c >= sel.c1 && c <= sel.c2 ? on : face);
            p.setPen(edge);
            p.drawRect(r);
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, book_->shown_col_heading(sheet(), c));
        }
    if (hw > 0)
        for (int r = block.r1; r <= block.r2; ++r) {
            const QRectF q(0, g.y(r), hw, g.y(r + 1) - g.y(r));
            if (q.height() <= 0) continue;
            p.fillRect(q, r >= sel.r1 && r <= sel.r2 ? on : face);
            p.setPen(edge);
            p.drawRect(q);
            p.setPen(Qt::black);
            p.drawText(q, Qt::AlignCenter, book_->shown_row_heading(sheet(), r));
        }
    if (hw > 0 && hh > 0) p.fillRect(QRect(0, 0, hw, hh), face);
}

void SheetView::canvas_press(QMouseEvent* e)
{
    canvas_->setFocus();
    const QPoint pos = e->position().toPoint() + canvas_pos();
    const int r = row_at(pos.y()), c = col_at(pos.x());
    if (r < 0 || c < 0 || (r == 0 && c == 0)) return;
    if (r == 0 || c == 0) {
        Q_EMIT heading_clicked(r, c);
        return;
    }
    commit_edit();
    if (e->modifiers() & Qt::ShiftModifier) {
        select(with_merges(*book_, sheet(), {std::min(anchor_row_, r), std::min(anchor_col_, c),
                                             std::max(anchor_row_, r), std::max(anchor_col_, c)}));
    } else {
        anchor_row_ = r;
        anchor_col_ = c;
        select(with_merges(*book_, sheet(), {r, c, r, c}));
    }
    Q_EMIT cell_clicked(r, c);
}

void SheetView::canvas_move(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint() + canvas_pos();
    const int r = row_at(pos.y()), c = col_at(pos.x());
    Q_EMIT pointer_moved(r, c, pos);
    if ((e->buttons() & Qt::LeftButton) && r > 0 && c > 0 && book_)
        select(with_merges(*book_, sheet(), {std::min(anchor_row_, r), std::min(anchor_col_, c),
                                             std::max(anchor_row_, r), std::max(anchor_col_, c)}));
}

void SheetView::canvas_double_click(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint() + canvas_pos();
    const int r = row_at(pos.y()), c = col_at(pos.x());
    if (r > 0 && c > 0) edit_cell(r, c);
}

void SheetView::canvas_wheel(QWheelEvent* e)
{
    const int steps = e->angleDelta().y() / 40;  // three rows a notch
    set_top_row(top_row_ - steps);
}

void SheetView::canvas_key(QKeyEvent* e)
{
    if (!book_) return;
    const CellRange sel = book_->selection(sheet());
    int r = sel.r1, c = sel.c1;
    switch (e->key()) {
    case Qt::Key_Up: --r; break;
    case Qt::Key_Down: ++r; break;
    case Qt::Key_Left: --c; break;
    case Qt::Key_Right: case Qt::Key_Tab: ++c; break;
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_F2:
        edit_cell(r, c);
        return;
    case Qt::Key_Delete:
        if (editable_) {
            book_->clear_range(sheet(), sel, wb::ClearWhat::Values);
            canvas_->update();
            Q_EMIT cell_edited(r, c);
        }
        return;
    default:
        if (editable_ && !e->text().isEmpty() && e->text()[0].isPrint() && edit_cell(r, c))
            editor_->setText(e->text());
        return;
    }
    r = std::clamp(r, 1, book_->row_count(sheet()));
    c = std::clamp(c, 1, book_->col_count(sheet()));
    anchor_row_ = r;
    anchor_col_ = c;
    select(with_merges(*book_, sheet(), {r, c, r, c}));
    scroll_to(r, c);
}

bool SheetView::edit_cell(int r, int c)
{
    if (!editable_ || !book_ || r < 1 || c < 1) return false;
    commit_edit();
    if (auto m = book_->merge_at(sheet(), r, c)) {
        r = m->r1;
        c = m->c1;
    }
    scroll_to(r, c);
    if (!editor_) {
        editor_ = new CellEditor(canvas_, [this] { commit_edit(); }, [this] { cancel_edit(); });
    }
    const wb::Sheet* sh = book_->sheet(sheet());
    const wb::SheetGrid g(*sh, {top_row_, left_col_, top_row_, left_col_}, QPointF(heading_w(), heading_h()), k());
    auto m = book_->merge_at(sheet(), r, c);
    editor_->setGeometry((m ? g.range_rect(*m) : g.cell_rect(r, c)).toAlignedRect());
    editor_->setText(book_->entry(sheet(), r, c));
    edit_row_ = r;
    edit_col_ = c;
    editor_->show();
    editor_->setFocus();
    editor_->selectAll();
    return true;
}

bool SheetView::editing() const { return editor_ && editor_->isVisible(); }

void SheetView::commit_edit()
{
    if (!editing()) return;
    const QString t = editor_->text();
    editor_->hide();
    canvas_->setFocus();
    if (!book_) return;
    if (t != book_->entry(sheet(), edit_row_, edit_col_)) {
        book_->set_entry(sheet(), edit_row_, edit_col_, t);
        canvas_->update();
        Q_EMIT cell_edited(edit_row_, edit_col_);
    }
}

void SheetView::cancel_edit()
{
    if (!editing()) return;
    editor_->hide();
    canvas_->setFocus();
}
