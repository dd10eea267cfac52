#pragma once
// The text vtsdump prints for a workbook: sheets, cells (value and shown
// text), widths, heights, headings, merges, page setup and objects.
#include "workbook/workbook.h"

#include <QString>

namespace vtsdump {

QString dump(const Workbook& book);

}  // namespace vtsdump
