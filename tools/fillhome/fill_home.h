#pragma once
// A home with many records, the way years of use leave it: one record saved
// through the program's own save (its row of fdj and its six workbooks in
// "qx97"), then as many more rows as asked, each with its own serial number
// and date and its six files hard-linked to the first record's, so a home of
// 100,000 records takes little room on disk.
#include <QDate>
#include <QString>

namespace fillhome {

struct Options {
    QString home;        // prepared from the factory files when empty
    int records = 100;   // rows of fdj (and record file sets) in the end
    int per_day = 20;    // records per day, going back one day at a time
    QDate newest;        // the date of the newest records; today when null
};

// The serial number of record i, 1 for the oldest up to `records` for the
// newest: "GF" and six digits, so text order is age order.
QString serial(int i);

// Fills an empty record table; false with the reason. Needs a
// QApplication (the first record is saved by the main window).
bool fill(const Options& o, QString* error);

}  // namespace fillhome
