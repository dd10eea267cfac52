#pragma once
// What the report windows use of the main window, as plain hooks, so that
// they can be built and tested without it. reports/install.cpp builds one
// from MainWindow. (The busy state is each window's job handle.)
#include "platform/app_state.h"

#include <QString>
#include <functional>

namespace reports {

struct ReportHost {
    std::function<QString()> station_text = [] { return QStringLiteral(" 1"); };  // Combo1
    std::function<QString(int)> gen_param = [](int) { return QString(); };       // Text2(k)
    std::function<void()> hide_desk = [] {};       // Picdesk
    std::function<void()> hide_picture2 = [] {};   // the operator's picture area
};

}  // namespace reports
