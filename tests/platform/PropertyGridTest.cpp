/*
 * Drives a property grid as its program and its user do, then checks the rows, their editor
 * widgets and the grid's signals. Two fixtures carry most of the tests: one builds a category with
 * rows of several kinds, the other puts a grid into an active window so that wheel and key events
 * take their real route. Both turn ValueChanged into "name=text" entries of a list, so one
 * comparison shows which rows posted, in what order and how often. Values set by the program must
 * leave that list empty, while typing, picking, clicking and deleting fill it. The spans of a band
 * header over a tree's columns are checked here too.
 */
#include "platform/gui/PropertyGrid.h"
#include "platform/gui/BandHeader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace brimvale::platform;

namespace
{

// The members are initialized in the order they are declared: the grid comes before the rows it
// creates, and the category before the rows placed under it. Reordering them would use a pointer
// that is not set yet.
struct GridFixture : ::testing::Test {
    PropertyGrid grid;
    PropertyGridRow* general = grid.AddCategory("vgrGeneral", "General");
    PropertyGridRow* name = grid.AddRow(general, "vgrName", PropertyKind::ReadOnlyText, "Name");
    // The last argument is the number of buttons, so this row answers to the button indexes 0 and
    // 1.
    PropertyGridRow* caption =
        grid.AddRow(general, "vgrCaption", PropertyKind::ButtonText, "Caption", 2);
    PropertyGridRow* gen = grid.AddRow(general, "vgrGen", PropertyKind::Check, "Generate");
    PropertyGridRow* unset = grid.AddRow(general, "vgrUnset", PropertyKind::Check3, "Three");
    PropertyGridRow* perRow = grid.AddRow(general, "vgrPerRow", PropertyKind::Spin, "Per row");
    PropertyGridRow* kind = grid.AddRow(general, "vgrKind", PropertyKind::FixedList, "Kind");
    PropertyGridRow* page = grid.AddRow(general, "vgrPage", PropertyKind::EditableList, "Page");
    QStringList changes;

    void SetUp() override
    {
        perRow->SetRange(1, 999);
        kind->SetItems({"Tabs", "Pills", "Accordion"});
        page->SetItems({"List Page", "View Page"});
        // Text() is recorded rather than Value(), so a row that becomes unset appears as its name
        // with nothing after the equals sign, as in "vgrUnset=".
        QObject::connect(&grid, &PropertyGrid::ValueChanged, &grid, [this](PropertyGridRow* row) {
            changes << row->objectName() + "=" + row->Text();
        });
    }
};

// Setting a value from code has to stay silent, or a program that fills the grid would get its own
// values back as edits by the user.
TEST_F(GridFixture, RowsAreNamedChildrenAndSettingValuesNeverEmits)
{
    EXPECT_EQ(grid.findChild<PropertyGridRow*>("vgrGen"), gen);
    EXPECT_EQ(grid.Row("vgrCaption"), caption);
    EXPECT_EQ(caption->Category(), general);
    // The check rows get true and the others the text "2". The spin row turns that text into the
    // number 2, and the fixed list gets a text that is none of its items; neither may emit.
    for (auto* row : {name, caption, gen, unset, perRow, kind, page})
        row->SetValue(row == gen || row == unset ? QVariant(true) : QVariant("2"));
    kind->SetValue("Pills");
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(gen->Text(), "True");
    EXPECT_EQ(perRow->Value().toInt(), 2);
    EXPECT_EQ(qobject_cast<QComboBox*>(kind->Editor())->currentText(), "Pills");
}

// The same null value looks different by kind: a two-state box shows it as unchecked, a
// three-state box as grayed with an empty text.
TEST_F(GridFixture, ChecksTwoAndThreeStateWithEditingRefused)
{
    gen->SetValue(QVariant());
    unset->SetValue(QVariant());
    EXPECT_EQ(qobject_cast<QCheckBox*>(gen->Editor())->checkState(), Qt::Unchecked);
    EXPECT_EQ(qobject_cast<QCheckBox*>(unset->Editor())->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(unset->Text(), "");

    // The handler refuses an edit by clearing the flag passed by reference. Both check rows hold
    // null at this point, so the test on the kind is what lets the two-state row through.
    QObject::connect(&grid, &PropertyGrid::Editing, &grid, [](PropertyGridRow* row, bool& allow) {
        if (row->Value().isNull() && row->Kind() == PropertyKind::Check3)
            allow = false;
    });
    // After a refused click neither the value nor the box may have moved, and no entry for this
    // row shows up in the list compared at the end.
    unset->ClickCheck();
    EXPECT_TRUE(unset->Value().isNull());
    EXPECT_EQ(qobject_cast<QCheckBox*>(unset->Editor())->checkState(), Qt::PartiallyChecked);
    // From null the first click gives True and the second False; a two-state row does not return
    // to null by clicking.
    gen->ClickCheck();
    gen->ClickCheck();
    EXPECT_EQ(changes, QStringList({"vgrGen=True", "vgrGen=False"}));
}

// With a button beside it the box is no longer the editor itself but a child of it, so it is
// looked up with findChild instead of a cast.
TEST_F(GridFixture, CheckRowWithAButton)
{
    PropertyGridRow* fill = grid.AddRow(general, "vgrFill", PropertyKind::Check, "Fill", 1);
    QStringList buttons;
    QObject::connect(&grid, &PropertyGrid::ButtonClicked, &grid,
                     [&](PropertyGridRow* row, int index) {
                         buttons << row->objectName() + QString::number(index);
                     });
    ASSERT_EQ(fill->ButtonCount(), 1);
    fill->SetValue(true);
    auto* box = fill->Editor()->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    // The value was set to true in silence, so the single entry expected below comes from this
    // click.
    fill->ClickCheck();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_EQ(changes, QStringList({"vgrFill=False"}));
    // A button's object name is made of the row's name, "Button" and the index, which lets code
    // reach it without a pointer.
    auto* button = fill->Editor()->findChild<QToolButton*>("vgrFillButton0");
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(buttons, QStringList({"vgrFill0"}));
    // A check row without buttons keeps its bare box.
    EXPECT_EQ(gen->ButtonCount(), 0);
    // The cast succeeds only if the editor is the check box itself. Code that casts the editors of
    // plain check rows, as the tests above do, relies on that.
    EXPECT_NE(qobject_cast<QCheckBox*>(gen->Editor()), nullptr);
}

// Clicks run from unset to False, to True and back to unset, and each step posts, including the
// one that ends in null.
TEST_F(GridFixture, ThreeStateCheckCyclesThroughUnset)
{
    unset->SetValue(QVariant());
    auto* box = qobject_cast<QCheckBox*>(unset->Editor());
    unset->ClickCheck();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    unset->ClickCheck();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    unset->ClickCheck();
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(unset->Value().isNull());
    EXPECT_EQ(changes, QStringList({"vgrUnset=False", "vgrUnset=True", "vgrUnset="}));

    // A row that only shows the grayed state: ticked from there, then toggled.
    changes.clear();
    // The cycle above ended in null, which is the start here. With unsetting by click turned off,
    // the first click goes straight to True instead of False, and later ones only switch between
    // the two.
    unset->SetUnsetByClick(false);
    unset->ClickCheck();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    unset->ClickCheck();
    unset->ClickCheck();
    EXPECT_EQ(changes, QStringList({"vgrUnset=True", "vgrUnset=False", "vgrUnset=True"}));
}

// Each typed text posts at once, without waiting for a commit. A row refuses typing either by its
// kind, as the name row does, or after SetReadOnly; in both cases the list keeps its two entries.
TEST_F(GridFixture, TextPostsWhileTypingAndReadOnlyDoesNot)
{
    caption->TypeText("Ord");
    caption->TypeText("Orders");
    name->TypeText("x");
    EXPECT_EQ(changes, QStringList({"vgrCaption=Ord", "vgrCaption=Orders"}));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(name->Editor())->isReadOnly());
    caption->SetReadOnly(true);
    caption->TypeText("y");
    EXPECT_EQ(changes.size(), 2);
}

// A spin row posts while typing only if the text is a whole number within its range. Other text
// stays in the editor until the commit, which raises Validate and then falls back to the stored
// value.
TEST_F(GridFixture, SpinPostsOnlyWholeNumbersAndValidatesOnCommit)
{
    perRow->SetValue(3);
    QStringList validated;
    QObject::connect(&grid, &PropertyGrid::Validate, &grid,
                     [&](PropertyGridRow*, const QString& text, bool& accept) {
                         // The flag arrives already holding the grid's own verdict, so "1a-" means
                         // the grid had judged the text bad before any handler spoke.
                         validated << text + (accept ? "+" : "-");
                     });
    // Neither an empty text nor "1a" is a whole number, so the stored 3 stays and nothing is
    // posted.
    perRow->TypeText("");
    perRow->TypeText("1a");
    EXPECT_TRUE(changes.isEmpty());
    perRow->CommitEdit();
    EXPECT_EQ(validated, QStringList({"1a-"}));
    EXPECT_EQ(perRow->EditText(), "3"); // shows the stored value again
    // The fixture set the range to 1 to 999: 12 is posted as it is typed, while 1000 is not posted
    // and leaves 12 as the value.
    perRow->TypeText("12");
    perRow->CommitEdit();
    perRow->TypeText("1000");
    perRow->CommitEdit();
    EXPECT_EQ(changes, QStringList({"vgrPerRow=12"}));
    EXPECT_EQ(perRow->Value().toInt(), 12);
}

// A program may refill a list while the user has it open, so a refill with equal items must not
// move the highlight.
TEST_F(GridFixture, RefillingAListWithTheSameItemsLeavesTheOpenListAlone)
{
    kind->SetValue("Tabs");
    auto* box = qobject_cast<QComboBox*>(kind->Editor());
    ASSERT_NE(box, nullptr);
    // Changing the index from code does not count as a pick: the box is at 2 while the row's value
    // is still "Tabs". That difference shows below whether a refill touched the box.
    box->setCurrentIndex(2); // highlighted in the open list, not yet picked
    kind->SetItems({"Tabs", "Pills", "Accordion"});
    EXPECT_EQ(box->currentIndex(), 2);
    // A different list does rebuild the box, which then shows the row's value again: "Tabs", not
    // the item highlighted before.
    kind->SetItems({"Tabs", "Pills"});
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "Tabs");
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(GridFixture, ListsButtonsAndRowStates)
{
    kind->PickItem("Accordion");
    // An editable list posts a text that is not among its items; the items are only suggestions.
    page->TypeText("default.asp");
    page->PickItem("View Page");
    EXPECT_EQ(changes,
              QStringList({"vgrKind=Accordion", "vgrPage=default.asp", "vgrPage=View Page"}));

    QList<int> buttons;
    QObject::connect(&grid, &PropertyGrid::ButtonClicked, &grid,
                     [&](PropertyGridRow*, int index) { buttons << index; });
    // Clicking 1 before 0 shows that the index passed on is the button's own and not a running
    // count. The click after the row is disabled adds nothing, so the list stays at 1, 0.
    caption->ClickButton(1);
    caption->ClickButton(0);
    caption->SetEnabled(false);
    caption->ClickButton(0);
    caption->TypeText("z");
    EXPECT_EQ(buttons, QList<int>({1, 0}));
    EXPECT_FALSE(caption->Editor()->isEnabled());

    gen->SetVisible(false);
    // The position counts among the rows of the same parent, whereas Rows() also lists the
    // category. Position 0 under the category is therefore index 1 in Rows().
    grid.MoveRow(kind, 0);
    EXPECT_EQ(grid.Rows()[1], kind);
    // After the move the row still needs a working editor that follows its value, and the row
    // hidden earlier must still be hidden.
    kind->SetValue("Tabs");
    EXPECT_EQ(qobject_cast<QComboBox*>(kind->Editor())->currentText(), "Tabs");
    EXPECT_FALSE(gen->IsVisible());
    general->SetExpanded(false);
    EXPECT_FALSE(general->IsExpanded());

    // Updates nest: after two begins the first end still leaves the grid updating, and only the
    // second one releases it. Each BeginUpdate needs its own EndUpdate.
    grid.BeginUpdate();
    grid.BeginUpdate();
    grid.EndUpdate();
    EXPECT_TRUE(grid.IsUpdating());
    grid.EndUpdate();
    EXPECT_FALSE(grid.IsUpdating());
}

// Neighbouring columns of the same band share one span, counted in the order the columns are
// shown, so moving a column can split a band in two.
TEST(BandHeader, SpansFollowMovedColumns)
{
    QTreeWidget tree;
    tree.setColumnCount(4);
    const QStringList bands = {"Table", "General", "General", "List"};
    // The callback is given the logical column, which keeps its number when the column is moved.
    // It captures the list by reference, so the list has to live as long as the header.
    BandHeader bandHeader(tree.header(), [&](int column) { return bands.value(column); });
    auto captions = [&] {
        QStringList out;
        for (const auto& span : bandHeader.Spans())
            out << QString("%1:%2-%3").arg(span.band).arg(span.firstVisual).arg(span.lastVisual);
        return out;
    };
    EXPECT_EQ(captions(), QStringList({"Table:0-0", "General:1-2", "List:3-3"}));
    // The logical order becomes 0, 1, 3, 2, which reads Table, General, List, General. The two
    // General columns no longer touch and give two spans of one column each.
    tree.header()->moveSection(3, 2); // a List column between the two General ones
    EXPECT_EQ(captions(), QStringList({"Table:0-0", "General:1-1", "List:2-2", "General:3-3"}));
}

} // namespace

// A completing list takes typed text only when it equals an item without regard to case, and
// stores the item's own spelling. The start of an item, such as "ord", is not enough to post.
TEST(PropertyGridEditors, CompletingListPostsOnlyItsItemsInTheirSpelling)
{
    PropertyGrid grid;
    PropertyGridRow* row = grid.AddRow(nullptr, "rField", PropertyKind::CompletingList, "Field");
    row->SetItems({"", "OrderID", "Title"});
    QStringList changes;
    QObject::connect(&grid, &PropertyGrid::ValueChanged, &grid,
                     [&](PropertyGridRow* r) { changes << r->Text(); });
    row->TypeText("ord");
    EXPECT_TRUE(changes.isEmpty());
    row->TypeText("orderid");
    EXPECT_EQ(changes, QStringList{"OrderID"});
    row->TypeText("Nonsense");
    EXPECT_EQ(row->Text(), "OrderID");
    // Leaving the editor with a text that is no item shows the value again.
    auto* box = qobject_cast<QComboBox*>(row->Editor());
    ASSERT_NE(box, nullptr);
    // The grid is not shown here, so no focus change would end the edit; the signal is emitted by
    // hand instead. It must replace the leftover "Nonsense" with the stored value.
    emit box->lineEdit()->editingFinished();
    EXPECT_EQ(box->currentText(), "OrderID");
    row->PickItem("Title");
    EXPECT_EQ(changes, (QStringList{"OrderID", "Title"}));
}

// Delete clears only rows marked with SetClearOnDelete. It leaves an invalid value, which is
// different from False or 0, and posts a change like any other edit.
TEST(PropertyGridEditors, DeleteClearsRowsThatAskForItAndPicturesFollowImages)
{
    PropertyGrid grid;
    PropertyGridRow* check = grid.AddRow(nullptr, "rCheck", PropertyKind::Check, "Check");
    PropertyGridRow* spin = grid.AddRow(nullptr, "rSpin", PropertyKind::Spin, "Spin");
    PropertyGridRow* font = grid.AddRow(nullptr, "rFont", PropertyKind::FontList, "Font");
    PropertyGridRow* text = grid.AddRow(nullptr, "rText", PropertyKind::Text, "Text");
    check->SetValue(true);
    spin->SetValue(5);
    text->SetValue("kept");
    // The text row is left out on purpose of the comparison: it gets the same key press below and
    // has to keep its value and post nothing.
    for (PropertyGridRow* row : {check, spin, font})
        row->SetClearOnDelete(true);
    QStringList changes;
    QObject::connect(&grid, &PropertyGrid::ValueChanged, &grid,
                     [&](PropertyGridRow* r) { changes << r->objectName(); });
    check->PressDelete();
    spin->PressDelete();
    text->PressDelete();
    EXPECT_FALSE(check->Value().isValid());
    EXPECT_EQ(check->Text(), "");
    EXPECT_FALSE(spin->Value().isValid());
    EXPECT_EQ(text->Text(), "kept");
    EXPECT_EQ(changes, (QStringList{"rCheck", "rSpin"}));
    // The font list offers the installed families and posts the one picked.
    auto* fonts = qobject_cast<QComboBox*>(font->Editor());
    ASSERT_NE(fonts, nullptr);
    ASSERT_GT(fonts->count(), 0) << "no font family is installed";
    // The family is read from the box, so the test does not depend on the name of a particular
    // font.
    const QString last = fonts->itemText(fonts->count() - 1);
    font->PickItem(last);
    EXPECT_EQ(font->Text(), last);
    EXPECT_EQ(changes.last(), "rFont");

    QPixmap red(16, 16);
    red.fill(Qt::red);
    grid.SetImages({QIcon(), QIcon(red)});
    // Index 0 is an empty icon and 1 the red one. The text row was the fourth added without a
    // parent, so its tree item is number 3.
    text->SetImageIndex(1);
    EXPECT_EQ(text->ImageIndex(), 1);
    EXPECT_FALSE(grid.Tree()->topLevelItem(3)->icon(0).isNull());
    text->SetImageIndex(7); // outside the images: no picture
    EXPECT_TRUE(grid.Tree()->topLevelItem(3)->icon(0).isNull());
}

// The tree is rTarget with rA and rB, rB1 below rB, and rOther beside rTarget. Removing a row has
// to clear its whole branch from the lookup by name, from Rows() and from the tree widget.
TEST(PropertyGridEditors, RemoveRowTakesItsChildrenWithIt)
{
    PropertyGrid grid;
    PropertyGridRow* target = grid.AddRow(nullptr, "rTarget", PropertyKind::FixedList, "Target");
    grid.AddRow(target, "rA", PropertyKind::Text, "A");
    PropertyGridRow* b = grid.AddRow(target, "rB", PropertyKind::Text, "B");
    grid.AddRow(b, "rB1", PropertyKind::Text, "B1");
    PropertyGridRow* other = grid.AddRow(nullptr, "rOther", PropertyKind::Text, "Other");
    // Only direct children count: rB1 belongs to rB, so the answer is 2 and not 3.
    EXPECT_EQ(grid.ChildRows(target).size(), 2u);
    grid.RemoveRow(b);
    EXPECT_EQ(grid.Row("rB1"), nullptr);
    EXPECT_EQ(grid.ChildRows(target).size(), 1u);
    grid.RemoveRow(target);
    ASSERT_EQ(grid.Rows().size(), 1u);
    EXPECT_EQ(grid.Rows().front(), other);
    EXPECT_EQ(grid.Tree()->topLevelItemCount(), 1);
}

namespace
{

// A grid shown in an active window, as the user meets it: the wheel and the keys reach the
// widget under the pointer or with the focus.
struct ShownGrid : ::testing::Test {
    QStringList changes;
    QStringList ended; // outlives the window, whose editors end their edits as it goes
    QWidget window;
    // The window is the parent and deletes the grid, so the fixture does not.
    PropertyGrid* grid = new PropertyGrid(&window);

    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        QObject::connect(grid, &PropertyGrid::ValueChanged, grid, [this](PropertyGridRow* row) {
            changes << row->objectName() + "=" + row->Text();
        });
        QObject::connect(grid, &PropertyGrid::EditEnded, grid,
                         [this](PropertyGridRow* row) { ended << row->objectName(); });
    }
    // Called by the tests after they have added their rows, not from SetUp. Key presses are sent
    // to the focus widget, and there is none until the window is active.
    void Show()
    {
        window.resize(320, 160);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // One notch of the wheel over a widget, delivered as the application delivers it.
    static void Wheel(QWidget* widget, int delta)
    {
        const QPointF at = QRectF(widget->rect()).center();
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent passes a wheel event that a widget ignores on to its parent. That is how a
        // notch over a list can reach the scrolling tree; calling the list's handler directly
        // would stop there.
        QApplication::sendEvent(widget, &event);
    }
};

} // namespace

// The wheel over a list without focus must scroll the grid and leave the value alone, or scrolling
// through a long grid would change values on the way.
TEST_F(ShownGrid, TheWheelScrollsPastListsAndChangesOnlyTheFocusedOne)
{
    std::vector<PropertyGridRow*> lists;
    for (int i = 0; i < 30; ++i) {
        PropertyGridRow* row =
            grid->AddRow(nullptr, QString("vgrList%1").arg(i), PropertyKind::FixedList, "List");
        row->SetItems({"Tabs", "Pills", "Accordion"});
        row->SetValue("Pills");
        lists.push_back(row);
    }
    PropertyGridRow* editable =
        grid->AddRow(nullptr, "vgrEditable", PropertyKind::EditableList, "Editable");
    editable->SetItems({"List Page", "View Page"});
    editable->SetValue("List Page");
    // Added last, the editable list would lie far below the visible part; at position 2 it is next
    // to the list tested below.
    grid->MoveRow(editable, 2);
    Show();
    // The focus goes to the tree so that no list holds it when the wheel turns.
    grid->Tree()->setFocus();
    QScrollBar* bar = grid->Tree()->verticalScrollBar();
    // The 31 rows must not fit into the window, because without room to scroll the check of the
    // bar's position would mean nothing.
    ASSERT_GT(bar->maximum(), 0);

    auto* box = qobject_cast<QComboBox*>(lists[1]->Editor());
    Wheel(box, -120);
    // In an editable list the widget under the pointer is the line edit inside the box, so the
    // event has to start there.
    Wheel(editable->Editor()->findChild<QLineEdit*>(), -120);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(lists[1]->Text(), "Pills");
    EXPECT_EQ(box->currentText(), "Pills");
    EXPECT_EQ(editable->EditText(), "List Page");
    EXPECT_GT(bar->value(), 0); // the grid scrolled instead
    EXPECT_FALSE(box->hasFocus());

    // The list being edited takes the wheel.
    box->setFocus();
    const int scrolled = bar->value();
    // One notch down moves from "Pills" to "Accordion" and posts once, and the bar must stay where
    // it was.
    Wheel(box, -120);
    EXPECT_EQ(changes, QStringList({"vgrList1=Accordion"}));
    EXPECT_EQ(bar->value(), scrolled);
}

// Up and Down work as moves between rows: they end the current edit, skip disabled rows and put
// the focus into the next editor. A spin row is the exception, as it needs the arrows for its
// number.
TEST_F(ShownGrid, ArrowKeysEndTheEditAndTakeTheEditorWithTheHighlight)
{
    PropertyGridRow* general = grid->AddCategory("vgrGeneral", "General");
    PropertyGridRow* name = grid->AddRow(general, "vgrFieldName", PropertyKind::Text, "Field Name");
    PropertyGridRow* caption =
        grid->AddRow(general, "vgrCaption", PropertyKind::ButtonText, "Caption", 1);
    PropertyGridRow* off = grid->AddRow(general, "vgrOff", PropertyKind::Text, "Disabled");
    PropertyGridRow* expression =
        grid->AddRow(general, "vgrExpression", PropertyKind::Text, "Expression");
    PropertyGridRow* kind = grid->AddRow(general, "vgrKind", PropertyKind::FixedList, "Kind");
    PropertyGridRow* perRow = grid->AddRow(general, "vgrPerRow", PropertyKind::Spin, "Per row");
    kind->SetItems({"Tabs", "Pills"});
    kind->SetValue("Tabs");
    perRow->SetRange(1, 9);
    perRow->SetValue(3);
    off->SetEnabled(false);
    Show();

    // The focus widget is looked up at each call, so the text goes to whichever editor the last
    // key press moved to.
    auto typeHere = [](const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    name->Editor()->setFocus();
    typeHere("total");
    press(Qt::Key_Down);
    typeHere("Total");
    press(Qt::Key_Down); // over the disabled row
    typeHere("a+b");
    EXPECT_EQ(name->Text(), "total");
    EXPECT_EQ(caption->Text(), "Total");
    EXPECT_EQ(expression->Text(), "a+b");
    EXPECT_EQ(off->Text(), "");
    EXPECT_EQ(grid->FocusedRow(), expression);
    // The expression is still being edited at this point, so only the two rows left behind have
    // reported an end, in the order they were left.
    EXPECT_EQ(ended, QStringList({"vgrFieldName", "vgrCaption"}));

    // A list moves on without changing its value; a spin row keeps its arrows; Up goes back.
    press(Qt::Key_Down);
    EXPECT_EQ(grid->FocusedRow(), kind);
    // Down in a focused combo box would normally pick the next item, "Pills"; here the value stays
    // and the focus moves on.
    press(Qt::Key_Down);
    EXPECT_EQ(kind->Text(), "Tabs");
    EXPECT_EQ(grid->FocusedRow(), perRow);
    // The spin row turns 3 into 4, within its range of 1 to 9, and keeps the focus. The way back
    // therefore starts from an explicit setFocus on the expression.
    press(Qt::Key_Up);
    EXPECT_EQ(perRow->Value().toInt(), 4);
    EXPECT_EQ(grid->FocusedRow(), perRow);
    expression->Editor()->setFocus();
    press(Qt::Key_Up); // over the disabled row again
    // "Sum" replaces the earlier "Total" instead of being added to it, so arriving by key must
    // leave the old text ready to be overwritten.
    typeHere("Sum");
    EXPECT_EQ(caption->Text(), "Sum");
    EXPECT_EQ(expression->Text(), "a+b");
    EXPECT_EQ(name->Text(), "total");
}

// Squeezed, the grid keeps its values in sight: the caption column gives way, and takes its
// width again (the program's or the user's) once there is room.
TEST_F(GridFixture, ANarrowGridKeepsItsValuesInSight)
{
    grid.Tree()->setColumnWidth(0, 220);
    grid.resize(600, 300);
    grid.show();
    // The new sizes take effect as events are handled, so each resize is followed by a round of
    // them before anything is measured.
    QApplication::processEvents();
    QTreeWidget* tree = grid.Tree();
    EXPECT_EQ(tree->columnWidth(0), 220);
    for (const int width : {260, 140, 60}) {
        SCOPED_TRACE(width);
        grid.resize(width, 300);
        QApplication::processEvents();
        const int values = tree->viewport()->width() - tree->columnWidth(0);
        // The values get at least 80 pixels, or half of the view when that is less. At a grid
        // width of 260 a caption of 220 would leave 40 at most, so it has to shrink; at 60 the
        // half applies.
        EXPECT_GE(values, std::min(80, tree->viewport()->width() / 2));
        EXPECT_LE(tree->columnWidth(0), 220);
    }
    grid.resize(600, 300);
    QApplication::processEvents();
    EXPECT_EQ(tree->columnWidth(0), 220);
    // A caption width dragged by the user is the one it comes back to.
    tree->header()->resizeSection(0, 150);
    // At 200 a caption of 150 would leave the values no more than 50 pixels, so it has to give
    // way. The narrowed width must not be taken for the user's choice, or 150 would not return
    // below.
    grid.resize(200, 300);
    QApplication::processEvents();
    grid.resize(600, 300);
    QApplication::processEvents();
    EXPECT_EQ(tree->columnWidth(0), 150);
}
