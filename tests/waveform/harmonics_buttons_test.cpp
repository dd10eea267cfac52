// The harmonics window's buttons stay where the user found them while the
// fetch's progress bar comes and goes: during the fetch, while its result
// box stands and after it, so that a click meant for 退出 once the box has
// closed lands on 退出. On a real display under a window manager, with
// real clicks; skipped offscreen, where no window manager places anything.
#include "wave_fixture.h"

#include "support/forwarding_dialogs.h"
#include "support/placed.h"
#include "support/real_click.h"
#include "support/settle.h"
#include "waveform/harmonics_window.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace waveform;

namespace {

// Where each control of the button row lies on the screen.
using Places = std::map<std::string, QRect>;

Places places_of(const HarmonicsWindow& w)
{
    Places out;
    const auto at = [&out](const QWidget* c) {
        out[c->objectName().toStdString()] = QRect(c->mapToGlobal(QPoint(0, 0)), c->size());
    };
    for (const QWidget* c : {static_cast<QWidget*>(w.Command1), static_cast<QWidget*>(w.Command2),
                             static_cast<QWidget*>(w.Command3), static_cast<QWidget*>(w.Command4)})
        at(c);
    for (const QCheckBox* c : w.Check2) at(c);
    for (const QRadioButton* c : w.Option1) at(c);
    return out;
}

std::string differences(const Places& was, const Places& now)
{
    std::string out;
    for (const auto& [name, r] : was) {
        const QRect n = now.at(name);
        if (n != r)
            out += name + " " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width())
                   + "x" + std::to_string(r.height()) + " -> " + std::to_string(n.x()) + "," + std::to_string(n.y())
                   + " " + std::to_string(n.width()) + "x" + std::to_string(n.height()) + "; ";
    }
    return out;
}

// The fetch's result box, seen as it stands.
class BoxWatch final : public ForwardingDialogs {
public:
    BoxWatch(Dialogs& inner, std::function<void()> on_box) : ForwardingDialogs(inner), on_box_(std::move(on_box)) {}

protected:
    Answer do_message(const QString& text, Buttons b, Icon i, const QString& title, Answer def,
                      QWidget* owner) override
    {
        on_box_();
        return ForwardingDialogs::do_message(text, b, i, title, def, owner);
    }

private:
    std::function<void()> on_box_;
};

}  // namespace

class HarmonicsButtonsOnScreen : public WaveSimTest {};

TEST_F(HarmonicsButtonsOnScreen, StayInPlaceWhileTheProgressBarShowsAndAfterItsBox)
{
    HarmonicsWindow w(host_, &main_);
    w.QWidget::show();
    ASSERT_TRUE(testing_support::placed(&w));
    if (!testing_support::real_clicks())
        GTEST_SKIP() << "needs an X display with XTEST";
    ASSERT_TRUE(testing_support::settled());
    const Places hidden = places_of(w);

    // During the fetch, once the bar has shown for a while, and while the
    // result box stands.
    Places during, at_box;
    bool bar_at_box = false;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (during.empty() && w.PBar1->isVisible() && w.PBar1->value() >= 50) during = places_of(w);
    });
    probe.start();
    BoxWatch watch(dialogs_, [&] {
        bar_at_box = w.PBar1->isVisible();
        at_box = places_of(w);
    });
    app().dialogs = &watch;
    ASSERT_TRUE(testing_support::real_click(w.Command1, w.Command1->rect().center()));
    app().dialogs = &dialogs_;
    probe.stop();
    ASSERT_EQ(dialogs_.messages(), std::vector<QString>{"召测波形曲线:成功!"});
    ASSERT_FALSE(during.empty()) << "the progress bar never showed";
    EXPECT_TRUE(bar_at_box) << "the bar stands while the result box does";
    EXPECT_EQ(differences(hidden, during), "") << "during the fetch";
    EXPECT_EQ(differences(hidden, at_box), "") << "while the result box stands";
    ASSERT_TRUE(testing_support::settled());
    EXPECT_FALSE(w.PBar1->isVisible());
    EXPECT_EQ(differences(hidden, places_of(w)), "") << "once the box has closed";

    // The user goes on to 退出 where it stood: the window closes and no
    // second fetch starts.
    const qsizetype sent = sim_.requests().size();
    const QRect exit = hidden.at("Command2");
    EXPECT_TRUE(testing_support::real_click(w.Command2, w.Command2->mapFromGlobal(exit.center())))
        << "the click where 退出 stood did not reach it";
    EXPECT_FALSE(w.isVisible()) << "the window is still open";
    EXPECT_EQ(sim_.requests().size(), sent) << "the click started a fetch";
}
