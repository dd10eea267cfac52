/*
 * Builds a form from a page setup and reads the edited values back as a new one. The constructor
 * fills the controls from the setup it is given, and result_setup overlays their current values on
 * the setup kept in base_. The dialog itself applies nothing: OK and Cancel merely close it, and
 * the caller asks for the result. The two functions mirror each other, so a setting added to one
 * needs its counterpart in the other.
 */
#include "workbook/page_setup_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QCheckBox* check(QWidget* parent, const char* name, const QString& text, bool on)
{
    auto* b = new QCheckBox(text, parent);
    // The object name lets a control be found from outside by findChild, so renaming one breaks
    // such a lookup.
    b->setObjectName(QString::fromLatin1(name));
    b->setChecked(on);
    return b;
}

}  // namespace

PageSetupDialog::PageSetupDialog(const wb::PageSetup& setup, QWidget* parent)
    : QDialog(parent), base_(setup)
{
    setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout;
    header_ = new QLineEdit(setup.header, this);
    header_->setObjectName(QStringLiteral("header"));
    footer_ = new QLineEdit(setup.footer, this);
    footer_->setObjectName(QStringLiteral("footer"));
    form->addRow(QStringLiteral("页眉"), header_);
    form->addRow(QStringLiteral("页脚"), footer_);
    paper_ = new QComboBox(this);
    paper_->setObjectName(QStringLiteral("paper"));
    const std::pair<const char*, int> papers[] = {
        {"A4", wb::PaperA4}, {"A3", wb::PaperA3}, {"A5", wb::PaperA5}, {"B5", wb::PaperB5}, {"Letter", wb::PaperLetter}};
    for (const auto& [name, code] : papers) paper_->addItem(QString::fromLatin1(name), code);
    // The paper code travels as the item's data and is what result_setup reads. A code not among
    // the five gets an entry of its own, labelled with its number: findData gives -1, the new item
    // makes the count 6, and index 5 is selected. The paper thus survives an OK by a user who
    // never touched the box.
    const int at = paper_->findData(setup.paper);
    if (at < 0) paper_->addItem(QStringLiteral("%1").arg(setup.paper), setup.paper);
    paper_->setCurrentIndex(at < 0 ? paper_->count() - 1 : at);
    form->addRow(QStringLiteral("纸张"), paper_);
    landscape_ = check(this, "landscape", QStringLiteral("横向"), setup.landscape);
    form->addRow(QString(), landscape_);

    auto* margins = new QGridLayout;
    // Values, names and labels run in one order, left, right, top, bottom, header, footer, and
    // margins_ takes its indices from it. result_setup writes back by the same order, so a change
    // here must be made there too.
    const double values[6] = {setup.margin_left, setup.margin_right, setup.margin_top,
                              setup.margin_bottom, setup.margin_header, setup.margin_footer};
    const char* names[6] = {"margin_left", "margin_right", "margin_top", "margin_bottom", "margin_header", "margin_footer"};
    const QString labels[6] = {QStringLiteral("左"), QStringLiteral("右"), QStringLiteral("上"),
                               QStringLiteral("下"), QStringLiteral("页眉"), QStringLiteral("页脚")};
    for (int i = 0; i < 6; ++i) {
        margins_[i] = new QDoubleSpinBox(this);
        margins_[i]->setObjectName(QString::fromLatin1(names[i]));
        // The spin box holds its value to this range and to two decimals, so a margin of 0.756
        // shows, and is returned, as 0.76. Range and decimals are set before the value because
        // setValue applies those in force at the time.
        margins_[i]->setRange(0, 20);
        margins_[i]->setDecimals(2);
        margins_[i]->setSingleStep(0.1);
        margins_[i]->setValue(values[i]);
        // Two margins to a row, each a label and its box: i = 3 gives row 1, with the label in
        // column 2 and the box in column 3.
        margins->addWidget(new QLabel(labels[i], this), i / 2, (i % 2) * 2);
        margins->addWidget(margins_[i], i / 2, (i % 2) * 2 + 1);
    }
    form->addRow(QStringLiteral("页边距(英寸)"), margins);
    scale_ = new QSpinBox(this);
    scale_->setObjectName(QStringLiteral("scale"));
    // A stored scale outside 10 to 400 is brought to the nearer end by setValue.
    scale_->setRange(10, 400);
    scale_->setSuffix(QStringLiteral(" %"));
    scale_->setValue(setup.scale);
    form->addRow(QStringLiteral("缩放比例"), scale_);
    fit_ = check(this, "fit", QStringLiteral("调整为一页宽"), setup.fit_to_width);
    gridlines_ = check(this, "gridlines", QStringLiteral("打印网格线"), setup.gridlines);
    headings_ = check(this, "headings", QStringLiteral("打印行号列标"), setup.headings);
    center_h_ = check(this, "center_h", QStringLiteral("水平居中"), setup.center_h);
    center_v_ = check(this, "center_v", QStringLiteral("垂直居中"), setup.center_v);
    bw_ = check(this, "bw", QStringLiteral("单色打印"), setup.black_white);
    for (QCheckBox* b : {fit_, gridlines_, headings_, center_h_, center_v_, bw_}) form->addRow(QString(), b);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Making the layout with the dialog as parent installs it; the form, created without a parent,
    // passes to it in addLayout.
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(buttons);
}

wb::PageSetup PageSetupDialog::result_setup() const
{
    // Starting from base_ keeps whatever the setup holds that has no control here. base_ is not
    // changed, so this can be called repeatedly.
    wb::PageSetup p = base_;
    p.header = header_->text();
    p.footer = footer_->text();
    p.paper = paper_->currentData().toInt();
    p.landscape = landscape_->isChecked();
    // Pointers into p, in the order in which the constructor filled margins_.
    double* out[6] = {&p.margin_left, &p.margin_right, &p.margin_top,
                      &p.margin_bottom, &p.margin_header, &p.margin_footer};
    for (int i = 0; i < 6; ++i) *out[i] = margins_[i]->value();
    p.scale = scale_->value();
    p.fit_to_width = fit_->isChecked();
    p.gridlines = gridlines_->isChecked();
    p.headings = headings_->isChecked();
    p.center_h = center_h_->isChecked();
    p.center_v = center_v_->isChecked();
    p.black_white = bw_->isChecked();
    return p;
}
