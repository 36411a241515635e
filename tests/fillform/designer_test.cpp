// The template designer, driven through its own widgets.
#include "card/field_text.h"
#include "fillform/macro_dialog.h"
#include "output/file_error_message.h"
#include "settings/settings_ini_file.h"
#include "settings/template_store.h"

#include "tests/support/find_control.h"
#include "tests/support/message_answer.h"
#include "tests/support/qt_wait.h"
#include <QAccessible>
#include <QMessageBox>
#include <QTest>

#include <QtWidgets>
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

// GoogleTest finds this through the argument's namespace. QString is a global type, so the
// function has to stand outside the unnamed namespace below to be found.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Scrolling comes first because the item's rectangle is relative to the visible area, and a row
// out of view would put the click outside it. The click goes to the viewport, which is the widget
// that receives a list's mouse events.
void ClickRow(QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

// As a real double click arrives: press, release, double click, release.
void DoubleClickRow(QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    // Taken once, after scrolling, so all the events hit the same spot even if the first click
    // changes the list.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

// A key's position in kFieldKeys is also its row in ListBox1. An unknown key gives a row past the
// end, where the list has no item.
int Row(std::string_view key) {
    return static_cast<int>(std::find(kFieldKeys.begin(), kFieldKeys.end(), key) -
                            kFieldKeys.begin());
}

QStringList RowsOf(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) {
        rows << list->item(i)->text();
    }
    return rows;
}

// Looks at the selection rather than the current row, since a list can have a current row with
// nothing selected. Gives -1 when nothing is selected.
int SelectedRow(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// A button's caption as drawn: the mnemonic's marker only underlines.
QString Caption(const QAbstractButton* button) {
    return QString(button->text()).remove('&');
}

// What a screen reader says for the control.
QString AccessibleName(QObject* control) {
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}

// The names of everything in the window that a screen reader reports as
// showing.
QStringList ShownNames(QWidget& window) {
    QStringList names;
    std::vector<QAccessibleInterface*> shown{QAccessible::queryAccessibleInterface(&window)};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (int child = 0; child < shown[i]->childCount(); ++child) {
            QAccessibleInterface* each = shown[i]->child(child);
            if (!each->state().invisible) {
                shown.push_back(each);
                names << each->text(QAccessible::Name);
            }
        }
    }
    return names;
}

QString FocusName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? QString() : focus->objectName();
}

// A key pressed where the keyboard focus is, as a user types it.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
}

// Presses Tab until the named control has the focus, at most once round the
// dialog.
void TabTo(const char* name) {
    for (int i = 0; i < 12 && FocusName() != name; ++i) {
        Press(Qt::Key_Tab);
    }
    ASSERT_EQ(FocusName(), name);
}

// The dialog is declared after the folder and the path it uses, so it is destroyed before them.
// One dialog object serves all the showings within a test.
class Designer : public ::testing::Test {
protected:
    TempFolder Folder;
    std::filesystem::path Ini = Folder.Path() / "koraven.INI";
    TfrmMacro Dialog{Ini, ShowFileErrorMessage};
    const QWidget& Form = Dialog;

    // The number is set before the dialog is shown, because showing is what loads the template. A
    // failed assertion in here ends just this helper, not the test that called it.
    void Open(int number) {
        Dialog.SetTag(number);
        Dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    }

    // A click on the field's caption, then on cmdAdd.
    void AddField(std::string_view key) {
        // Clicking in the field list also puts cmdAdd into add mode, so the helper works even
        // after a click in the macro list.
        ClickRow(Find<QListWidget>(Form, "ListBox1"), Row(key));
        QTest::mouseClick(Find<QPushButton>(Form, "cmdAdd"), Qt::LeftButton);
    }

    QStringList Rows() const { return RowsOf(Find<QListWidget>(Form, "lbMacro")); }

    // Reads the file again on each call, so it sees what was really written. The "(missing)" text
    // tells an absent key from one stored with an empty value.
    std::string Stored(int number) const {
        return ReadIniFile(Ini)
            .Value.Find("TEMPLATE", "TEMPLATE" + std::to_string(number))
            .value_or("(missing)");
    }
};

TEST_F(Designer, ShowsEveryControlWithItsCaption) {
    Open(1);
    EXPECT_EQ(Dialog.size(), QSize(447, 312));
    EXPECT_EQ(Dialog.minimumSize(), Dialog.maximumSize()) << "fixed size";
    EXPECT_EQ(Dialog.font().family(), "Loma");
    EXPECT_EQ(Find<QGroupBox>(Form, "GroupBox1")->title(), "ตัวเลือกข้อมูล");
    EXPECT_EQ(Find<QGroupBox>(Form, "GroupBox2")->title(), "ชุดคำสั่ง Template");
    ASSERT_EQ(Find<QListWidget>(Form, "ListBox1")->count(), 38);
    const QStringList keys = Find<QStringListModel>(Form, "lbScript")->stringList();
    ASSERT_EQ(keys.size(), 38);
    EXPECT_EQ(Find<QListWidget>(Form, "ListBox1")->item(0)->text(), "1.เวอร์ชั่น");
    EXPECT_EQ(Find<QListWidget>(Form, "ListBox1")->item(1)->text(), "2.เลขประจำตัวประชาชน");
    EXPECT_EQ(Find<QListWidget>(Form, "ListBox1")->item(37)->text(), "38.ภาพถ่ายหน้าตรง");
    for (int i = 0; i < 38; ++i) {
        EXPECT_TRUE(Find<QListWidget>(Form, "ListBox1")
                        ->item(i)
                        ->text()
                        .startsWith(QString::number(i + 1) + "."));
        EXPECT_EQ(keys[i].toStdString(), kFieldKeys[std::size_t(i)]);
    }
    EXPECT_EQ(Find<QPushButton>(Form, "cmdAdd")->text(), ">>");
    EXPECT_EQ(Find<QPushButton>(Form, "cmdAdd")->property("tag").toInt(), 0);
    EXPECT_EQ(Caption(Find<QPushButton>(Form, "btnCLS")), "Clear");
    EXPECT_EQ(Caption(Find<QPushButton>(Form, "btnTAB")), "Tab");
    EXPECT_EQ(Caption(Find<QPushButton>(Form, "btnENT")), "Enter");
    EXPECT_EQ(Find<QPushButton>(Form, "btnSave")->text(), "บันทึก");
    EXPECT_EQ(Find<QPushButton>(Form, "btClose")->text(), "ปิด");
    for (QPushButton* arrow :
         {Find<QPushButton>(Form, "btnUP"), Find<QPushButton>(Form, "btnLF"),
          Find<QPushButton>(Form, "btnRT"), Find<QPushButton>(Form, "btnDWN")}) {
        EXPECT_FALSE(arrow->icon().isNull()) << arrow->objectName().toStdString();
    }
    EXPECT_LT(Find<QPushButton>(Form, "btnUP")->y(), Find<QPushButton>(Form, "btnLF")->y());
    EXPECT_LT(Find<QPushButton>(Form, "btnLF")->x(), Find<QPushButton>(Form, "btnRT")->x());
    EXPECT_GT(Find<QPushButton>(Form, "btnDWN")->y(), Find<QPushButton>(Form, "btnRT")->y());
}

TEST_F(Designer, ATemplateNeverSavedShowsAnEmptyListAndItsNumberInTheCaption) {
    for (int number : {1, 2, 3}) {
        Open(number);
        EXPECT_EQ(Dialog.windowTitle(), "Template Design : Template No." + QString::number(number));
        EXPECT_EQ(Rows(), QStringList{});
        // Closes the dialog so that the next round is a real new showing with its own load.
        Dialog.reject();
    }
}

TEST_F(Designer, AStoredTemplateShowsTrimmedUpperCaseRowsWithNoneSelected) {
    // The empty item between the two semicolons stays as a row, and the last item counts although
    // no semicolon follows it. Thai letters have no case, so upper-casing leaves them alone.
    WriteBytes(Ini, "[TEMPLATE]\nTEMPLATE2=cid ; [tab];;ชื่อ;name\n");
    Open(2);
    EXPECT_EQ(Rows(), (QStringList{"CID", "[TAB]", "", "ชื่อ", "NAME"}));
    EXPECT_EQ(SelectedRow(Find<QListWidget>(Form, "lbMacro")), -1);
}

TEST_F(Designer, FieldsAddedInARowFollowOneAnother) {
    Open(1);
    AddField("CID");
    AddField("TNAME");
    // A double click adds the field without cmdAdd, and its several mouse events must add it just
    // once.
    DoubleClickRow(Find<QListWidget>(Form, "ListBox1"), Row("TLAST"));
    EXPECT_EQ(Rows(), (QStringList{"CID", "TNAME", "TLAST"}));
    // Each added row becomes the selected one, which is why the next addition lands right after
    // it.
    EXPECT_EQ(SelectedRow(Find<QListWidget>(Form, "lbMacro")), 2);
}

TEST_F(Designer, InsertionsGoAfterTheSelectedRowOrToTheTop) {
    Open(1);
    QTest::mouseClick(Find<QPushButton>(Form, "btnTAB"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(Form, "btnENT"), Qt::LeftButton);
    EXPECT_EQ(Rows(), (QStringList{"[TAB]", "[CRLF]"}));

    // Selecting a macro row turns cmdAdd into a remove button, shown by its caption "<<".
    ClickRow(Find<QListWidget>(Form, "lbMacro"), 0);
    EXPECT_EQ(Find<QPushButton>(Form, "cmdAdd")->text(), "<<");
    for (QPushButton* arrow :
         {Find<QPushButton>(Form, "btnUP"), Find<QPushButton>(Form, "btnLF"),
          Find<QPushButton>(Form, "btnRT"), Find<QPushButton>(Form, "btnDWN")}) {
        // The first arrow goes in after row 0 and is then selected, so the four land in click
        // order between [TAB] and [CRLF].
        QTest::mouseClick(arrow, Qt::LeftButton);
    }
    EXPECT_EQ(Rows(), (QStringList{"[TAB]", "[UP]", "[LEFT]", "[RIGHT]", "[DOWN]", "[CRLF]"}));

    ClickRow(Find<QListWidget>(Form, "lbMacro"), 0);
    // The click in the field list brings cmdAdd back to adding but keeps the selection in the
    // macro list, so PHOTO lands at row 1 and not at the top.
    AddField("PHOTO");
    EXPECT_EQ(Find<QPushButton>(Form, "cmdAdd")->text(), ">>");
    EXPECT_EQ(Rows().mid(0, 3), (QStringList{"[TAB]", "PHOTO", "[UP]"}));
    EXPECT_EQ(SelectedRow(Find<QListWidget>(Form, "lbMacro")), 1);
}

TEST_F(Designer, RemovingSelectsTheLastRowSoTheNextAdditionGoesToTheEnd) {
    WriteBytes(Ini, "[TEMPLATE]\nTEMPLATE1=CID;[TAB];TNAME;[CRLF];\n");
    Open(1);
    ClickRow(Find<QListWidget>(Form, "lbMacro"), 1);
    // Removing row 1 of four leaves three and selects row 2, the last, not the row that moved into
    // the gap.
    QTest::mouseClick(Find<QPushButton>(Form, "cmdAdd"), Qt::LeftButton);
    EXPECT_EQ(Rows(), (QStringList{"CID", "TNAME", "[CRLF]"}));
    EXPECT_EQ(SelectedRow(Find<QListWidget>(Form, "lbMacro")), 2);
    AddField("TLAST");
    EXPECT_EQ(Rows(), (QStringList{"CID", "TNAME", "[CRLF]", "TLAST"}));

    // A double click in the macro list removes the row, the counterpart of adding by double click
    // in the field list.
    DoubleClickRow(Find<QListWidget>(Form, "lbMacro"), 0);
    EXPECT_EQ(Rows(), (QStringList{"TNAME", "[CRLF]", "TLAST"}));
    EXPECT_EQ(SelectedRow(Find<QListWidget>(Form, "lbMacro")), 2);
}

TEST_F(Designer, WithNothingSelectedCmdAddDoesNothing) {
    WriteBytes(Ini, "[TEMPLATE]\nTEMPLATE1=CID;\n");
    Open(1);
    QTest::mouseClick(Find<QPushButton>(Form, "cmdAdd"), Qt::LeftButton);
    EXPECT_EQ(Rows(), QStringList{"CID"}) << "add mode, no field chosen";

    ClickRow(Find<QListWidget>(Form, "lbMacro"), 0);
    // Removes the last remaining row. cmdAdd stays in remove mode, so the next click meets an
    // empty list and has to do nothing.
    QTest::mouseClick(Find<QPushButton>(Form, "cmdAdd"), Qt::LeftButton);
    EXPECT_EQ(Rows(), QStringList{});
    EXPECT_EQ(SelectedRow(Find<QListWidget>(Form, "lbMacro")), -1);
    QTest::mouseClick(Find<QPushButton>(Form, "cmdAdd"), Qt::LeftButton);
    EXPECT_EQ(Rows(), QStringList{}) << "remove mode, empty list";
}

TEST_F(Designer, SaveStoresTheRowsClosesAndTheyShowAgain) {
    Open(2);
    AddField("CID");
    QTest::mouseClick(Find<QPushButton>(Form, "btnTAB"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(Form, "btnSave"), Qt::LeftButton);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    // Each row is written with a semicolon after it, including the last. Loading drops the empty
    // part this leaves at the end, so two rows come back and not three.
    EXPECT_EQ(Stored(2), "CID;[TAB];");

    Open(2);
    EXPECT_EQ(Rows(), (QStringList{"CID", "[TAB]"}));
}

TEST_F(Designer, SavingAnEmptyListStoresTheEmptyValue) {
    WriteBytes(Ini, "[TEMPLATE]\nTEMPLATE3=CID;\n");
    Open(3);
    QTest::mouseClick(Find<QPushButton>(Form, "btnCLS"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(Form, "btnSave"), Qt::LeftButton);
    // The key stays in the file with an empty value; a removed key would read as "(missing)".
    EXPECT_EQ(Stored(3), "");
    EXPECT_FALSE(isOKTemplate(Ini, 3));
}

// However odd, a stored item is saved back as it was loaded: a byte-order
// mark at its start, a character cut short at its end.
TEST_F(Designer, ASaveStoresTheRowsAsTheyWereLoaded) {
    // EF BB BF is the UTF-8 byte-order mark, which a decoder may swallow at the start of a text.
    // CB opens a two-byte character whose second byte is missing, so it loads as U+FFFD.
    WriteBytes(Ini, "[TEMPLATE]\nTEMPLATE1=\xEF\xBB\xBF\xEF\xBB\xBF;CID;\xEF\xBB\xBFX;Y \xCB;\n");
    Open(1);
    const QStringList loaded = Rows();
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("\uFEFF\uFEFF"), "CID", QStringLiteral("\uFEFFX"),
                                   QStringLiteral("Y \uFFFD")}));
    QTest::mouseClick(Find<QPushButton>(Form, "btnSave"), Qt::LeftButton);
    Open(1);
    EXPECT_EQ(Rows(), loaded);
}

TEST_F(Designer, ClosingStoresNothingAndTheNextShowingDiscardsTheEdits) {
    WriteBytes(Ini, "[TEMPLATE]\nTEMPLATE1=CID;[TAB];\n");
    const std::string before = ReadBytes(Ini);
    Open(1);
    QTest::mouseClick(Find<QPushButton>(Form, "btnCLS"), Qt::LeftButton);
    EXPECT_EQ(Rows(), QStringList{});
    AnsweredMessage question;
    AnswerNextMessage(question, &Dialog, "ไม่บันทึก");
    QTest::mouseClick(Find<QPushButton>(Form, "btClose"), Qt::LeftButton);
    EXPECT_TRUE(question.Answered);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    EXPECT_EQ(ReadBytes(Ini), before);

    Open(1);
    EXPECT_EQ(Rows(), (QStringList{"CID", "[TAB]"}));
    QTest::mouseClick(Find<QPushButton>(Form, "btnENT"), Qt::LeftButton);
    AnswerNextMessage(question, &Dialog, "ไม่บันทึก");
    Dialog.close();
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(ReadBytes(Ini), before) << "the close box";
}

TEST_F(Designer, ASaveThatFailsIsReportedAndTheDialogKeepsTheRows) {
    // A directory at the path of the settings file makes both reading and writing it fail,
    // whatever permissions the test runs with.
    std::filesystem::create_directory(Ini);
    Open(1);
    EXPECT_NE(Dialog.findChild<QMessageBox*>("FileErrorMessage"), nullptr)
        << "the template could not be read";
    AddField("CID");
    QTest::mouseClick(Find<QPushButton>(Form, "btnSave"), Qt::LeftButton);
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_EQ(Rows(), QStringList{"CID"});
    const QList<QMessageBox*> messages = Dialog.findChildren<QMessageBox*>("FileErrorMessage");
    // One message comes from the load in Open and one from the save. Both are still children of
    // the dialog, and the last in the list is the newer one.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.last()->text().contains(QString::fromStdString(Ini.string())))
        << messages.last()->text().toStdString();
}

TEST_F(Designer, TabVisitsEveryControlInReadingOrder) {
    Open(1);
    QStringList visited{FocusName()};
    for (int i = 0; i < 12; ++i) {
        Press(Qt::Key_Tab);
        visited << FocusName();
    }
    EXPECT_EQ(visited,
              (QStringList{"ListBox1", "cmdAdd", "btnCLS", "btnTAB", "btnENT", "btnUP", "btnLF",
                           "btnRT", "btnDWN", "lbMacro", "btnSave", "btClose", "ListBox1"}));
}

TEST_F(Designer, ATemplateComposedAndSavedByKeyboardAlone) {
    Open(1);
    auto* macro = Find<QListWidget>(Form, "lbMacro");
    auto* cmdAdd = Find<QPushButton>(Form, "cmdAdd");
    ASSERT_EQ(FocusName(), "ListBox1");
    for (int downs : {1, 3, 2}) { // CID, TNAME, TLAST
        for (int i = 0; i < downs; ++i) {
            Press(Qt::Key_Down);
        }
        Press(Qt::Key_Return);
    }
    EXPECT_EQ(Rows(), (QStringList{"CID", "TNAME", "TLAST"}));
    TabTo("btnTAB");
    Press(Qt::Key_Space);
    EXPECT_EQ(Rows(), (QStringList{"CID", "TNAME", "TLAST", "[TAB]"}));
    EXPECT_EQ(cmdAdd->text(), ">>");

    TabTo("lbMacro");
    EXPECT_EQ(cmdAdd->text(), "<<") << "the focus in the template sets remove mode";
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    Press(Qt::Key_Delete);
    EXPECT_EQ(Rows(), (QStringList{"CID", "TLAST", "[TAB]"}));
    EXPECT_EQ(SelectedRow(macro), 2);
    Press(Qt::Key_Up, Qt::ControlModifier);
    Press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Rows(), (QStringList{"[TAB]", "CID", "TLAST"}));
    EXPECT_EQ(SelectedRow(macro), 0);
    Press(Qt::Key_Up, Qt::ControlModifier);
    Press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Rows(), (QStringList{"CID", "[TAB]", "TLAST"}));
    EXPECT_EQ(SelectedRow(macro), 1);
    EXPECT_EQ(macro->currentRow(), 1);

    Press(Qt::Key_Tab, Qt::ShiftModifier);
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), "btnRT");
    Press(Qt::Key_Return);
    EXPECT_EQ(Rows(), (QStringList{"CID", "[TAB]", "[RIGHT]", "TLAST"}));
    TabTo("ListBox1");
    EXPECT_EQ(cmdAdd->text(), ">>") << "the focus in the fields sets add mode";

    TabTo("btnSave");
    Press(Qt::Key_Return);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(1), "CID;[TAB];[RIGHT];TLAST;");
}

// The focus arriving in a list marks a row without choosing it; the keys act
// on that row.
TEST_F(Designer, EnterAndDeleteActOnTheRowWithTheFocus) {
    WriteBytes(Ini, "[TEMPLATE]\nTEMPLATE1=CID;[TAB];TNAME;\n");
    Open(1);
    Press(Qt::Key_Return);
    EXPECT_EQ(Rows(), (QStringList{"VER", "CID", "[TAB]", "TNAME"}));
    TabTo("lbMacro");
    Press(Qt::Key_Home);
    Press(Qt::Key_Return);
    EXPECT_EQ(Rows(), (QStringList{"CID", "[TAB]", "TNAME"}));
    Press(Qt::Key_Delete);
    EXPECT_EQ(Rows(), (QStringList{"CID", "[TAB]"})) << "the last row, chosen after a removal";
}

// A shortcut presses its button as a click that shows, a moment later.
TEST_F(Designer, ShortcutsPressTheirButtons) {
    Open(2);
    const auto rowsBecome = [this](const QStringList& rows) {
        return RunEventLoopUntil([&] { return Rows() == rows; });
    };
    Press(Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(rowsBecome({"[TAB]"}));
    Press(Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(rowsBecome({"[TAB]", "[CRLF]"}));
    Press(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(rowsBecome({}));
    Press(Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(rowsBecome({"[TAB]"}));
    EXPECT_EQ(Find<QPushButton>(Form, "btnSave")->toolTip(), "บันทึก (Ctrl+S)");
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(RunEventLoopUntil([this] { return !Dialog.isVisible(); }));
    EXPECT_EQ(Stored(2), "[TAB];");
}

TEST_F(Designer, AScreenReaderHearsANameForEveryControlAndNothingOfTheKeyList) {
    Open(1);
    for (QWidget* control : Dialog.findChildren<QWidget*>()) {
        if (control->isVisible() && (control->focusPolicy() & Qt::TabFocus)) {
            EXPECT_FALSE(AccessibleName(control).isEmpty()) << control->objectName().toStdString();
        }
    }
    EXPECT_EQ(AccessibleName(Find<QListWidget>(Form, "ListBox1")), "ตัวเลือกข้อมูล");
    EXPECT_EQ(AccessibleName(Find<QListWidget>(Form, "lbMacro")), "ชุดคำสั่ง Template");
    EXPECT_EQ(AccessibleName(Find<QPushButton>(Form, "btnUP")), "ลูกศรขึ้น");
    EXPECT_EQ(Find<QPushButton>(Form, "btnUP")->toolTip(), "ลูกศรขึ้น");

    auto* cmdAdd = Find<QPushButton>(Form, "cmdAdd");
    EXPECT_EQ(AccessibleName(cmdAdd), "เพิ่ม");
    QTest::mouseClick(Find<QPushButton>(Form, "btnTAB"), Qt::LeftButton);
    ClickRow(Find<QListWidget>(Form, "lbMacro"), 0);
    EXPECT_EQ(AccessibleName(cmdAdd), "ลบ");

    EXPECT_EQ(Dialog.findChild<QWidget*>("lbScript"), nullptr) << "the keys are no control";
    const QStringList heard = ShownNames(Dialog);
    EXPECT_TRUE(heard.contains("1.เวอร์ชั่น"));
    for (std::string_view key : kFieldKeys) {
        EXPECT_FALSE(heard.contains(QString::fromLatin1(key))) << key << " of the hidden key list";
    }
}

enum class Edit { None, AddedAndRemoved, Added };
enum class CloseBy { Escape, CloseButton, CloseBox };

struct UnsavedCase {
    const char* Name;
    Edit Edits;
    CloseBy Closing;
    QString Answer; // empty: no question is asked
    bool StaysOpen;
    std::string Stored;
};

void PrintTo(const UnsavedCase& c, std::ostream* out) {
    *out << c.Name;
}

class UnsavedEdits : public Designer, public ::testing::WithParamInterface<UnsavedCase> {
protected:
    void MakeEdits(Edit edits) {
        if (edits != Edit::None) {
            QTest::mouseClick(Find<QPushButton>(Form, "btnTAB"), Qt::LeftButton);
        }
        if (edits == Edit::AddedAndRemoved) {
            DoubleClickRow(Find<QListWidget>(Form, "lbMacro"), 0);
        }
    }

    void Close(CloseBy closing) {
        switch (closing) {
        case CloseBy::Escape:
            Press(Qt::Key_Escape);
            break;
        case CloseBy::CloseButton:
            QTest::mouseClick(Find<QPushButton>(Form, "btClose"), Qt::LeftButton);
            break;
        case CloseBy::CloseBox:
            Dialog.close();
            break;
        }
    }
};

TEST_P(UnsavedEdits, ClosingAsksFirst) {
    const UnsavedCase& c = GetParam();
    WriteBytes(Ini, "[TEMPLATE]\nTEMPLATE1=CID;\n");
    Open(1);
    MakeEdits(c.Edits);
    const QStringList edited = Rows();
    AnsweredMessage question;
    AnswerNextMessage(question, &Dialog, c.Answer);
    Close(c.Closing);

    EXPECT_EQ(question.Answered, !c.Answer.isEmpty());
    if (question.Answered) {
        EXPECT_EQ(question.Title, "Please Confirm");
        EXPECT_EQ(question.Text, "บันทึก Template ที่แก้ไขหรือไม่");
        question.Buttons.sort();
        EXPECT_EQ(question.Buttons, (QStringList{"บันทึก", "ยกเลิก", "ไม่บันทึก"}));
    }
    EXPECT_EQ(Dialog.isVisible(), c.StaysOpen);
    EXPECT_EQ(Rows(), edited);
    EXPECT_EQ(Stored(1), c.Stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsavedEdits,
    ::testing::Values(
        UnsavedCase{"NoEditsClosesAtOnce", Edit::None, CloseBy::Escape, "", false, "CID;"},
        UnsavedCase{"AnEditUndoneIsNone", Edit::AddedAndRemoved, CloseBy::CloseButton, "", false,
                    "CID;"},
        UnsavedCase{"DiscardStoresNothing", Edit::Added, CloseBy::CloseBox, "ไม่บันทึก", false,
                    "CID;"},
        UnsavedCase{"SaveStores", Edit::Added, CloseBy::CloseButton, "บันทึก", false, "[TAB];CID;"},
        UnsavedCase{"CancelStaysOpen", Edit::Added, CloseBy::Escape, "ยกเลิก", true, "CID;"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
