#pragma once
// 查看曲线 window, object name frm_qx
// The curve viewer "查看曲线": one sudden-load curve of the record large,
// with its rated-value and tolerance lines, phase switches, a read-out of
// the pointer's value and time, zoom undo, and a print of the curve with
// its result rows. The chart picture for the print is rendered off-screen.
#include "perfreport/curve_model.h"
#include "workbook/workbook.h"
#include "widgets/chart_axes.h"

#include <QDialog>
#include <array>

class QChart;
class QChartView;
class QCheckBox;
class QLabel;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QPushButton;
class QFrame;
class ReadoutTable;

namespace perfreport {

// The parts of the viewer's chart, built alike on screen and for print.
struct ViewerChart {
    LabelAxis* ax = nullptr;  // time of the points
    LabelAxis* ay = nullptr;
    std::array<EdgedCurve, 4> curves{};
    QList<QGraphicsSimpleTextItem*> line_labels;  // of the reference lines
};
ViewerChart build_viewer_chart(QChart* chart, const CurveModel& m);

// The record's books the viewer reads. perfreport/install.cpp fills it from
// the record session; tests fill it with books of their own.
struct ViewerBooks {
    const Workbook* tran = nullptr;
    const Workbook* print = nullptr;  // sheet names and the print layout
    const Workbook* data = nullptr;
    int data_sheet = 1;
    QString genset_no;  // Text2(18)
};

class CurveViewer : public QDialog {
    Q_OBJECT
public:
    explicit CurveViewer(ViewerBooks books, QWidget* parent = nullptr);

    const CurveModel& model() const { return model_; }
    // Which curves are drawn (subsets 0..3).
    bool subset_drawn(int i) const;
    QChart* chart() const { return chart_; }

    void Check1_Click(int index);
    // Builds the print book of the current sheet; Command1 prints it.
    Workbook print_book_for(int s) const;
    void Command1_Click();
    void Command2_Click();
    // The read-out at a graph position (value y, point abscissa x).
    void read_out(double x, double y);
    QString readout_text() const;

    QChartView* Pego1 = nullptr;
    QFrame* Frame1 = nullptr;
    std::array<QCheckBox*, 4> Check1{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    const ViewerChart& parts() const { return parts_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void build_chart();
    QImage render_chart(QSizeF size, qreal scale) const;
    ViewerBooks books_;
    CurveModel model_;
    QChart* chart_ = nullptr;
    std::array<QLineSeries*, 4> series_{};
    ViewerChart parts_;
    ReadoutTable* readout_ = nullptr;
    bool reticking_ = false;
};

}  // namespace perfreport
