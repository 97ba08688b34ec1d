/*
 * Exercises the check-list dialog through its own widgets: ticking under group headers, the
 * select-all commands and popup, and modal runs ended by a button or key. Execute() blocks while
 * the dialog is open, so a test queues its steps with WhenOpen before that call, and the queued
 * step has to close the dialog or the test never goes on. The select-all commands find their
 * dialog through the global frmCheckList, which is expected to be null between tests.
 */
#include "shell/CheckListDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace
{

// Runs `act` on the modal check-list dialog once it is open.
void WhenOpen(std::function<void(TfrmCheckList*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        // While no dialog is open, activeModalWidget() is null and the cast gives null too, so the
        // tick passes and the next one comes 5 ms later.
        if (auto* dialog = qobject_cast<TfrmCheckList*>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs, so an event loop entered inside it cannot fire the poll
            // again. The delete is deferred because this lambda, with its copy of `act`, belongs
            // to the timer and is still running.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

void PressKey(QWidget* dialog, int key)
{
    // A key goes to the focused child first, as from a keyboard. If the child ignores it, Qt
    // passes it up the parents to the dialog.
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

void ClickButton(TfrmCheckList* dialog, QDialogButtonBox::StandardButton which)
{
    // button() gives null for a button the box lacks, so `which` must be one the dialog has.
    dialog->DlgButtons()->button(which)->click();
}

// Tables of an imagined project and of an external one, as a permission dialog lists them.
void FillWithGroups(TfrmCheckList& dialog)
{
    // Headers take rows too, and the tests index by row: 0 header, 1 Orders, 2 Customers, 3
    // AuditLog, 4 Notes, 5 header, 6 the external Orders.
    dialog.AddGroup("Current Project");
    dialog.AddItem("Orders", true);
    dialog.AddItem("Customers", false);
    dialog.AddItem("AuditLog", true, false); // disabled, ticked
    dialog.AddItem("Notes", false, false);   // disabled, unticked
    dialog.AddGroup("External Project [report.rpp]");
    dialog.AddItem("Orders", false, true, -1, 0); // same caption, other group
}

} // namespace

TEST(DialogCheckList, CreatedOnCheckListPageWithoutTabs)
{
    TfrmCheckList dialog;
    EXPECT_EQ(dialog.size(), QSize(394, 426));
    // isHidden() reads the explicit hide flag. The dialog is never shown here, so isVisible()
    // would be false in either case.
    EXPECT_TRUE(dialog.pcList()->tabBar()->isHidden());
    EXPECT_EQ(dialog.pcList()->currentWidget(), dialog.tsCheckList());
    EXPECT_EQ(dialog.findChild<QListWidget*>("ItemList"), dialog.ItemList());
    EXPECT_EQ(dialog.findChild<QListWidget*>("ItemList2"), dialog.ItemList2());
    EXPECT_EQ(dialog.ItemList()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(dialog.ItemList2()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(dialog.ItemList()->contextMenuPolicy(), Qt::CustomContextMenu);
    dialog.ShowListPage();
    EXPECT_EQ(dialog.pcList()->currentWidget(), dialog.tsList());
}

TEST(DialogCheckList, TickAllSkipsGroupsAndDisabledItems)
{
    TfrmCheckList dialog;
    FillWithGroups(dialog);
    EXPECT_EQ(dialog.CheckedItems(), QStringList({"Orders", "AuditLog"}));

    dialog.CheckAll(true);
    // Captions come in row order without their group, so the two "Orders" rows give the same text
    // twice.
    EXPECT_EQ(dialog.CheckedItems(), QStringList({"Orders", "Customers", "AuditLog", "Orders"}));
    EXPECT_FALSE(dialog.ItemList()->item(4)->checkState() == Qt::Checked); // disabled "Notes"
    EXPECT_FALSE(dialog.ItemList()->item(0)->flags() & Qt::ItemIsUserCheckable);

    dialog.CheckAll(false);
    // Unticking passes over disabled rows as well: of the four ticked rows, only the disabled
    // AuditLog keeps its tick.
    EXPECT_EQ(dialog.CheckedItems(), QStringList({"AuditLog"}));

    EXPECT_TRUE(dialog.ItemChecked("AuditLog"));
    EXPECT_FALSE(dialog.ItemChecked("Current Project")); // a header is no item
    EXPECT_FALSE(dialog.ItemChecked("Missing"));

    EXPECT_EQ(CheckListItems::GroupOf(dialog.ItemList(), 1), "Current Project");
    EXPECT_EQ(CheckListItems::GroupOf(dialog.ItemList(), 6), "External Project [report.rpp]");
    // Row 0 is a header itself and has no group, hence the empty text.
    EXPECT_EQ(CheckListItems::GroupOf(dialog.ItemList(), 0), "");
    EXPECT_EQ(dialog.ItemList()->item(6)->data(CheckListItems::DataRole), QVariant(0));
}

TEST(DialogCheckList, SelectAllActsOnTheRegisteredDialogOnly)
{
    // The registration is global, so a dialog left over from another test would spoil the checks
    // below.
    ASSERT_TRUE(frmCheckList.isNull());
    CheckListSelectAll(); // none open: nothing happens
    CheckListUnselectAll();

    auto dialog = std::make_unique<TfrmCheckList>();
    dialog->AddItem("A");
    dialog->AddItem("B", true);
    CheckListSelectAll(); // created but not registered
    EXPECT_EQ(dialog->CheckedItems(), QStringList({"B"}));

    frmCheckList = dialog.get();
    CheckListSelectAll();
    EXPECT_EQ(dialog->CheckedItems(), QStringList({"A", "B"}));

    // The popup's own items reach the registered dialog as well.
    const QList<QAction*> actions = dialog->CheckListPopupMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "&Select All");
    EXPECT_EQ(actions[1]->text(), "&Unselect All");
    actions[1]->trigger();
    EXPECT_TRUE(dialog->CheckedItems().isEmpty());

    dialog.reset();
    EXPECT_TRUE(frmCheckList.isNull()); // freed: no dangling registration
    CheckListSelectAll();
}

TEST(DialogCheckList, PopupOffersTheMainWindowItems)
{
    QAction selectAll("&Select All");
    selectAll.setObjectName("miSelectAll");
    QAction unselectAll("&Unselect All");
    unselectAll.setObjectName("miUnselectAll");
    TfrmCheckList::SetPopupActions(&selectAll, &unselectAll);
    {
        TfrmCheckList dialog;
        EXPECT_EQ(dialog.CheckListPopupMenu()->actions(),
                  QList<QAction*>({&selectAll, &unselectAll}));
    }
    // The actions live on this test's stack while the setting is static, so it is cleared before
    // they die.
    TfrmCheckList::SetPopupActions(nullptr, nullptr);
    TfrmCheckList dialog;
    EXPECT_NE(dialog.CheckListPopupMenu()->actions().value(0), &selectAll);
}

TEST(DialogCheckList, ExecuteIsTrueOnlyForOk)
{
    struct Case {
        const char* name;
        std::function<void(TfrmCheckList*)> close;
        bool result;
    };
    const Case cases[] = {
        {"OK", [](TfrmCheckList* d) { ClickButton(d, QDialogButtonBox::Ok); }, true},
        {"Cancel", [](TfrmCheckList* d) { ClickButton(d, QDialogButtonBox::Cancel); }, false},
        {"Esc", [](TfrmCheckList* d) { PressKey(d, Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmCheckList dialog;
        dialog.setWindowTitle("Select Fields to Add");
        dialog.AddItem("Name");
        dialog.AddItem("Price", true);
        // Capturing `c` by reference works because Execute() returns only after the callback has
        // closed the dialog, within the same loop pass.
        WhenOpen([&c](TfrmCheckList* open) {
            EXPECT_EQ(open->windowTitle(), "Select Fields to Add");
            open->ItemList()->item(0)->setCheckState(Qt::Checked);
            c.close(open);
        });
        EXPECT_EQ(dialog.Execute(), c.result);
        // Ticks made while open remain after Cancel and Esc as well, so callers have to look at
        // the result of Execute() before using them.
        EXPECT_EQ(dialog.CheckedItems(), QStringList({"Name", "Price"}));
    }
}

TEST(DialogCheckList, EnterDoesNotPressOk)
{
    TfrmCheckList dialog;
    dialog.AddItem("Name");
    WhenOpen([](TfrmCheckList* open) {
        open->ItemList()->setFocus();
        EXPECT_FALSE(open->DlgButtons()->button(QDialogButtonBox::Ok)->isDefault());
        PressKey(open, Qt::Key_Return);
        // sendEvent() is synchronous, so a dialog closed by Return would already be invisible
        // here.
        EXPECT_TRUE(open->isVisible());
        ClickButton(open, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST(DialogCheckList, ListPageGivesFirstSelectedEntry)
{
    TfrmCheckList dialog;
    dialog.setWindowTitle("Project History (Select one to revert to)");
    dialog.ShowListPage();
    dialog.AddListItem("3 (2024-05-01)");
    dialog.AddListItem("2 (2024-04-01)", QStringLiteral("project.bvp.2"));
    dialog.AddListItem("1 (2024-03-01)");
    EXPECT_EQ(dialog.SelectedIndex(), -1);
    WhenOpen([](TfrmCheckList* open) {
        EXPECT_TRUE(open->tsList()->isVisible());
        // In single-selection mode, making a row current also selects it, which moves
        // SelectedIndex() from -1 to 1.
        open->ItemList2()->setCurrentRow(1);
        ClickButton(open, QDialogButtonBox::Ok);
    });
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(dialog.SelectedIndex(), 1);
    EXPECT_EQ(dialog.ItemList2()->item(1)->data(CheckListItems::DataRole), "project.bvp.2");
}
