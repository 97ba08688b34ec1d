/*
 * Pins down small rules used around startup by calling them directly, with no main window open.
 * Lookup tables, caption texts and database type lists are compared as plain values, while
 * file-dependent rules (project argument, base folder, Node folder, theme files) run against a
 * QTemporaryDir that each such test fills for itself. WriteTestFile makes those fixtures and
 * creates their folders on the way. The tests share no state, so they can run in whatever order is
 * chosen.
 */
#include "appearance/ThemeEditorDefinition.h"
#include "appearance/ThemeList.h"
#include "configuration/FieldTables.h"
#include "configuration/TableSettingsPage.h"
#include "database/InstalledClients.h"
#include "generation/UpdateThread.h"
#include "platform/SettingsStore.h"
#include "shell/CommandLine.h"
#include "shell/Main.h"
#include "shell/StartupPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ShellTestFiles.h"

using namespace brimvale;

TEST(StaticTables, DateFormatsAndValidationsByCode)
{
    using namespace configuration;
    // The array position is the code, so an entry inserted in the middle would shift the codes
    // behind it. Slot 8 is a hole that has to stay.
    EXPECT_STREQ(DateFormatNames[0], "Default");
    EXPECT_STREQ(DateFormatNames[3], "Time(AM/PM)");
    EXPECT_STREQ(DateFormatNames[8], "");
    EXPECT_STREQ(DateFormatNames[9], "YmdHis");
    EXPECT_STREQ(DateFormatNames[17], "dmyHis");

    EXPECT_STREQ(ValidationCodes[0], "");
    EXPECT_STREQ(ValidationNames[0], "(None)");
    for (int unused : {5, 6}) {
        EXPECT_STREQ(ValidationCodes[unused], "");
        EXPECT_STREQ(ValidationNames[unused], "");
    }
    EXPECT_STREQ(ValidationCodes[7], "TIME");
    EXPECT_STREQ(ValidationNames[10], "US Phone Number");
    EXPECT_STREQ(ValidationCodes[14], "REGEX");
    EXPECT_STREQ(ValidationNames[14], "Regular Expression");

    // Exact comparison: letter case counts, unknown texts give 0.
    EXPECT_EQ(DateFormatIndex("mdYHis"), 10);
    // Lookup is the inverse of the table: slot 17 holds "dmyHis" above, and the text gives 17
    // back. Since 0 is also the slot of "Default", a caller cannot tell an unknown text from that
    // entry.
    EXPECT_EQ(DateFormatIndex("dmyHis"), 17);
    EXPECT_EQ(DateFormatIndex("MDYHIS"), 0);
    EXPECT_EQ(DateFormatIndex("nonsense"), 0);

    const QStringList validate = ValidateListEntries({"IsOrderNo", "IsSku"});
    // Slots 0 to 14 without the two blank ones make 13 built-in entries, and the custom names
    // follow. List positions therefore differ from codes: "Time" has code 7 but stands at 5.
    ASSERT_EQ(validate.size(), 13 + 2);
    EXPECT_EQ(validate.first(), "(None)");
    EXPECT_EQ(validate[5], "Time");
    EXPECT_EQ(validate.mid(13), (QStringList{"IsOrderNo", "IsSku"}));

    EXPECT_EQ(ReturnPageChoices(),
              (QStringList{"Add Page", "Delete Page", "Edit Page", "List Page", "View Page"}));
}

TEST(CommandLine, JoinsArgumentsAndAcceptsOnlyExistingProjectFiles)
{
    QTemporaryDir dir;
    // The upper-case extension shows that letter case does not matter there, and the two blanks
    // give the split below something to rejoin.
    const QString spaced = dir.filePath("my sales project.BVP");
    const QString text = dir.filePath("notes.txt");
    WriteTestFile(spaced, "<project/>");
    WriteTestFile(text, "x");

    // The shell split the path at its two blanks into three arguments.
    const QStringList split = spaced.split(' ');
    // Fails here if the temporary folder's own path holds a blank, which would give more than
    // three parts.
    ASSERT_EQ(split.size(), 3);
    EXPECT_EQ(shell::ProjectFileFromArguments(split), spaced);
    EXPECT_EQ(shell::ProjectFileFromArguments({spaced + "  "}), spaced);

    EXPECT_EQ(shell::ProjectFileFromArguments({}), QString());
    // Three refusals with different causes: an existing file with another extension, the right
    // extension without a file, and a folder.
    EXPECT_EQ(shell::ProjectFileFromArguments({text}), QString());
    EXPECT_EQ(shell::ProjectFileFromArguments({dir.filePath("missing.bvp")}), QString());
    EXPECT_EQ(shell::ProjectFileFromArguments({dir.path()}), QString());
}

TEST(StartupFolders, BaseFolderAlwaysEndsWithSeparator)
{
    QTemporaryDir dir;
    platform::SettingsStore store(dir.filePath("settings.ini"));
    // With no GitPath stored, the second argument is the default and gets the separator appended.
    EXPECT_EQ(shell::BaseFolder(store, "/opt/brimvale"), "/opt/brimvale/");

    store.WriteString("Settings\\General", "GitPath", "/srv/defs");
    EXPECT_EQ(shell::BaseFolder(store, "/opt/brimvale"), "/srv/defs/");
    store.WriteString("Settings\\General", "GitPath", "/srv/defs/");
    EXPECT_EQ(shell::BaseFolder(store, "/opt/brimvale"), "/srv/defs/");

    // Present but empty: the default does not apply.
    store.WriteString("Settings\\General", "GitPath", "");
    // The separator is added to the empty text as well, which leaves just "/".
    EXPECT_EQ(shell::BaseFolder(store, "/opt/brimvale"), "/");
}

TEST(StartupFolders, NodeFolderKeepsDefaultUnlessNodeIsThere)
{
    QTemporaryDir dir;
    const QString withNode = dir.filePath("tools/node18");
    const QString withoutNode = dir.filePath("empty");
    // WriteTestFile sets no execute permission, so finding a file called "node" is enough to
    // accept the folder.
    WriteTestFile(withNode + "/node", "#!/bin/sh\n");
    QDir().mkpath(withoutNode);
    const QString fallback = dir.filePath("app/node");

    // The fallback folder is not created in this test: it is handed back without a look at the
    // disk, and blank input is no error.
    auto choice = shell::ChooseNodeFolder("", fallback);
    EXPECT_EQ(choice.folder, fallback);
    EXPECT_TRUE(choice.error.isEmpty());
    choice = shell::ChooseNodeFolder("   ", fallback);
    EXPECT_EQ(choice.folder, fallback);
    EXPECT_TRUE(choice.error.isEmpty());

    // Outer blanks go first, then the closing slash, so the result equals the plain path.
    choice = shell::ChooseNodeFolder(" " + withNode + "/ ", fallback);
    EXPECT_EQ(choice.folder, withNode);
    EXPECT_TRUE(choice.error.isEmpty());

    choice = shell::ChooseNodeFolder(withoutNode + "/", fallback);
    EXPECT_EQ(choice.folder, fallback);
    // The message names the folder after the same clean-up, without its slash.
    EXPECT_EQ(choice.error, "node.exe not found in " + withoutNode + ".");
}

TEST(StartupRules, CaptionDatabaseTypesAndInternetCheck)
{
    EXPECT_EQ(shell::FormCaption("Brimvale 2018", "", ""), "Brimvale 2018");
    EXPECT_EQ(shell::FormCaption("Brimvale 2018", "sales", ""), "Brimvale 2018 - sales");
    // Just the file name goes into the brackets, not its folder.
    EXPECT_EQ(shell::FormCaption("Brimvale 2018", "sales", "/p/x/sales 1.bvp"),
              "Brimvale 2018 - sales [sales 1.bvp]");

    // With no client detected, three types that need none are still offered. The detected ones
    // below are inserted between "Microsoft Access" and "ODBC" in a fixed order.
    database::InstalledClients none;
    EXPECT_EQ(database::DatabaseTypeList(none),
              (QStringList{"Microsoft Access", "ODBC", "Connection String"}));
    database::InstalledClients all{true, true, true, "SQLNCLI11", "MySQL ODBC 5.3 Unicode Driver"};
    EXPECT_EQ(database::DatabaseTypeList(all),
              (QStringList{"Microsoft Access", "Microsoft SQL Server", "MySQL", "Oracle", "ODBC",
                           "Connection String"}));

    // A setting that reads false skips the connection test; anything else asks the platform.
    for (const char* skip : {"False", "false", "0"})
        EXPECT_TRUE(generation::IsInternetConnected(skip, false)) << skip;
    // The second argument is the platform's answer and comes back unchanged. An empty or
    // unreadable setting counts as "ask", not as "skip".
    for (const char* ask : {"", "True", "1", "maybe"})
        EXPECT_FALSE(generation::IsInternetConnected(ask, false)) << ask;
}

TEST(ThemeFiles, PickerListsThemesOnlyOnceAndSorted)
{
    QTemporaryDir dir;
    const QString themes = dir.filePath("themes/");
    // "Ocean" and "OCEAN" differ in case alone, so one of the two files must be dropped.
    WriteTestFile(themes + "ocean.xml", R"(<theme name="Ocean"><style id="a" value="1"/></theme>)");
    WriteTestFile(themes + "amber.xml", R"(<theme name="amber"/>)");
    WriteTestFile(themes + "ocean2.xml", R"(<theme name="OCEAN"/>)");
    // Trimmed, this is a name the picker leaves out, as is "adminlte". "Bootstrap Dark" stays,
    // because the whole name is compared.
    WriteTestFile(themes + "bootstrap.xml", R"(<theme name=" Bootstrap "/>)");
    WriteTestFile(themes + "adminlte.xml", R"(<theme name="adminlte"/>)");
    WriteTestFile(themes + "bootstrapish.xml", R"(<theme name="Bootstrap Dark"/>)");
    // The root element must be exactly "theme": this one and the capitalised "Theme" are passed
    // over, and the malformed file is skipped without ending the scan.
    WriteTestFile(themes + "theme.xml", R"(<hv-theme name="editor"/>)");
    WriteTestFile(themes + "capital.xml", R"(<Theme name="Capital"/>)");
    WriteTestFile(themes + "broken.xml", "<theme name=");

    const std::vector<appearance::TTheme> listed = appearance::ListThemes(dir.path() + "/");
    QStringList names;
    for (const auto& theme : listed)
        names << theme.Name;
    ASSERT_EQ(names.size(), 3) << names.join(", ").toStdString();
    EXPECT_EQ(names[0], "amber");
    EXPECT_EQ(names[1], "Bootstrap Dark");
    // Either spelling passes, so the test does not depend on which file is read first.
    EXPECT_TRUE(names[2] == "Ocean" || names[2] == "OCEAN");
    EXPECT_EQ(listed[0].XmlFile, dir.filePath("themes/amber.xml"));
}

TEST(ThemeFiles, EditorRowsSkipTakenNames)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("theme.xml");
    WriteTestFile(file, R"(<hv-theme>
  <category name="Colors">
    <style name="Primary" id="ThemeBrandPrimary" type="color"/>
    <style name="Again" id="themebrandprimary" type="COLOR"/>
    <style name="Mode" id="ThemeMode" options="light,dark"/>
  </category>
  <category name="THEMEMODE"><style name="Lost" id="ThemeLost"/></category>
  <category name="Fonts"><style name="Size" id="ThemeBaseFontSize" type="integer"/></category>
</hv-theme>)");
    const auto rows = appearance::LoadThemeEditorRows(file);
    QStringList seen;
    for (const auto& row : rows)
        seen << (row.category ? "[" + row.caption + "]" : row.id + ":" + row.type);
    // Ids and category names share one set of taken names that ignores case. "themebrandprimary"
    // repeats an earlier id, and category "THEMEMODE" clashes with the style "ThemeMode", so it
    // goes together with its child. Types come out in upper case.
    EXPECT_EQ(seen, (QStringList{"[Colors]", "ThemeBrandPrimary:COLOR", "ThemeMode:", "[Fonts]",
                                 "ThemeBaseFontSize:INTEGER"}));
}
