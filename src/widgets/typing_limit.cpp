#include "widgets/typing_limit.h"

#include <QLineEdit>
#include <QValidator>

namespace widgets {
namespace {

// setText never validates, and a line edit undoes a refused edit only when
// its text was acceptable before: so a longer text set by the program stays
// as it is and may still be edited.
class TypingLimit final : public QValidator {
public:
    TypingLimit(int n, QObject* parent) : QValidator(parent), n_(n)
    {
        setObjectName(QStringLiteral("typing_limit"));
    }
    void set_limit(int n) { n_ = n; }
    int limit() const { return n_; }
    State validate(QString& input, int&) const override
    {
        return input.size() <= n_ ? Acceptable : Invalid;
    }

private:
    int n_;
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
