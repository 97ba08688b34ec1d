/*
 * Checks what the engine prepares for the generator, without running the generator itself. Most
 * cases follow one path: change settings of the demo project, call UpdateOutputFiles to rebuild
 * the file lists, then read the result from the lists, from the JSON of GenerationData or from the
 * folder CreateScript makes. The order matters, as a changed flag, name or folder reaches the
 * lists only with the next update. The last cases need no project: they pass plain values to the
 * path and connection functions and compare the text that comes back.
 */
#include "GenerationSupport.h"

#include "engine/GeneratorPaths.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The engine's side of a generation: the output files of the project and its objects, the
// project data and the script written for the generator.

using brimvale::test::DemoGeneration;

namespace
{

// Keeps the order of the list, so comparing the result checks the sequence of the files as well as
// their names.
QStringList ids(const BVPFiles& files)
{
    QStringList out;
    for (const BVPFilePtr& f : files.items())
        out << f->Id();
    return out;
}

// The name must match exactly, letter case included. When no object has it the result is an empty
// object, whose values read as empty, 0 or false, so a missing object shows up as a failed
// comparison and not as a crash.
QJsonObject findObject(const QJsonArray& objects, const QString& name)
{
    for (const QJsonValue& o : objects)
        if (o.toObject().value("name").toString() == name)
            return o.toObject();
    return {};
}

} // namespace

TEST_F(DemoGeneration, OutputFilesFollowThePageFlagsAndKeys)
{
    // Saving first clears the modified state, so the check after the update shows that building
    // the lists does not count as a change to the project.
    ASSERT_TRUE(m_engine->SaveProject(m_dir.filePath("demo.bvp")));
    ASSERT_TRUE(m_engine->UpdateOutputFiles()) << m_engine->LastError().toStdString();
    EXPECT_FALSE(m_engine->Modified());
    EXPECT_EQ(ids(*table("customers")->Files()),
              QStringList({"customerslist.asp", "customersview.asp", "customersadd.asp",
                           "customersedit.asp", "customersdelete.asp", "customerssearch.asp"}));
    // A view without key fields gets no record pages, whatever its flags say.
    table("orderlist")->SetTblView(true);
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    // What is left are the two pages that do not address a single record and so can do without a
    // key.
    EXPECT_EQ(ids(*table("orderlist")->Files()),
              QStringList({"orderlistlist.asp", "orderlistsearch.asp"}));
    EXPECT_EQ(ids(*table("productsales")->Files()), QStringList({"productsaleslist.asp"}));

    const BVPFilePtr list = table("customers")->Files()->Item(QStringLiteral("customerslist.asp"));
    EXPECT_TRUE(list->Generate());
    EXPECT_FALSE(list->NoHeaderFooter());
    EXPECT_TRUE(list->HeaderFooterOption());
    EXPECT_EQ(list->OutputFile(), destination() + "customerslist.asp");

    // Only membership is checked for the project's own files: it may list others, and in any
    // order.
    const QStringList other = ids(*project()->Files());
    for (const char* id : {"default.asp", "header.asp", "footer.asp", "conn.asp", "functions.asp",
                           "js/brimvale.js", "css/site.scss", "@css", "@bundlejs", "@bundlecss"})
        EXPECT_TRUE(other.contains(QString::fromLatin1(id))) << id;
    // An id that starts with @ is a name and not a path, so the file written has to be asked for:
    // @css stands for css/brimvale.css below the destination.
    EXPECT_EQ(project()->Files()->Item(QStringLiteral("@css"))->OutputFile(),
              destination() + "css/brimvale.css");
    // The caption drops the folder that the id carries.
    EXPECT_EQ(project()->Files()->Item(QStringLiteral("js/brimvale.js"))->Caption(),
              QStringLiteral("brimvale.js"));

    // Unmarking an object drops its files.
    table("productsales")->SetTblGen(false);
    // The list still holds the files of the earlier update until this call rebuilds it.
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    EXPECT_EQ(table("productsales")->Files()->Count(), 0);
}

TEST_F(DemoGeneration, StoredSelectionDecidesOutputAndHeaderFooter)
{
    // A stored selection is a comma-separated list of id=number. As the checks below show, 0
    // leaves the file out, 1 writes it and 3 writes it without header and footer.
    table("customers")
        ->SetOutputFileList(QStringLiteral("customersview.asp=0,customerslist.asp=3,gone.asp=1"));
    project()->SetOutputFileList(QStringLiteral("header.asp=3,default.asp=3,@css=0"));
    // Not marked for generation but with a stored selection: listed, only what was ticked.
    table("productsales")->SetTblGen(false);
    // An unmarked object takes its ticks from the saved list, not from the output list that the
    // marked customers table uses above.
    table("productsales")->SetSavedOutputFileList(QStringLiteral("productsaleslist.asp=1"));
    table("products")->SetTblGen(false);
    // The entry names no file of this object. It still counts as a stored selection, but ticks
    // nothing.
    table("products")->SetSavedOutputFileList(QStringLiteral("x=1"));
    ASSERT_TRUE(m_engine->UpdateOutputFiles());

    const BVPFilesPtr files = table("customers")->Files();
    EXPECT_FALSE(files->Item(QStringLiteral("customersview.asp"))->Generate());
    EXPECT_TRUE(files->Item(QStringLiteral("customerslist.asp"))->Generate());
    EXPECT_TRUE(files->Item(QStringLiteral("customerslist.asp"))->NoHeaderFooter());
    EXPECT_TRUE(files->Item(QStringLiteral("customersadd.asp"))->Generate()); // not stored
    // A stored entry for a file the object does not have is dropped: looking it up gives a null
    // pointer, and no file is made up for it.
    EXPECT_FALSE(files->Item(QStringLiteral("gone.asp")));

    // The option applies to the start page only, not to the header itself.
    EXPECT_TRUE(project()->Files()->Item(QStringLiteral("header.asp"))->Generate());
    EXPECT_FALSE(project()->Files()->Item(QStringLiteral("header.asp"))->NoHeaderFooter());
    EXPECT_TRUE(project()->Files()->Item(QStringLiteral("default.asp"))->NoHeaderFooter());
    EXPECT_FALSE(project()->Files()->Item(QStringLiteral("@css"))->Generate());

    EXPECT_TRUE(
        table("productsales")->Files()->Item(QStringLiteral("productsaleslist.asp"))->Generate());
    // A file without a stored entry is off here, while customersadd.asp, also without one, is on.
    // The difference is that customers is marked for generation and products is not.
    for (const BVPFilePtr& f : table("products")->Files()->items())
        EXPECT_FALSE(f->Generate()) << f->Id().toStdString();
}

TEST_F(DemoGeneration, FileNamesAreShapedAndKeptToPlainCharacters)
{
    struct Case {
        const char* mode;
        const char* part;
        bool lower;
        const char* object;
        const char* expected;
    };
    const Case cases[] = {
        {"Original", "", false, "customers", "customerslist.asp"},
        {"Prefix", "hv_", false, "customers", "hv_customerslist.asp"},
        {"Infix", "_x_", false, "customers", "customers_x_list.asp"},
        {"Suffix", "2", false, "customers", "customerslist2.asp"},
        {"Prefix", "A", true, "Customers", "acustomerslist.asp"},
        {"Original", "", false, "Order \"<Details>\"/..\\x", "Order___Details______xlist.asp"},
    };
    const BVPTablesPtr tables = project()->Database()->Tables();
    // Fetched once and kept: a rename changes the object in place, so this pointer still reaches
    // it while it has another name.
    const BVPTablePtr customers = table("customers");
    for (const Case& c : cases) {
        project()->SetOutputFileNameMode(QString::fromLatin1(c.mode));
        project()->SetOutputFileNamePart(QString::fromLatin1(c.part));
        project()->SetLowercaseFileNames(c.lower);
        // In four of the cases the new name equals the old one, and in another it differs only in
        // letter case. Rename has to accept these as well.
        ASSERT_TRUE(tables->Rename(QStringLiteral("customers"), QString::fromUtf8(c.object)));
        ASSERT_TRUE(m_engine->UpdateOutputFiles());
        // The first file of the object is its list page.
        EXPECT_EQ(customers->Files()->Item(0)->Id(), QString::fromLatin1(c.expected)) << c.object;
        // Each case looks the object up as customers, so the name has to be put back before the
        // next one starts.
        ASSERT_TRUE(tables->Rename(QString::fromUtf8(c.object), QStringLiteral("customers")));
    }
}

TEST_F(DemoGeneration, OutputFolderMustStayInsideTheDestination)
{
    // Backslashes are taken as separators too and come out as forward slashes in the output path.
    table("customers")->SetTblOutputFolder(QStringLiteral("admin\\customers"));
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    EXPECT_EQ(table("customers")->Files()->Item(0)->OutputFile(),
              destination() + "admin/customers/customerslist.asp");
    // A folder is refused when it climbs out at any point or is absolute. In a/../../b the first
    // .. only undoes a, and the second one leaves the destination. The Unix and the Windows form
    // of an absolute path are both refused, whatever system the test runs on.
    for (const char* bad : {"..", "../other", "a/../../b", "/etc", "C:\\site"}) {
        table("customers")->SetTblOutputFolder(QString::fromLatin1(bad));
        EXPECT_FALSE(m_engine->UpdateOutputFiles()) << bad;
        EXPECT_TRUE(m_engine->LastError().contains("customers")) << bad;
        // The failed update leaves no files behind, not even those of the successful update before
        // the loop, so nothing can be generated from an outdated list.
        EXPECT_EQ(table("customers")->Files()->Count(), 0) << bad;
    }
}

TEST_F(DemoGeneration, UpdateOutputFilesStartsARunThatIsNotAborted)
{
    // An abort belongs to one run. A flag left over from an earlier run has to be cleared by the
    // update, or the next run would begin already marked as aborted.
    m_engine->SetAborted(true);
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    EXPECT_FALSE(m_engine->Aborted());
}

TEST_F(DemoGeneration, ProjectDataHoldsObjectsFieldsPathsAndConnection)
{
    table("customers")
        ->Fields()
        ->Item(QStringLiteral("City"))
        ->SetFldCaption(QStringLiteral("Town"));
    table("customers")
        ->Fields()
        ->Item(QStringLiteral("City"))
        ->SetFldAlign(QStringLiteral("right"));
    // Quote and backslash both need escaping in JSON. Reading the entry back through the parser
    // shows that name and value survive the trip unchanged.
    project()->SetSetting(QStringLiteral("Odd \"name\""), QStringLiteral("a\\b"));
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    const QJsonObject data = QJsonDocument::fromJson(m_engine->GenerationData()).object();

    EXPECT_EQ(data.value("format").toInt(), 1);
    EXPECT_EQ(
        data.value("project").toObject().value("namedSettings").toObject().value("Odd \"name\""),
        QStringLiteral("a\\b"));
    const QJsonObject paths = data.value("paths").toObject();
    EXPECT_EQ(paths.value("destination").toString(), destination());
    EXPECT_EQ(paths.value("templateFile").toString(), templatePackage());
    // The cache is a folder below the user folder, named after the template package without its
    // .zip.
    EXPECT_EQ(paths.value("templateCache").toString(), m_dir.filePath("user/Templates/brmv20180"));

    const QJsonObject db = data.value("database").toObject();
    EXPECT_EQ(db.value("kind").toString(), QStringLiteral("sqlite"));
    EXPECT_EQ(db.value("quoteStart").toString(), QStringLiteral("\""));
    EXPECT_FALSE(db.value("connectionString").toString().isEmpty());

    const QJsonArray objects = data.value("objects").toArray();
    // The number depends on the demo project: adding an object to the demo or removing one can
    // change it.
    EXPECT_EQ(objects.size(), 7);
    const QJsonObject customers = findObject(objects, "customers");
    EXPECT_EQ(customers.value("caption").toString(), QStringLiteral("Customers"));
    EXPECT_EQ(customers.value("keyFields").toArray(), QJsonArray({"CustomerID"}));
    EXPECT_TRUE(customers.value("pages").toObject().value("delete").toBool());
    // Collected in the order of the data, so the comparison after the loop also checks the order
    // of the list page's columns.
    QStringList listed;
    for (const QJsonValue& f : customers.value("fields").toArray()) {
        if (f.toObject().value("list").toBool())
            listed << f.toObject().value("name").toString();
        if (f.toObject().value("name").toString() == "City") {
            EXPECT_EQ(f.toObject().value("caption").toString(), QStringLiteral("Town"));
            const QJsonObject settings = f.toObject().value("settings").toObject();
            EXPECT_EQ(settings.value("FldAlign").toString(), QStringLiteral("right"));
            EXPECT_FALSE(settings.contains("FldCaption")); // given as "caption"
            EXPECT_FALSE(settings.contains("FldType"));    // given as "adoType"
        }
    }
    EXPECT_EQ(listed, QStringList({"CompanyName", "ContactName", "City", "Country"}));
    const QJsonArray files = customers.value("files").toArray();
    ASSERT_EQ(files.size(), 6);
    // The page entry tells what kind of page the file is, apart from its name. The generator can
    // rely on it when the naming options change the file name.
    EXPECT_EQ(files[0].toObject().value("page").toString(), QStringLiteral("list"));
    EXPECT_EQ(files[0].toObject().value("outputName").toString(),
              QStringLiteral("customerslist.asp"));
}

TEST_F(DemoGeneration, GenerateAllWritesEveryFileOfTheMarkedObjects)
{
    // Both selections start with a file switched off, one of an object and one of the project, so
    // that the change made by GenAll can be seen on either side.
    table("customers")->SetOutputFileList(QStringLiteral("customerslist.asp=0"));
    project()->SetOutputFileList(QStringLiteral("conn.asp=0"));
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    // Gives false for a file that is switched off and also for one that is not listed. The checks
    // for true further down are what prove that both files are in the data.
    auto generated = [&](const QJsonArray& files, const char* id) {
        for (const QJsonValue& f : files)
            if (f.toObject().value("id").toString() == QLatin1String(id))
                return f.toObject().value("generate").toBool();
        return false;
    };
    QJsonObject data = QJsonDocument::fromJson(m_engine->GenerationData()).object();
    EXPECT_FALSE(
        generated(findObject(data.value("objects").toArray(), "customers").value("files").toArray(),
                  "customerslist.asp"));
    EXPECT_FALSE(generated(data.value("files").toArray(), "conn.asp"));

    // There is no second UpdateOutputFiles here: GenAll is read when the data is built and
    // overrides the stored 0 at that moment.
    m_engine->SetSetting(QStringLiteral("GenAll"), true);
    data = QJsonDocument::fromJson(m_engine->GenerationData()).object();
    EXPECT_TRUE(
        generated(findObject(data.value("objects").toArray(), "customers").value("files").toArray(),
                  "customerslist.asp"));
    EXPECT_TRUE(generated(data.value("files").toArray(), "conn.asp"));
}

TEST_F(DemoGeneration, CreateScriptWritesScriptAndDataIntoAFreshPrivateFolder)
{
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    const QString script = m_engine->CreateScript();
    ASSERT_FALSE(script.isEmpty()) << m_engine->LastError().toStdString();
    EXPECT_TRUE(m_engine->LastError().isEmpty());
    const QFileInfo info(script);
    EXPECT_EQ(info.fileName(), QStringLiteral("generate.js"));
    const QString folder = info.absolutePath();
    // The project data includes the connection string, so neither the group nor other users may
    // read the folder or the data file in it.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_EQ(QFileInfo(folder + "/project.json").permissions() &
                  (QFile::ReadOther | QFile::ReadGroup),
              0);

    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The script only loads the generator module from the install folder and runs it on the
    // project.json that lies beside the script.
    EXPECT_TRUE(text.contains(
        "require(\"" + brimvale::engine::GeneratorModuleFile(QStringLiteral(BRIMVALE_PROGRAM_DIR)) +
        "\")"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(".run(\"" + folder + "/project.json\")")) << text.toStdString();

    // The next run gets a folder of its own; the previous one is gone.
    const QString next = m_engine->CreateScript();
    ASSERT_FALSE(next.isEmpty());
    EXPECT_NE(QFileInfo(next).absolutePath(), folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Once no run reads it, the project data goes with its folder.
    m_engine->RemoveScript();
    // The path is that of the folder, so this shows that the whole folder is removed and not just
    // the script in it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(next).absolutePath()));
}

namespace
{

// A progress window as the console is one: a QObject that takes the engine's lines.
class RecordingWindow : public QObject, public brimvale::engine::ProgressSink
{
public:
    void AddProgressLine(const QString& text, bool error) override
    {
        // The prefix lets a plain comparison of the lines also show which of them were reported as
        // errors.
        lines << (error ? "error: " : "") + text;
    }
    void SetProgressPercent(int) override {}
    QStringList lines;
};

} // namespace

TEST_F(DemoGeneration, CreateScriptReportsToTheProgressWindow)
{
    RecordingWindow window;
    // The window is handed over before the update, so the exact comparison below also shows that
    // UpdateOutputFiles itself reports no line.
    project()->SetProgressWindow(&window);
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    const QString script = m_engine->CreateScript();
    ASSERT_FALSE(script.isEmpty());
    EXPECT_EQ(window.lines, QStringList({"Generation script: " + script}));

    // A window that is not a progress sink, or one that is gone, is simply not told.
    {
        QObject plain;
        project()->SetProgressWindow(&plain);
        EXPECT_FALSE(m_engine->CreateScript().isEmpty());
    }
    // The block has ended and destroyed plain while it was still set as the window. Creating a
    // script has to work all the same.
    EXPECT_FALSE(m_engine->CreateScript().isEmpty());
    // Still the one line from the first script: the two later ones were made after this window had
    // been replaced.
    EXPECT_EQ(window.lines.size(), 1);
}

TEST_F(DemoGeneration, CreateScriptFailsWithAReason)
{
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    // Cleared only after the update has succeeded, so the failure comes from CreateScript's own
    // check.
    project()->SetDestinationFolder(QString());
    EXPECT_TRUE(m_engine->CreateScript().isEmpty());
    EXPECT_FALSE(m_engine->LastError().isEmpty());

    // The destination is put back first, which leaves the install folder as the only reason to
    // fail. The message has to name that folder.
    project()->SetDestinationFolder(destination());
    m_engine->SetInstallFolder(m_dir.filePath("nowhere"));
    EXPECT_TRUE(m_engine->CreateScript().isEmpty());
    EXPECT_TRUE(m_engine->LastError().contains(m_dir.filePath("nowhere")))
        << m_engine->LastError().toStdString();
}

TEST(GeneratorPaths, ModuleAndCache)
{
    using namespace brimvale::engine;
    // The folder is given with its trailing slash, which must not be doubled in the result.
    EXPECT_EQ(GeneratorModuleFile("/opt/bv/"),
              QStringLiteral("/opt/bv/node/node_modules/brimvale/brimvale.js"));
    // A Windows path is split at its backslashes on every system: C:\T\brmv20180.zip gives
    // brmv20180.
    EXPECT_EQ(TemplateCacheFolder("/home/u/Brimvale/", "C:\\T\\brmv20180.zip"),
              QStringLiteral("/home/u/Brimvale/Templates/brmv20180"));
    // Without a template there is no cache folder. The result is empty and not the bare Templates
    // folder, which the caches of all packages share.
    EXPECT_EQ(TemplateCacheFolder("/home/u/Brimvale/", ""), QString());
}

TEST(SiteConnection, ExpressionFromTheStoredConnection)
{
    auto state = std::make_shared<brimvale::engine::ProjectState>();
    // phys is the database file as the workbench knows it and folder is where it lies on the site.
    // Only the file name of phys goes into the expression.
    struct Case {
        const char* type;
        const char* phys;
        const char* folder;
        const char* password;
        const char* connStr;
        const char* expected;
    };
    // The result is VBScript source. With no folder the file is mapped by Server.MapPath, a folder
    // with .. goes through hv_ServerMapPath, a plain subfolder is joined to hv_AppRoot(), and an
    // absolute one is written out. Quotes are doubled, %> is split into "%" & ">" because it would
    // end the script block even inside a string, and line breaks become ChrW calls because a
    // VBScript string cannot span lines. For SQLite an option is added only when the string does
    // not set it: FKSupport=0 stays, and just NoCreat=1 follows.
    const Case cases[] = {
        {"ACCESS", "C:\\data\\shop.mdb", "", "", "",
         R"("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" & Server.MapPath("shop.mdb"))"},
        {"ACCESS", "C:\\data\\shop.mdb", "../db", "", "",
         R"("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" & hv_ServerMapPath("../db/shop.mdb"))"},
        {"ACCESS", "C:\\data\\shop.mdb", "db", "", "",
         R"("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" & hv_AppRoot() & "db/shop.mdb")"},
        {"ACCESS", "C:\\data\\shop.accdb", "C:\\site\\db", "", "",
         R"("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\site\db\shop.accdb;Persist Security Info=False;")"},
        {"ACCESS", "shop.mdb", "", "p\"w%>", "",
         R"("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" & Server.MapPath("shop.mdb") & ";Jet OLEDB:Database Password=p""w%" & ">")"},
        {"CONNECTIONSTRING", "", "", "", "Driver=x;Pwd=a\"b", R"("Driver=x;Pwd=a""b")"},
        {"ODBC", "", "", "", "DSN=a;\r\nPWD=%>",
         R"("DSN=a;" & ChrW(13) & ChrW(10) & "PWD=%" & ">")"},
        {"ODBC", "", "", "", "", ""},
        // SQLite turns the database's foreign keys on, and never makes an empty database.
        {"CONNECTIONSTRING", "", "", "", "Driver={SQLite3};Database=shop.db",
         R"("Driver={SQLite3};Database=" & hv_ServerMapPath("shop.db") & ";FKSupport=True;NoCreat=1")"},
        {"CONNECTIONSTRING", "", "", "", "Driver={SQLite3};Database=/d/s.db;FKSupport=0",
         R"("Driver={SQLite3};Database=/d/s.db;FKSupport=0;NoCreat=1")"},
        {"CONNECTIONSTRING", "", "", "", "Driver={SQLite3};Database=C:\\d\\s.db;NoCreat=0",
         R"("Driver={SQLite3};Database=C:\d\s.db;NoCreat=0;FKSupport=True")"},
    };
    for (const Case& c : cases) {
        // A new database for each case, so no password or folder of the case before is carried
        // over.
        BVPDatabase db(state);
        db.SetDatabaseType(QString::fromLatin1(c.type));
        db.SetPhysicalPath(QString::fromLatin1(c.phys));
        db.SetDatabasePath(QString::fromLatin1(c.folder));
        db.SetPassword(QString::fromLatin1(c.password));
        db.SetConnectionString(QString::fromLatin1(c.connStr));
        EXPECT_EQ(brimvale::engine::SiteConnectionExpression(db).toStdString(),
                  std::string(c.expected))
            << c.type << " " << c.phys << " " << c.folder;
    }
}

// A SQLite file the workbench finds beside the project is the one the site opens, named from the
// application root wherever the site's folder is; the console's file is the workbench's.
TEST(SiteConnection, ASqliteFileIsTheOneTheWorkbenchOpens)
{
    using brimvale::engine::SiteDatabasePlace;
    auto state = std::make_shared<brimvale::engine::ProjectState>();
    // The project's folder comes first, then the site's root folder, from which hv_AppRoot() paths
    // are counted. From /home/u/Documents/Brimvale/music/ three steps up lead to /home/u, and
    // projects\music\chinook.db follows from there.
    const SiteDatabasePlace place{"/home/u/projects/music", "/home/u/Documents/Brimvale/music/"};
    struct Case {
        const char* connStr;
        const char* expected;
        const char* file;
    };
    // Steps such as data/.. are resolved before the path is built, and a file below the root needs
    // no .. at all. A path with a drive letter is kept as it is. For a driver other than SQLite
    // the string stays unchanged and there is no file to name.
    const Case cases[] = {
        {"Driver={SQLite3};Database=chinook.db",
         R"("Driver={SQLite3};Database=" & hv_AppRoot() & "..\..\..\projects\music\chinook.db" & ";FKSupport=True;NoCreat=1")",
         "/home/u/projects/music/chinook.db"},
        {"Driver={SQLite3};Database=data/../chinook.db;",
         R"("Driver={SQLite3};Database=" & hv_AppRoot() & "..\..\..\projects\music\chinook.db" & ";FKSupport=True;NoCreat=1")",
         "/home/u/projects/music/chinook.db"},
        {"Driver={SQLite3};Database=/home/u/Documents/Brimvale/music/db/c.db",
         R"("Driver={SQLite3};Database=" & hv_AppRoot() & "db\c.db" & ";FKSupport=True;NoCreat=1")",
         "/home/u/Documents/Brimvale/music/db/c.db"},
        {"Driver={SQLite3};Database=C:\\data\\c.db",
         R"("Driver={SQLite3};Database=C:\data\c.db;FKSupport=True;NoCreat=1")", "C:\\data\\c.db"},
        {"Driver={PostgreSQL Unicode};Database=shop",
         R"("Driver={PostgreSQL Unicode};Database=shop")", ""},
    };
    for (const Case& c : cases) {
        BVPDatabase db(state);
        db.SetDatabaseType(QStringLiteral("CONNECTIONSTRING"));
        db.SetConnectionString(QString::fromLatin1(c.connStr));
        EXPECT_EQ(brimvale::engine::SiteConnectionExpression(db, place).toStdString(),
                  std::string(c.expected))
            << c.connStr;
        // Uses the same database and place as the expression above, so the site's path and the
        // workbench's path are checked against each other in every case.
        EXPECT_EQ(brimvale::engine::SiteDatabaseFile(db, place).toStdString(), std::string(c.file))
            << c.connStr;
    }
}
