#pragma once
// The record browser opened on a home with records of chosen dates, and the
// mouse on its tree as the user gives it.
#include "records/record_browser_window.h"
#include "record_fixture.h"

#include <QCoreApplication>
#include <QTreeWidget>
#include <QtTest/QTest>

inline QString key_of(const QTreeWidgetItem* it) { return it ? it->data(0, Qt::UserRole).toString() : QString(); }

// The keys of the highlighted nodes.
inline QStringList highlighted(const RecordBrowserWindow& w)
{
    QStringList out;
    for (const QTreeWidgetItem* it : w.SSTree1->selectedItems())
        out << key_of(it);
    return out;
}

// A press on a node, as the user gives it: the node scrolled into view
// (its date nodes opened), then the mouse.
inline void press_node(RecordBrowserWindow& w, const QString& key, Qt::MouseButton b)
{
    QTreeWidgetItem* it = w.node(key);
    ASSERT_NE(it, nullptr) << qPrintable(key);
    w.SSTree1->scrollToItem(it);
    QTest::mouseClick(w.SSTree1->viewport(), b, {}, w.SSTree1->visualItemRect(it).center());
    QCoreApplication::processEvents();  // the press is handled after the tree's own
}

class RecordBrowserTest : public RecordLoadTest {
protected:
    // A record saved on a date, its steady-state book naming it.
    void saved(const QString& serial, const char* y, const char* m, const char* d)
    {
        s->lifecycle.data_new();
        s->books.steady_book.set_text(1, 2, 2, serial);
        save_record(serial);
        ASSERT_TRUE(db.exec("UPDATE fdj SET nian = ?, yue = ?, ri = ? WHERE bianhao = ?",
                            {y, m, d, serial}));
    }
    std::unique_ptr<RecordBrowserWindow> open()
    {
        auto w = std::make_unique<RecordBrowserWindow>(*s, db);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        dialogs_.clear();
        return w;
    }
    void press(RecordBrowserWindow& w, const QString& key, Qt::MouseButton b) { press_node(w, key, b); }
    QString shown(const RecordBrowserWindow& w) { return w.books[0].text(1, 2, 2); }
};

