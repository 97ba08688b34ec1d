// The menu editor offscreen over a real engine project: editing stores into the project only
// on OK and survives save and open; the import from a small report project written here and
// the removal of the imported items.

#include "appearance/MenuEditorDialog.h"
#include "engine/BVP.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace brimvale::appearance;

namespace
{

class MenuEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<brimvale::platform::SettingsStore>(m_dir.filePath("15.0.ini"));
        m_engine.NewProject("shop");
        m_orders = project()->Database()->Tables()->Add("orders", "TABLE");
        // The table starts with its anonymous bit off although item 1 carries 8, so a later 8 on
        // the table can come only from an edit in the dialog.
        m_orders->SetTblAnonymousPermission(0);
        project()->AddMenu(1, "Orders", -1, false, {}, {}, 8, {}, "orders", false, 0, true, 100,
                           {});
        project()->AddMenu(2, "Help", -1, false, {}, {}, 8, {}, "help.asp", true, 0, false, 200,
                           {});
        ASSERT_TRUE(m_engine.SaveProject(m_dir.filePath("shop.bvp")));
    }

    BVPProjectPtr project() const { return m_engine.Project(); }

    MenuEditorServices services()
    {
        MenuEditorServices s;
        // The engine is a member of the fixture, so the shared pointer gets an empty deleter; the
        // default one would delete an object that was not allocated with new.
        s.engine = [this] { return BVPPtr(&m_engine, [](BVP*) {}); };
        s.store = m_store.get();
        // The dialog uses this to bring unsaved edits into the project while it is still open, as
        // the import does before it merges.
        s.saveMenuItems = [this] { SaveMenuRows(m_table, *project()); };
        s.chooseFile = [this](const QString& start, const QString& filter) {
            m_chooserCalls.append(start + "|" + filter);
            return m_chosen;
        };
        s.programTitles = [this](const QString& exe) {
            m_exe = exe;
            // Each look at the window titles uses up one entry, so a test can change what is open
            // between two looks; an empty queue means no windows.
            return m_titles.empty() ? QStringList() : m_titles.takeFirst();
        };
        s.documentsFolder = m_dir.filePath("docs") + "/";
        return s;
    }

    // Runs the editor as the menu command does; `edit` acts in the open dialog.
    bool run(const std::function<int(TfrmDbTree&)>& edit)
    {
        // The table outlives a run, so it is filled again from the project here; that drops the
        // edits a cancelled run left in it.
        LoadMenuRows(m_table, *project());
        TfrmDbTree dialog(m_table, services());
        dialog.SetShowCancelButton(true);
        dialog.SetRelatedProject(project()->RelatedProject());
        const bool ok = dialog.Execute([&](QDialog&) { return edit(dialog); });
        if (ok)
            SaveMenuRows(m_table, *project());
        return ok;
    }

    QString write(const char* name, const QByteArray& text)
    {
        // The file is closed, and so flushed, when f goes out of scope on return, before the
        // caller opens it by the returned path.
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return f.fileName();
    }

    // A failed ASSERT leaves this helper but not the test, and it needs a function that returns
    // void. The check for isEnabled matters because Qt ignores trigger on a disabled action, which
    // would otherwise pass unnoticed.
    static void trigger(TfrmDbTree& dialog, const char* name)
    {
        QAction* action = dialog.Command(name);
        ASSERT_TRUE(action) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<brimvale::platform::SettingsStore> m_store;
    BVP m_engine;
    BVPTablePtr m_orders;
    MenuTable m_table;
    QString m_chosen;
    QStringList m_chooserCalls;
    QList<QStringList> m_titles;
    QString m_exe;
    RecordingMessageService m_messages;
    // Declared after m_messages, so it is destroyed first and does not outlive the service it
    // refers to.
    ScopedMessageService m_scoped{m_messages};
};

// Ids 1 and 2 are also taken in the shop project, so an import has to give these items new ones
// while keeping Sales under Reports.
const QByteArray ReportProject = R"(<Project Version="12.1.3" ProjID="sales">
  <Menus>
    <Menu Id="1" ParentId="-1" Text="Reports" Group="true"/>
    <Menu Id="2" ParentId="1" Text="Sales" Url="sales.asp"/>
  </Menus>
</Project>)";

} // namespace

TEST_F(MenuEditor, EditsReachTheProjectOnOkAndSurviveSaveAndOpen)
{
    const bool ok = run([](TfrmDbTree& dialog) {
        EXPECT_EQ(dialog.findChild<QPushButton*>("btnOK")->text(), "OK");
        // Enter does not close the editor, also once it is shown.
        dialog.show();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &enter);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.findChild<QPushButton*>("btnOK")->isDefault());
        dialog.hide();
        QTreeWidget* tree = dialog.tlMain();
        EXPECT_EQ(tree->topLevelItemCount(), 2);
        // The table item: no delete, its link greyed and not editable, anonymous from the table.
        dialog.FocusItem(1);
        EXPECT_FALSE(dialog.Command("miDelete")->isEnabled());
        EXPECT_EQ(dialog.ItemOf(1)->checkState(TfrmDbTree::ColAnonymous), Qt::Unchecked);
        tree->editItem(dialog.ItemOf(1), TfrmDbTree::ColUrl);
        // An open cell editor is a line edit below the tree, so finding none shows that editItem
        // was refused.
        EXPECT_FALSE(tree->findChild<QLineEdit*>());
        dialog.ItemOf(1)->setCheckState(TfrmDbTree::ColAnonymous, Qt::Checked);

        // A child under Help, moved up out of it; a caption typed and left in the editor.
        dialog.FocusItem(2);
        trigger(dialog, "miAddChild");
        EXPECT_EQ(dialog.ItemOf(3)->text(0), "New Menu Item");
        EXPECT_EQ(dialog.ItemOf(3)->parent(), dialog.ItemOf(2));
        trigger(dialog, "miMoveUp");
        // A first child that moves up leaves its parent and lands just before it: the top level is
        // now 1, 3, 2, so item 3 has index 1.
        EXPECT_EQ(tree->indexOfTopLevelItem(dialog.ItemOf(3)), 1);
        tree->editItem(dialog.ItemOf(3), TfrmDbTree::ColText);
        // The caption is set without committing it, so OK has to close the open cell editor and
        // take its text over.
        auto* editor = tree->findChild<QLineEdit*>();
        EXPECT_TRUE(editor);
        if (editor)
            editor->setText("Typed <caption>");
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(ok);
    // Item 1 belongs to the table, so its check mark is stored as bit 8 of the table's own
    // permission, which was 0.
    EXPECT_EQ(m_orders->TblAnonymousPermission(), 8);
    ASSERT_TRUE(m_engine.SaveProject(m_dir.filePath("shop.bvp")));

    BVP reopened;
    ASSERT_TRUE(reopened.OpenProject(m_dir.filePath("shop.bvp"), false));
    const BVPProjectPtr p = reopened.Project();
    ASSERT_EQ(p->MenuCount(), 3);
    const BVPMenuPtr added = reopened.Menus()->ItemById(3);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Text(), "Typed <caption>");
    // The item was created under 2. The move has to reach both parent and level in the row, or the
    // file would bring it back in its old place.
    EXPECT_EQ(added->ParentId(), -1);
    EXPECT_EQ(added->Level(), 0);
    EXPECT_TRUE(added->Show());
    EXPECT_TRUE(added->CustomUrl());
    // Every sibling group numbered 100, 200, 300 in tree order.
    EXPECT_EQ(reopened.Menus()->ItemById(1)->DisplayOrder(), 100);
    EXPECT_EQ(added->DisplayOrder(), 200);
    EXPECT_EQ(reopened.Menus()->ItemById(2)->DisplayOrder(), 300);
}

TEST_F(MenuEditor, CancelLeavesTheProjectAndTheFilterKeepsHiddenItems)
{
    m_engine.SaveProject(m_dir.filePath("shop.bvp"));
    EXPECT_FALSE(run([](TfrmDbTree& dialog) {
        trigger(dialog, "miAdd");
        trigger(dialog, "miAdd");
        dialog.FocusItem(2);
        trigger(dialog, "miDelete");
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(project()->MenuCount(), 2);
    EXPECT_FALSE(m_engine.Modified());

    // "Show checked items only" hides Help (unchecked) and remembers its state; OK still keeps it.
    EXPECT_TRUE(run([this](TfrmDbTree& dialog) {
        trigger(dialog, "miShowChecked"); // the action toggles, then runs
        // Read while the dialog is still open: the setting is stored when the command runs, not on
        // OK.
        EXPECT_TRUE(m_store->ReadBool("Settings\\General", "FilterMenuItems", false));
        EXPECT_FALSE(dialog.ItemOf(2));
        EXPECT_TRUE(dialog.ItemOf(1));
        return int(QDialog::Accepted);
    }));
    // Saving removes project items whose rows are gone from the table, so the filter may hide a
    // row in the tree but has to leave it in the table.
    EXPECT_TRUE(project()->MenuExists(2));
    // The next showing starts filtered.
    EXPECT_TRUE(run([](TfrmDbTree& dialog) {
        EXPECT_TRUE(dialog.Command("miShowChecked")->isChecked());
        EXPECT_FALSE(dialog.ItemOf(2));
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(project()->MenuCount(), 2);
}

TEST_F(MenuEditor, ImportWaitsForTheReportProductAndKeepsUnsavedEdits)
{
    const QString file = write("sales.tqv", ReportProject);
    project()->SetRelatedProject(file);
    // Yes: the stored file; OK to the note; the title names the file: Retry, then it is gone.
    m_messages.answer(mrYes);
    m_messages.answer(mrOk);
    m_messages.answer(mrRetry);
    // On the first look SALES.tqv matches sales.tqv regardless of case, so the box appears. After
    // Retry the second look finds other.tqv, and the import goes on.
    m_titles = {{"Tarnwick 2018 - [SALES.tqv]"}, {"Tarnwick 2018 - [other.tqv]"}};
    EXPECT_FALSE(run([](TfrmDbTree& dialog) {
        trigger(dialog, "miAdd"); // an edit not yet in the engine
        trigger(dialog, "miImport");
        // The edit reached the engine before the import; the tree shows the merged menu.
        EXPECT_TRUE(dialog.ItemOf(3));
        EXPECT_EQ(dialog.tlMain()->topLevelItemCount(), 4);
        // After Rejected the run itself saves nothing. The five items found in the project
        // afterwards are the two from the start, the one added here and the two imported, written
        // by saveMenuItems and by the import.
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(m_exe, "TarnwickReports.exe");
    ASSERT_EQ(m_messages.count(), 3);
    EXPECT_EQ(m_messages.requests()[0].text, "Import from " + file + "?");
    EXPECT_EQ(m_messages.requests()[1].text,
              "Note that this action may modify the security settings and compatibility "
              "properties of the Tarnwick project. Continue?");
    EXPECT_EQ(m_messages.requests()[2].text,
              "The file is currently opened by Tarnwick. Please close it first.");
    EXPECT_EQ(m_messages.requests()[2].buttons,
              MsgDlgButtons(MsgDlgButton::Cancel) | MsgDlgButton::Retry);
    // Cancel after the import: the engine keeps what the import wrote.
    EXPECT_EQ(project()->MenuCount(), 5);
    EXPECT_EQ(project()->RelatedProject(), file);

    // Removal by the file's project id.
    m_messages.clear();
    m_messages.answer(mrYes);
    EXPECT_TRUE(run([](TfrmDbTree& dialog) {
        trigger(dialog, "miDeleteImport");
        EXPECT_EQ(dialog.tlMain()->topLevelItemCount(), 3);
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(m_messages.texts(), QStringList({"Delete imported menu items?"}));
    EXPECT_EQ(project()->MenuCount(), 3);
    EXPECT_TRUE(project()->RelatedProject().isEmpty());
}

TEST_F(MenuEditor, RefusedImportsWriteNothing)
{
    struct Case {
        const char* name;
        QByteArray xml;
        const char* error;
    };
    // The version is checked against 10.0, and a missing one counts as too old. The root name is
    // compared with case, so "project" is refused even with version 12.
    const Case cases[] = {
        {"old.tqv", R"(<Project Version="9.5.0"/>)",
         "Tarnwick 10.0 project (or later) is required."},
        {"lower.tqv", R"(<project Version="12"/>)", "Unknown file."},
        {"none.tqv", R"(<Project/>)", "Tarnwick 10.0 project (or later) is required."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        m_chosen = write(c.name, c.xml);
        EXPECT_FALSE(run([](TfrmDbTree& dialog) {
            // This edit shows the order of steps: had the import saved the rows before checking
            // the file, the project would hold 3 items instead of 2.
            trigger(dialog, "miAdd");
            trigger(dialog, "miImport");
            return int(QDialog::Rejected);
        }));
        EXPECT_EQ(m_messages.texts(), QStringList({c.error}));
        EXPECT_EQ(project()->MenuCount(), 2);
    }
    // Without a stored file the dialog starts in the report product's projects folder.
    EXPECT_EQ(m_chooserCalls.first(), m_dir.filePath("docs") + "/TarnwickReports/Projects|");

    // A picked file that is missing; the report product holding the file: Cancel stops.
    m_messages.clear();
    m_chosen = m_dir.filePath("missing.tqv");
    run([](TfrmDbTree& dialog) {
        trigger(dialog, "miImport");
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(m_messages.texts(), QStringList({"File " + m_chosen + " does not exists."}));

    m_messages.clear();
    m_chosen = write("sales.tqv", ReportProject);
    m_messages.answer(mrOk);
    // OK accepts the note, then Cancel at the box about the open file ends the import. One list of
    // titles is enough, because no second look follows. The added item does not reach the project
    // either, since the rows are saved only after this box is passed.
    m_messages.answer(mrCancel);
    m_titles = {{"Tarnwick - [sales.tqv]"}};
    run([](TfrmDbTree& dialog) {
        trigger(dialog, "miAdd");
        trigger(dialog, "miImport");
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(m_messages.count(), 2);
    EXPECT_EQ(project()->MenuCount(), 2);
}

TEST_F(MenuEditor, RemovalWithoutAKnownFileWarnsAndUsesTheImportedItems)
{
    // No file, no imported items: the warning only.
    EXPECT_FALSE(run([](TfrmDbTree& dialog) {
        trigger(dialog, "miDeleteImport");
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(m_messages.texts(), QStringList({"Related project file does not exists."}));
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Warning);

    // A file gone since the import: the items' own Source names them.
    const QString file = write("gone.tqv", R"(<Project Version="10"><Menus>)"
                                           R"(<Menu Id="5" Text="R"/></Menus></Project>)");
    ASSERT_TRUE(m_engine.LoadRelatedProject(file));
    // Menu takes a position counted from 1, not an id: 3 is the item behind Orders and Help,
    // whatever id it was given.
    EXPECT_EQ(project()->Menu(3)->Source(), "TarnwickReports");
    QFile::remove(file);
    m_messages.clear();
    m_messages.answer(mrOk);
    m_messages.answer(mrYes);
    run([](TfrmDbTree& dialog) {
        trigger(dialog, "miDeleteImport");
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(m_messages.texts(), QStringList({"Related project file " + file + " does not exists.",
                                               "Delete imported menu items?"}));
    // The dialog was cancelled, yet the item is gone: the removal writes to the project at once,
    // as the import does.
    EXPECT_EQ(project()->MenuCount(), 2);
}

TEST_F(MenuEditor, EveryToolbarCommandIsShownAtTheDialogsSize)
{
    // Returns the captions in bar order and collects in hidden those whose button is missing,
    // invisible or partly outside the dialog.
    const auto shown = [](TfrmDbTree& dialog, QStringList& hidden) {
        QWidget* bar = dialog.findChild<QWidget*>("ToolBar");
        EXPECT_TRUE(bar);
        QStringList captions;
        for (QToolBar* group : bar->findChildren<QToolBar*>()) {
            for (QAction* action : group->actions()) {
                if (action->isSeparator())
                    continue;
                captions << action->text();
                QWidget* button = group->widgetForAction(action);
                // A button's position is relative to its group, so its corner is mapped to the
                // dialog before it is compared with the dialog's rectangle.
                const QRect place =
                    button ? QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size()) : QRect();
                // A QToolBar that is too narrow hides the buttons that do not fit behind its
                // extension button. isVisible catches those, and the rectangle catches buttons
                // that lie past the dialog's edge.
                if (!button || !button->isVisible() || !dialog.rect().contains(place))
                    hidden << action->text();
            }
        }
        return captions;
    };
    for (const QSize size : {QSize(800, 600), QSize(480, 600)}) {
        run([&](TfrmDbTree& dialog) {
            dialog.resize(size);
            dialog.show();
            // The layout settles only once the pending events are handled; positions read before
            // that could be stale.
            QApplication::processEvents();
            QStringList hidden;
            const QStringList captions = shown(dialog, hidden);
            EXPECT_EQ(captions,
                      (QStringList{"Add", "Add Child", "Delete", "Edit", "Move Up One Level",
                                   "Move Down One Level", "Move Up", "Move Down", "Full Expand",
                                   "Full Collapse", "Show checked items only", "Import",
                                   "Delete Imported Items ", "Multi-Language"}));
            EXPECT_TRUE(hidden.isEmpty())
                << size.width() << ": " << hidden.join(", ").toStdString();
            // The tree keeps the room below the bar.
            EXPECT_GT(dialog.findChild<QWidget*>("tlMain")->height(), 300) << size.width();
            return QDialog::Rejected;
        });
    }
}
