#include "support/settle.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QStringList>
#include <QWidget>

#include <limits>

namespace testing_support {

namespace {

// Takes part in no work: its event, posted behind everything else, marks
// the end of what was queued before it.
class Marker : public QObject {
public:
    bool seen = false;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        seen = true;
        return true;
    }
};

// Counts what the main thread delivers apart from the marker's event, and
// keeps a few of them to name in a failure.
class Tally : public QObject {
public:
    explicit Tally(const QObject* marker) : marker_(marker) {}
    int count = 0;
    QStringList some;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == marker_)
            return false;
        ++count;
        if (some.size() < 8)
            some << QStringLiteral("%1 to %2 \"%3\"")
                        .arg(int(e->type()))
                        .arg(QLatin1String(o->metaObject()->className()), o->objectName());
        return false;
    }

private:
    const QObject* marker_;
};

// An animation's steps come from a timer, with quiet moments between them.
QString running_animation()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAbstractAnimation* a : top->findChildren<QAbstractAnimation*>())
            if (a->state() == QAbstractAnimation::Running)
                return QStringLiteral("%1 of %2").arg(QLatin1String(a->metaObject()->className()),
                                                      a->parent()->objectName());
    return {};
}

}  // namespace

::testing::AssertionResult settled(int limit_ms)
{
    const QDeadlineTimer deadline(limit_ms);
    Marker marker;
    Tally tally(&marker);
    QCoreApplication::instance()->installEventFilter(&tally);
    // Two rounds in a row in which nothing but the marker ran: the second
    // catches what the platform queued while the first went by.
    int quiet_rounds = 0;
    QString animation;
    while (quiet_rounds < 2 && !deadline.hasExpired()) {
        tally.count = 0;
        tally.some.clear();
        marker.seen = false;
        QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), std::numeric_limits<int>::min());
        while (!marker.seen && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        animation = running_animation();
        quiet_rounds = marker.seen && tally.count == 0 && animation.isEmpty() ? quiet_rounds + 1 : 0;
    }
    QCoreApplication::instance()->removeEventFilter(&tally);
    if (quiet_rounds >= 2)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "the windows were still busy after " << limit_ms << " ms: ";
    if (!animation.isEmpty())
        return failure << "an animation runs (" << animation.toStdString() << ")";
    return failure << "the last round ran " << tally.count << " events, among them (type to receiver) "
                   << tally.some.join(QStringLiteral(", ")).toStdString();
}

}  // namespace testing_support
