// Exporting and importing a project's phrases.

#include "engine/BVP.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The target engine holds a phrase of its own before the import, so the test covers merging as
// well as the round trip of table, field, project and menu phrases.
TEST(EngineLanguageExport, PhrasesSurviveAnExportAndImport)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("phrases.xml");
    BVP source;
    source.NewProject("a");
    BVPLanguage& from = *source.Project()->Language();
    from.SetTablePhrase("fr", "orders", "TblCaption",
                        QString::fromUtf8("Commandes \xc3\xa9t\xc3\xa9"));
    // The markup characters have to be escaped in the XML and come back as plain text.
    from.SetFieldPhrase("de", "orders", "Title", "FldCaption", "Titel <&>");
    from.SetProjectPhrase("fr", "BodyTitle", "Site");
    from.SetMenuPhrase("fr", "12", "MenuText", "Accueil");
    ASSERT_TRUE(source.ExportLanguage(file)) << source.LastError().toStdString();

    BVP target;
    target.NewProject("b");
    BVPLanguage& to = *target.Project()->Language();
    // This key is not in the exported file. An import that replaced the whole set instead of
    // adding to it would lose the phrase.
    to.SetProjectPhrase("fr", "FooterText", "kept");
    ASSERT_TRUE(target.ImportLanguage(file)) << target.LastError().toStdString();
    EXPECT_EQ(to.GetTablePhrase("fr", "orders", "TblCaption"),
              QString::fromUtf8("Commandes \xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(to.GetFieldPhrase("de", "orders", "Title", "FldCaption"), "Titel <&>");
    EXPECT_EQ(to.GetProjectPhrase("fr", "BodyTitle"), "Site");
    EXPECT_EQ(to.GetMenuPhrase("fr", "12", "MenuText"), "Accueil");
    EXPECT_EQ(to.GetProjectPhrase("fr", "FooterText"), "kept");
    EXPECT_TRUE(target.Modified());
}

TEST(EngineLanguageExport, AFileThatIsNotAPhraseFileChangesNothing)
{
    QTemporaryDir dir;
    // In the last case a valid table phrase comes before one of an unknown kind. The import must
    // still leave no phrases, so it may not apply entries up to the first bad one.
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"project.xml", "<Project/>"},
        {"broken.xml", "<brimvale-phrases><phrase"},
        {"badkind.xml", "<brimvale-phrases><phrase kind=\"table\" lang=\"fr\" owner=\"t\" "
                        "id=\"TblCaption\" text=\"x\"/><phrase kind=\"page\"/></brimvale-phrases>"},
    };
    for (const auto& c : cases) {
        QFile out(dir.filePath(c.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.text);
        // Closing writes out the buffered bytes before the import reads the file by its path.
        out.close();
        BVP engine;
        engine.NewProject("p");
        EXPECT_FALSE(engine.ImportLanguage(out.fileName())) << c.name;
        EXPECT_FALSE(engine.LastError().isEmpty()) << c.name;
        EXPECT_TRUE(engine.Project()->Language()->phrases().empty()) << c.name;
    }
    BVP engine;
    engine.NewProject("p");
    EXPECT_FALSE(engine.ImportLanguage(dir.filePath("missing.xml")));
    // The folder does not exist, and the export reports failure.
    EXPECT_FALSE(engine.ExportLanguage(dir.filePath("no/such/folder/x.xml")));
}
