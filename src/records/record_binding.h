#pragma once
// Binds the record logic to the main window's controls, found by their
// object names: the parameter boxes Text2_0..Text2_18, the frame Frame3_0
// with "确定" (CurtButton1_1), the menu items inew / isave, the button
// CurtButton2_8 "仪表参数..." and the curve chooser Combo5. Controls that
// are missing are skipped. The hidden items iedit / idel / icancel get no
// handler.
#include <QObject>
#include <array>

class QAction;
class QLineEdit;
class QWidget;
class QAbstractButton;

namespace records {

class GenParams;
class RecordLifecycle;
struct RecordControls;

struct RecordWidgets {
    std::array<QLineEdit*, 19> text2{};
    QWidget* frame = nullptr;            // Frame3_0
    QAbstractButton* ok = nullptr;       // CurtButton1_1
    QAction* inew = nullptr;
    QAction* isave = nullptr;
    QWidget* meter_button = nullptr;     // CurtButton2_8
    QWidget* curve_chooser = nullptr;    // Combo5

    static RecordWidgets find(QObject* root);
};

class RecordBinding : public QObject {
public:
    RecordBinding(const RecordWidgets& w, GenParams& params, RecordLifecycle& life,
                  QObject* parent);

    void apply(const RecordControls& c);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordWidgets w_;
    GenParams& params_;
    RecordLifecycle& life_;
};

}  // namespace records
