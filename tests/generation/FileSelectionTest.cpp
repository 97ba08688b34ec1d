/*
 * Checks the choice of files to generate, first on the FileSelection model and then through the
 * TfrmGenerate dialog. The fixture builds a project whose objects each stand for a different case.
 * Load turns it into rows with files, Toggle and SetColumn change the ticks, and Store writes
 * flags, selection lists and expansion back to the engine's objects. The dialog fixture adds a
 * settings file and a recording message service, so the test answers the questions itself. The
 * icon test needs no project.
 */
#include "QtPrinters.h"

#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPFile.h"
#include "engine/BVPFiles.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "generation/FileSelection.h"
#include "generation/GenerateFilesDialog.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"
#include "shell/MessageBox.h"
#include "shell/ShowAgainMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale::generation;

namespace
{

struct FileSpec {
    const char* id;
    bool generate;
    // When false, the no header/footer cell does not apply to the file and shows an empty value
    // instead of True or False.
    bool headerFooterOption;
    bool noHeaderFooter = false;
};

// The id also serves as the caption and, behind "out/", as the output name, so a test can see
// which of them a row shows.
void AddFiles(BVPFiles& files, std::initializer_list<FileSpec> specs)
{
    for (const FileSpec& spec : specs) {
        BVPFilePtr file = files.Add(QString::fromUtf8(spec.id));
        file->SetCaption(QString::fromUtf8(spec.id));
        file->SetOutputName(QStringLiteral("out/") + QString::fromUtf8(spec.id));
        file->SetGenerate(spec.generate);
        file->SetHeaderFooterOption(spec.headerFooterOption);
        file->SetNoHeaderFooter(spec.noHeaderFooter);
    }
}

// Seven objects are added. Ignored is left out of the selection and the project's own files add
// one row, so the full list again has seven rows.
class FileSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine.NewProject(QStringLiteral("Shop"));
        m_db = m_engine.Project()->Database();
        BVPTables& tables = *m_db->Tables();
        // Added out of kind order: the dialog lists tables first, then views, and so on.
        BVPTablePtr view = tables.Add("ActiveCustomers", "VIEW");
        view->SetTblGen(true);
        AddFiles(*view->Files(), {{"activecustomerslist.asp", true, true}});
        BVPTablePtr orders = tables.Add("Orders", "TABLE");
        orders->SetTblGen(true);
        orders->SetTblLoaded(true);
        orders->SetTblKeyFields("OrderID");
        // The comma in the second name would break a plain comma-separated list, and orders.js
        // covers the cell that does not apply.
        AddFiles(*orders->Files(), {{"orderslist.asp", true, true},
                                    {"orders,view=1.asp", true, true, true},
                                    {"orders.js", true, false}});
        tables.Add("Ignored", "TABLE"); // neither marked nor with a stored selection
        BVPTablePtr stored = tables.Add("Archive", "TABLE");
        // Archive is not marked for generation; this stored selection alone brings it into the
        // list.
        stored->SetSavedOutputFileList("archivelist.asp=1");
        stored->SetTblLoaded(true); // and no key
        AddFiles(*stored->Files(), {{"archivelist.asp", false, true}});
        BVPTablePtr broken = tables.Add("BadView", "CUSTOMVIEW");
        // BadView gets no files, so its group has nothing to tick.
        broken->SetTblGen(true);
        broken->SetTblError("syntax error");
        BVPTablePtr report = tables.Add("Sales", "REPORT");
        report->SetTblGen(true);
        report->SetTblLoaded(true);
        BVPTablePtr custom = tables.Add("About", "REPORT");
        custom->SetTblGen(true);
        custom->SetTblCustomType("Custom");
        AddFiles(
            *m_engine.Project()->Files(),
            {{"js", true, false}, {"default.asp", true, true}, {"copy of x.txt", false, false}});
    }

    // Returns a reference into the selection's own rows, so later changes to a row show through
    // it.
    const SelectionRow& Row(const FileSelection& s, const QString& name)
    {
        for (const SelectionRow& row : s.Rows())
            if (row.text == name)
                return row;
        // A missing name is recorded as a failure, and the static row gives the caller a valid
        // reference to go on with.
        static SelectionRow none;
        ADD_FAILURE() << name.toStdString();
        return none;
    }
    // Gives -1 for a name that is not listed. The tests cast the result to size_t, which would
    // make that a huge index, so they must ask for names they know are there.
    int Index(const FileSelection& s, const QString& name)
    {
        for (size_t i = 0; i < s.Rows().size(); ++i)
            if (s.Rows()[i].text == name)
                return int(i);
        return -1;
    }

    BVP m_engine;
    BVPDatabasePtr m_db;
};

} // namespace

TEST_F(FileSelectionTest, ListsTakingPartObjectsByKindWithRemarksThenOtherFiles)
{
    FileSelection s;
    s.Load(m_engine);
    QStringList names, ids;
    for (const SelectionRow& row : s.Rows()) {
        names << row.text;
        ids << row.id;
    }
    // Within a kind the order of adding is kept, not the alphabet: Orders stands before Archive
    // and Sales before About. The custom view comes after the plain view.
    EXPECT_EQ(names, (QStringList{"Orders", "Archive", "ActiveCustomers", "BadView", "Sales",
                                  "About", "Other files"}));
    EXPECT_EQ(ids.last(), "OTHER");
    EXPECT_EQ(ids.first(), "TABLE");
    EXPECT_EQ(Row(s, "Other files").remark, FileSelection::OtherFilesRemark);
    EXPECT_EQ(Row(s, "BadView").remark, FileSelection::CustomViewErrorRemark);
    EXPECT_EQ(Row(s, "Archive").remark, FileSelection::NoPrimaryKeyRemark);
    EXPECT_EQ(Row(s, "Orders").remark, "");
    EXPECT_EQ(Row(s, "Sales").remark, ""); // a report never gets the key note
    EXPECT_EQ(Row(s, "BadView").icon, SelectionIcon::CustomViewError);
    EXPECT_EQ(Row(s, "About").icon, SelectionIcon::CustomFile);
    EXPECT_EQ(Row(s, "Sales").icon, SelectionIcon::Report);

    const SelectionRow& orders = Row(s, "Orders");
    ASSERT_EQ(orders.files.size(), 3u);
    // The name with the comma must come through whole in the text, the id and the remark, which
    // shows the output name.
    EXPECT_EQ(orders.files[1].text, "orders,view=1.asp");
    EXPECT_EQ(orders.files[1].remark, "out/orders,view=1.asp");
    EXPECT_EQ(orders.files[1].id, "orders,view=1.asp");
}

TEST_F(FileSelectionTest, ChecksAndGroupStates)
{
    FileSelection s;
    s.Load(m_engine);
    const SelectionRow& orders = Row(s, "Orders");
    // Ticks are held as text. An empty value means mixed in a group's Output and not applicable in
    // a file's no header/footer cell.
    EXPECT_EQ(orders.files[0].output, "True");
    EXPECT_EQ(orders.files[0].noHeaderFooter, "False");
    EXPECT_EQ(orders.files[1].noHeaderFooter, "True");
    EXPECT_EQ(orders.files[2].noHeaderFooter, ""); // the option does not apply
    EXPECT_EQ(orders.output, "True");
    EXPECT_EQ(orders.noHeaderFooter, "False");    // mixed gives False in this column
    EXPECT_EQ(Row(s, "BadView").output, "False"); // no files at all

    // Unticking one file greys the group's Output; ticking the group ticks all its files.
    const int o = Index(s, "Orders");
    s.Toggle(o, 0, ColOutput);
    EXPECT_EQ(s.Rows()[size_t(o)].output, "");
    // File index -1 stands for the group row. From the mixed state a toggle goes to True, not
    // False.
    s.Toggle(o, -1, ColOutput);
    EXPECT_EQ(s.Rows()[size_t(o)].output, "True");
    for (const SelectionRow& f : s.Rows()[size_t(o)].files)
        EXPECT_EQ(f.output, "True");
    // The files stand at False, True and not applicable, and the group at False. Toggling it sets
    // the first two to True and passes over the third.
    s.Toggle(o, -1, ColNoHeaderFooter);
    EXPECT_EQ(s.Rows()[size_t(o)].files[0].noHeaderFooter, "True");
    EXPECT_EQ(s.Rows()[size_t(o)].files[2].noHeaderFooter, ""); // left alone
    s.Toggle(o, 2, ColNoHeaderFooter);                          // an inactive cell
    EXPECT_EQ(s.Rows()[size_t(o)].files[2].noHeaderFooter, "");

    s.SetColumn(ColOutput, false);
    EXPECT_FALSE(s.AnyOutput());
    // Setting a whole column also skips cells that do not apply: js stays empty while default.asp
    // becomes True.
    s.SetColumn(ColNoHeaderFooter, true);
    EXPECT_EQ(Row(s, "Other files").files[0].noHeaderFooter, "");
    EXPECT_EQ(Row(s, "Other files").files[1].noHeaderFooter, "True");
}

TEST_F(FileSelectionTest, StoreWritesFlagsSelectionsAndExpansionAndSkipsRemovedObjects)
{
    FileSelection s;
    s.Load(m_engine);
    const int o = Index(s, "Orders");
    s.Toggle(o, 0, ColNoHeaderFooter);
    s.Toggle(o, 2, ColOutput);
    s.Rows()[size_t(o)].expanded = true;
    s.Rows().back().expanded = true;
    // The table goes away between Load and Store, so the selection still has a row without an
    // object behind it, which Store must pass over.
    ASSERT_TRUE(m_db->Tables()->Remove("Archive"));
    s.Store(m_engine);

    const BVPTablePtr orders = m_db->Tables()->Find("Orders");
    // Each number adds 1 for output and 2 for no header/footer. The first file has both and gives
    // 3, and the unticked orders.js gives 0. An entry with a comma or a space in its name is
    // quoted as a whole, number included.
    EXPECT_EQ(orders->OutputFileList(), "orderslist.asp=3,\"orders,view=1.asp=3\",orders.js=0");
    EXPECT_TRUE(orders->ExpandFileTree());
    EXPECT_TRUE(orders->Files()->Item("orderslist.asp")->NoHeaderFooter());
    EXPECT_FALSE(orders->Files()->Item("orders.js")->Generate());
    EXPECT_EQ(m_engine.Project()->OutputFileList(), "js=1,default.asp=1,\"copy of x.txt=0\"");
    // The expansion of the last row, Other files, is kept on the project, as no table stands
    // behind it.
    EXPECT_TRUE(m_engine.Project()->ExpandFileTree());
    EXPECT_EQ(m_db->Tables()->Find("ActiveCustomers")->OutputFileList(),
              "activecustomerslist.asp=1");
    EXPECT_FALSE(m_db->Tables()->Find("ActiveCustomers")->ExpandFileTree());
    EXPECT_EQ(m_db->Tables()->CurrentName(), ""); // never moved the current object
}

// The extension decides, whatever its case, so list.ASP is a script. A bare "js" without a dot is
// a folder, and a leading "Copy of" wins over the extension.
TEST(FileSelectionIcons, ByCaption)
{
    struct Case {
        const char* caption;
        SelectionIcon icon;
    };
    for (const Case& c :
         {Case{"js", SelectionIcon::Folder}, Case{"list.ASP", SelectionIcon::Script},
          Case{"x.php", SelectionIcon::Script}, Case{"a.json", SelectionIcon::JavaScript},
          Case{"web.config", SelectionIcon::Config}, Case{"s.scss", SelectionIcon::Style},
          Case{"i.jpeg", SelectionIcon::Image}, Case{"global.asa", SelectionIcon::Global},
          Case{"d.mdb", SelectionIcon::Database}, Case{"x.html", SelectionIcon::Html},
          Case{"Copy of list.asp", SelectionIcon::Copy}, Case{"x.pdf", SelectionIcon::Other},
          Case{"p.xproj", SelectionIcon::ProjectFile}})
        EXPECT_EQ(FileIcon(c.caption), c.icon) << c.caption;
}

namespace
{

// Runs the dialog on the same sample project, with settings in a temporary folder so that no test
// sees the placement saved by another.
class FileSelectionDialogTest : public FileSelectionTest
{
protected:
    void SetUp() override
    {
        FileSelectionTest::SetUp();
        m_settings = std::make_unique<brimvale::platform::SettingsStore>(m_dir.filePath("s.ini"));
    }
    // Builds a new dialog on the shared engine, settings and flags, so a second one sees what the
    // first left behind. The question callback captures this, so the dialog must not outlive the
    // fixture.
    std::unique_ptr<TfrmGenerate> Dialog()
    {
        auto dialog = std::make_unique<TfrmGenerate>(
            m_engine, m_settings.get(), [this](int id, MsgDlgType type, const QString& text) {
                return m_flags.AskShowAgain(id, type, text);
            });
        dialog->FormShow();
        dialog->show();
        return dialog;
    }
    // Both the mark and the stored selection have to go, because either one brings an object into
    // the list.
    void MarkNothing()
    {
        for (const BVPTablePtr& t : m_db->Tables()->items()) {
            t->SetTblGen(false);
            t->SetSavedOutputFileList("");
        }
    }

    QTemporaryDir m_dir;
    std::unique_ptr<brimvale::platform::SettingsStore> m_settings;
    // The order of these members matters: m_scope uses m_messages and m_flags uses m_box, so each
    // must be built after the one it refers to and destroyed before it.
    RecordingMessageService m_messages;
    ScopedMessageService m_scope{m_messages};
    ThvMessageBoxDlg m_box;
    ShowAgainFlags m_flags{m_box};
};

} // namespace

TEST_F(FileSelectionDialogTest, TreeShowsTheRowsAndClicksToggle)
{
    auto dialog = Dialog();
    QTreeWidget* tree = dialog->findChild<QTreeWidget*>("tlGenerate");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->topLevelItemCount(), 7);
    EXPECT_TRUE(tree->isColumnHidden(ColId));
    QTreeWidgetItem* orders = tree->topLevelItem(0);
    EXPECT_EQ(orders->text(ColFile), "Orders");
    EXPECT_EQ(orders->checkState(ColOutput), Qt::Checked);
    // A cell that does not apply has no check state at all, so Qt draws no box; an unchecked state
    // would still show one.
    EXPECT_FALSE(orders->child(2)->data(ColNoHeaderFooter, Qt::CheckStateRole).isValid());
    dialog->ToggleCell(orders->child(0), ColOutput);
    EXPECT_EQ(orders->checkState(ColOutput), Qt::PartiallyChecked);
    EXPECT_EQ(orders->child(0)->checkState(ColOutput), Qt::Unchecked);
    // The actions are looked up by object name, so renaming one still compiles and only fails
    // here.
    for (const char* name : {"miOutputAll", "miOutputNone", "miExpand", "miCollapse",
                             "btnSelectAll", "btnUnselectAll"})
        EXPECT_TRUE(dialog->findChild<QAction*>(name)) << name;
    // The item pointer taken earlier is used again after each action, so the dialog has to update
    // its items in place and not rebuild the tree.
    dialog->findChild<QAction*>("miOutputNone")->trigger();
    EXPECT_EQ(orders->checkState(ColOutput), Qt::Unchecked);
    dialog->findChild<QAction*>("miExpand")->trigger();
    EXPECT_TRUE(orders->isExpanded());
}

TEST_F(FileSelectionDialogTest, EscapeCancelsButStillStoresTheChoices)
{
    auto dialog = Dialog();
    QTreeWidget* tree = dialog->tlGenerate();
    dialog->ToggleCell(tree->topLevelItem(0)->child(1), ColOutput);
    tree->topLevelItem(0)->setExpanded(true);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key event goes straight to the dialog, so the test does not depend on the window having
    // the focus.
    QApplication::sendEvent(dialog.get(), &escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    const BVPTablePtr orders = m_db->Tables()->Find("Orders");
    // The second file began at 3, output plus no header/footer. Unticking its output leaves 2, and
    // this is stored although the dialog was rejected.
    EXPECT_EQ(orders->OutputFileList(), "orderslist.asp=1,\"orders,view=1.asp=2\",orders.js=1");
    EXPECT_TRUE(orders->ExpandFileTree());
    EXPECT_TRUE(m_settings->ValueExists("Common", "GenerateForm"));
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(FileSelectionDialogTest, GenerateWithNothingTickedStaysOpen)
{
    auto dialog = Dialog();
    dialog->miOutputNoneClick();
    // With no output ticked, accept() shows one error and leaves the dialog open for another try.
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "No file is selected.");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    dialog->miOutputAllClick();
    dialog->accept();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_messages.count(), 1); // tables are marked: no question
}

TEST_F(FileSelectionDialogTest, OnlyOtherFilesAsksTheSilenceableQuestion)
{
    // The dialog hands its id over as a plain int, so the two constants must stay equal for the
    // "don't show again" answer to be filed under the right question.
    EXPECT_EQ(NoTablesToGenerateShowAgainId, ShowAgainId::NoTablesToGenerate);
    MarkNothing();
    auto dialog = Dialog();
    // Only the row Other files is left, and its ticked files are enough to get past the check for
    // an empty selection.
    EXPECT_EQ(dialog->tlGenerate()->topLevelItemCount(), 1);
    // Sets the answer for the question that follows; with No the dialog stays open.
    m_messages.answer(mrNo);
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "No tables are selected to generate. The default page will "
                                      "have no table to display.\r\nDo you want to continue?");
    EXPECT_EQ(m_messages.last().text, showAgainText(ShowAgainId::NoTablesToGenerate));
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Warning);
    EXPECT_TRUE(m_messages.last().showAgainBox);

    m_messages.answer(mrYes, true); // "Don't show again" left ticked
    dialog->accept();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // The new dialog shares m_flags with the first, so the ticked box still counts and accept()
    // goes through without a third message.
    auto again = Dialog();
    again->accept();
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(m_messages.count(), 2); // not asked again in this run
}
