#pragma once
// The page-setup dialog of a sheet: header and footer (with their "&"
// codes), paper, orientation, margins, scale and the print options.
// QtDialogs (app/qt_dialogs.h) shows it; windows ask through Dialogs::page_setup.
#include "workbook/workbook.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const wb::PageSetup& setup, QWidget* parent = nullptr);
    wb::PageSetup result_setup() const;

private:
    wb::PageSetup base_;
    QLineEdit* header_;
    QLineEdit* footer_;
    QComboBox* paper_;
    QCheckBox* landscape_;
    QDoubleSpinBox* margins_[6];
    QSpinBox* scale_;
    QCheckBox* fit_;
    QCheckBox* gridlines_;
    QCheckBox* headings_;
    QCheckBox* center_h_;
    QCheckBox* center_v_;
    QCheckBox* bw_;
};
