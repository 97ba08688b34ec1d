// The extensions dialog offscreen: switching extensions on and off in a project and in the
// defaults, the setting grids stored into the project, and the custom tag picker.

#include "appearance/ExtensionsDialog.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPExtension.h"
#include "engine/BVPExtensions.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale;
using namespace brimvale::appearance;

namespace
{

// Each test gets its own temporary folder of manifests, settings store, engine and message
// recorder. Services() hands the dialog pointers into this object, so a dialog must not outlive
// it. A test that needs a project calls OpenProject() before Execute(); without that call the
// dialog works on the defaults.
class ExtensionDialogTest : public ::testing::Test
{
protected:
    ExtensionDialogTest() : m_scoped(m_messages), m_store(m_dir.filePath("15.0.ini"))
    {
        // Picker A and Picker B share a type, so switching one on affects the other. A lists its
        // scripts out of order, and its a.js differs from the project's A.js in case alone, which
        // gives the merge something to sort and to match.
        Write("extensions/a.xml",
              R"(<hv-extension id="a" name="Picker A" type="Date/Time Picker" version="1">)"
              R"(<file>a.js</file><script>b.js|a.js</script><Code> </Code></hv-extension>)");
        Write("extensions/b.xml", R"(<hv-extension id="b" name="Picker B" type="Date/Time Picker">)"
                                  R"(<file>b.js</file><Code>&lt;b&gt;</Code></hv-extension>)");
        // Settings at three scopes: four for the project, one for tables, two for fields. Label,
        // Back and ShowHints have defaults while Wide, Size, Hint and HintColor have none, so a
        // stored default can be told from an unset value.
        Write("extensions/hints.xml",
              R"(<hv-extension id="hints" name="Field Hints" type="Hints"><file>hints</file>)"
              R"(<Project><Attribute name="Label" default="Hint"/>)"
              R"(<Attribute name="Wide" type="BOOLEAN"/>)"
              R"(<Attribute name="Size" type="INTEGER" min="1" max="9"/>)"
              R"(<Attribute name="Back" type="COLOR" default="#FF0000"/>)"
              R"(<Database><Table><Attribute name="ShowHints" type="BOOLEAN" default="true"/>)"
              R"(<Field cond="field/FldEditTag/EQ/TEXT"><Attribute name="Hint" category="Hint"/>)"
              R"(<Attribute name="HintColor" type="COLOR" category="Hint"/></Field>)"
              R"(</Table></Database></Project></hv-extension>)");
        // These have no id, so the picker numbers them by file name order. The attribute called
        // "name" collides with the key that the settings text uses for the template's own name.
        for (const char* tag : {"one", "two", "three"})
            Write(QString("customviewtags/%1.xml").arg(tag).toUtf8().constData(),
                  QString(R"(<hv-extension name="Tag %1" type="View Tag"><Code>code %1</Code>)"
                          R"(<Project><Attribute name="Wide" type="boolean"/>)"
                          R"(<Attribute name="Size" type="INTEGER" default="3"/>)"
                          R"(<Attribute name="Label"/><Attribute name="name"/></Project>)"
                          R"(</hv-extension>)")
                      .arg(tag)
                      .toUtf8());
    }
    // The ASSERT ends just this function, so a failed open is reported while the constructor goes
    // on. The text is flushed and the file closed when the QFile goes out of scope.
    void Write(const char* name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(QString("base/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The mix feeds the row rules: Name, Notes and Sum have the edit tag TEXT in some case and
    // Kind has SELECT, so the condition of Field Hints leaves three field rows. The global scripts
    // are unsorted, so a merge that sorts shows in the result.
    void OpenProject()
    {
        m_engine->NewProject("Shop");
        BVPTables& tables = *m_engine->Project()->Database()->Tables();
        const BVPTablePtr orders = tables.Add("Orders", "TABLE");
        orders->Fields()->Add("Name")->SetFldEditTag("TEXT");
        orders->Fields()->Add("Notes")->SetFldEditTag("text");
        orders->Fields()->Add("Kind")->SetFldEditTag("SELECT");
        tables.Add("Totals", "VIEW")->Fields()->Add("Sum")->SetFldEditTag("TEXT");
        const BVPTablePtr custom = tables.Add("Readme", "REPORT");
        custom->SetTblCustomType("custom");
        m_engine->Project()->SetGlobalScripts("z.js|A.js");
    }
    ExtensionDialogServices Services()
    {
        ExtensionDialogServices s;
        s.engine = [this] { return m_engine; };
        s.baseFolder = m_dir.filePath("base/");
        s.store = &m_store;
        // Setting adds one and going back takes one off, so a count of zero means that the calls
        // were balanced.
        s.setBookmark = [this] { ++m_bookmarks; };
        s.gotoBookmark = [this] { --m_bookmarks; };
        s.currentTableFields = [] { return std::optional<QStringList>({"", "Name", "Notes"}); };
        return s;
    }
    // Gives -1 when no row has the name. Callers use the result as an index straight away, so the
    // name has to be one that the fixture wrote.
    static int RowNamed(const TfrmExtension& dialog, const QString& name)
    {
        for (size_t i = 0; i < dialog.Rows().size(); ++i)
            if (dialog.Rows()[i].Name == name)
                return int(i);
        return -1;
    }
    // The row is focused before the page is switched, since the Advanced page is built for the
    // focused extension. The extension must already be on, as its tab is hidden otherwise.
    static void OpenAdvanced(TfrmExtension& dialog, const QString& name)
    {
        dialog.FocusRow(RowNamed(dialog, name));
        dialog.pcExt()->setCurrentWidget(dialog.tsAdvanced());
    }

    // m_store keeps its file inside m_dir, and m_scoped is built from m_messages. Members are
    // initialised in declaration order, so each pair must stay in this order; destruction runs
    // backwards and ends the dependent one first.
    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
    ScopedMessageService m_scoped;
    platform::SettingsStore m_store;
    BVPPtr m_engine = std::make_shared<BVP>();
    int m_bookmarks = 0;
};

} // namespace

// A goes on, then B, which must push A out, then B goes off. Project entries and dialog rows are
// both checked, since the two have to agree.
TEST_F(ExtensionDialogTest, SwitchingOnKeepsOneOfATypeAndMergesTheScripts)
{
    OpenProject();
    TfrmExtension dialog(Services());
    // The lambda runs while Execute() has the dialog open, and its return value becomes the
    // dialog's result; Accepted is what makes Execute() give true below.
    const bool ok = dialog.Execute([&](QDialog&) {
        EXPECT_EQ(dialog.Rows().size(), 3u);
        EXPECT_TRUE(dialog.windowTitle().startsWith("Extensions - "))
            << dialog.windowTitle().toStdString();
        const int a = RowNamed(dialog, "Picker A");
        const int b = RowNamed(dialog, "Picker B");
        dialog.FocusRow(a);
        // Its code is blank: no Code page; its scripts are shown.
        EXPECT_FALSE(dialog.IsTabShown(dialog.pcExt2(), dialog.pcExt2()->widget(1)));
        EXPECT_TRUE(dialog.IsTabShown(dialog.pcExt2(), dialog.pcExt2()->widget(2)));
        // The project has z.js and A.js, the extension brings b.js and a.js. a.js matches A.js
        // without regard to case, so the spelling already there stays, b.js is added, and sorting
        // gives A.js, b.js, z.js.
        dialog.SetRowEnabled(a, true);
        const BVPExtensionPtr first = m_engine->Project()->Extensions()->Item("Picker A");
        EXPECT_TRUE(first && first->Enabled());
        EXPECT_EQ(first->File(), "a.js");
        EXPECT_EQ(first->ManifestFile(), "a.xml");
        EXPECT_EQ(m_engine->Project()->GlobalScripts(), "A.js|b.js|z.js");

        dialog.SetRowEnabled(b, true);
        // The pointer was fetched before B was switched on, so this shows that A's existing entry
        // is marked off in place.
        EXPECT_FALSE(first->Enabled());
        // value_or(true) makes a row without a value fail as well: an explicit false is required.
        EXPECT_FALSE(dialog.Rows()[size_t(a)].Enabled.value_or(true));
        EXPECT_TRUE(m_engine->Project()->Extensions()->Item("Picker B")->Enabled());
        // The one switched off by the other keeps its scripts.
        EXPECT_EQ(m_engine->Project()->GlobalScripts(), "A.js|b.js|z.js");
        EXPECT_EQ(dialog.windowTitle(), "Extensions - Picker B");

        dialog.SetRowEnabled(b, false);
        EXPECT_FALSE(m_engine->Project()->Extensions()->Item("Picker B")->Enabled());
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(ok);
}

// The scopes differ in what they write. Project and table settings with a default are stored even
// when untouched, while a field setting without a value is skipped. The values are therefore read
// from the engine one by one after Execute().
TEST_F(ExtensionDialogTest, TheSettingGridsAreStoredIntoTheProject)
{
    OpenProject();
    TfrmExtension dialog(Services());
    dialog.Execute([&](QDialog&) {
        const int hints = RowNamed(dialog, "Field Hints");
        dialog.FocusRow(hints);
        EXPECT_FALSE(dialog.IsTabShown(dialog.pcExt(), dialog.tsAdvanced()));
        dialog.SetRowEnabled(hints, true);
        EXPECT_TRUE(dialog.IsTabShown(dialog.pcExt(), dialog.tsAdvanced()));
        OpenAdvanced(dialog, "Field Hints");
        EXPECT_EQ(m_bookmarks, 0); // recorded and restored
        // The manifest has attributes at each of the three scopes, so each page is shown. A scope
        // without settings loses its page, as the picker test shows for tables.
        for (QWidget* page : {dialog.tsProj(), dialog.tsTbl(), dialog.tsFld()})
            EXPECT_TRUE(dialog.IsTabShown(dialog.pcAdvanced(), page));
        // The project scope comes first and has the focus page.
        EXPECT_EQ(dialog.pcAdvanced()->currentWidget(), dialog.tsProj());

        // Tables: no custom file; Fields: only the fields whose edit tag is TEXT, in any case.
        EXPECT_TRUE(dialog.GridItem(dialog.tvTbl(), "Orders"));
        EXPECT_TRUE(dialog.GridItem(dialog.tvTbl(), "Totals"));
        EXPECT_FALSE(dialog.GridItem(dialog.tvTbl(), "Readme"));
        // Orders gives Name and Notes, Totals gives Sum; Kind drops out because SELECT does not
        // meet the condition.
        EXPECT_EQ(dialog.Pages().fields.rows.size(), 3u);
        EXPECT_FALSE(dialog.GridItem(dialog.tvFld(), "Orders", "Kind"));
        EXPECT_EQ(dialog.tvTbl()->topLevelItem(0)->text(0), "Tables");

        dialog.EditCell(dialog.tvTbl(), dialog.GridItem(dialog.tvTbl(), "Orders"), "ShowHints",
                        false);
        dialog.EditCell(dialog.tvFld(), dialog.GridItem(dialog.tvFld(), "Orders", "Name"), "Hint",
                        QString("Who ordered"));
        // Entered in lower case and read back below as #00FF00: the colour is held as a number in
        // between, here 65280, and is written out again in upper case.
        dialog.EditCell(dialog.tvFld(), dialog.GridItem(dialog.tvFld(), "Orders", "Name"),
                        "HintColor", QString("#00ff00"));
        platform::PropertyGrid* grid = dialog.dgProj();
        EXPECT_EQ(grid->Row("Label")->Text(), "Hint");
        EXPECT_EQ(grid->Row("Back")->Text(), "#FF0000");
        grid->Row("Wide")->ClickCheck();
        grid->Row("Size")->TypeText("5");
        grid->Row("Size")->CommitEdit();
        // Label gets no CommitEdit(), unlike Size, yet Tip is expected in the project below.
        // Leaving the page therefore has to take over an edit that is still open.
        grid->Row("Label")->TypeText("Tip");
        // Nothing is stored before a grid is left or the dialog closes.
        EXPECT_FALSE(m_engine->GetExtensionProjectSetting("Field Hints", "Label").isValid());
        // Leaving the page and focusing another extension: stored under the one built from.
        dialog.pcExt()->setCurrentWidget(dialog.tsGeneral());
        dialog.FocusRow(RowNamed(dialog, "Picker A"));
        return int(QDialog::Accepted);
    });
    BVP& e = *m_engine;
    EXPECT_EQ(e.GetExtensionProjectSetting("Field Hints", "Label"), QVariant(QString("Tip")));
    EXPECT_EQ(e.GetExtensionProjectSetting("Field Hints", "Wide"), QVariant(true));
    EXPECT_EQ(e.GetExtensionProjectSetting("Field Hints", "Size"), QVariant(5));
    // Back was not edited: its default from the manifest went into the project along with the
    // edited values.
    EXPECT_EQ(e.GetExtensionProjectSetting("Field Hints", "Back"), QVariant(QString("#FF0000")));
    EXPECT_EQ(e.GetExtensionTableSetting("Field Hints", "Orders", "ShowHints"), QVariant(false));
    // Left at its default: a table setting is written all the same.
    EXPECT_EQ(e.GetExtensionTableSetting("Field Hints", "Totals", "ShowHints"), QVariant(true));
    EXPECT_EQ(e.GetExtensionFieldSetting("Field Hints", "Orders", "Name", "Hint"),
              QVariant(QString("Who ordered")));
    EXPECT_EQ(e.GetExtensionFieldSetting("Field Hints", "Orders", "Name", "HintColor"),
              QVariant(QString("#00FF00")));
    // Unset and never stored: a field setting is not written.
    EXPECT_FALSE(e.GetExtensionFieldSetting("Field Hints", "Orders", "Notes", "Hint").isValid());
    EXPECT_TRUE(e.Project()->Extensions()->Item("Field Hints")->Enabled());

    // Opened again, the stored values show; pure red goes back unchanged.
    TfrmExtension again(Services());
    again.Execute([&](QDialog&) {
        OpenAdvanced(again, "Field Hints");
        EXPECT_EQ(again.dgProj()->Row("Size")->Value(), QVariant(5));
        EXPECT_EQ(again.GridItem(again.tvFld(), "Orders", "Name")->text(4), "#00FF00");
        return int(QDialog::Rejected);
    });
    // Red goes from #FF0000 to 255 for the grid and back again. This dialog was closed with
    // Rejected, and the stored text is still the same.
    EXPECT_EQ(e.GetExtensionProjectSetting("Field Hints", "Back"), QVariant(QString("#FF0000")));
}

// The value of one cell is copied to its whole column, first refused and then confirmed. The popup
// call matters for the two actions, as it updates whether they are enabled for the page in front.
TEST_F(ExtensionDialogTest, ApplyToAllRowsAsksFirst)
{
    OpenProject();
    QAction column("col"), row("row");
    TfrmExtension dialog(Services());
    dialog.SetGridMenuActions(&column, &row);
    dialog.Execute([&](QDialog&) {
        const int hints = RowNamed(dialog, "Field Hints");
        dialog.FocusRow(hints);
        dialog.SetRowEnabled(hints, true);
        OpenAdvanced(dialog, "Field Hints");
        dialog.pcAdvanced()->setCurrentWidget(dialog.tsFld());
        QTreeWidgetItem* name = dialog.GridItem(dialog.tvFld(), "Orders", "Name");
        dialog.EditCell(dialog.tvFld(), name, "HintColor", QString("#ff0000"));
        dialog.ExtensionPopupMenuPopup();
        EXPECT_TRUE(column.isEnabled());
        EXPECT_TRUE(row.isEnabled());

        // The answer is set before the call, because the question is asked inside it.
        m_messages.answer(mrNo);
        dialog.ApplyColToAll();
        EXPECT_EQ(m_messages.last().text, "Are you sure you want to apply \"HintColor=#FF0000\" "
                                          "to all rows? This action cannot be undone.");
        // Values follow the order of the manifest's field attributes, so index 1 is HintColor.
        // After a refusal the second row is still unset.
        EXPECT_FALSE(dialog.Pages().fields.rows[1].values[1].isValid());

        m_messages.answer(mrYes);
        dialog.ApplyColToAll();
        // Red is the lowest byte of the colour number, so #FF0000 is held in the row as the text
        // 255.
        for (const SettingRow& r : dialog.Pages().fields.rows)
            EXPECT_EQ(r.values[1], QVariant(QString("255"))) << r.field.toStdString();

        dialog.pcAdvanced()->setCurrentWidget(dialog.tsProj());
        dialog.ExtensionPopupMenuPopup();
        EXPECT_FALSE(column.isEnabled());
        EXPECT_FALSE(row.isEnabled());
        return int(QDialog::Accepted);
    });
    // Sum belongs to another table than the edited field, so the copy reaches across tables. On
    // the way into the project 255 becomes #FF0000 again.
    EXPECT_EQ(m_engine->GetExtensionFieldSetting("Field Hints", "Totals", "Sum", "HintColor"),
              QVariant(QString("#FF0000")));
}

// OpenProject() is not called, so switching writes to the settings store. There is one section per
// extension type, which is why a type can have a single default extension and Picker B simply
// overwrites Picker A.
TEST_F(ExtensionDialogTest, WithoutAProjectTheDefaultsAreEdited)
{
    TfrmExtension dialog(Services());
    dialog.Execute([&](QDialog&) {
        EXPECT_TRUE(dialog.windowTitle().startsWith("Extensions [Default] - "));
        const int a = RowNamed(dialog, "Picker A");
        const int b = RowNamed(dialog, "Picker B");
        dialog.SetRowEnabled(a, true);
        const QString section = "Extensions\\Date/Time Picker";
        // Name is the manifest's name, Template its file element, and XmlFile the manifest's file
        // name without a folder.
        EXPECT_EQ(m_store.ReadString(section, "Name"), "Picker A");
        EXPECT_EQ(m_store.ReadString(section, "Template"), "a.js");
        EXPECT_EQ(m_store.ReadString(section, "XmlFile"), "a.xml");
        // Switching off one that is not the recorded one writes nothing.
        dialog.tvExtEditValueChanged(b, false);
        EXPECT_EQ(m_store.ReadString(section, "Name"), "Picker A");
        dialog.SetRowEnabled(a, false);
        EXPECT_EQ(m_store.ReadString(section, "Name"), "");
        EXPECT_EQ(m_store.ReadString(section, "Template"), "");
        // Another of the type replaces the recorded one.
        dialog.SetRowEnabled(a, true);
        dialog.SetRowEnabled(b, true);
        EXPECT_EQ(m_store.ReadString(section, "Name"), "Picker B");

        // The grids show the defaults in one read-only "(All)" row.
        const int hints = RowNamed(dialog, "Field Hints");
        dialog.SetRowEnabled(hints, true);
        OpenAdvanced(dialog, "Field Hints");
        EXPECT_EQ(dialog.Pages().tables.rows.size(), 1u);
        // The EXPECT above does not stop the lambda, and front() on an empty vector is undefined.
        // An ASSERT cannot be used here, since it returns without a value and this lambda has to
        // return int.
        if (dialog.Pages().tables.rows.empty() || dialog.Pages().fields.rows.empty())
            return int(QDialog::Rejected);
        EXPECT_EQ(dialog.Pages().fields.rows.front().field, "(All)");
        EXPECT_EQ(dialog.Pages().tables.rows.front().values[0], QVariant(true));
        EXPECT_TRUE(dialog.dgProj()->Row("Label")->IsReadOnly());
        // The edit is tried on the read-only row and must have no effect: the value checked next
        // is still the default.
        dialog.EditCell(dialog.tvTbl(), dialog.GridItem(dialog.tvTbl(), "(All)"), "ShowHints",
                        false);
        EXPECT_EQ(dialog.Pages().tables.rows.front().values[0], QVariant(true));
        return int(QDialog::Accepted);
    });
    // A later dialog shows the recorded extension of its type as on.
    m_store.WriteString("Extensions\\Hints", "Template", "hints");
    TfrmExtension later(Services());
    later.Execute([&](QDialog&) {
        // The Template just written equals the file element of Field Hints and the section is its
        // type, so the record points to this row.
        EXPECT_TRUE(later.Rows()[size_t(RowNamed(later, "Field Hints"))].Enabled.value_or(false));
        // An empty value is accepted here as well as false. The section of this type names Picker
        // B, so A must not be on.
        EXPECT_FALSE(later.Rows()[size_t(RowNamed(later, "Picker A"))].Enabled.value_or(false));
        return int(QDialog::Accepted);
    });
}

// The list keeps what it read at loading, but the Advanced page needs the manifest file itself.
// When that is gone, the dialog reports it and goes back to General.
TEST_F(ExtensionDialogTest, AManifestRemovedAfterLoadingRefusesTheAdvancedPage)
{
    OpenProject();
    TfrmExtension dialog(Services());
    dialog.Execute([&](QDialog&) {
        const int hints = RowNamed(dialog, "Field Hints");
        dialog.FocusRow(hints);
        dialog.SetRowEnabled(hints, true);
        // The file is removed after the row was switched on and before the page is opened, so that
        // the page change is the step that meets the missing file.
        QFile::remove(dialog.Rows()[size_t(hints)].XmlFile);
        dialog.pcExt()->setCurrentWidget(dialog.tsAdvanced());
        EXPECT_EQ(dialog.pcExt()->currentWidget(), dialog.tsGeneral());
        EXPECT_EQ(m_messages.last().text,
                  dialog.Rows()[size_t(hints)].XmlFile + " does not exists.");
        return int(QDialog::Accepted);
    });
}

// The picker takes a settings text in and gives a new one back. The id in the text selects the
// template, and values are carried over by setting name.
TEST_F(ExtensionDialogTest, ThePickerPreselectsAndReturnsItsSettings)
{
    OpenProject();
    // File name order is one.xml, three.xml, two.xml, which gives them the ids 0, 1 and 2. Id 2
    // therefore means Tag two, not Tag three.
    const QStringList listed =
        QDir(m_dir.filePath("base/customviewtags")).entryList({"*.xml"}, QDir::Files, QDir::Name);
    const QString third = "Tag " + QFileInfo(listed.at(2)).baseName();
    TfrmExtension dialog(Services());
    // The caption turns the dialog into a picker and the settings text decides the row to start
    // on, so both are set before Execute() opens the list.
    dialog.SetCaption("Custom View Tag");
    // The id decides although the stored name differs. Size 9 takes precedence over the manifest's
    // default 3, and Gone is dropped because the template has no such setting.
    dialog.SetSettings(R"({"id":"2","name":"old","Size":9,"Gone":1})");
    const bool ok = dialog.Execute([&](QDialog&) {
        EXPECT_EQ(dialog.Rows().size(), 3u);
        EXPECT_EQ(dialog.Rows()[size_t(dialog.FocusedRow())].Name, third);
        EXPECT_TRUE(dialog.Rows()[size_t(dialog.FocusedRow())].Enabled.value_or(false));
        EXPECT_EQ(dialog.pcExt()->tabText(1), "Settings");
        // Confirmed without opening Settings: the stored settings of the same template stay.
        EXPECT_EQ(dialog.Settings(),
                  R"({"id":"2","name":")" + third + R"(","Wide":null,"Size":9,"Label":null})");
        dialog.pcExt()->setCurrentWidget(dialog.tsAdvanced());
        // The tag manifests have no Database element, so there is nothing to show on a Tables
        // page.
        EXPECT_FALSE(dialog.IsTabShown(dialog.pcAdvanced(), dialog.tsTbl()));
        EXPECT_EQ(dialog.dgProj()->Row("Size")->Value(), QVariant(9));
        dialog.dgProj()->Row("Wide")->ClickCheck();
        dialog.dgProj()->Row("Size")->TypeText("5");
        dialog.dgProj()->Row("Size")->CommitEdit();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(ok);
    // The text can still be read after the dialog has closed. The attribute called "name" does not
    // appear as a setting, since that key already holds the template's name.
    EXPECT_EQ(dialog.Settings(),
              R"({"id":"2","name":")" + third + R"(","Wide":true,"Size":5,"Label":null})");
    EXPECT_EQ(dialog.CurrentCode(), "code " + QFileInfo(listed.at(2)).baseName());
    // The picker neither reads nor writes the project's extension entries.
    EXPECT_EQ(m_engine->Project()->Extensions()->Count(), 0);

    // An unticked focused row gives the empty text, even with another row ticked.
    TfrmExtension picker(Services());
    picker.SetCaption("Custom View Tag");
    picker.Execute([&](QDialog&) {
        picker.SetRowEnabled(0, true);
        picker.FocusRow(1);
        EXPECT_EQ(picker.Settings(), "");
        picker.FocusRow(0);
        // No settings text was given and the Settings page was not opened, so just the id and the
        // name are written. The id 0 is the row's position.
        EXPECT_EQ(picker.Settings(), R"({"id":"0","name":")" + picker.Rows()[0].Name + R"("})");
        return int(QDialog::Accepted);
    });
}

// The fixture writes no templates for this caption, and the dialog must open all the same. With no
// project the title says [Default], and with no row there is neither a name to add to it nor a
// settings text to return.
TEST_F(ExtensionDialogTest, AnEmptyFolderGivesAnEmptyList)
{
    TfrmExtension dialog(Services());
    dialog.SetCaption("Custom Edit Tag");
    dialog.Execute([&](QDialog&) {
        EXPECT_TRUE(dialog.Rows().empty());
        EXPECT_EQ(dialog.windowTitle(), "Custom Edit Tag [Default]");
        EXPECT_EQ(dialog.Settings(), "");
        return int(QDialog::Accepted);
    });
}
