// A feature brings its own commands into the running window through the registry of named
// menus, toolbars and groups, without a line in the shell's files; the pages do the same.

#include "LifecycleFixture.h"

#include "engine/EngineError.h"
#include "generation/GeneratePage.h"
#include "platform/gui/CommandRegistry.h"
#include "shell/MainChrome.h"

#include <QMenu>
#include <QToolBar>

using namespace brimvale;
using brimvale::test::ShellWindowTest;

namespace
{

using FeatureCommandsTest = ShellWindowTest;

// A feature of its own: one command in the Tools menu's "Synchronize" group and on the main
// toolbar, enabled while a project is open, and a group of its own at the end of the Tools
// menu with a command that needs the engine.
class SchemaExport : public QObject
{
public:
    void RegisterCommands(platform::CommandRegistry& registry, std::function<BVPPtr()> engine)
    {
        registry.AddCommand(
            {.name = "dxBarBtnExportSchema",
             .caption = "E&xport Schema",
             .menu = "ToolsMenu",
             .group = "Synchronize",
             .toolbar = "tbMain",
             .enabledWhen = [engine] { return engine() && engine()->ProjectOpen(); }},
            this, [this] {
                ++runs;
                if (fail)
                    throw EngineError("The schema could not be written.");
            });
        registry.AddGroup("ToolsMenu", "Export");
        registry.AddCommand({.name = "dxBarBtnExportData",
                             .caption = "Export &Data",
                             .menu = "ToolsMenu",
                             .group = "Export",
                             .needsEngine = true},
                            this, [this] { ++dataRuns; });
    }
    int runs = 0;
    int dataRuns = 0;
    bool fail = false;
};

QStringList Shape(const QWidget* container)
{
    QStringList shape;
    for (const QAction* action : container->actions())
        shape << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    return shape;
}

TEST_F(FeatureCommandsTest, ANewFeatureAddsItsOwnMenuEntryAndToolbarButton)
{
    shell::TMainForm& form = Start();
    SchemaExport feature;
    feature.RegisterCommands(form.Chrome().Registry(), [&form] { return form.Engine(); });

    const QStringList tools = Shape(form.Chrome().Menu("ToolsMenu"));
    const int at = int(tools.indexOf("dxBarBtnExportSchema"));
    ASSERT_GT(at, 0) << tools.join(' ').toStdString();
    EXPECT_EQ(tools.at(at - 1), "dxBarBtnAutoSync");
    EXPECT_EQ(tools.at(at + 1), "|");
    EXPECT_EQ(tools.at(at + 2), "dxBarBtnLang");
    EXPECT_EQ(tools.mid(tools.size() - 2), (QStringList{"|", "dxBarBtnExportData"}));
    const QStringList main = Shape(form.Chrome().Toolbar("tbMain"));
    // On the toolbar it opens a group of its own after the Generate group.
    EXPECT_EQ(main.mid(main.size() - 5),
              (QStringList{"dxBarBtnGen", "dxBarBtnGenAll", "dxBarBtnGenLast", "|",
                           "dxBarBtnExportSchema"}));
    EXPECT_EQ(form.Action("dxBarBtnExportSchema"),
              form.findChild<QAction*>("dxBarBtnExportSchema"));

    // Its enabling follows the project when the menu opens.
    emit form.Chrome().Menu("ToolsMenu")->aboutToShow();
    EXPECT_FALSE(form.Action("dxBarBtnExportSchema")->isEnabled());
    Trigger("FileNewItem");
    emit form.Chrome().Menu("ToolsMenu")->aboutToShow();
    EXPECT_TRUE(form.Action("dxBarBtnExportSchema")->isEnabled());

    // Its handler runs under the window's guard: a failure is shown, never thrown on.
    Trigger("dxBarBtnExportSchema");
    feature.fail = true;
    Trigger("dxBarBtnExportSchema");
    EXPECT_EQ(feature.runs, 2);
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "The schema could not be written.");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    Trigger("dxBarBtnExportData");
    EXPECT_EQ(feature.dataRuns, 1);
}

TEST_F(FeatureCommandsTest, ACommandThatNeedsTheEngineSaysSoWhenThereIsNone)
{
    shell::TMainForm& form = Start([]() -> BVPPtr { throw EngineError("Class not registered"); });
    SchemaExport feature;
    feature.RegisterCommands(form.Chrome().Registry(), [&form] { return form.Engine(); });
    m_messages.clear();
    Trigger("dxBarBtnExportData");
    EXPECT_EQ(feature.dataRuns, 0);
    EXPECT_EQ(m_messages.texts(), QStringList{shell::NoEngineText()});
    // The pages' engine commands are guarded the same way (without a project the Tools menu
    // disables them; the guard holds all the same).
    form.Action("dxBarBtnSync")->setEnabled(true);
    Trigger("dxBarBtnSync");
    EXPECT_EQ(m_messages.count(), 2);
}

TEST_F(FeatureCommandsTest, PagesRegisterTheirCommandsIntoTheirGroups)
{
    shell::TMainForm& form = Start();
    const platform::CommandRegistry& registry = form.Chrome().Registry();
    const auto names = [&](const char* container, const char* group) {
        QStringList list;
        for (const QAction* action : registry.GroupCommands(container, group))
            list << action->objectName();
        return list;
    };
    // The Database page: synchronising; the Fields page: the tag panels; the Generate page:
    // generating.
    EXPECT_EQ(names("ToolsMenu", "Synchronize"), (QStringList{"dxBarBtnSync", "dxBarBtnAutoSync"}));
    EXPECT_EQ(names("TreeViewPopupMenu", "Synchronize"), QStringList{"dxBarBtnSyncTable"});
    EXPECT_EQ(form.Action("dxBarBtnSyncTable")->text(), "S&ynchronize Table/View");
    EXPECT_EQ(names("ViewMenu", "FieldOptions"),
              (QStringList{"dxBarBtnViewTag", "dxBarBtnEditTag", "dxBarBtnRptFldSettings",
                           "dxBarBtnXMLSettings"}));
    EXPECT_EQ(names("tbViewAs", "FieldOptions"), QStringList{"dxBarBtnViewTag"});
    EXPECT_EQ(names("tbEditTag", "FieldOptions"), QStringList{"dxBarBtnEditTag"});
    EXPECT_EQ(names("ToolsMenu", "Generate"),
              (QStringList{"dxBarBtnGen", "dxBarBtnGenAll", "dxBarBtnGenLast"}));
    EXPECT_EQ(names("tbMain", "Generate"),
              (QStringList{"dxBarBtnGen", "dxBarBtnGenAll", "dxBarBtnGenLast"}));
    EXPECT_EQ(names("ToolsMenu", "GenerateSettings"),
              (QStringList{"TemplateSource1", "DestinationFolder1"}));
    EXPECT_EQ(form.Action("TemplateSource1"), form.GeneratePage().TemplateSource1());
    // The table editors: the Tables view and copying a table's settings, ahead of the field
    // settings; each command exists once.
    EXPECT_EQ(names("ViewMenu", "Pages").count("dxBarBtnTables"), 1);
    EXPECT_EQ(names("ToolsMenu", "CopySettings"),
              (QStringList{"dxBarBtnCopyTableSettings", "dxBarBtnCopyFieldSettings"}));
    EXPECT_EQ(form.findChildren<QAction*>("dxBarBtnCopyTableSettings").size(), 1);
    EXPECT_EQ(form.findChildren<QAction*>("dxBarBtnTables").size(), 1);
}

} // namespace
