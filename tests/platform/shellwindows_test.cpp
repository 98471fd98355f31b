// The shell's Qt windows (offscreen): controls found by object name, pressed
// as a user would, and the painted tables checked on their pixels.
#include "engine/report.h"
#include "platform/dialogs.h"
#include "platform/eventloop.h"
#include "support/guiapp.h"
#include "support/testhost.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QDropEvent>
#include <QUrl>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace {


// Runs f on the next modal dialog once it shows.
void whenshown(std::function<void(QDialog*)> f)
{
    // Call this before the call that opens the dialog: that call blocks until the dialog closes,
    // and the timer fires inside its event loop. Pair it with exactly one dialog, since a timer
    // left over would act on the next one.
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        // Stopped before f runs, so that events handled inside f cannot start it a second time.
        // The timer holds the lambda with f in it, and deleteLater keeps both alive until control
        // is back in the event loop.
        timer->stop();
        timer->deleteLater();
        f(d);
    });
    timer->start();
}

// A missing name, or one of the wrong type, fails the test but still returns null; a caller that
// uses the result directly relies on the control being there. EXPECT is used because ASSERT cannot
// return from a function with a result.
template <class T = QWidget>
T* child(QWidget* d, const char* name)
{
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// click() acts at once, so its effects can be read on the next line. On a disabled button it does
// nothing, which lets a test press a button that should be off without closing the dialog.
void press(QWidget* d, const char* name)
{
    if (auto* b = child<QAbstractButton>(d, name))
        b->click();
}



TEST(ShellWindows, MessagesShowTheirTextVerbatimAndHelpOnlyWithAPage)
{
    testapp();
    kvp::Dialogs& d = kvp::systemDialogs();
    std::vector<std::string> opened;
    // The handler refers to the local list opened, so it must be taken off again at the end: the
    // Dialogs object lives on after this test.
    d.onhelp = [&](const std::string& page) { opened.push_back(page); };
    bool helpvisible = true;
    std::string text;
    whenshown([&](QDialog* box) {
        // The percent sign must come through unformatted, and the carriage return, the program's
        // line break, is shown as a newline.
        text = child<QLabel>(box, "METE128")->text().toStdString();
        // isVisibleTo asks whether the button would show whenever the box does, so the answer
        // depends on the button's own hidden state.
        helpvisible = child(box, "MEHE136")->isVisibleTo(box);
        press(box, "MEOK");
    });
    d.message("100 %s done\rnext", "");
    EXPECT_EQ(text, "100 %s done\nnext");
    EXPECT_FALSE(helpvisible);
    whenshown([&](QDialog* box) {
        helpvisible = child(box, "MEHE136")->isVisibleTo(box);
        // Help must leave the box open, or the press of MEOK after it would come too late.
        press(box, "MEHE136");
        press(box, "MEOK");
    });
    d.message("with help", "Interface/Page.htm");
    EXPECT_TRUE(helpvisible);
    EXPECT_EQ(opened, std::vector<std::string>{"Interface/Page.htm"});
    d.onhelp = nullptr;
}

TEST(ShellWindows, QuestionsAndPromptsAnswerAsPressed)
{
    testapp();
    kvp::Dialogs& d = kvp::systemDialogs();
    // Closed without a button: No.
    whenshown([](QDialog* box) { box->reject(); });
    EXPECT_FALSE(d.yesNo("Sure?", ""));
    whenshown([](QDialog* box) { press(box, "YNOK"); });
    EXPECT_TRUE(d.yesNo("Sure?", ""));
    whenshown([](QDialog* box) { press(box, "YNKO"); });
    EXPECT_FALSE(d.yesNo("Sure?", ""));
    // Return answers Yes, but No for a question whose safe answer is No.
    struct DialogHost : ScopedTestHost {
        int ShowYesNo(const char* text, const char* help) override
        {
            return kvp::systemDialogs().yesNo(text, help ? help : "");
        }
    } windows;
    for (const bool safeno : {false, true}) {
        bool yesdefault = safeno, nodefault = !safeno;  // wrong until the window is seen
        whenshown([&](QDialog* box) {
            // The default button is the one Return presses, so the flag is read instead of sending
            // a key.
            yesdefault = child<QPushButton>(box, "YNOK")->isDefault();
            nodefault = child<QPushButton>(box, "YNKO")->isDefault();
            box->reject();
        });
        // The first round asks an ordinary question, where YNOK is the default; the second asks
        // one whose default is YNKO. Rejecting the box ends both without a button.
        if (safeno)
            yesnodefaultno("Use it anyway?");
        else
            yesno(0, "Go on?");
        EXPECT_EQ(yesdefault, !safeno);
        EXPECT_EQ(nodefault, safeno);
    }

    // Cancel: empty and cancelled; OK on an empty field: empty, not cancelled.
    std::string text = "old";
    whenshown([](QDialog* box) { press(box, "GTKO"); });
    EXPECT_FALSE(d.getText("Name?", text));
    // Cancelling overwrites the caller's text too, so the return value alone tells a cancelled
    // prompt from an empty answer.
    EXPECT_EQ(text, "");
    text = "old";
    whenshown([](QDialog* box) {
        child<QLineEdit>(box, "GTRE128")->clear();
        press(box, "GTOK");
    });
    EXPECT_TRUE(d.getText("Name?", text));
    EXPECT_EQ(text, "");
    // A long answer is cut at 254 bytes, never inside a character, in the
    // field itself, and the note under it says so until there is room again.
    struct Seen {
        int kept = -1;
        bool noted = false, notedafter = true;
    } seen;
    whenshown([&seen](QDialog* box) {
        auto* edit = child<QLineEdit>(box, "GTRE128");
        auto* note = child<QLabel>(box, "GTRE128Limit");
        EXPECT_TRUE(note->isHidden());
        // 200 characters of 2 bytes make 400 bytes. The limit of 254 bytes leaves 127 whole
        // characters, both in the field and in the answer.
        edit->setText(QString(200, QChar(0xE9)));  // 2 bytes each
        seen.kept = int(edit->text().size());
        seen.noted = !note->isHidden();
        EXPECT_EQ(note->text().toStdString(), "The answer holds at most 254 bytes: the rest was left out.");
        press(box, "GTOK");
    });
    EXPECT_TRUE(d.getText("Name?", text));
    EXPECT_EQ(text.size(), 254u);
    EXPECT_EQ(QString::fromUtf8(text.c_str()).size(), 127);
    EXPECT_EQ(seen.kept, 127);
    EXPECT_TRUE(seen.noted);
    whenshown([&seen](QDialog* box) {
        auto* edit = child<QLineEdit>(box, "GTRE128");
        edit->setText(QString(300, QLatin1Char('a')));
        // The 300 letters are first cut to 254. Taking one away leaves 253, below the limit, so
        // the note must go.
        edit->backspace();
        seen.notedafter = !child<QLabel>(box, "GTRE128Limit")->isHidden();
        press(box, "GTOK");
    });
    EXPECT_TRUE(d.getText("Name?", text));
    EXPECT_EQ(text, std::string(253, 'a'));
    EXPECT_FALSE(seen.notedafter);
}

TEST(ShellWindows, ABoxWithoutAnActiveWindowIsModalToTheProgram)
{
    testapp();
    // Starts with a value that neither kind of box uses, so a callback that never ran would fail
    // the check.
    Qt::WindowModality alone = Qt::NonModal;
    whenshown([&](QDialog* box) {
        alone = box->windowModality();
        press(box, "MEOK");
    });
    kvp::systemDialogs().message("x", "");
    EXPECT_EQ(alone, Qt::ApplicationModal);
}

TEST(ShellWindows, ABoxOverTheActiveWindowIsModalToThatWindow)
{
    testapp();
    // Lives on the stack and would delete any child left in it, so the box must not remain its
    // child after closing.
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    main.resize(300, 200);
    main.show();
    main.activateWindow();
    // Activation arrives through events and may take several rounds. The wait is bounded, and the
    // ASSERT after it stops the test, because without an active window the box would be modal to
    // the program instead.
    for (int i = 0; i < 200 && QApplication::activeWindow() != &main; ++i)
        testapp().pumpOnce();
    ASSERT_EQ(QApplication::activeWindow(), &main);
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* over = nullptr;
    whenshown([&](QDialog* box) {
        modality = box->windowModality();
        // Read while the box is open: once it has closed it no longer belongs to the window.
        over = box->parentWidget();
        press(box, "MEOK");
    });
    kvp::systemDialogs().message("x", "");
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_EQ(over, &main);
    // The box has left its window again.
    EXPECT_TRUE(main.findChildren<QDialog*>().isEmpty());
}

TEST(ShellWindows, TheAnalysisChoiceGivesTheTabShowingOrCancelOrQuit)
{
    testapp();
    kvp::Dialogs& d = kvp::systemDialogs();
    for (int tab = 0; tab < 3; ++tab) {
        // Stays -1 unless the callback runs. The callback then counts the panes really on screen,
        // and the count must be 1 whichever tab is chosen.
        int visible = -1;
        whenshown([&](QDialog* box) {
            auto* tabs = child<QTabWidget>(box, "tabs128");
            tabs->setCurrentIndex(tab);
            visible = 0;
            for (const char* pane : {"tabs129", "tabs130", "tabs131"})
                visible += child(box, pane)->isVisible() ? 1 : 0;
            press(box, "GOCL");
        });
        // GOCL returns the index of the tab showing, 0 to 2. The other two ways out lie far from
        // any index: 254 from QUCL and 255 from CLCH128.
        EXPECT_EQ(d.analysisChoice(true), tab);
        EXPECT_EQ(visible, 1) << tab;
    }
    bool enabled = true;
    whenshown([&](QDialog* box) {
        enabled = child(box, "CLCH128")->isEnabled();
        press(box, "QUCL");
    });
    // The argument decides whether CLCH128 can be pressed; QUCL works even when it is false.
    EXPECT_EQ(d.analysisChoice(false), 254);
    EXPECT_FALSE(enabled);
    whenshown([&](QDialog* box) {
        enabled = child(box, "CLCH128")->isEnabled();
        press(box, "CLCH128");
    });
    EXPECT_EQ(d.analysisChoice(true), 255);
    EXPECT_TRUE(enabled);
}

// Records the commands the window sends, with a plus sign when the check box was ticked. Returning
// true ends the window, so WEOK closes it and the other codes leave it open.
struct Welcome : kvp::WelcomeHandler {
    bool hostMode() override { return host; }
    bool command(const std::string& code, bool dontshow) override
    {
        codes.push_back(code + (dontshow ? "+" : ""));
        return code == "WEOK";
    }
    bool host = false;
    std::vector<std::string> codes;
};

TEST(ShellWindows, TheWelcomeWindowSendsItsCommands)
{
    testapp();
    Welcome w;
    // In host mode the WEGS163 control has to be disabled.
    w.host = true;
    bool wrappers = true;
    whenshown([&](QDialog* box) {
        wrappers = child(box, "WEGS163")->isEnabled();
        press(box, "WELO");
        press(box, "WECM");
        press(box, "WEHE");
        // Ticked just before the last press, so the plus sign may appear on WEOK alone and not on
        // the three codes before it.
        child<QCheckBox>(box, "WECB162")->setChecked(true);
        press(box, "WEOK");
    });
    kvp::systemDialogs().welcome(w);
    EXPECT_FALSE(wrappers);
    EXPECT_EQ(w.codes, (std::vector<std::string>{"WELO", "WECM", "WEHE", "WEOK+"}));
}

// A scripted editor: 3 rows, the second changed.
struct Editor : kvp::ParamEditorHandler {
    Editor()
    {
        page.title = "Run";
        page.banner = "Kestrivale Parameters";
        page.rows.resize(3);
        // Rows 0 and 2 are unchanged; row 1 goes from 8 to 9 and carries the changed flag, which
        // the table shows by colour.
        for (int i = 0; i < 3; ++i) {
            auto& r = page.rows[size_t(i)];
            r.blank = false;
            r.name = "p" + std::to_string(i);
            r.current = "8";
            r.next = i == 1 ? "9" : "8";
            r.changed = i == 1;
        }
        // An empty next value is not shown as a blank cell but as the words "No value".
        page.rows[2].next = "";
        page.revertEnabled = true;
    }
    void press(int row, uint32_t) override { presses.push_back(row); }
    int message(int m, int) override
    {
        messages.push_back(m);
        // A result of -1 keeps the editor open, so a revert can be followed by another press.
        // Message 5004 gives 1, which closes it and becomes the result of editParameters.
        return m == 5004 ? 1 : -1;
    }
    std::vector<int> presses, messages;
};

TEST(ShellWindows, TheParameterTableIsPaintedInTheProgramsColours)
{
    testapp();
    Editor e;
    QImage table;
    QStringList headers;
    QString empty;
    bool popup = true;
    whenshown([&](QDialog* box) {
        auto* t = child<QTableWidget>(box, "3011");
        for (int c = 0; c < 3; ++c)
            headers << t->horizontalHeaderItem(c)->text();
        empty = t->item(2, 2)->text();
        popup = child(box, "4000")->isVisibleTo(box);
        // Grabbed through the box but cut to the table, so positions in the picture are relative
        // to the table's corner.
        table = box->grab(QRect(t->mapTo(box, QPoint(0, 0)), t->size())).toImage();
        const QRect cell = t->visualItemRect(t->item(1, 2));
        // Item rectangles are relative to the viewport, which starts below the header; this offset
        // turns them into positions in the table.
        const QPoint origin = t->viewport()->mapTo(t, QPoint(0, 0));
        EXPECT_EQ(table.pixelColor(origin + cell.center()), QColor(255, 128, 128));
        const QRect head(t->horizontalHeader()->mapTo(t, QPoint(0, 0)),
                         QSize(t->horizontalHeader()->sectionSize(0), t->horizontalHeader()->height()));
        // Sampled at the header's left edge, halfway down, to keep clear of the title text.
        EXPECT_EQ(table.pixelColor(head.left(), head.center().y()), QColor(32, 32, 237));
        press(box, "3002");  // revert
        press(box, "5004");
    });
    EXPECT_EQ(kvp::systemDialogs().editParameters(e), 1);
    EXPECT_EQ(headers, (QStringList{"Items", "Current value", "New value"}));
    EXPECT_EQ(empty, QStringLiteral("No value"));
    EXPECT_FALSE(popup);
    // Button 3002 reaches the handler as message 5002, while 5004 keeps its number.
    EXPECT_EQ(e.messages, (std::vector<int>{5002, 5004}));
}

TEST(ShellWindows, TheValueListMarksTheCurrentValue)
{
    testapp();
    const std::vector<std::string> values{"a", "b", "c", "d", "e"};
    const std::string current = "c";
    QSize size;
    QColor red;
    whenshown([&](QDialog* box) {
        size = box->size();
        auto* t = child<QTableWidget>(box, "200");
        // Here the whole box is grabbed, so the offset is taken to the box and not to the table as
        // in the test before.
        const QPoint origin = t->viewport()->mapTo(box, QPoint(0, 0));
        // Row 2 holds "c", the current value.
        red = box->grab().toImage().pixelColor(origin + t->visualItemRect(t->item(2, 0)).center());
        press(box, "5004");
    });
    // Both ways out give negative numbers, which cannot be taken for an index into values: -2 from
    // button 5004 and -1 from button 5002.
    EXPECT_EQ(kvp::systemDialogs().chooseValue(values, &current, {}), -2);
    EXPECT_EQ(size, QSize(400, 216));
    EXPECT_EQ(red, QColor(255, 128, 128));
    whenshown([&](QDialog* box) { press(box, "5002"); });
    EXPECT_EQ(kvp::systemDialogs().chooseValue(values, &current, {}), -1);
}

TEST(ShellWindows, TheChoiceListIsSizedByItsChoicesAndTakesADoubleClick)
{
    testapp();
    const std::vector<std::string> five{"a", "b", "c", "d", "e"};
    QSize size;
    whenshown([&](QDialog* box) {
        auto* t = child<QTableWidget>(box, "3011");
        size = t->size();
        // Two presses on the same cell count as a double click and choose its row. Emitting the
        // signal directly avoids depending on mouse positions.
        Q_EMIT t->cellPressed(2, 0);
        Q_EMIT t->cellPressed(2, 0);
    });
    EXPECT_EQ(kvp::systemDialogs().chooseItem("Pick\rone", five), 2);
    // Five rows of 14 pixels make 70; the list of 18 below makes 252. The width of 278 holds as
    // long as the choices fit into it.
    EXPECT_EQ(size, QSize(278, 70));
    // Escape leaves with nothing; a list without choices is refused at once.
    whenshown([&](QDialog* box) { box->reject(); });
    EXPECT_EQ(kvp::systemDialogs().chooseItem("Pick", five), -1);
    // No callback is armed here, so a box that did open would wait for ever with nobody to close
    // it.
    EXPECT_EQ(kvp::systemDialogs().chooseItem("Pick", {}), -1);
    std::vector<std::string> many(18, "x");
    whenshown([&](QDialog* box) {
        size = child<QTableWidget>(box, "3011")->size();
        box->reject();
    });
    kvp::systemDialogs().chooseItem("Pick", many);
    EXPECT_EQ(size, QSize(278, 14 * 18));
    // A long choice widens the list: no choice is cut.
    const std::string longer = "Decimal point: \"1,5\" is no number, \"1.250\" is 1.250";
    whenshown([&](QDialog* box) {
        size = child<QTableWidget>(box, "3011")->size();
        box->reject();
    });
    // The list must grow past 278 for the middle entry.
    kvp::systemDialogs().chooseItem("Decimal mark", {"Decimal comma", longer, "Cancel"});
    EXPECT_GT(size.width(), 278);
}

TEST(ShellWindows, PreferencesStayOpenUntilAccepted)
{
    testapp();
    kvp::RunPreferencesForm form;
    form.maxage = "100";
    form.period = "2000";
    int asked = 0;
    bool enabled = true;
    whenshown([&](QDialog* box) {
        enabled = child(box, "3002")->isEnabled();
        child<QLineEdit>(box, "4006")->setText("99");
        // The callback given to runPreferences refuses a period of 99. The box must survive that
        // and take a second press with the corrected value.
        press(box, "5000");  // refused: stays
        EXPECT_TRUE(box->isVisible());
        child<QLineEdit>(box, "4006")->setText("100");
        child<QCheckBox>(box, "4004")->setChecked(true);
        press(box, "5000");
    });
    EXPECT_TRUE(kvp::systemDialogs().runPreferences(form, [&](const kvp::RunPreferencesForm& f) {
        // Counts the presses of OK: one refused, one accepted.
        ++asked;
        return f.period != "99";
    }));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(asked, 2);
    // The accepted fields are written back to the caller's form: 100 has replaced 2000.
    EXPECT_EQ(form.period, "100");
    EXPECT_TRUE(form.runonload);
    whenshown([&](QDialog* box) { press(box, "5002"); });
    // The callback would accept anything, so the false result can only come from pressing 5002.
    EXPECT_FALSE(kvp::systemDialogs().runPreferences(form, [](const kvp::RunPreferencesForm&) { return true; }));
}

} // namespace

namespace {

TEST(ShellWindows, TheImageSizePromptDisablesWhatIsNotAskedAndStaysOpenWhenRefused)
{
    testapp();
    kvp::AskSizeForm form;
    form.askheight = false;
    form.width = "120";
    // Each flag starts with the opposite of the value expected, so a callback that did not run
    // would be noticed.
    bool heightenabled = true, notevisible = false, widthnotevisible = true, stillopen = false;
    int accepts = 0;
    whenshown([&](QDialog* box) {
        // With askheight false the height field is disabled and the note XYIM136 shows, while the
        // width's own note XYIX236 stays hidden.
        heightenabled = child(box, "XYSY129")->isEnabled();
        notevisible = child(box, "XYIM136")->isVisibleTo(box);
        widthnotevisible = child(box, "XYIX236")->isVisibleTo(box);
        child<QLineEdit>(box, "XYSX128")->setText(QStringLiteral("400"));
        press(box, "XYOK");
        stillopen = box->isVisible();
        child<QLineEdit>(box, "XYSX128")->setText(QStringLiteral("150"));
        press(box, "XYOK");
    });
    // The callback judges what was typed: 400 is refused and leaves the box open, 150 is accepted
    // and closes it, which makes two calls.
    const bool ok = kvp::systemDialogs().askSize(form, [&](const kvp::AskSizeForm& typed) {
        ++accepts;
        return typed.width == "150";
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(heightenabled);
    EXPECT_TRUE(notevisible);
    EXPECT_FALSE(widthnotevisible);
    EXPECT_TRUE(stillopen);
    EXPECT_EQ(accepts, 2);
    EXPECT_EQ(form.width, "150");
    // Cancel keeps the typed text for the next time.
    whenshown([&](QDialog* box) {
        child<QLineEdit>(box, "XYSX128")->setText(QStringLiteral("99"));
        press(box, "XYCA");
    });
    EXPECT_FALSE(kvp::systemDialogs().askSize(form, [](const kvp::AskSizeForm&) { return true; }));
    EXPECT_EQ(form.width, "99");
}

} // namespace

namespace {

// Plays the version check for the dialog: the test sets stagenow and done, and the dialog picks
// them up by asking stage() and finished().
struct Prefs : kvp::InternetPrefsHandler {
    void check(const kvp::InternetPrefsForm& typed) override { checks.push_back(typed); }
    void store(const kvp::InternetPrefsForm& typed) override { stored.push_back(typed); }
    int stage() override { return stagenow; }
    bool finished(std::string& text) override
    {
        if (!done)
            return false;
        // The result is handed out once; the next question gets false until a new check is done.
        done = false;
        text = "5.4 [160]";
        return true;
    }
    std::vector<kvp::InternetPrefsForm> checks, stored;
    int stagenow = 0;
    bool done = false;
};

TEST(ShellWindows, TheInternetPreferencesFollowTheRadioGroupAndTheCheck)
{
    testapp();
    Prefs p;
    p.form.direct = false;
    p.form.proxyip = "proxy.lan";
    p.form.proxyport = "3128";
    p.form.version = "5.3.2 [150]";
    bool enabledwithproxy = false, enableddirect = true, okoff = false, okback = false;
    QSize checking, after;
    QString result;
    int shownstage = -1;
    whenshown([&](QDialog* box) {
        enabledwithproxy = child(box, "IPPR130")->isEnabled() && child(box, "IPPO131")->isEnabled();
        EXPECT_EQ(child<QLabel>(box, "IPRO175")->text(), QStringLiteral("5.3.2 [150]"));
        press(box, "IPRA140_1");
        // Either field still enabled would make this true, so the false expected below means that
        // both are off.
        enableddirect = child(box, "IPPR130")->isEnabled() || child(box, "IPP1151")->isEnabled();
        press(box, "IPRA140_2");
        child<QLineEdit>(box, "IPPR130")->setText(QStringLiteral("h"));
        // Starts the check with the fields as typed, so the new address must reach the handler
        // without having been stored first.
        press(box, "IPOK129");
        // OK is off while a check runs, so a second one cannot be started on top of it.
        okoff = !child(box, "IPOK129")->isEnabled();
        checking = box->size();
        p.stagenow = 7;
        // The dialog can ask for the stage only after this callback has returned to its event
        // loop, so the next look is put off by a timer. box is copied because it is a parameter
        // that will be gone by then; the rest refers to locals of the test, which live until the
        // dialog has closed.
        QTimer::singleShot(60, box, [&, box] {
            shownstage = box->findChild<QProgressBar*>(QStringLiteral("IPRO170"))->value();
            p.done = true;
            QTimer::singleShot(60, box, [&, box] {
                okback = child(box, "IPOK129")->isEnabled();
                after = box->size();
                result = child<QLabel>(box, "IPRO171")->text();
                box->reject();  // the close box does nothing
                // Runs after the reject has been handled. If that had closed the box, the timer,
                // tied to the box, could not show the press that stores the fields.
                QTimer::singleShot(20, box, [box] { press(box, "IPCA"); });
            });
        });
    });
    kvp::systemDialogs().internetPreferences(p);
    EXPECT_TRUE(enabledwithproxy);
    EXPECT_FALSE(enableddirect);
    // ASSERT, because the lines after it read the first element.
    ASSERT_EQ(p.checks.size(), 1u);
    EXPECT_FALSE(p.checks[0].direct);
    EXPECT_EQ(p.checks[0].proxyip, "h");
    EXPECT_TRUE(okoff);
    // The box is 28 pixels taller during the check, 269 against 241, and shrinks again when the
    // result is in.
    EXPECT_EQ(checking, QSize(314, 269));
    EXPECT_EQ(shownstage, 7);
    EXPECT_TRUE(okback);
    EXPECT_EQ(after, QSize(314, 241));
    EXPECT_EQ(result, QStringLiteral("5.4 [160]"));
    // Close hands over the fields as they stand.
    ASSERT_EQ(p.stored.size(), 1u);
    EXPECT_EQ(p.stored[0].proxyip, "h");
    EXPECT_FALSE(p.stored[0].direct);
}

} // namespace

namespace {

// Records the button codes and decides, as a path is dropped, whether installing is possible.
struct Installer : kvp::InstallerHandler {
    void command(const std::string& code) override { codes.push_back(code); }
    void dropped(const std::string& path) override
    {
        page.path = path;
        // The suffix has 15 characters. The length is tested first because a shorter path would
        // make the start position wrap round, and substr would throw.
        page.installenabled = path.size() >= 15 && path.substr(path.size() - 15) == "/GeneSpring.app";
    }
    std::vector<std::string> codes;
};

TEST(ShellWindows, TheInstallerTakesADroppedApplication)
{
    testapp();
    Installer h;
    h.page.path = "Path to GeneSpring not set";
    bool before = true, after = false;
    QString shown;
    whenshown([&](QDialog* box) {
        before = child(box, "GSOK130")->isEnabled();
        auto* mime = new QMimeData();
        // The trailing slash must be gone when the path reaches the handler, or its comparison
        // with the suffix would fail.
        mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/opt/Host Apps/GeneSpring.app/"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        // The enter event comes first, as in a real drag, where the window has to accept it before
        // a drop can follow. sendEvent delivers at once, so the button and the path can be read
        // right after.
        QApplication::sendEvent(box, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        after = child(box, "GSOK130")->isEnabled();
        shown = child<QLineEdit>(box, "GSPA140")->text();
        // The events borrow the data without owning it, so the test deletes it once both have been
        // delivered.
        delete mime;
        press(box, "GSOK130");
        press(box, "GSCA");
    });
    kvp::systemDialogs().installer(h);
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_EQ(shown, QStringLiteral("/opt/Host Apps/GeneSpring.app"));
    // The handler receives the button's code without the number in its object name, and the first
    // command leaves the window open for the second.
    EXPECT_EQ(h.codes, (std::vector<std::string>{"GSOK", "GSCA"}));
}

} // namespace
