#pragma once
// A length limit for what the user types into a line edit. Unlike
// QLineEdit::setMaxLength it never cuts a text that the program puts into
// the box (a stored value read back, a mirror), so such a text round-trips
// unchanged. The user's edits never make a text longer than the limit, nor
// a text already past it any longer: a paste inserts what fits.
class QLineEdit;

namespace widgets {

// Sets (or changes) the limit of box to n characters; n of 0 or less: none.
void limit_typing(QLineEdit* box, int n);
// The limit set on box, 0 for none.
int typing_limit(const QLineEdit* box);

}  // namespace widgets
