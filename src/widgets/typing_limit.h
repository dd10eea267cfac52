#pragma once
// A length limit for what the user types into a line edit. Unlike
// QLineEdit::setMaxLength it never cuts a text that the program puts into
// the box (a stored value read back, a mirror), so such a text round-trips
// unchanged; only an edit that makes a text within the limit longer than
// the limit is refused.
class QLineEdit;

namespace widgets {

// Sets (or changes) the limit of box to n characters; n of 0 or less: none.
void limit_typing(QLineEdit* box, int n);
// The limit set on box, 0 for none.
int typing_limit(const QLineEdit* box);

}  // namespace widgets
