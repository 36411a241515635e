// The options dialog on a private X server, driven through its own widgets,
// with a real settings file in a fresh folder.
#include "output/report_values.h"
#include "settings/settings.h"
#include "settings/template_store.h"
#include "tests/support/dialog_test_support.h"
#include "tests/support/find_control.h"
#include "tests/support/process.h"
#include "tests/support/sample_card.h"
#include "windows/options_dialog.h"

#include <QAccessible>
#include <QDate>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

#include <QtWidgets>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// Real input through the X server, as a user's mouse and keyboard give it.
void Xdotool(std::vector<std::string> arguments) {
    // The list is taken by value, so putting the program name in front leaves the caller's list as
    // it was.
    arguments.insert(arguments.begin(), "xdotool");
    const pid_t pid = SpawnProcess(arguments);
    int status = 0;
    // WNOHANG makes waitpid return at once, so the wait is a poll inside the event loop. A
    // blocking wait would stop this process from handling its own window events while the tool
    // acts on its windows. The poll that returns the pid also reaps the child, and Xdotool returns
    // only after a poll.
    RunEventLoopUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
}

void ClickWithTheMouse(QWidget& widget) {
    // xdotool works in screen coordinates, which match Qt's global ones at a scale factor of 1.
    const QPoint centre = widget.mapToGlobal(widget.rect().center());
    // Move and click go in one chained command, and "--sync" holds the click back until the
    // pointer has moved. The click then reaches the window through the event loop, so callers wait
    // for its effect instead of checking it on the next line.
    Xdotool({"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y()), "click",
             "1"});
}

// The key lines of the file in their order, without line ends.
QStringList Lines(const std::filesystem::path& file) {
    // Empty lines are dropped here and carriage returns below, so comparisons depend neither on
    // blank lines between sections nor on the kind of line end: "TEMPLATE=0\r" and "TEMPLATE=0"
    // count as equal.
    QStringList lines = QString::fromStdString(ReadBytes(file)).split('\n', Qt::SkipEmptyParts);
    for (QString& line : lines) {
        line.remove('\r');
    }
    return lines;
}

// The complete file that OK writes from untouched defaults. It is compared as a whole list, so a
// new key, a missing one or another order fails the tests that use it. YEARSTYLE is the one
// default here that is not 0 or empty.
const QStringList kDefaultsWritten = {"[CONFIG]",    "TEMPLATE=0",  "AUTOFILL=0", "CIDSTYLE=0",
                                      "DATESTYLE=0", "YEARSTYLE=1", "LOGSTYLE=0", "SPLITTER=0",
                                      "SEXFORM=0",   "DATATYPE=0",  "[MAIN]",     "QUICKREAD=0",
                                      "READER="};

// GoogleTest builds a new fixture for each test, so no settings file or dialog carries over from
// one test to the next. Folder is declared before Dialog and is therefore destroyed after it,
// which keeps the folder in place for as long as the dialog lives.
class OptionsDialogTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on an invalid
    // folder.
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

    // Gives the path only and creates nothing. Tests that need stored values write the file before
    // Open, the others start without one.
    std::filesystem::path SettingsFile() const {
        return std::filesystem::path(Folder.path().toStdString()) / "koraven.INI";
    }

    // Builds a new dialog on the settings file and shows it. A second call in the same test
    // replaces the dialog, so references from the call before must not be used any more.
    TfrmOption& Open() {
        Dialog = std::make_unique<TfrmOption>(SettingsFile(), [this](int number) {
            // Recorded before Designer runs, so the number is kept even when the test has set no
            // Designer.
            DesignerOpenedFor.push_back(number);
            // Looked up at the time of the call, so a test can set Designer after Open. Calling an
            // empty std::function would throw.
            if (Designer) {
                Designer(number);
            }
        });
        // An EXPECT, because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(ShowActive(*Dialog));
        return *Dialog;
    }

    QTemporaryDir Folder;
    std::unique_ptr<TfrmOption> Dialog;
    // What a test wants to happen in place of the template designer. Left empty, opening the
    // designer is only recorded.
    std::function<void(int)> Designer;
    // The template numbers the dialog asked the designer for, in the order of the calls.
    std::vector<int> DesignerOpenedFor;
};

TEST_F(OptionsDialogTest, WithoutASettingsFileShowsTheDefaultsAndOkWritesThem) {
    TfrmOption& dialog = Open();
    const QWidget& form = dialog;

    EXPECT_EQ(dialog.windowTitle(), "การตั้งค่า");
    EXPECT_EQ(dialog.size(), QSize(321, 488));
    EXPECT_FALSE(Find<QCheckBox>(form, "ckQuickRead")->isChecked());
    EXPECT_EQ(Find<QComboBox>(form, "cbMacro")->currentText(), "โปรดเลือกแม่แบบ");
    EXPECT_FALSE(Find<QPushButton>(form, "btnMacro")->isEnabled());
    EXPECT_EQ(Find<QPushButton>(form, "btnMacro")->toolTip(), "ปรับแก้แม่แบบการ Fill Form");
    EXPECT_FALSE(Find<QCheckBox>(form, "ckAutoRun")->isVisible());
    EXPECT_TRUE(Find<QRadioButton>(form, "dType1")->isChecked());
    EXPECT_EQ(Find<QRadioButton>(form, "dType1")->text(), "ข้อมูลต้นฉบับโดยตรงจากบัตร");
    EXPECT_EQ(Find<QComboBox>(form, "cbSex")->currentText(), "1,2");
    EXPECT_EQ(Find<QComboBox>(form, "cbCIDstyle")->currentText(), "\"9999999999999\"");
    EXPECT_EQ(Find<QComboBox>(form, "cbDateStyle")->currentText(), "D/M/YY");
    EXPECT_EQ(Find<QComboBox>(form, "cbLogtype")->currentText(), "ค่าเริ่มต้นของโปรแกรม");
    EXPECT_EQ(Find<QComboBox>(form, "cbSplitter")->currentText(), "Standard CSV [ , ]");
    EXPECT_TRUE(Find<QRadioButton>(form, "tYear")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(form, "eYear")->isChecked());
    // The Buddhist year is 543 ahead: 2025 becomes 2568, of which the D/M/YY preview shows
    // "1/1/68".
    const QString buddhistYear = QString::number(QDate::currentDate().year() + 543);
    EXPECT_EQ(Find<QLabel>(form, "lbExam")->text(), "1/1/" + buddhistYear.right(2));
    // Showing the dialog must not create the file. Without this check, the comparison after OK
    // could not tell which of the two steps had written it.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    ClickWithTheMouse(*Find<QPushButton>(form, "Button1"));
    // The click travels through the X server, so the closing has to be waited for before result
    // and file are read.
    ASSERT_TRUE(RunEventLoopUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Lines(SettingsFile()), kDefaultsWritten);
}

TEST_F(OptionsDialogTest, TheQuickReadAndThePinnedReaderAreKeptInSectionMainAndShownAgain) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // dialog opens.
    std::ofstream(SettingsFile()) << "[MAIN]\nAUTORUN=1\n";
    QWidget& form = Open();
    Find<QCheckBox>(form, "ckQuickRead")->click();
    // The blanks around the name are there on purpose: the stored value is expected without them.
    Find<QComboBox>(form, "cbReader")->setCurrentText(" PCD 00 01 ");
    ClickWithTheMouse(*Find<QPushButton>(form, "Button1"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Dialog->isVisible(); }));
    const MainSettings saved = ReadMainSettings(SettingsFile(), {}).Value;
    EXPECT_TRUE(saved.QUICKREAD);
    EXPECT_EQ(saved.READER, "PCD 00 01");
    // AUTORUN lies in the same section but is not touched by this test, so saving QUICKREAD and
    // READER has to leave it as it was.
    EXPECT_EQ(saved.AUTORUN, 1);
    // The same dialog object is shown again, without another Open, so this covers a later showing
    // as well as the first.
    Dialog->show();
    EXPECT_TRUE(Find<QCheckBox>(form, "ckQuickRead")->isChecked());
    EXPECT_EQ(Find<QComboBox>(form, "cbReader")->currentText(), "PCD 00 01");
}

TEST_F(OptionsDialogTest, AutomaticFillFormCanOnlyBeTickedForATemplateWithText) {
    // saveTemplate returns something that tests as false when it worked, hence ASSERT_FALSE for
    // success. Only template 1 gets text, which leaves 2 and 3 as the templates without any.
    ASSERT_FALSE(saveTemplate(SettingsFile(), 1, {"CID", "[TAB]"}));
    const QWidget& form = Open();

    const auto dataTypeRows = [&] {
        return std::vector<QRect>{Find<QRadioButton>(form, "dType1")->geometry(),
                                  Find<QRadioButton>(form, "dType2")->geometry(),
                                  Find<QRadioButton>(form, "dType3")->geometry()};
    };
    const std::vector<QRect> withoutTemplate = dataTypeRows();
    // QRect::bottom() is top + height - 1, so a difference of 3 means two free pixel rows: a
    // button from 10 to 29 and the next one from 32 leave rows 30 and 31 empty.
    EXPECT_GE(withoutTemplate[1].top() - withoutTemplate[0].bottom(), 3) << "rows apart";

    // Template 2 has no text: the choice shows, the tick is refused.
    Find<QComboBox>(form, "cbMacro")->setCurrentIndex(2);
    EXPECT_TRUE(Find<QCheckBox>(form, "ckAutoRun")->isVisible());
    // Layout changes are applied through the event loop. Comparing at once could miss a shift that
    // comes a moment later.
    RunEventLoopFor(100);
    EXPECT_EQ(dataTypeRows(), withoutTemplate) << "the tick appears without moving anything";
    EXPECT_TRUE(Find<QPushButton>(form, "btnMacro")->isEnabled());
    Find<QCheckBox>(form, "ckAutoRun")->click();
    EXPECT_FALSE(Find<QCheckBox>(form, "ckAutoRun")->isChecked());

    // Template 1 has text: the tick stays.
    Find<QComboBox>(form, "cbMacro")->setCurrentIndex(1);
    Find<QCheckBox>(form, "ckAutoRun")->click();
    EXPECT_TRUE(Find<QCheckBox>(form, "ckAutoRun")->isChecked());
    SaveScreenshot(*Dialog, "options_dialog");

    // Choosing a template without text clears it; "no template" hides it.
    Find<QComboBox>(form, "cbMacro")->setCurrentIndex(3);
    EXPECT_FALSE(Find<QCheckBox>(form, "ckAutoRun")->isChecked());
    // Ticked once more before "no template" is chosen, so that the last check on the tick shows it
    // being cleared and not merely never set.
    Find<QComboBox>(form, "cbMacro")->setCurrentIndex(1);
    Find<QCheckBox>(form, "ckAutoRun")->click();
    Find<QComboBox>(form, "cbMacro")->setCurrentIndex(0);
    EXPECT_FALSE(Find<QCheckBox>(form, "ckAutoRun")->isVisible());
    EXPECT_FALSE(Find<QCheckBox>(form, "ckAutoRun")->isChecked());
    EXPECT_FALSE(Find<QPushButton>(form, "btnMacro")->isEnabled());
}

TEST_F(OptionsDialogTest, ThePreviewFollowsTheDateStyleAndTheCalendar) {
    const QWidget& form = Open();
    const QString y = QString::number(QDate::currentDate().year());
    const QString be = QString::number(QDate::currentDate().year() + 543);
    // Style is the index in cbDateStyle, the two texts are the previews expected with eYear and
    // with tYear.
    struct Case {
        int Style;
        QString English;
        QString Thai;
    };
    // Styles 0 and 1 shorten the year to two digits, the others print it in full. In 2025, style 0
    // gives "1/1/25" and "1/1/68", style 2 gives "1/01/2025" and "1/01/2568".
    const std::vector<Case> cases = {
        {0, "1/1/" + y.right(2), "1/1/" + be.right(2)},
        {1, "1-1-" + y.right(2), "1-1-" + be.right(2)},
        {2, "1/01/" + y, "1/01/" + be},
        {3, "1-01-" + y, "1-01-" + be},
        {4, "1 Jan. " + y, "1 ม.ค. " + be},
        {5, "1 January " + y, "1 มกราคม " + be},
    };
    for (const Case& c : cases) {
        Find<QComboBox>(form, "cbDateStyle")->setCurrentIndex(c.Style);
        // The dialog opens on tYear and each round ends on it, so both clicks in a round really
        // change the calendar.
        Find<QRadioButton>(form, "eYear")->click();
        EXPECT_EQ(Find<QLabel>(form, "lbExam")->text(), c.English) << c.Style;
        Find<QRadioButton>(form, "tYear")->click();
        EXPECT_EQ(Find<QLabel>(form, "lbExam")->text(), c.Thai) << c.Style;
    }
}

// Back from the designer the dialog keeps what was chosen in it and not yet
// saved, the template included, while the template saved in the designer
// counts at once; OK then saves those choices.
TEST_F(OptionsDialogTest, AfterTheDesignerTheUnsavedChoicesStay) {
    WriteBytes(SettingsFile(), "[CONFIG]\nTEMPLATE=0\nDATESTYLE=3\n");
    const QWidget& form = Open();
    ASSERT_EQ(Find<QComboBox>(form, "cbDateStyle")->currentIndex(), 3);

    ClickWithTheMouse(*Find<QComboBox>(form, "cbDateStyle"));
    // The keys must not be sent before the list is open, or they would go to the closed combo box
    // instead of its popup.
    ASSERT_TRUE(RunEventLoopUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    // Two steps down from the stored style 3 lead to 5, the long month name, and Return takes it.
    Xdotool({"key", "Down", "Down", "Return"});
    ASSERT_TRUE(RunEventLoopUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    // Leaves time for anything that might still reset the choice after the popup has closed.
    RunEventLoopFor(300);
    EXPECT_EQ(Find<QComboBox>(form, "cbDateStyle")->currentIndex(), 5);
    EXPECT_TRUE(Find<QLabel>(form, "lbExam")->text().contains("มกราคม"));
    Find<QComboBox>(form, "cbMacro")->setCurrentIndex(2);

    // Stands in for the designer with a real modal window, so that the options dialog truly loses
    // the activation and gets it back. It saves text for the template it was opened for, which had
    // none until then.
    Designer = [&](int number) {
        QDialog designer(Dialog.get());
        designer.setWindowTitle("designer");
        // Queued before exec(), which blocks until the window closes. The timer fires inside that
        // nested loop, waits until the window is active, saves and closes it.
        QTimer::singleShot(0, &designer, [&] {
            RunEventLoopUntil([&] { return designer.isActiveWindow(); });
            EXPECT_FALSE(saveTemplate(SettingsFile(), number, {"TFULL"}));
            designer.accept();
        });
        designer.exec();
    };
    ClickWithTheMouse(*Find<QPushButton>(form, "btnMacro"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !DesignerOpenedFor.empty(); }));
    EXPECT_EQ(DesignerOpenedFor, std::vector<int>{2});
    // Coming back is a matter for the window manager, so the activation is awaited. The pause
    // after it gives a reload triggered by the activation time to show up in the checks.
    ASSERT_TRUE(RunEventLoopUntil([&] { return Dialog->isActiveWindow(); }));
    RunEventLoopFor(300);
    EXPECT_EQ(Find<QComboBox>(form, "cbDateStyle")->currentIndex(), 5);
    EXPECT_EQ(Find<QComboBox>(form, "cbMacro")->currentIndex(), 2);

    // This tick can only stay because template 2 got its text in the designer. Had the dialog kept
    // to what it knew at opening, the tick would be refused.
    Find<QCheckBox>(form, "ckAutoRun")->click();
    EXPECT_TRUE(Find<QCheckBox>(form, "ckAutoRun")->isChecked());
    ClickWithTheMouse(*Find<QPushButton>(form, "Button1"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !Dialog->isVisible(); }));
    const OptionsSettings stored = ReadOptionsSettings(SettingsFile()).Value;
    EXPECT_EQ(stored.TEMPLATE, 2);
    EXPECT_EQ(stored.DATESTYLE, 5);
    EXPECT_TRUE(stored.AUTOFILL);
}

// Moved by the user or not, the dialog opens at one place each time, centred
// on the main window, whatever the window manager did with it before.
TEST_F(OptionsDialogTest, OpensAtOnePlaceCentredOnTheMainWindowEachTime) {
    QWidget mainWindow;
    mainWindow.setGeometry(60, 40, 710, 599);
    ASSERT_TRUE(ShowActive(mainWindow));
    // Declared after its parent and so destroyed before it. The other way round, the parent would
    // delete a child that lives on the stack.
    TfrmOption dialog(SettingsFile(), {}, &mainWindow);
    std::vector<QRect> places;
    // The second opening follows a move and the third follows a closing without one, so both cases
    // are compared with the first place.
    for (const bool movedByTheUser : {true, false, true}) {
        ASSERT_TRUE(ShowActive(dialog));
        // The frame is included, so a drift by the height of the title bar from one opening to the
        // next would be noticed.
        places.push_back(dialog.frameGeometry());
        // Centred to the pixel: half a pixel either way when the sizes differ
        // by an odd number.
        const QPoint offCentre = dialog.geometry().center() - mainWindow.geometry().center();
        // With the 321 by 488 pixels checked in the first test, the space left in 710 by 599 is
        // 389 and 111. Halves of 194.5 and 55.5 cannot be met exactly, hence the tolerance of 1.
        EXPECT_LE(std::abs(offCentre.x()), 1) << "opening " << places.size();
        EXPECT_LE(std::abs(offCentre.y()), 1) << "opening " << places.size();
        if (movedByTheUser) {
            const QPoint before = dialog.pos();
            Xdotool({"windowmove", "--sync", std::to_string(dialog.winId()), "5", "7"});
            // Waits until Qt has heard of the new position, so the dialog is closed as a moved
            // one.
            ASSERT_TRUE(RunEventLoopUntil([&] { return dialog.pos() != before; }));
        }
        dialog.reject();
        ASSERT_TRUE(RunEventLoopUntil([&] { return !dialog.isVisible(); }));
    }
    EXPECT_EQ(places[1], places[0]);
    EXPECT_EQ(places[2], places[0]);
}

// The quick read and the reader are settings like the others: OK and Cancel
// come after all of them.
TEST_F(OptionsDialogTest, EverySettingLiesAboveOkAndCancel) {
    // A chosen template with text makes the automatic tick visible, so it is among the controls
    // measured below.
    WriteBytes(SettingsFile(), "[CONFIG]\nTEMPLATE=1\n[TEMPLATE]\nTEMPLATE1=CID;\n");
    TfrmOption& dialog = Open();
    // geometry() is relative to the direct parent. Mapping to the dialog makes controls from
    // different containers comparable.
    const auto place = [&](const QWidget* control) {
        return QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size());
    };
    const QWidget* ok = Find<QPushButton>(dialog, "Button1");
    const QWidget* cancel = Find<QPushButton>(dialog, "Button2");
    const int buttonsTop = std::min(place(ok).top(), place(cancel).top());
    EXPECT_LT(place(Find<QCheckBox>(dialog, "ckQuickRead")).bottom(), buttonsTop);
    // findChildren searches all levels, so containers and labels have to end above the buttons
    // too, not only the input controls.
    for (const QWidget* control : dialog.findChildren<QWidget*>()) {
        if (control->isVisible() && control != ok && control != cancel) {
            EXPECT_LT(place(control).bottom(), buttonsTop) << control->objectName().toStdString();
        }
    }
    EXPECT_LE(place(ok).bottom(), dialog.height());
}

// By keyboard alone: Tab goes through every control top to bottom, Escape
// cancels and Enter confirms from a list. A screen reader names each control
// by its label, never by the value it holds.
TEST_F(OptionsDialogTest, TabReachesEveryControlInOrderAndEachIsNamedByItsLabel) {
    WriteBytes(SettingsFile(), "[CONFIG]\nTEMPLATE=1\n[TEMPLATE]\nTEMPLATE1=CID;\n");
    TfrmOption& dialog = Open();
    QWidget* first = Find<QComboBox>(dialog, "cbLogtype");
    first->setFocus();
    ASSERT_TRUE(RunEventLoopUntil([&] { return first->hasFocus(); }));
    std::vector<QWidget*> reached{first};
    // The round ends when the focus is back at the first control. The limit of 40 keeps the test
    // from hanging if the focus gets stuck somewhere or never returns.
    for (int press = 0; press < 40; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        if (focused == first) {
            break;
        }
        reached.push_back(focused);
    }

    const auto place = [&](const QWidget* control) {
        return QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size());
    };
    for (std::size_t i = 1; i < reached.size(); ++i) {
        const QRect before = place(reached[i - 1]);
        const QRect now = place(reached[i]);
        // The next stop must start under the previous one, or overlap it in height and begin to
        // its right. A step up or to the left fails.
        const bool below = now.top() > before.bottom();
        const bool sameRowRightOf = now.top() <= before.bottom() && now.bottom() >= before.top() &&
                                    now.left() > before.right();
        EXPECT_TRUE(below || sameRowRightOf) << reached[i]->objectName().toStdString() << " after "
                                             << reached[i - 1]->objectName().toStdString();
    }

    // Tab enters a group of options at one of them, the arrows go on.
    const auto reachedByTab = [&](const QWidget* control) {
        return std::any_of(reached.begin(), reached.end(), [&](const QWidget* tabbed) {
            // Radio buttons with the same parent count as one group, so reaching one of them is
            // enough for all of them.
            return tabbed == control || (qobject_cast<const QRadioButton*>(control) != nullptr &&
                                         qobject_cast<const QRadioButton*>(tabbed) != nullptr &&
                                         tabbed->parentWidget() == control->parentWidget());
        });
    };
    QStringList names;
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        // Hidden controls and those without a focus policy are no Tab stops. A widget with a focus
        // proxy hands the focus on to another one, which is checked itself.
        if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus ||
            control->focusProxy() != nullptr) {
            continue;
        }
        const std::string objectName = control->objectName().toStdString();
        EXPECT_TRUE(reachedByTab(control)) << objectName;
        const QString name =
            QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << objectName;
        // A list could easily be announced by its current entry. Its name must therefore equal the
        // text of the label that has it as buddy.
        if (auto* list = qobject_cast<QComboBox*>(control)) {
            const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
            const auto label = std::find_if(labels.begin(), labels.end(),
                                            [&](QLabel* l) { return l->buddy() == list; });
            // Fatal, because the next line dereferences the iterator.
            ASSERT_NE(label, labels.end()) << objectName << " has a label";
            EXPECT_EQ(name, (*label)->text()) << objectName;
        }
        names.push_back(name);
    }
    // Counts the visible controls that take the focus, each radio button of a group included.
    // Adding or removing such a control means adapting this number.
    EXPECT_EQ(names.size(), 17) << names.join(" | ").toStdString();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Escape has closed the dialog, so it is shown again before Return is tried from the list.
    ASSERT_TRUE(ShowActive(dialog));
    first->setFocus();
    ASSERT_TRUE(RunEventLoopUntil([&] { return first->hasFocus(); }));
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The copy prints dates in the calendar that the dialog shows, on a new
// settings file too, and "ตกลง" without a change prints them as before.
TEST_F(OptionsDialogTest, TheCopyPrintsTheCalendarTheDialogShows) {
    const ThaiNationalID card = SampleCard(); // born 15 April 2530 (1987)
    // Reads the settings file anew at each call, the way an output would, and asks the dialog
    // nothing. A difference between the two readings of YEARSTYLE thus becomes visible.
    const auto printedBirthDate = [&] {
        const OptionsSettings used = ReadConfigSettings(SettingsFile()).Value.Options;
        return ReportVariableValue(
            "MyBD", {card, used.CIDSTYLE, used.DATESTYLE, used.Styles().thaiCalendar, ""});
    };
    for (const char* stored : {"", "[CONFIG]\nYEARSTYLE=\n", "[CONFIG]\nYEARSTYLE=0\n",
                               "[CONFIG]\nYEARSTYLE=1\n", "[CONFIG]\nYEARSTYLE=5\n"}) {
        // OK at the end of the previous round has written the file, so it has to go before the
        // next case.
        std::filesystem::remove(SettingsFile());
        // An entry without text leaves the file missing, which is the case of a new installation.
        if (*stored != '\0') {
            WriteBytes(SettingsFile(), stored);
        }
        const QWidget& form = Open();
        const bool thaiShown = Find<QRadioButton>(form, "tYear")->isChecked();
        EXPECT_NE(Find<QRadioButton>(form, "eYear")->isChecked(), thaiShown) << stored;
        // The same birth year in both calendars: 2530 ends in 30, 1987 in 87.
        const std::string shownYear = thaiShown ? "15/4/30" : "15/4/87";
        EXPECT_EQ(printedBirthDate(), shownYear) << stored;

        // QTest delivers this click directly and returns after it was handled, so the file can be
        // read on the next line without waiting.
        QTest::mouseClick(Find<QPushButton>(form, "Button1"), Qt::LeftButton);
        EXPECT_EQ(printedBirthDate(), shownYear) << stored << " after OK";
    }
}

TEST_F(OptionsDialogTest, CancelWritesNothing) {
    // Template 1 has text, so the click on ckAutoRun below is a real change for Cancel to discard.
    const std::string stored = "[CONFIG]\nTEMPLATE=1\nDATESTYLE=2\n[TEMPLATE]\nTEMPLATE1=CID;\n";
    WriteBytes(SettingsFile(), stored);
    TfrmOption& dialog = Open();
    Find<QComboBox>(dialog, "cbDateStyle")->setCurrentIndex(4);
    Find<QComboBox>(dialog, "cbSex")->setCurrentIndex(3);
    Find<QRadioButton>(dialog, "eYear")->click();
    Find<QCheckBox>(dialog, "ckAutoRun")->click();

    ClickWithTheMouse(*Find<QPushButton>(dialog, "Button2"));
    ASSERT_TRUE(RunEventLoopUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Compared byte for byte: even rewriting the same values in another layout would fail.
    EXPECT_EQ(ReadBytes(SettingsFile()), stored);
}

// Values that have no entry show the key's default, also at a later showing,
// and "ตกลง" stores valid values in their place.
TEST_F(OptionsDialogTest, StoredValuesOutOfRangeShowAndStoreTheDefaults) {
    WriteBytes(SettingsFile(), "[CONFIG]\nDATESTYLE=4\n");
    TfrmOption& dialog = Open();
    ASSERT_EQ(Find<QComboBox>(dialog, "cbDateStyle")->currentIndex(), 4);
    // The file is replaced while the dialog is hidden. The next showing has to read it again, or
    // the valid style 4 would still be on display.
    dialog.hide();
    RunEventLoopFor(300);

    // Covers numbers that are too high, negative ones and one that is no number. AUTOFILL=1 is
    // valid in itself, but template 7 falls back to none, and without a template the tick is not
    // kept.
    WriteBytes(SettingsFile(), "[CONFIG]\nTEMPLATE=7\nAUTOFILL=1\nCIDSTYLE=-1\nDATESTYLE=9\n"
                               "YEARSTYLE=5\nLOGSTYLE=x\nSPLITTER=4\nSEXFORM=-3\nDATATYPE=3\n");
    ASSERT_TRUE(ShowActive(dialog));
    const QWidget& form = dialog;
    EXPECT_EQ(Find<QComboBox>(form, "cbMacro")->currentIndex(), 0);
    EXPECT_FALSE(Find<QCheckBox>(form, "ckAutoRun")->isChecked());
    EXPECT_EQ(Find<QComboBox>(form, "cbCIDstyle")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>(form, "cbDateStyle")->currentIndex(), 0);
    // A calendar other than 1 is the English one that the outputs use.
    EXPECT_TRUE(Find<QRadioButton>(form, "eYear")->isChecked());
    EXPECT_EQ(Find<QComboBox>(form, "cbSplitter")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>(form, "cbSex")->currentIndex(), 0);
    EXPECT_TRUE(Find<QRadioButton>(form, "dType1")->isChecked());

    QTest::mouseClick(Find<QPushButton>(form, "Button1"), Qt::LeftButton);
    QStringList written = kDefaultsWritten;
    // The exception among the defaults: 5 is shown as the English calendar, so OK stores 0 and not
    // the default 1.
    written.replace(written.indexOf("YEARSTYLE=1"), "YEARSTYLE=0");
    EXPECT_EQ(Lines(SettingsFile()), written);
}

TEST_F(OptionsDialogTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheDialogCloses) {
    std::filesystem::create_directory(SettingsFile()); // a folder where the file should be
    TfrmOption& dialog = Open();
    AnsweredMessage message;
    // Has to be arranged before the click, because the click returns only after the message it
    // raises was answered.
    AnswerNextMessage(message, &dialog);

    QTest::mouseClick(Find<QPushButton>(dialog, "Button1"), Qt::LeftButton);
    ASSERT_TRUE(message.Answered);
    EXPECT_TRUE(message.Text.startsWith("Cannot ")) << message.Text.toStdString();
    EXPECT_TRUE(message.Text.contains("koraven.INI")) << message.Text.toStdString();
    // A failed save must not trap the user in the dialog, so it closes all the same.
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
