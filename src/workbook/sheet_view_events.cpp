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
    // Enter and Escape are kept from QLineEdit, which would let them go on to the canvas, its
    // parent: there canvas_key() takes Enter as a request to edit.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) on_escape_();
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) on_enter_();
        else QLineEdit::keyPressEvent(e);
    }

private:
    std::function<void()> on_enter_, on_escape_;
};

}  // namespace

void SheetView::canvas_press(QMouseEvent* e)
{
    canvas_->setFocus();
    const QPoint pos = e->position().toPoint() + canvas_pos();
    const int r = row_at(pos.y()), c = col_at(pos.x());
    // Without a book row_at() gives -1, so *book_ is valid further down.
    if (r < 0 || c < 0 || (r == 0 && c == 0)) return;
    if (r == 0 || c == 0) {
        Q_EMIT heading_clicked(r, c);
        return;
    }
    commit_edit();
    // The anchor stays put, so one Shift click after another stretches from the same cell: anchor
    // (5, 3) and a click on (2, 4) select rows 2 to 5 and columns 3 to 4, widened to whole merges.
    if (e->modifiers() & Qt::ShiftModifier) {
        select(wb::with_merges(*book_, sheet(), {std::min(anchor_row_, r), std::min(anchor_col_, c),
                                             std::max(anchor_row_, r), std::max(anchor_col_, c)}));
    } else {
        anchor_row_ = r;
        anchor_col_ = c;
        select(wb::with_merges(*book_, sheet(), {r, c, r, c}));
    }
    Q_EMIT cell_clicked(r, c);
}

void SheetView::canvas_move(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint() + canvas_pos();
    const int r = row_at(pos.y()), c = col_at(pos.x());
    Q_EMIT pointer_moved(r, c, pos);
    // Off the cells a coordinate is 0 or -1, and a drag leaves the selection as it was. A slot of
    // pointer_moved may have taken the book away, hence the test after it.
    if ((e->buttons() & Qt::LeftButton) && r > 0 && c > 0 && book_)
        select(wb::with_merges(*book_, sheet(), {std::min(anchor_row_, r), std::min(anchor_col_, c),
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
    // A notch is 120 units. Turning up gives a positive delta and lowers the top row; one notch
    // from row 2 asks for -1, which set_top_row() makes 1.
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
            // One signal, for the top left cell, stands for the whole cleared range.
            Q_EMIT cell_edited(r, c);
        }
        return;
    default:
        // edit_cell() comes last in the test: it makes editor_ if need be and fills in the old
        // entry, which the typed character then replaces.
        if (editable_ && !e->text().isEmpty() && e->text()[0].isPrint() && edit_cell(r, c))
            editor_->setText(e->text());
        return;
    }
    r = std::clamp(r, 1, book_->row_count(sheet()));
    c = std::clamp(c, 1, book_->col_count(sheet()));
    anchor_row_ = r;
    anchor_col_ = c;
    select(wb::with_merges(*book_, sheet(), {r, c, r, c}));
    scroll_to(r, c);
}

bool SheetView::edit_cell(int r, int c)
{
    if (!editable_ || !book_ || r < 1 || c < 1) return false;
    // Has to come before edit_row_ and edit_col_ are overwritten, as they say where the earlier
    // text goes.
    commit_edit();
    if (auto m = book_->merge_at(sheet(), r, c)) {
        r = m->r1;
        c = m->c1;
    }
    // Scrolls before the geometry is taken: the grid below starts at the top row and left column
    // as they are then.
    scroll_to(r, c);
    if (!editor_) {
        editor_ = new CellEditor(canvas_, [this] { commit_edit(); }, [this] { cancel_edit(); });
    }
    const wb::Sheet* sh = book_->sheet(sheet());
    const wb::SheetGrid g(*sh, {top_row_, left_col_, top_row_, left_col_}, QPointF(heading_w(), heading_h()), k());
    auto m = book_->merge_at(sheet(), r, c);
    // The editor is a child of the canvas, so this rectangle needs no canvas_pos(); over a merge
    // it covers the whole block.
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
    // Hidden before the book is written: if set_entry() reports back through book_changed(),
    // editing() is already false and no second commit or cancel can start.
    editor_->hide();
    canvas_->setFocus();
    if (!book_) return;
    if (t != book_->entry(sheet(), edit_row_, edit_col_)) {
        book_->set_entry(sheet(), edit_row_, edit_col_, t);
        Q_EMIT cell_edited(edit_row_, edit_col_);
    }
}

void SheetView::cancel_edit()
{
    if (!editing()) return;
    editor_->hide();
    canvas_->setFocus();
}
