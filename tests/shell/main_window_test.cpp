/*
 * Runs a main window through start-up, commands and exit, and checks its widgets, the sys row of
 * fdj97.mdb, the settings file and the files in the test's home folder. What start-up reads must
 * be on disk before start_up runs, so tests prepare the row, journals or logo first, then make the
 * window, call records::install and start it. The global app() state is shared with the window, so
 * a test that points it at a local object puts the pointer back before that object ends. Answers
 * to dialogs are queued in dialogs_ before the command that asks, and the texts shown are read
 * back from its messages.
 */
#include "jobs/job_handle.h"
#include "records/install.h"
#include "link/meter_link.h"
#include "platform/database.h"
#include "platform/usb_bridge.h"
#include "shell/main_window.h"
#include "support/fixtures.h"
#include "support/wmf_writer.h"
#include "widgets/balloon_tip.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSqlQuery>
#include <gtest/gtest.h>

// The helpers open the database afresh on each call, so a test can change the row before a window
// exists and read it again after the window is gone.
class MainWindowStart : public HomeTest {
protected:
    // The assignments are pasted in after SET and the values are bound to their question marks.
    // There is no WHERE, so the update reaches whatever rows sys holds. A failed ASSERT returns
    // from this helper only; the calling test goes on.
    void set_sys(const QString& assignments, std::initializer_list<QVariant> values = {})
    {
        Database db;
        ASSERT_TRUE(db.open(path("fdj97.mdb"), nullptr));
        ASSERT_TRUE(db.exec("UPDATE sys SET " + assignments, values)) << qPrintable(db.error());
    }
    // Uses EXPECT because ASSERT needs a function that returns void. The column name goes in as
    // text, since SQL cannot bind an identifier.
    QVariant sys(const char* field)
    {
        Database db;
        EXPECT_TRUE(db.open(path("fdj97.mdb"), nullptr));
        QSqlQuery q = db.query(QString("SELECT %1 FROM sys").arg(field));
        // exec has to succeed before next moves to the first row; value(0) is read from that row.
        EXPECT_TRUE(q.exec() && q.next());
        return q.value(0);
    }
    // Finds the box by object name, so field(w, 11) reads Text2_11. The box must exist, because
    // the found pointer is used directly.
    QString field(MainWindow& w, int i) { return w.findChild<QLineEdit*>(QString("Text2_%1").arg(i))->text(); }
};

TEST_F(MainWindowStart, SettingsRowIsReadAndWrittenBackAtExit)
{
    // Zero in eddy and edpl and NULL in f2 must not stop start-up: the boxes checked below show
    // 380, 50 and 50 instead. b1 begins at 5 so that the -1 read at the end cannot be the value
    // set here.
    set_sys("title = ?, eddy = 0, edpl = 0, f2 = NULL, b1 = 5", {"T"});
    {
        // The inner scope destroys the window before the row is read back.
        MainWindow w;
        records::install(w);
        // on_quit only sets a flag here, so exit_command can run to its end while the test goes
        // on.
        bool quit = false;
        w.on_quit = [&] { quit = true; };
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
        EXPECT_EQ(w.windowTitle(), "发电机测试[T]");
        EXPECT_EQ(w.status_panel(1)->text(), "T");
        EXPECT_EQ(field(w, 2), "380");
        EXPECT_EQ(field(w, 3), "50");
        EXPECT_EQ(field(w, 11), "50");
        EXPECT_TRUE(app().alarm_enabled);
        EXPECT_TRUE(w.action("al_en")->isChecked());
        w.exit_command();
        EXPECT_TRUE(quit);
    }
    EXPECT_EQ(sys("f2").toDouble(), 50);
    EXPECT_EQ(sys("b1").toInt(), -1);
    EXPECT_EQ(sys("eddy").toDouble(), 380);
    EXPECT_EQ(sys("edpl").toDouble(), 50);
    EXPECT_EQ(sys("title").toString(), "T");
    // The store is synced first so that the separate QSettings opened on the same INI file finds
    // what the exit stored.
    settings_->sync();
    QSettings raw(settings_->file_name(), QSettings::IniFormat);
    for (const char* key : {"Settings/Path", "Settings/zd", "Settings/mac", "Settings/lamp"})
        EXPECT_TRUE(raw.contains(key)) << key;
    // Compared as text, so the capital letter counts; PreferencesAndTheirDefaults shows that
    // reading depends on it too.
    EXPECT_EQ(raw.value("Settings/zd").toString(), "False");
    EXPECT_EQ(raw.value("Settings/mac").toString(), "True");
}

// Each case starts from a complete row and spoils one thing, so a refused start can be put down to
// that statement.
TEST_F(MainWindowStart, MissingRowOrNullFieldStopsStartUp)
{
    // The cases are no row at all, a NULL title, a NULL band, and an io of 7, one past the 6 that
    // stands for usb in the port cases below.
    for (const char* sql : {"DELETE FROM sys", "UPDATE sys SET title = NULL",
                            "UPDATE sys SET band = NULL", "UPDATE sys SET io = 7"}) {
        {
            // The block ends this handle before the window opens the same file.
            Database db;
            ASSERT_TRUE(db.open(path("fdj97.mdb"), nullptr));
            // The row is rebuilt every time round. Without this, the first case's DELETE would
            // leave the later UPDATEs nothing to change, and those starts would fail for the
            // missing row instead.
            ASSERT_TRUE(db.exec("DELETE FROM sys"));
            ASSERT_TRUE(db.exec("INSERT INTO sys (title, a3, dw, taiwei, io, band, Uup, Udn, Iup,"
                                " Idn, Pup, Pdn, PFup, PFdn, Fup, Fdn, eddy, edpl, f2, b1) VALUES"
                                " ('x', 0, 0, '1', 0, '9600', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 380, 50, 50, 0)"));
            ASSERT_TRUE(db.exec(sql));
        }
        MainWindow w;
        records::install(w);
        QString error;
        EXPECT_FALSE(w.start_up(&error)) << sql;
        EXPECT_FALSE(error.isEmpty()) << sql;
    }
}

// The start opens the USB bridge and gives it its time-outs when the port
// box sends the link through it; a serial port leaves the bridge's library
// alone until an exchange needs it.
TEST_F(MainWindowStart, OpensTheBridgeOnlyWhenThePortIsUsb)
{
    // io is the stored port entry, port the text the box then shows, and opened whether start-up
    // should open the bridge.
    struct Case {
        int io;
        const char* port;
        bool opened;
    };
    // Entries 0 and 5 show as "1 " and "6 ", one above the stored number and with a trailing
    // space. Entry 6 is usb, and -1 leaves the box empty, which also goes through the bridge.
    const Case cases[] = {{0, "1 ", false}, {5, "6 ", false}, {6, "usb", true}, {-1, "", true}};
    for (const Case& c : cases) {
        set_sys("io = ?", {c.io});
        // The fake is made outside the window's block so that it outlives the window that uses it.
        // It is new for each case, so its counts start afresh.
        FakeUsbBridge usb;
        app().usb = &usb;
        {
            MainWindow w;
            records::install(w);
            w.on_quit = [] {};
            QString error;
            ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
            EXPECT_EQ(w.port_text(), c.port);
            EXPECT_EQ(usb.load_checks > 0, c.opened) << c.io;
            // Exactly one open is expected for usb and for the empty box, and none for a serial
            // port, where the time-outs stay 0 as well.
            EXPECT_EQ(usb.opens, c.opened ? 1 : 0) << c.io;
            EXPECT_EQ(usb.is_open, c.opened) << c.io;
            EXPECT_EQ(usb.write_timeout, c.opened ? 1000 : 0) << c.io;
            EXPECT_EQ(usb.read_timeout, c.opened ? 2000 : 0) << c.io;
        }
        // Cleared before the fake goes out of scope at the end of this pass, so app() is not left
        // with a dangling pointer.
        app().usb = nullptr;
    }
}

// Starts on the usb entry, then types other port texts, to show how the port box governs mnubl and
// what exit stores.
TEST_F(MainWindowStart, LinkBoxesAndPortRules)
{
    set_sys("taiwei = ?, io = 6, band = ?", {"7", "1200"});
    MainWindow w;
    records::install(w);
    w.on_quit = [] {};
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    EXPECT_EQ(w.station_text(), "7");
    EXPECT_EQ(w.port_text(), "usb");
    EXPECT_EQ(w.baud_text(), "1200");
    // With the text "usb" the item is disabled; the typed "USB" below enables it, so the letter
    // case of the port text matters.
    EXPECT_FALSE(w.item_enabled("mnubl"));
    QComboBox* port = w.combo(2);
    port->setEditText("USB");
    // Setting the text from code does not make a line edit report that editing finished, so the
    // signal is sent by hand to have the port rule applied.
    Q_EMIT port->lineEdit()->editingFinished();
    EXPECT_TRUE(w.item_enabled("mnubl"));
    // A typed port is used while running but stored as "no entry".
    port->setEditText("/dev/ttyUSB0");
    w.exit_command();
    // On the next start an io of -1 gives an empty port box, as the port cases above show; the
    // typed device path is not kept.
    EXPECT_EQ(sys("io").toInt(), -1);
    EXPECT_EQ(sys("taiwei").toString(), "7");
}

TEST_F(MainWindowStart, ExitRefusesWhileAJobRuns)
{
    MainWindow w;
    records::install(w);
    bool quit = false;
    w.on_quit = [&] { quit = true; };
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    // The job counts as running from construction until end() is called, and its name opens the
    // refusal text.
    meter::JobHandle job("电压整定");  // a running job
    w.exit_command();
    EXPECT_FALSE(quit);
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_EQ(dialogs_.messages().back(), "电压整定,进行中!请停止后退出!");
    // The refusal has to come before exit stores anything, so no layout file may have appeared.
    EXPECT_FALSE(QFile::exists(path("Layout0.lay")));
    job.end();
    // The same window can exit once the job has ended; the earlier refusal leaves nothing behind
    // that blocks it.
    w.exit_command();
    EXPECT_TRUE(quit);
}

// The file holds "False" for mac and "false" for lamp. Only the first switches its feature off:
// alarm_sound becomes false while alarm_flash stays true.
TEST_F(MainWindowStart, PreferencesAndTheirDefaults)
{
    QSettings raw(settings_->file_name(), QSettings::IniFormat);
    raw.setValue("Settings/mac", "False");
    raw.setValue("Settings/lamp", "false");
    raw.sync();
    // A new store is made after the file is written, and is put into app() before the window
    // starts. It is declared before the window, so it outlives it.
    SettingsStore fresh(settings_->file_name());
    app().settings = &fresh;
    MainWindow w;
    records::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    EXPECT_FALSE(app().alarm_sound);
    EXPECT_TRUE(app().alarm_flash);
    // Pictures 0 and 1 are a pair for the sound switch: with sound off, 0 is hidden and 1 is
    // shown.
    EXPECT_TRUE(w.image2(0)->isHidden());
    EXPECT_FALSE(w.image2(1)->isHidden());
    EXPECT_FALSE(w.image2(2)->isHidden());
    EXPECT_FALSE(app().export_path.isEmpty());
    // fresh ends with this test, so app() goes back to the fixture's store.
    app().settings = settings_.get();
}

TEST_F(MainWindowStart, TitleCommand)
{
    MainWindow w;
    records::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error));
    const QString before = w.windowTitle();
    // A null answer must leave the title alone; the next answer, "A", changes the window title,
    // the status panel and the report title together.
    dialogs_.push(QString());
    w.title_command();
    EXPECT_EQ(w.windowTitle(), before);
    dialogs_.push(QString("A"));
    w.title_command();
    EXPECT_EQ(w.windowTitle(), "发电机测试[A]");
    EXPECT_EQ(w.status_panel(1)->text(), "A");
    EXPECT_EQ(app().report_title, "A");
}

TEST_F(MainWindowStart, NotADatabaseStopsStartUpWithTheReason)
{
    QFile f(path("fdj97.mdb"));
    // Truncate drops the real database, so the file holds nothing but the text written next.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a database at all, just text that fills the first page of the file");
    f.close();
    MainWindow w;
    records::install(w);
    // No tip exists before start_up, so the one found after the failed start was made by that
    // call.
    EXPECT_EQ(w.tour_tip(), nullptr);
    QString error;
    EXPECT_FALSE(w.start_up(&error));
    EXPECT_FALSE(error.isEmpty());
    // The balloon tip is made before the database is opened.
    ASSERT_NE(w.tour_tip(), nullptr);
    // As a child of the window, the tip is deleted by Qt along with it.
    EXPECT_EQ(w.tour_tip()->parent(), &w);
    EXPECT_EQ(w.tour_tip()->looks.style, 1);
}

// Switch 0 turns the sound off, 1 turns it back on, and 2 turns the flashing off.
TEST_F(MainWindowStart, AlarmSwitchesAndTheAllowMenu)
{
    MainWindow w;
    records::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error));
    int chime_stopped = 0;
    // The hook is replaced by a counter, to show that switching the sound off also stops a chime,
    // once.
    w.hooks().stop_chime = [&] { ++chime_stopped; };
    w.alarm_switch_click(0);
    EXPECT_FALSE(app().alarm_sound);
    EXPECT_TRUE(w.image2(0)->isHidden());
    EXPECT_FALSE(w.image2(1)->isHidden());
    EXPECT_EQ(chime_stopped, 1);
    w.alarm_switch_click(1);
    EXPECT_TRUE(app().alarm_sound);
    w.alarm_switch_click(2);
    EXPECT_FALSE(app().alarm_flash);
    // The old value is kept so that the check holds whichever way al_en stood after start-up.
    const bool before = app().alarm_enabled;
    w.action("al_en")->trigger();
    EXPECT_EQ(app().alarm_enabled, !before);
}

TEST_F(MainWindowStart, MenuBarAsAnOperatorSeesIt)
{
    MainWindow w;
    records::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error));
    QStringList shown;
    // Hidden items remain in a menu's action list, so they are filtered out to leave what an
    // operator sees.
    for (QAction* a : w.menuBar()->actions())
        if (a->isVisible())
            shown << a->text();
    EXPECT_EQ(shown, QStringList({"管理员登录", "数据", "测试报告", "报警管理", "帮助", "退出"}));
    QStringList data;
    for (QAction* a : w.menu("mnudata")->actions())
        if (a->isVisible())
            data << a->text();
    EXPECT_EQ(data, QStringList({"新建", "保存", "查询"}));
    EXPECT_TRUE(w.action("isave")->isEnabled());  // start-up starts a new record
    QStringList reports;
    // Separators are actions too and are written as "-", so the expected list also fixes where
    // they stand.
    for (QAction* a : w.menu("mnubg")->actions())
        if (a->isVisible())
            reports << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(reports, QStringList({"巡检报告", "机组出厂记录", "-", "机组性能报告", "-"}));
    // This count is unfiltered: it takes in hidden actions and separators.
    EXPECT_EQ(w.menu("mnuzdV")->actions().size(), 11);
    // The lock takes effect on construction: the menu is disabled and link_busy is set at once,
    // and end() undoes both.
    meter::JobHandle job("job");  // a job locks the window's controls
    EXPECT_FALSE(w.menu("mnudata")->menuAction()->isEnabled());
    EXPECT_TRUE(app().link_busy);
    job.end();
    EXPECT_TRUE(w.menu("mnubg")->menuAction()->isEnabled());
    EXPECT_FALSE(app().link_busy);
}

// Each menu item starts enabled or disabled as designed and keeps that
// state while hidden; shown, it is as enabled as its state says.
TEST_F(MainWindowStart, MenuItemsKeepTheirEnabledStateWhileHidden)
{
    // Neither records::install nor start_up is called, so the states below are the ones the window
    // is constructed with.
    MainWindow w;
    const struct {
        const char* name;
        bool enabled;
    } rows[] = {{"inew", true},   {"isave", false}, {"iedit", false}, {"mnugl", true},
                {"a4", true},     {"a3", false},    {"mnuprn", false}, {"k", false},
                {"mnubl", true},  {"mnuexit", true}};
    for (const auto& r : rows)
        EXPECT_EQ(w.item_enabled(r.name), r.enabled) << r.name;
    // item_enabled gives the remembered state and isEnabled what the action reports. They differ
    // while iedit is hidden (true against false) and agree once it is shown.
    w.set_item_enabled("iedit", true);
    EXPECT_TRUE(w.item_enabled("iedit"));
    EXPECT_FALSE(w.action("iedit")->isEnabled()) << "hidden";
    w.action("iedit")->setVisible(true);
    EXPECT_TRUE(w.action("iedit")->isEnabled());
    w.set_item_enabled("iedit", false);
    EXPECT_FALSE(w.item_enabled("iedit"));
    EXPECT_FALSE(w.action("iedit")->isEnabled());
    // Showing an item must not enable it: k was designed disabled and stays so.
    w.action("k")->setVisible(true);
    EXPECT_FALSE(w.action("k")->isEnabled());
    w.menu("mnugl")->menuAction()->setVisible(true);
    EXPECT_TRUE(w.menu("mnugl")->menuAction()->isEnabled());
}

TEST_F(MainWindowStart, TheLinkReadsTheBoxesAfresh)
{
    // The link is declared before the window and so outlives it. It is registered as the program's
    // link before the window starts.
    meter::MeterLink link({}, {nullptr, settings_.get(), &dialogs_});
    meter::set_program_link(&link);
    MainWindow w;
    records::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error));
    w.combo(1)->setEditText(" 3");
    w.combo(3)->setCurrentIndex(3);
    // Nothing is called between changing the boxes and asking for the settings, so the link must
    // read the boxes when asked. The station keeps its leading space.
    EXPECT_EQ(link.settings().station, " 3");
    EXPECT_EQ(link.settings().baud, "115200");
    // For a window 15360 wide the desk gets 12690 and picture1_0 gets 12990, which is 300 more.
    EXPECT_EQ(w.resize_rule(15360, 2400).picdesk_width, 12690);
    EXPECT_EQ(w.resize_rule(15360, 2400).picture1_0_width, 12990);
    // Unregistered before the local link goes out of scope.
    meter::set_program_link(nullptr);
}

// Three windows start in turn on the same home: with no logo, with logo.wmf alone, and with
// logo.png beside it.
TEST_F(MainWindowStart, LogoIsLoadedWhenPresent)
{
    {
        MainWindow w;
        records::install(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error));
        EXPECT_FALSE(w.logo_loaded);
    }
    {
        // The old name holding a Windows metafile: drawn as its shapes say.
        QFile f(path("logo.wmf"));
        // The file object ends with this block, which closes the file and writes out its bytes
        // before the next window looks for it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sample_metafile());
    }
    {
        MainWindow w;
        records::install(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error));
        EXPECT_TRUE(w.logo_loaded);
        const QImage logo = w.findChild<QLabel*>("Picture1_3")->pixmap().toImage();
        // The width may be 2 pixels off to allow for rounding when the shapes are drawn.
        EXPECT_NEAR(logo.width(), 384, 2);
        EXPECT_TRUE(logo.pixelColor(10, 10) == QColor(255, 0, 0)) << logo.pixelColor(10, 10).name().toStdString();
    }
    // logo.wmf is still in the folder, so a pixmap of 20 by 10 instead of one about 384 wide shows
    // which file was taken.
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(path("logo.png")));
    MainWindow w;
    records::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error));
    EXPECT_TRUE(w.logo_loaded);
    EXPECT_EQ(w.findChild<QLabel*>("Picture1_3")->pixmap().size(), QSize(20, 10)) << "logo.png comes first";
}

TEST_F(MainWindowStart, ADamagedJournalIsToldOnceKeptAsideAndSavesGoOn)
{
    {
        QFile f(path("qx97/.~files.journal"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text stops inside a key, so it cannot be parsed as JSON.
        f.write("{\"format\":1,\"token\":\"9\",\"fi");  // cut short by a disk fault
    }
    MainWindow w;
    records::install(w);
    w.on_quit = [] {};
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    // The star covers whatever the rename puts between the old name and ".damaged". QDir::Hidden
    // is needed because names that begin with a dot count as hidden on Unix.
    const QStringList kept =
        QDir(path("qx97")).entryList({".~files.journal.*.damaged"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_FALSE(QFile::exists(path("qx97/.~files.journal")));
    // The whole list is compared, so a second message would fail the test as well.
    EXPECT_EQ(dialogs_.messages(),
              std::vector<QString>({"上次程序中断时未完成的保存未能处理：\n无法读取 " + path("qx97/.~files.journal")
                                    + "：内容已损坏。它已改名为 " + path("qx97/" + kept[0])
                                    + " 保留，它所涉及的文件保持原样；此后的保存照常进行。"}));

    // Records save and delete as before.
    dialogs_.clear();
    // This box supplies the name of the record: "J-1" is saved as wpJ-1.vts.
    w.findChild<QLineEdit*>("Text2_18")->setText("J-1");
    // Cancel declines the new test offered after saving, which would clear the data. It must be
    // queued before the save is triggered.
    dialogs_.push(Answer::Cancel);
    w.action("isave")->trigger();
    EXPECT_EQ(dialogs_.messages(),
              std::vector<QString>({"保存成功!开始新的测试吗？\r\n注意：选确定则清除所有数据！"}));
    EXPECT_TRUE(QFile::exists(path("qx97/wpJ-1.vts")));
    EXPECT_TRUE(QFile::exists(path("qx97/" + kept[0])));  // kept for whoever looks into it
}

// Both journals are intact and still "prepared", so start-up has to undo what they name, without a
// message.
TEST_F(MainWindowStart, StartUpSettlesWhatACrashCutShort)
{
    // A layout restore stopped after its moves, before its commit, and a
    // record save stopped while it wrote its staging files; each journal
    // names what its save had begun.
    auto put = [](const QString& p, const QByteArray& bytes) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // The original bytes are kept for the comparison at the end, before the file is moved aside as
    // an interrupted replace would leave it.
    QFile old(path("Layout1.lay"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    ASSERT_TRUE(QFile::rename(path("Layout1.lay"), path(".~Layout1.lay.old")));
    put(path("Layout1.lay"), "half-restored");
    // had_old is true, so undoing means moving .~Layout1.lay.old back over the half-restored file.
    put(path(".~files.journal"),
        R"({"format":1,"token":"7","commit":"journal","state":"prepared","files":[{"name":"Layout1.lay","action":"replace","had_old":true}]})");
    // had_old is false, so there is no earlier dA1.vts to bring back, and the staged copy is
    // simply removed.
    put(path("qx97/.~files.journal"),
        R"({"format":1,"token":"8","commit":"caller","state":"prepared","files":[{"name":"dA1.vts","action":"replace","had_old":false}]})");
    put(path("qx97/.~dA1.vts.saving"), "staged");
    // A layout save killed before its rename.
    put(path(".~Layout2.lay.saving"), "half");
    {
        // The window is gone before the files are checked, so what is seen is the state after a
        // complete run.
        MainWindow w;
        records::install(w);
        w.on_quit = [] {};
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    }
    QFile back(path("Layout1.lay"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), before);
    for (const char* gone : {".~Layout1.lay.old", ".~files.journal", "qx97/.~files.journal",
                             "qx97/.~dA1.vts.saving", ".~Layout2.lay.saving"})
        EXPECT_FALSE(QFile::exists(path(gone))) << gone;
    // Unlike the damaged journal in the test above, leftovers that can be settled are not reported
    // to the user.
    EXPECT_TRUE(dialogs_.messages().empty());
}
