#pragma once
// How much text a line edit can show: the width of its text area (inside
// its frame, text margins and the edit's own side margins), and the width an
// edit needs to show a given text whole. Layouts use them to size boxes for
// their usual content.
#include <QString>

class QLineEdit;

int text_room(const QLineEdit* edit);
int width_to_show(const QLineEdit* edit, const QString& text);
