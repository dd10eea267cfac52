#include "widgets/typing_limit.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace widgets {
namespace {

// The validator sees each edit's outcome. A text the program set is taken as
// it is (setText leaves the box unmodified), so a longer stored value
// round-trips. An edit of the user's may not make the text longer than the
// limit, or than it already was: what it inserted is cut to what fits, and
// an edit of which nothing fits is refused (the line edit undoes it).
class TypingLimit final : public QValidator {
public:
    TypingLimit(int n, QLineEdit* box) : QValidator(box), box_(box), n_(n), before_(box->text())
    {
        setObjectName(QStringLiteral("typing_limit"));
        connect(box, &QLineEdit::textChanged, this, [this](const QString& t) { before_ = t; });
    }
    void set_limit(int n) { n_ = n; }
    int limit() const { return n_; }

    State validate(QString& input, int& pos) const override
    {
        const qsizetype room = std::max<qsizetype>(n_, before_.size());
        if (input.size() <= room || !box_->isModified())
            return Acceptable;
        // The edit replaced a stretch of the text before it by input[from, pos).
        const QString& old = before_;
        const qsizetype tail = input.size() - pos;
        if (pos < 0 || tail < 0 || tail > old.size() || !old.endsWith(QStringView(input).mid(pos)))
            return Invalid;
        qsizetype from = 0;
        const qsizetype head_max = std::min<qsizetype>(pos, old.size() - tail);
        while (from < head_max && input[from] == old[from])
            ++from;
        const qsizetype fits = room - (input.size() - (pos - from));
        if (fits <= 0)
            return Invalid;
        input = input.left(from + fits) + input.mid(pos);
        pos = static_cast<int>(from + fits);
        return Acceptable;
    }

private:
    const QLineEdit* box_;
    int n_;
    QString before_;  // the text before the edit under validation
};

TypingLimit* limit_of(const QLineEdit* box)
{
    if (!box)
        return nullptr;
    auto* v = dynamic_cast<TypingLimit*>(
        box->findChild<QValidator*>(QStringLiteral("typing_limit"), Qt::FindDirectChildrenOnly));
    return v && box->validator() == v ? v : nullptr;
}

}  // namespace

void limit_typing(QLineEdit* box, int n)
{
    if (!box)
        return;
    TypingLimit* v = limit_of(box);
    if (n <= 0) {
        if (v) {
            box->setValidator(nullptr);
            delete v;
        }
        return;
    }
    if (v)
        v->set_limit(n);
    else
        box->setValidator(new TypingLimit(n, box));
}

int typing_limit(const QLineEdit* box)
{
    const TypingLimit* v = limit_of(box);
    return v ? v->limit() : 0;
}

}  // namespace widgets
