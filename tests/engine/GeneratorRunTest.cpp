#include "GenerationSupport.h"
#include "engine/GeneratorPaths.h"
#include "support/MissingTool.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <utime.h>

// The generator run by the real node on the demo project's script: what it wrote into the
// destination, and how it reports a package or destination it cannot use.

using brimvale::test::DemoGeneration;

namespace
{

struct NodeRun {
    int exitCode = -1;
    QString output;
};

QString nodeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("node"));
}

NodeRun runNode(const QStringList& arguments, const QStringList& environment = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        p.setProcessEnvironment(env);
    }
    p.start(nodeProgram(), arguments);
    NodeRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The site's menu file (UTF-16 after its byte order mark), as text.
QString readMenuFile(const QString& destination)
{
    QFile f(destination + QStringLiteral("hv_menu/menu.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll().mid(2);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
}

QStringList filesUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Every file below the folder, by its path below it.
QMap<QString, QByteArray> siteFiles(const QString& folder)
{
    QMap<QString, QByteArray> site;
    for (const QString& name : filesUnder(folder)) {
        QFile f(folder + '/' + name);
        site.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)"));
    }
    return site;
}

// The texts of the <th> cells of the page's first table header.
QStringList headerCells(const QString& page)
{
    const int start = page.indexOf("<thead>");
    const int end = page.indexOf("</thead>", start);
    QStringList cells;
    static const QRegularExpression th(QStringLiteral("<th>([^<]*)</th>"));
    auto it = th.globalMatch(page.mid(start, end - start));
    while (it.hasNext()) {
        const QString cell = it.next().captured(1);
        if (!cell.isEmpty()) // the column of the record links
            cells << cell;
    }
    return cells;
}

} // namespace

class GeneratorRun : public DemoGeneration
{
protected:
    void SetUp() override
    {
        if (nodeProgram().isEmpty())
            BRIMVALE_MISSING_TOOL("node is not installed");
        DemoGeneration::SetUp();
    }

    NodeRun generate()
    {
        EXPECT_TRUE(m_engine->UpdateOutputFiles()) << m_engine->LastError().toStdString();
        const QString script = m_engine->CreateScript();
        EXPECT_FALSE(script.isEmpty()) << m_engine->LastError().toStdString();
        return runNode({script});
    }
};

TEST_F(GeneratorRun, WritesThePagesOfEveryGeneratedObject)
{
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Template " + templatePackage() + " version 2018.0.5.0"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("\x1b[32m100%\x1b[0mGenerated ")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Generating customerslist.asp..."));

    const QStringList written = filesUnder(destination());
    for (const char* object : {"customers", "products", "employees", "orders", "orderdetails",
                               "orderlist", "productsales"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(object) + "list.asp")) << object;
    for (const char* page :
         {"customersview.asp", "customersadd.asp", "customersedit.asp", "customersdelete.asp",
          "customerssearch.asp", "orderlistsearch.asp", "default.asp", "header.asp", "footer.asp",
          "functions.asp", "conn.asp", "js/brimvale.js", "css/site.scss"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(page))) << page;
    EXPECT_FALSE(written.contains("orderlistview.asp")); // a view without key fields
    for (const QString& f : written)
        EXPECT_FALSE(f.endsWith(".tmp")) << f.toStdString();
    // The folders of the stylesheet and script post-steps exist.
    EXPECT_TRUE(QFileInfo(destination() + "css").isDir());

    // The connection include opens the project's database with its site connection string.
    const QString conn = readText(destination() + "conn.asp");
    EXPECT_TRUE(conn.contains("hv_ConnectionString = \"Driver={SQLite3};Database=\" & "
                              "hv_ServerMapPath(\"demo.db\")"))
        << conn.toStdString();

    // The customers list shows exactly the fields marked for the list page, in field order.
    const QString list = readText(destination() + "customerslist.asp");
    EXPECT_EQ(headerCells(list).join(','), QStringLiteral("CompanyName,ContactName,City,Country"));
    EXPECT_TRUE(list.contains(
        R"(sql = "SELECT ""CompanyName"", ""ContactName"", ""City"", ""Country"", ""CustomerID"" FROM ""customers"")"))
        << list.toStdString();
    EXPECT_TRUE(list.contains("<!--#include file=\"header.asp\"-->"));
    // The menu is in its own file, which the header reads when a page runs.
    EXPECT_TRUE(readMenuFile(destination()).contains(">Customers</a>"));
    EXPECT_FALSE(readText(destination() + "header.asp").contains(">Customers</a>"));
}

TEST_F(GeneratorRun, APageThatWouldShowNoFieldIsWrittenWithAWarning)
{
    const BVPTablePtr customers = table("customers");
    for (int i = 0; i < customers->Fields()->Count(); ++i) {
        customers->Fields()->Item(i)->SetFldList(false);
        customers->Fields()->Item(i)->SetFldAdd(false);
    }
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QStringList warnings = run.output.split('\n').filter(QStringLiteral("Warning: "));
    EXPECT_EQ(
        warnings,
        (QStringList{"Warning: customerslist.asp (the list page of customers) shows no field: "
                     "tick fields in the List column of its field grid.",
                     "Warning: customersadd.asp (the add page of customers) shows no field: "
                     "tick fields in the Add column of its field grid.",
                     "Warning: customersdelete.asp (the delete page of customers) shows no "
                     "field: tick fields in the List column of its field grid."}))
        << run.output.toStdString();
    EXPECT_TRUE(filesUnder(destination()).contains("customerslist.asp"));
}

// Each table's pages are checked against its own fields: the warnings of one table never carry
// over to the next, whose pages show their own columns.
TEST_F(GeneratorRun, EachTableIsWarnedOfItsOwnPagesThatShowNoField)
{
    const BVPTablePtr customers = table("customers");
    for (int i = 0; i < customers->Fields()->Count(); ++i)
        customers->Fields()->Item(i)->SetFldList(false);
    const BVPTablePtr employees = table("employees");
    for (int i = 0; i < employees->Fields()->Count(); ++i)
        employees->Fields()->Item(i)->SetFldView(false);
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QStringList warnings = run.output.split('\n').filter(QStringLiteral("Warning: "));
    warnings.sort();
    EXPECT_EQ(warnings,
              (QStringList{"Warning: customersdelete.asp (the delete page of customers) shows no "
                           "field: tick fields in the List column of its field grid.",
                           "Warning: customerslist.asp (the list page of customers) shows no "
                           "field: tick fields in the List column of its field grid.",
                           "Warning: employeesview.asp (the view page of employees) shows no "
                           "field: tick fields in the View column of its field grid."}))
        << run.output.toStdString();
    EXPECT_TRUE(readText(destination() + "employeeslist.asp").contains(R"(FROM ""employees"")"));
    EXPECT_FALSE(
        readText(destination() + "employeeslist.asp").contains(QLatin1String("CompanyName")));
    EXPECT_TRUE(
        readText(destination() + "customersview.asp").contains(QLatin1String("CompanyName")));
}

// A setting that cannot take effect is a warning, which keeps the console open; the same
// settings where they do take effect say nothing.
TEST_F(GeneratorRun, SettingsThatChangeNothingAreWarnedOf)
{
    // customers: quick and extended search with no field ticked for either.
    const BVPTablePtr customers = table("customers");
    customers->SetTblBasicSearch(true);
    customers->SetTblExtendedBasicSearch(true);
    // products: both searches with a field each, which work.
    const BVPTablePtr products = table("products");
    products->SetTblBasicSearch(true);
    products->SetTblExtendedBasicSearch(true);
    products->Fields()->Item(QStringLiteral("ProductName"))->SetFldBasicSearch(true);
    products->Fields()->Item(QStringLiteral("ProductName"))->SetFldExtSearch(true);
    // orders: its advanced search with no field; two details without "Multiple Detail Tables".
    const BVPTablePtr orders = table("orders");
    for (int i = 0; i < orders->Fields()->Count(); ++i)
        orders->Fields()->Item(i)->SetFldSearch(false);
    const BVPProjectPtr project = m_engine->Project();
    for (const char* detail : {"orderdetails", "orderlist"}) {
        ASSERT_TRUE(
            project->AddRelationship(QStringLiteral("orders"), QString::fromLatin1(detail)));
        project->FindRelationship(QStringLiteral("orders"), QString::fromLatin1(detail))
            ->SetFields(QStringLiteral("OrderID"), QStringLiteral("OrderID"));
        table(detail)->SetTblDetailView(true);
    }
    // orderlist, a view without a key, ticked for its view and delete pages.
    table("orderlist")->SetTblView(true);
    table("orderlist")->SetTblDelete(true);
    // employees: a picture on its list page, which shows no bytes.
    const BVPFieldPtr notes = table("employees")->Fields()->Item(1);
    notes->SetFldType(205);
    notes->SetFldList(true);
    for (const char* page : {"FldView", "FldAdd", "FldEdit"})
        notes->SetProperty(QLatin1String(page), false);

    NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QStringList warnings = run.output.split('\n').filter(QRegularExpression("^Warning: "));
    warnings.sort();
    const QString name = notes->FldName();
    EXPECT_EQ(
        warnings,
        (QStringList{"Warning: customerslist.asp (the list page of customers) shows no extended "
                     "search: tick fields that are not binary in the Ext. Search column of its "
                     "field grid.",
                     "Warning: customerslist.asp (the list page of customers) shows no quick "
                     "search: tick fields of text, numbers or dates in the Quick Search column of "
                     "its field grid.",
                     "Warning: employeesdelete.asp leaves out employees." + name +
                         ": a field of a binary type is shown as an image only (View Tag IMAGE).",
                     "Warning: employeeslist.asp leaves out employees." + name +
                         ": a field of a binary type is shown as an image only (View Tag IMAGE).",
                     "Warning: orderlist has no key field, so its view and delete pages are not "
                     "written: tick its key fields in the Primary Key column of its field grid, or "
                     "untick them in the table grid.",
                     "Warning: orderssearch.asp (the search page of orders) shows no field: tick "
                     "fields that are not binary in the Search column of its field grid.",
                     "Warning: ordersview.asp (the view page of orders) shows the first of its 2 "
                     "detail tables only (orderdetails, orderlist): tick \"Multiple Detail "
                     "Tables\" for orders in the table grid."}))
        << run.output.toStdString();

    // Ticked where they take effect, the same settings say nothing.
    orders->SetTblShowMultipleDetails(true);
    orders->Fields()->Item(QStringLiteral("OrderDate"))->SetFldSearch(true);
    table("orderlist")->SetTblView(false);
    table("orderlist")->SetTblDelete(false);
    customers->SetTblBasicSearch(false);
    customers->SetTblExtendedBasicSearch(false);
    notes->SetFldList(false);
    run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("Warning: ")) << run.output.toStdString();
}

TEST_F(GeneratorRun, FilesUntickedInTheSelectionAreNotWritten)
{
    // The file selection's choices as it stores them: a page of an object and a common file.
    table("customers")->SetOutputFileList(QStringLiteral("customersedit.asp=0"));
    m_engine->Project()->SetOutputFileList(QStringLiteral("default.asp=0"));
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QStringList written = filesUnder(destination());
    EXPECT_FALSE(written.contains("customersedit.asp"));
    EXPECT_FALSE(written.contains("default.asp"));
    for (const char* page : {"customerslist.asp", "customersview.asp", "header.asp"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(page))) << page;
    EXPECT_FALSE(run.output.contains("Generating customersedit.asp")) << run.output.toStdString();
}

TEST_F(GeneratorRun, EverySiteScriptPassesNodeCheck)
{
    ASSERT_EQ(generate().exitCode, 0);
    int checked = 0;
    for (const QString& f : filesUnder(destination())) {
        if (!f.endsWith(".js"))
            continue;
        const NodeRun check = runNode({"--check", destination() + f});
        EXPECT_EQ(check.exitCode, 0) << f.toStdString() << check.output.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(GeneratorRun, HostileNamesAndCaptionsAreEscapedForTheirPlace)
{
    const QString caption = QStringLiteral("<script>alert(\"x\")</script> & '%>");
    const BVPTablePtr t = table("customers");
    t->SetTblCaption(caption);
    const BVPFieldPtr city = t->Fields()->Item(QStringLiteral("City"));
    city->SetFldCaption(QStringLiteral("Town\" onmouseover=\"x\" <b>"));
    project()->Database()->Tables()->Rename(QStringLiteral("orders"),
                                            QStringLiteral("ord\"]ers %>"));
    table("ord\"]ers %>")
        ->Fields()
        ->Item(QStringLiteral("Freight"))
        ->SetFldName(QStringLiteral("Fr\"ei\r\nght%>"));

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString list = readText(destination() + "customerslist.asp");
    EXPECT_FALSE(list.contains(caption));
    EXPECT_TRUE(list.contains("<h1>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; "
                              "&#39;%&gt;</h1>"))
        << list.toStdString();
    EXPECT_TRUE(list.contains("<th>Town&quot; onmouseover=&quot;x&quot; &lt;b&gt;</th>"));
    const QString header = readText(destination() + "header.asp");
    EXPECT_FALSE(header.contains(caption));

    // The object's name reaches SQL quoted for the database and VBScript as a sound literal.
    const QString orders = readText(destination() + "ord__ers___list.asp");
    ASSERT_FALSE(orders.isEmpty()) << filesUnder(destination()).join(' ').toStdString();
    EXPECT_TRUE(orders.contains(R"(""Fr""""ei" & ChrW(13) & ChrW(10) & "ght%" & ">"")"))
        << orders.toStdString();
    EXPECT_TRUE(orders.contains(R"(FROM ""ord""""]ers %" & ">"")")) << orders.toStdString();
    // Script blocks stay balanced: no name opened or closed one.
    for (const char* page : {"customerslist.asp", "ord__ers___list.asp", "ord__ers___edit.asp",
                             "header.asp", "default.asp"}) {
        const QString text = readText(destination() + page);
        EXPECT_EQ(text.count("<%"), text.count("%>")) << page;
    }
}

TEST_F(GeneratorRun, TemplateCacheIsFilledOnceAndRefreshedForANewerPackage)
{
    const QString package = m_dir.filePath("brmv20180.zip");
    ASSERT_TRUE(QFile::copy(templatePackage(), package));
    project()->SetTemplateFile(package);
    const QString cache = m_dir.filePath("user/Templates/brmv20180");

    NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Unpacking " + package + " into " + cache + "..."));
    EXPECT_TRUE(QFileInfo(cache + "/pages/list.asp").isFile());

    // A changed cached template is used as it stands while the package is not newer.
    QFile tpl(cache + "/pages/footer.asp");
    ASSERT_TRUE(tpl.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tpl.write("<footer>changed in the cache</footer>\n");
    tpl.close();
    run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("Unpacking"));
    EXPECT_TRUE(readText(destination() + "footer.asp").contains("changed in the cache"));

    QFile f(package);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Unpacking"));
    EXPECT_FALSE(readText(destination() + "footer.asp").contains("changed in the cache"));
}

TEST_F(GeneratorRun, APackageWithoutItsPagesLeavesTheGoodCacheAsItWas)
{
    const QString package = m_dir.filePath("brmv20180.zip");
    ASSERT_TRUE(QFile::copy(templatePackage(), package));
    project()->SetTemplateFile(package);
    const QString cache = m_dir.filePath("user/Templates/brmv20180");
    ASSERT_EQ(generate().exitCode, 0);
    const auto contents = [&] {
        QStringList files;
        for (QDirIterator it(cache, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            files << it.next() + " " + readText(it.filePath()).left(40);
        files.sort();
        return files;
    };
    const QStringList good = contents();
    ASSERT_GT(good.size(), 13);

    // A newer package in its place that lacks a page, or holds a readme alone.
    const QString zipModule =
        QStringLiteral(BRIMVALE_PROGRAM_DIR "/node/node_modules/brimvale/zip.js");
    struct Case {
        const char* entries; // a script's list of entries
        QString lacks;
    };
    const Case cases[] = {
        {"[{name: 'readme.txt', data: 'x'}]",
         "pages/default.asp, pages/header.asp, pages/footer.asp and 11 more pages"},
        {"z.readZip(process.argv[3]).entries.filter((e) => e.name !== 'pages/edit.asp')"
         ".map((e) => ({name: e.name, data: e.data()}))",
         "pages/edit.asp"},
    };
    for (const Case& c : cases) {
        const QString made = m_dir.filePath("made.zip");
        ASSERT_EQ(runNode({"-e",
                           "const z = require(process.argv[1]); z.writeZip(process.argv[2], " +
                               QString::fromLatin1(c.entries) + ", '2099.0.0.0')",
                           zipModule, made, templatePackage()})
                      .exitCode,
                  0);
        QFile::remove(package);
        ASSERT_TRUE(QFile::rename(made, package));
        const NodeRun run = generate();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains("Error: Template file " + package +
                                        " is not a template package: it lacks " + c.lacks +
                                        "; the template cache " + cache + " is left as it was."))
            << run.output.toStdString();
        EXPECT_EQ(contents(), good) << c.lacks.toStdString();
        EXPECT_EQ(QDir(m_dir.filePath("user/Templates"))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"brmv20180"});
    }
}

TEST_F(GeneratorRun, UnusablePackageIsAnErrorLineNamingItAndNothingIsWritten)
{
    const QString broken = m_dir.filePath("broken.zip");
    {
        QFile in(templatePackage());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(broken);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.readAll().left(2000));
    }
    const QString noComment = m_dir.filePath("nocomment.zip");
    const QString zipModule =
        QStringLiteral(BRIMVALE_PROGRAM_DIR "/node/node_modules/brimvale/zip.js");
    ASSERT_EQ(runNode({"-e",
                       "require(process.argv[1]).writeZip(process.argv[2], "
                       "[{name: 'pages/list.asp', data: 'x'}], '')",
                       zipModule, noComment})
                  .exitCode,
              0);
    // A package with a version but without the pages: one error for the whole run.
    const QString empty = m_dir.filePath("empty/brmv20180.zip");
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("empty")));
    ASSERT_EQ(runNode({"-e",
                       "require(process.argv[1]).writeZip(process.argv[2], "
                       "[{name: 'readme.txt', data: 'x'}], '2018.0.5.0')",
                       zipModule, empty})
                  .exitCode,
              0);
    struct Case {
        QString package;
        QString message;
    };
    const Case cases[] = {
        {m_dir.filePath("missing.zip"),
         "Error: Template file " + m_dir.filePath("missing.zip") + " not found."},
        {broken, "Error: Template file " + broken + " is not a valid package"},
        {noComment, "Error: Template file " + noComment + " has no version in its zip comment."},
        {empty, "Error: Template file " + empty +
                    " is not a template package: it lacks pages/default.asp, pages/header.asp, "
                    "pages/footer.asp and 11 more pages; the template cache " +
                    m_dir.filePath("user/Templates/brmv20180") + " is left as it was."},
    };
    for (const Case& c : cases) {
        project()->SetTemplateFile(c.package);
        const NodeRun run = generate();
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(c.message)) << run.output.toStdString();
        EXPECT_EQ(run.output.count("Error: "), 1) << run.output.toStdString();
        EXPECT_TRUE(filesUnder(destination()).isEmpty()) << c.package.toStdString();
    }
}

TEST_F(GeneratorRun, FreshDestinationIsFilledWholeAndLeavesNothingBesideIt)
{
    // Missing, or an empty folder with rights of its own (kept).
    for (const bool existing : {false, true}) {
        QDir(m_dir.filePath("site")).removeRecursively();
        const QFileDevice::Permissions rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup;
        if (existing) {
            ASSERT_TRUE(QDir().mkpath(destination()));
            ASSERT_TRUE(QFile::setPermissions(destination(), rights));
        }
        const NodeRun run = generate();
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(QFileInfo(destination() + "customerslist.asp").isFile()) << existing;
        EXPECT_TRUE(QFileInfo(destination() + "js/brimvale.js").isFile()) << existing;
        EXPECT_EQ(QDir(m_dir.filePath("site"))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"demo"});
        if (existing) {
            const int owners = 0x7077; // owner, group and others
            EXPECT_EQ(int(QFileInfo(destination()).permissions()) & owners, int(rights) & owners);
        }
    }
}

// An empty destination that is a file system of its own (a mounted share of the web server's
// folder) is filled in place: the run stages on the destination's file system, never beside it.
// The mount is a private one, in a mount namespace of the test's own.
TEST_F(GeneratorRun, AnEmptyDestinationThatIsAMountPointIsFilledInPlace)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        BRIMVALE_MISSING_TOOL("unshare (util-linux) is not installed");
    ASSERT_TRUE(QDir().mkpath(destination()));
    EXPECT_TRUE(m_engine->UpdateOutputFiles());
    const QString script = m_engine->CreateScript();
    // (the mounted folder's files are listed before the namespace, and its mount, end)
    const QString inside = QStringLiteral(
        "mount -t tmpfs brimvale-test \"$1\" || exit 97; \"$2\" \"$3\"; code=$?; "
        "echo '--- destination'; ls -A \"$1\"; echo '--- beside'; ls -A \"$4\"; exit $code");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(unshare, {"--user", "--map-root-user", "--mount", "sh", "-c", inside, "sh",
                      destination(), nodeProgram(), script, m_dir.filePath("site")});
    ASSERT_TRUE(p.waitForFinished(180000));
    const QString output = QString::fromUtf8(p.readAll());
    if (p.exitCode() == 97 || output.contains("unshare: "))
        BRIMVALE_MISSING_TOOL("a private mount namespace (unshare --user --mount)")
            << output.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("EXDEV")) << output.toStdString();
    const QStringList destinationFiles = output.section("--- destination\n", 1)
                                             .section("--- beside", 0, 0)
                                             .split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(destinationFiles.contains("customerslist.asp")) << output.toStdString();
    EXPECT_TRUE(destinationFiles.contains("js")) << output.toStdString();
    // Nothing of the run is left in the destination or beside it.
    for (const QString& name : destinationFiles)
        EXPECT_FALSE(name.endsWith(".tmp")) << name.toStdString();
    EXPECT_EQ(output.section("--- beside\n", 1).split('\n', Qt::SkipEmptyParts),
              QStringList{"demo"})
        << output.toStdString();
}

// The engine writes each object on a line of its own and the generator reads an object's fields
// only for its pages; a line whose fields are not last is read whole, and so is the same data
// written compact or indented. All give the same site, byte for byte.
TEST_F(GeneratorRun, DataReadByObjectOrWholeGivesTheSameSite)
{
    const QString module = brimvale::engine::GeneratorModuleFile(BRIMVALE_PROGRAM_DIR);
    const char* layouts[] = {"lines", "mixed", "compact", "indented"};
    QMap<QString, QByteArray> first;
    for (const char* layout : layouts) {
        const QString dest = m_dir.filePath(QStringLiteral("layout-%1/").arg(layout));
        project()->SetDestinationFolder(dest);
        ASSERT_TRUE(m_engine->UpdateOutputFiles());
        QByteArray data = m_engine->GenerationData();
        if (qstrcmp(layout, "lines") == 0 || qstrcmp(layout, "mixed") == 0) {
            ASSERT_TRUE(data.contains("\"objects\":[\n{")) << data.left(400).toStdString();
            // (the second object's line with a member after its fields)
            if (qstrcmp(layout, "mixed") == 0) {
                const qsizetype second = data.indexOf("\n,{", data.indexOf("\"objects\":[\n{"));
                const qsizetype end = data.indexOf('\n', second + 1);
                ASSERT_TRUE(second > 0 && end > second && data.mid(end - 2, 2) == "]}");
                data.insert(end - 1, ",\"later\":0");
            }
        } else
            data = QJsonDocument::fromJson(data).toJson(
                qstrcmp(layout, "compact") == 0 ? QJsonDocument::Compact : QJsonDocument::Indented);
        const QString dataFile = m_dir.filePath(QStringLiteral("%1.json").arg(layout));
        QFile out(dataFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
        out.close();
        const NodeRun run =
            runNode({"-e", "require(process.argv[1]).run(process.argv[2])", module, dataFile});
        ASSERT_EQ(run.exitCode, 0) << layout << run.output.toStdString();
        QMap<QString, QByteArray> site;
        for (const QString& name : filesUnder(dest)) {
            QFile f(dest + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            site.insert(name, f.readAll());
        }
        EXPECT_TRUE(site.contains("customerslist.asp")) << layout;
        if (first.isEmpty())
            first = site;
        else
            EXPECT_TRUE(site == first) << layout;
    }
}

// A run of many files writes them on a thread of its own: the same files, into a fresh
// destination and over a site of which some pages changed, as a run that writes each in turn.
TEST_F(GeneratorRun, FilesWrittenOnTheirOwnThreadAreTheSameAsWrittenInTurn)
{
    EXPECT_TRUE(m_engine->UpdateOutputFiles());
    const QString script = m_engine->CreateScript();
    ASSERT_FALSE(script.isEmpty());
    QMap<QString, QByteArray> sites[2][2]; // [on a thread][fresh, then over the altered site]
    for (const bool thread : {false, true}) {
        const QStringList env{QStringLiteral("BRIMVALE_TEST_WRITE_THREAD_FROM=") +
                              (thread ? "1" : "100000")};
        QDir(destination()).removeRecursively();
        NodeRun run = runNode({script}, env);
        ASSERT_EQ(run.exitCode, 0) << thread << run.output.toStdString();
        sites[thread][0] = siteFiles(destination());
        // every third file changed, and one removed; a file that holds its bytes stays as it is
        int n = 0;
        QStringList untouched;
        const QDateTime past(QDate(2001, 1, 1), QTime(0, 0));
        for (const QString& name : sites[thread][0].keys()) {
            QFile f(destination() + name);
            if (n++ % 3 == 0) {
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("changed");
            } else if (name.endsWith(".asp") && name != "customersview.asp") {
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
                untouched << name;
            }
        }
        ASSERT_TRUE(QFile::remove(destination() + "customersview.asp"));
        run = runNode({script}, env);
        ASSERT_EQ(run.exitCode, 0) << thread << run.output.toStdString();
        sites[thread][1] = siteFiles(destination());
        ASSERT_FALSE(untouched.isEmpty());
        for (const QString& name : untouched)
            EXPECT_EQ(QFileInfo(destination() + name).lastModified(), past)
                << thread << name.toStdString();
    }
    EXPECT_TRUE(sites[0][0].contains("customerslist.asp"));
    EXPECT_TRUE(sites[1][0] == sites[0][0]);
    EXPECT_TRUE(sites[0][1] == sites[0][0]);
    EXPECT_TRUE(sites[1][1] == sites[0][0]);
}

// Every file or folder below `folder`, with the bytes of each file.
QMap<QString, QByteArray> entriesBelow(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        out.insert(path, it.fileInfo().isFile() && f.open(QIODevice::ReadOnly) ? f.readAll()
                                                                               : QByteArray());
    }
    return out;
}

// A run writes into its destination (and the staging folder beside it) alone, whatever the
// environment holds: the cache folder of the generator's code that earlier versions kept is left
// as it is (its files, a damaged one among them, neither read nor replaced), the switches of the
// mechanisms those versions had change nothing, and nothing is left in the temporary folder or
// in /dev/shm. The run over its own site then replaces nothing either.
TEST_F(GeneratorRun, ARunWritesIntoItsDestinationAloneAndLeavesAnOldCodeCacheAsItIs)
{
    EXPECT_TRUE(m_engine->UpdateOutputFiles());
    const QString script = m_engine->CreateScript();
    ASSERT_FALSE(script.isEmpty());
    // (the lines of a run that finds the template cache in place)
    ASSERT_EQ(runNode({script}).exitCode, 0);
    QDir(destination()).removeRecursively();
    const NodeRun plain = runNode({script});
    ASSERT_EQ(plain.exitCode, 0) << plain.output.toStdString();
    const QMap<QString, QByteArray> site = siteFiles(destination());
    QDir(destination()).removeRecursively();

    const QString cacheHome = m_dir.filePath("cache home");
    const QString oldCache = cacheHome + QStringLiteral("/brimvale/generator-code/v20-x64/0123");
    ASSERT_TRUE(QDir().mkpath(oldCache));
    for (const auto& [name, bytes] :
         {std::pair{"modules-0a1b.code", QByteArray("bvcc1\n\x01\x02 damaged", 17)},
          std::pair{"modules-0a1b.js", QByteArray("throw new Error('run from the cache');\n")}}) {
        QFile f(oldCache + '/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString tmp = m_dir.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    const QMap<QString, QByteArray> cacheBefore = entriesBelow(cacheHome);
    const QStringList shmBefore =
        QDir(QStringLiteral("/dev/shm")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList environment{QStringLiteral("XDG_CACHE_HOME=") + cacheHome,
                                  QStringLiteral("HOME=") + m_dir.filePath("home"),
                                  QStringLiteral("TMPDIR=") + tmp,
                                  QStringLiteral("BRIMVALE_CODE_CACHE=") + oldCache,
                                  QStringLiteral("BRIMVALE_TEST_PAGE_HELPERS=2")};
    for (const char* round : {"into an empty destination", "over its own site"}) {
        const NodeRun run = runNode({script}, environment);
        EXPECT_EQ(run.exitCode, 0) << round << run.output.toStdString();
        EXPECT_EQ(run.output, plain.output) << round;
        EXPECT_TRUE(siteFiles(destination()) == site) << round;
        EXPECT_TRUE(entriesBelow(cacheHome) == cacheBefore) << round;
        EXPECT_TRUE(entriesBelow(tmp).isEmpty()) << round;
        EXPECT_FALSE(QDir(m_dir.filePath("home")).exists()) << round;
        for (const QString& name :
             QDir(QStringLiteral("/dev/shm")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            EXPECT_TRUE(shmBefore.contains(name) || !name.startsWith(QLatin1String("brimvale")))
                << round << name.toStdString();
    }
}

// The writes themselves: on the thread, the files that could not be written are given back in
// the order they were handed over, each with its reason; written in turn, a write throws its
// reason at once. A new file is never written through an existing name, and the existing file
// stays as it was; a new file that could not be written whole is removed. A file whose target
// already holds its bytes is not written, and is given back as held.
TEST_F(GeneratorRun, WritesThatFailAreGivenBackWithTheirReasons)
{
    const QString module =
        QFileInfo(brimvale::engine::GeneratorModuleFile(BRIMVALE_PROGRAM_DIR)).absolutePath() +
        "/filewrites.js";
    const QString folder = m_dir.filePath("writes");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, text] :
         {std::pair{"kept.txt", "kept"}, {"same.txt", "file 30"}, {"other.txt", "file 3x"}}) {
        QFile f(folder + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const char* script = R"(
const { fileWrites, THREAD_FROM } = require(process.argv[1]);
const dir = process.argv[2];
for (const count of [THREAD_FROM, 1]) {
  const w = fileWrites(count);
  const thrown = [];
  const jobs = [];
  for (let i = 0; i < 300; i++) jobs.push([dir + '/' + count + '-' + i + '.txt', 'file ' + i, i % 2 === 0]);
  jobs[7][0] = dir + '/' + 'n'.repeat(300);
  jobs[12] = [dir + '/kept.txt', 'over it', true];
  jobs[20][1] = Buffer.from([0xe2, 0x82, 0xac]);
  jobs[30].push(dir + '/same.txt');
  jobs[31].push(dir + '/other.txt');
  jobs[32].push(dir + '/none.txt');
  jobs.forEach(([file, data, exclusive, heldAt], i) => {
    try {
      w.write(file, data, exclusive, 'job ' + i, heldAt);
    } catch (e) {
      thrown.push(i + ' ' + e.code);
    }
  });
  const { failed, held } = w.finish();
  console.log(count === 1 ? 'in turn' : 'thread', thrown.join(','), '|',
    failed.map((f) => f.tag + ' ' + f.error.code + ' ' + f.error.syscall).join(','), '|', held.join(','));
})";
    // (the threshold as shipped, whatever the environment says)
    const NodeRun run =
        runNode({"-e", script, module, folder}, {"BRIMVALE_TEST_WRITE_THREAD_FROM="});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.output, "thread  | job 7 ENAMETOOLONG open,job 12 EEXIST open | job 30\n"
                          "in turn 7 ENAMETOOLONG,12 EEXIST |  | job 30\n");
    EXPECT_EQ(readText(folder + "/kept.txt"), "kept");
    for (const char* count : {"200", "1"}) {
        EXPECT_EQ(readText(folder + QStringLiteral("/%1-299.txt").arg(count)), "file 299");
        EXPECT_EQ(readText(folder + QStringLiteral("/%1-20.txt").arg(count)),
                  QString::fromUtf8("\u20ac"));
        EXPECT_EQ(readText(folder + QStringLiteral("/%1-31.txt").arg(count)), "file 31");
        for (const char* absent : {"7", "30"})
            EXPECT_FALSE(
                QFileInfo::exists(folder + QStringLiteral("/%1-%2.txt").arg(count, absent)));
    }
    // 300 files of each run, less the two that failed and the one held, and the three there before
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2 * 297 + 3);
}

// The page templates, rendered by walking them the first time and by the function compiled from
// them from the second on, each alike: values, dotted names, names found in an enclosing context
// or a prototype, lists, flags, objects, inverted sections, comments and text that needs quoting
// in the compiled code.
TEST(GeneratorTemplates, CompiledTemplatesRenderEveryConstruct)
{
    if (nodeProgram().isEmpty())
        BRIMVALE_MISSING_TOOL("node is not installed");
    const QString templateModule =
        QStringLiteral(BRIMVALE_PROGRAM_DIR "/node/node_modules/brimvale/template.js");
    struct Case {
        const char* text;
        const char* context; // a JavaScript expression
        const char* expected;
    };
    const Case cases[] = {
        {"a{{x}}b{{ n }}", "{x: '<1>', n: 3}", "a<1>b3"},
        {"{{a.b.c}}|{{a.d}}", "{a: {b: {c: 'z'}, d: 0}}", "z|0"},
        {"{{#items}}{{name}}{{sep}};{{/items}}",
         "{items: [{name: 'a'}, {name: 'b', sep: '!'}], sep: ','}", "a,;b!;"},
        {"{{#flag}}yes{{/flag}}{{#obj}}{{v}}{{/obj}}{{#none}}no{{/none}}",
         "{flag: true, obj: {v: 'o'}, none: false}", "yeso"},
        {"{{^list}}empty{{/list}}{{^full}}x{{/full}}{{^off}}off{{/off}}",
         "{list: [], full: [1], off: 0}", "emptyoff"},
        {"{{#a}}{{#b}}{{v}}{{/b}}{{/a}}{{#c}}{{v}}{{/c}}",
         "{a: {b: [{v: '1'}, {v: '2'}]}, c: [{}], v: '3'}", "123"},
        {"{{! note }}{{inherited}}", "Object.create({inherited: 'p'})", "p"},
        {"{{#list.length}}{{list.length}} items{{/list.length}}", "{list: ['a', 'b']}", "2 items"},
        // a name three sections in, found at each level between; a true value or a text shown
        // as a section holds no names; a context given as layers, the last looked at first
        {"{{#a}}{{#b}}{{#c}}{{x}}{{y}}{{/c}}{{/b}}{{/a}}",
         "{a: {x: '1', b: [{c: true, y: '2'}, {c: {y: '3'}, y: '4'}]}, y: '0'}", "1213"},
        {"{{#s}}{{v}}{{/s}}{{#n}}{{v}}{{/n}}", "{s: 'text', n: 7, v: 'o'}", "oo"},
        {"{{a}}{{b}}{{#l}}{{a}}{{c}}{{/l}}",
         "[{a: 'x', b: 'y', c: 'w'}, null, {a: 'z', l: [{c: 'k'}]}]", "zyzk"},
        // (names, dotted ones among them, found only in a layer two or more below the last)
        {"{{t.x}}{{#s}}{{t.x}}{{u}}{{/s}}",
         "[{t: {x: 'd'}, u: 'e'}, 5, {}, {s: [{}, {t: {x: 'f'}}]}]", "ddefe"},
        {"q\"'\\ \u2028 ${x} </script>\n\r\tend", "{}", "q\"'\\ \u2028 ${x} </script>\n\r\tend"},
    };
    for (const Case& c : cases) {
        const NodeRun run = runNode({"-e",
                                     "const t = require(process.argv[1]);"
                                     "const render = t.compile(process.argv[2], 'case');"
                                     "const context = () => (" +
                                         QString::fromUtf8(c.context) +
                                         ");"
                                         "process.stdout.write([1, 2, 3].map(() => "
                                         "render(context())).join('\\u0001'))",
                                     templateModule, QString::fromUtf8(c.text)});
        EXPECT_EQ(run.exitCode, 0) << c.text << run.output.toStdString();
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(run.output, QStringList({expected, expected, expected}).join(QChar(1))) << c.text;
    }
    // A name without text stops the page; a section left open stops the template.
    const NodeRun missing = runNode(
        {"-e",
         "const t = require(process.argv[1]);"
         "for (const [text, ctx] of [['a{{gone}}', {}], ['{{x}}', {x: {}}], ['{{#s}}a', {}],"
         "    ['{{#o}}{{t.x}}{{/o}}', {o: {t: null}, t: {x: 'outer'}}]]) {"
         "  let render = null;"
         "  for (const time of [1, 2]) {"
         "    try { render = render || t.compile(text, 'case'); render(ctx); "
         "console.log('rendered'); }"
         "    catch (e) { console.log(e instanceof t.TemplateError, e.message); } } }",
         templateModule});
    // (a dotted name is looked up below the innermost context that holds its first part only)
    EXPECT_EQ(missing.output, "true case: no text for {{gone}}\ntrue case: no text for {{gone}}\n"
                              "true case: no text for {{x}}\ntrue case: no text for {{x}}\n"
                              "true case: {{#s}} is not closed\ntrue case: {{#s}} is not closed\n"
                              "true case: no text for {{t.x}}\ntrue case: no text for {{t.x}}\n");
}

TEST_F(GeneratorRun, UnwritableDestinationIsAnErrorLineNamingTheFile)
{
    // A folder where a page should go: the page cannot replace it, and no other page is put
    // in place either.
    ASSERT_TRUE(QDir().mkpath(destination() + "customerslist.asp"));
    NodeRun run = generate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.output.contains("Error: Failed to write " + destination() + "customerslist.asp"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Generation failed: 1 error."));
    EXPECT_FALSE(QFileInfo(destination() + "customersview.asp").exists());
    for (const QString& f : filesUnder(destination()))
        EXPECT_FALSE(f.endsWith(".tmp")) << f.toStdString();

    // A destination below a file cannot be created.
    QFile file(m_dir.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    project()->SetDestinationFolder(m_dir.filePath("plain/site"));
    run = generate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("Error: Failed to create the destination folder " +
                                    m_dir.filePath("plain/site")))
        << run.output.toStdString();
}

// A page that cannot be put in place (its rename fails, as on a full disk or for a page the web
// server holds open) fails the run: the pages put in place before it, changed ones and new
// ones, are put back as they were, and nothing of the run is left beside them.
TEST_F(GeneratorRun, APageThatCannotBePutInPlacePutsBackThePagesBeforeIt)
{
    table("customers")->SetOutputFileList(QStringLiteral("customersedit.asp=0"));
    m_engine->Project()->SetOutputFileList(QStringLiteral("default.asp=0"));
    ASSERT_EQ(generate().exitCode, 0);
    const QMap<QString, QByteArray> before = siteFiles(destination());
    // Two new pages, and a header and footer that change.
    table("customers")->SetOutputFileList(QString());
    m_engine->Project()->SetOutputFileList(QString());
    project()->SetFooterText(QStringLiteral("A new footer"));
    project()->SetHtmlTitle(QStringLiteral("A new title"));
    ASSERT_TRUE(m_engine->UpdateOutputFiles()) << m_engine->LastError().toStdString();
    const QString script = m_engine->CreateScript();

    // The rename that puts a page in place fails once a changed page (its old file moved aside
    // beside it) and a new page are in place.
    const QString failing = m_dir.filePath("failing-rename.js");
    {
        QFile f(failing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(const fs = require('fs');
const rename = fs.renameSync;
let changed = 0, added = 0, failed = false;
fs.renameSync = function (from, to) {
  from = String(from);
  to = String(to);
  if (failed || !from.endsWith('.tmp') || !from.startsWith(to + '.')) return rename(from, to);
  if (changed > 0 && added > 0) {
    failed = true;
    console.log('failing the rename to ' + to);
    const e = new Error("EIO: i/o error, rename '" + from + "' -> '" + to + "'");
    throw Object.assign(e, { errno: -5, code: 'EIO', syscall: 'rename', path: from, dest: to });
  }
  rename(from, to);
  if (fs.existsSync(from.slice(0, -4) + '.old')) changed++;
  else added++;
};
)");
    }
    const NodeRun run = runNode({"--require", failing, script});
    static const QRegularExpression failedAt(QStringLiteral("failing the rename to (\\S+)"));
    const QString page = failedAt.match(run.output).captured(1);
    ASSERT_FALSE(page.isEmpty()) << "no rename failed:\n" << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Error: Failed to write " + page + ": EIO (rename)"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("No page was replaced: " + destination()))
        << run.output.toStdString();
    const QMap<QString, QByteArray> after = siteFiles(destination());
    EXPECT_EQ(QStringList(after.keys()).join(' ').toStdString(),
              QStringList(before.keys()).join(' ').toStdString());
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString();

    // The next run puts every page in place.
    const NodeRun next = runNode({script});
    ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
    EXPECT_TRUE(filesUnder(destination()).contains("customersedit.asp"));
    EXPECT_TRUE(readText(destination() + "footer.asp").contains("A new footer"));
}

TEST_F(GeneratorRun, StoredEventCodeIsPlacedWhereItsEntryBelongs)
{
    // Without stored code the pages are byte for byte those of a project without the feature.
    ASSERT_EQ(generate().exitCode, 0);
    const QString plainList = readText(destination() + "customerslist.asp");
    const QString plainOrders = readText(destination() + "orderslist.asp");
    const QString plainHeader = readText(destination() + "header.asp");
    const QString plainFunctions = readText(destination() + "functions.asp");

    const BVPProjectPtr p = m_engine->Project();
    const auto store = [&](const char* scriptType, const char* codeType, const char* name,
                           const char* id, const char* table, const QString& code) {
        ASSERT_TRUE(p->AddCode(scriptType, codeType, name, id, table, ""));
        p->Code(scriptType, codeType, name, id, table, "")->SetCode(code);
    };
    store("Server", "Table", "Page_Load", "common", "customers", "\r\nx = 1\r\n");
    store("Server", "Global", "Global Code", "", "", "Function G()\r\nEnd Function\r\n");
    store("Client", "Global", "Startup Script", "", "", "console.log(1);");
    ASSERT_EQ(generate().exitCode, 0);

    const QString list = readText(destination() + "customerslist.asp");
    const QString include = "<!--#include file=\"conn.asp\"-->\n";
    EXPECT_EQ(list, QString(plainList).replace(include, include + "<%\nx = 1\n%>\n"));
    for (const char* page : {"customersview.asp", "customersadd.asp", "customersedit.asp"})
        EXPECT_TRUE(readText(destination() + page).contains("<%\nx = 1\n%>\n")) << page;
    // Another object's pages do not get it.
    EXPECT_EQ(readText(destination() + "orderslist.asp"), plainOrders);
    // The global code goes into functions.asp, which every page includes; nothing else changes.
    const QString global = "<%\nFunction G()\r\nEnd Function\n%>\n";
    const QString functions = readText(destination() + "functions.asp");
    EXPECT_TRUE(functions.contains(global));
    EXPECT_EQ(QString(functions).replace(global, ""), plainFunctions);
    EXPECT_EQ(
        readText(destination() + "header.asp"),
        QString(plainHeader).replace("</head>", "<script>\nconsole.log(1);\n</script>\n</head>"));
}

TEST_F(GeneratorRun, SecurityWritesTheLoginPageAndEachPagesPermissionCheck)
{
    // Without security the site has no login and no checks.
    ASSERT_EQ(generate().exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(destination() + "login.asp"));
    EXPECT_FALSE(readText(destination() + "customerslist.asp").contains("hv_RequirePermission"));

    const BVPProjectPtr p = project();
    p->SetSecurityType("Both");
    p->SetAdminUserName("admin");
    p->SetAdminPassword("s3cr\"et%>");
    p->SetSecurityTable("employees");
    p->SetLoginNameField("LoginName");
    p->SetPasswordField("Password");
    p->SetPasswordCaseSensitive(true);
    p->Database()->SetUserLevelField("UserLevel");
    table("customers")->SetTblAnonymousPermission(8);
    table("customers")->SetTblSecurity("0,\"Default\",104;1,\"Cl,erk\",111");
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    const QString login = readText(destination() + "login.asp");
    ASSERT_FALSE(login.isEmpty()) << filesUnder(destination()).join(' ').toStdString();
    // The account is looked up with the login name as a parameter, whatever its letter case.
    EXPECT_TRUE(login.contains("row = hv_FindUser(n)")) << login.toStdString();
    const QString shared = readText(destination() + "functions.asp");
    EXPECT_TRUE(shared.contains(
        R"(hv_Command(conn, "SELECT ""LoginName"", ""Password"", ""UserLevel"", ""EmployeeID"" FROM ""employees"" WHERE " & hv_SameName("""LoginName"""))"))
        << shared.toStdString();
    EXPECT_TRUE(shared.contains("hv_AddParam cmd, 202, n"));
    // The hard-coded administrator's password is a sound literal, and only the login page has it.
    EXPECT_TRUE(login.contains(R"(hv_SamePassword(p, "s3cr""et%" & ">", True))"))
        << login.toStdString();
    for (const QString& f : filesUnder(destination())) {
        if (f != "login.asp") {
            EXPECT_FALSE(readText(destination() + f).contains("s3cr")) << f.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo::exists(destination() + "logout.asp"));

    // Every object page checks its own permission: anonymous, administrator, then the levels.
    EXPECT_TRUE(readText(destination() + "customerslist.asp")
                    .contains(R"(hv_RequirePermission 8, "customers", "-2:8;-1:111;0:104;1:111")"));
    EXPECT_TRUE(readText(destination() + "customersadd.asp")
                    .contains(R"(hv_RequirePermission 1, "customers", "-2:8;-1:111;0:104;1:111")"));
    EXPECT_TRUE(readText(destination() + "productsdelete.asp")
                    .contains(R"(hv_RequirePermission 2, "products", "-2:0;-1:111")"));
    const QString functions = readText(destination() + "functions.asp");
    EXPECT_TRUE(functions.contains("Sub hv_RequirePermission(bit, tableName, masks)"));
    EXPECT_TRUE(readText(destination() + "header.asp").contains("logout.asp"));
    for (const char* page : {"login.asp", "functions.asp", "customerslist.asp", "header.asp"}) {
        const QString text = readText(destination() + page);
        EXPECT_EQ(text.count("<%"), text.count("%>")) << page;
    }

    // With dynamic user levels the permission comes from the permission table, by parameters.
    p->SetProjectId("{B7}");
    p->Database()->SetDynamicUserLevel(true);
    p->Database()->SetPermissionTable("Perms");
    p->Database()->SetPermissionTableNameField("Tbl");
    p->Database()->SetPermissionUserLevelField("Lvl");
    p->Database()->SetPermissionField("Mask");
    ASSERT_EQ(generate().exitCode, 0);
    const QString dynamic = readText(destination() + "functions.asp");
    EXPECT_TRUE(dynamic.contains(
        R"(hv_Command(conn, "SELECT ""Mask"" FROM ""Perms"" WHERE ""Lvl"" = ? AND ""Tbl"" = ?"))"))
        << dynamic.toStdString();
    EXPECT_TRUE(dynamic.contains(R"(hv_AddParam cmd, 202, "{B7}" & tableName)"));
}

TEST_F(GeneratorRun, EnabledExtensionsReachThePagesTheyChange)
{
    ASSERT_EQ(generate().exitCode, 0);
    const QString plainFooter = readText(destination() + "footer.asp");
    const QString plainAdd = readText(destination() + "customersadd.asp");

    // Entries that are not enabled change nothing.
    m_engine->SetExtensionProjectSetting("Back to Top", "Caption", QString("Up"));
    ASSERT_EQ(generate().exitCode, 0);
    EXPECT_EQ(readText(destination() + "footer.asp"), plainFooter);

    ASSERT_TRUE(m_engine->EnableExtension("Back to Top", "backtotop", "backtotop.xml"));
    m_engine->SetExtensionProjectSetting("Back to Top", "Caption", QString("<Up & away>"));
    m_engine->SetExtensionProjectSetting("Back to Top", "Position", QString("left"));
    // Only a colour text reaches the style attribute.
    m_engine->SetExtensionProjectSetting("Back to Top", "Color", QString("red\" onclick=\"x"));
    ASSERT_TRUE(m_engine->EnableExtension("Field Hints", "fieldhints", "fieldhints.xml"));
    m_engine->SetExtensionFieldSetting("Field Hints", "customers", "Email", "Hint",
                                       QString("name@example.com"));
    m_engine->SetExtensionFieldSetting("Field Hints", "customers", "Email", "HintColor",
                                       QString("#AA0000"));
    m_engine->SetExtensionFieldSetting("Field Hints", "orders", "OrderDate", "Hint",
                                       QString("Never shown"));
    m_engine->SetExtensionTableSetting("Field Hints", "orders", "ShowHints", false);
    ASSERT_EQ(generate().exitCode, 0);

    const QString footer = readText(destination() + "footer.asp");
    EXPECT_TRUE(footer.contains("<a class=\"hv-back-to-top\" href=\"#\" style=\"position: fixed; "
                                "bottom: 20px; left: 20px; color: #337AB7\">&lt;Up &amp; "
                                "away&gt;</a>"))
        << footer.toStdString();
    const QString add = readText(destination() + "customersadd.asp");
    EXPECT_TRUE(add.contains("<small class=\"hv-hint\" style=\"display: block; color: "
                             "#AA0000\">name@example.com</small>"))
        << add.toStdString();
    EXPECT_TRUE(readText(destination() + "customersedit.asp").contains("name@example.com"));
    EXPECT_FALSE(readText(destination() + "ordersadd.asp").contains("Never shown"));
    EXPECT_NE(add, plainAdd);
}

// "Clear project folder first" takes effect with a run whose pages are in place: it removes what
// the site no longer holds and keeps what the project keeps (the database, the files visitors
// uploaded, the audit trail), in the default layout (the destination is the root) and below it.
TEST_F(GeneratorRun, AClearKeepsTheProjectsDataAndWaitsForARunThatSucceeds)
{
    const auto write = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    struct Case {
        const char* layout;
        QString root;
        QString relative;
    };
    const Case cases[] = {
        {"the destination is the root", destination(), "."},
        {"the destination is below the root", m_dir.filePath("site") + '/', ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        QDir(m_dir.filePath("site")).removeRecursively();
        project()->SetApplicationRoot(c.root);
        project()->SetRootRelativePath(c.relative);
        project()->SetUploadFolder("uploads/");
        project()->SetAuditTrailFolder("logs/");
        table("customers")->SetTblAuditTrail(true);
        m_engine->SetSetting("ClearFolder", 0);
        ASSERT_EQ(generate().exitCode, 0);
        const QStringList data{c.root + "uploads/photo.png", c.root + "logs/audittrail_1.txt",
                               c.root + "hv_data/mailcount.txt", c.root + "demo.db",
                               // (where pages of earlier versions saved them)
                               destination() + "uploads/old.png", destination() + "logs/old.txt"};
        const QStringList stale{destination() + "stale.asp", destination() + "old/list.asp",
                                destination() + ".hidden"};
        for (const QString& path : data + stale)
            write(path);
        const QStringList site = filesUnder(destination());

        // A run with an error line replaces no page and clears nothing.
        m_engine->SetSetting("ClearFolder", 1);
        project()->SetAuditTrailFolder("");
        NodeRun run = generate();
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_EQ(filesUnder(destination()), site);
        project()->SetAuditTrailFolder("logs/");

        run = generate();
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("Cleared " + destination() + ": 3 files and folders"))
            << run.output.toStdString();
        for (const QString& path : stale)
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        for (const QString& path : data)
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        QStringList expected = site;
        for (const QString& path : stale)
            expected.removeAll(QDir(destination()).relativeFilePath(path));
        EXPECT_EQ(filesUnder(destination()), expected);
        // The rules of the folders the site writes into are where the pages write.
        EXPECT_EQ(QFileInfo::exists(c.root + "logs/web.config"), c.relative == ".");
        EXPECT_TRUE(readText(destination() + "functions.asp")
                        .contains("hv_RootUrl = hv_PageToDest & \"" +
                                  QString(c.relative == "." ? "" : "../") + "\""));
        m_engine->SetSetting("ClearFolder", 0);
    }
    // A destination outside the root is not cleared.
    project()->SetApplicationRoot(m_dir.filePath("elsewhere"));
    m_engine->SetSetting("ClearFolder", 1);
    write(destination() + "stale.asp");
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("The folder " + destination() +
                                    " is not below the application root and is not cleared."));
    EXPECT_TRUE(QFileInfo::exists(destination() + "stale.asp"));
}

// One run writes a destination at a time: a second waits for the first, or stops and writes
// nothing when the wait ends; a lock or journal whose writer has ended is taken over.
TEST_F(GeneratorRun, OneRunWritesADestinationAtATime)
{
    ASSERT_EQ(generate().exitCode, 0);
    const QMap<QString, QByteArray> site = siteFiles(destination());
    const QString lock = QDir(m_dir.filePath("site")).canonicalPath() + "/.demo.brimvale.lock";
    const auto writeLock = [&](const QByteArray& text) {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    QProcess owner; // a live process the lock names
    owner.start("sleep", {"60"});
    ASSERT_TRUE(owner.waitForStarted());
    const QByteArray pid = QByteArray::number(owner.processId());
    QFile stat("/proc/" + pid + "/stat");
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray start = stat.readAll().split(')').last().split(' ').value(20);
    const QByteArray live = "{\"pid\":" + pid + ",\"start\":\"" + start + "\"}";

    QProcess otherNode; // a node program that runs no generation
    otherNode.start(nodeProgram(), {"-e", "setTimeout(() => {}, 60000)"});
    ASSERT_TRUE(otherNode.waitForStarted());
    const QByteArray nodePid = QByteArray::number(otherNode.processId());

    EXPECT_TRUE(m_engine->UpdateOutputFiles());
    const QString script = m_engine->CreateScript();
    // A lock whose id the system has since given to another program (its start differs), or one
    // without a start that names a program that is no generation (node's too), holds nothing.
    for (const QByteArray& stale : {"{\"pid\":" + pid + ",\"start\":\"1\"}",
                                    "{\"pid\":" + pid + "}", "{\"pid\":" + nodePid + "}"}) {
        writeLock(stale);
        const NodeRun taken = runNode({script}, {"BRIMVALE_TEST_LOCK_WAIT_MS=60000"});
        EXPECT_EQ(taken.exitCode, 0) << stale.toStdString() << taken.output.toStdString();
        EXPECT_FALSE(taken.output.contains("Waiting for")) << taken.output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
    writeLock(live);
    NodeRun run = runNode({script}, {"BRIMVALE_TEST_LOCK_WAIT_MS=1500"});
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Waiting for the generation of process " +
                                    QString::number(owner.processId()) + ", which is writing " +
                                    destination() + " (lock file " + lock + ")..."))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Error: Another generation (process " +
                                    QString::number(owner.processId()) + ") is writing " +
                                    destination()))
        << run.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(lock));

    // A journal of a run still going is not undone.
    QFile::remove(lock);
    QFile journal(destination() + ".brimvale-renames.journal");
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(live.chopped(1) + ",\"pages\":[]}");
    journal.close();
    run = runNode({script});
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("is still putting its pages in place"))
        << run.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(journal.fileName()));
    QFile::remove(journal.fileName());

    // The owner ends while the run waits: the run goes on.
    writeLock(live);
    QProcess waiting;
    waiting.setProcessChannelMode(QProcess::MergedChannels);
    waiting.start(nodeProgram(), {script});
    ASSERT_TRUE(waiting.waitForStarted());
    QString output;
    QElapsedTimer clock;
    clock.start();
    while (waiting.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        waiting.waitForReadyRead(100);
        output += QString::fromUtf8(waiting.readAll());
        if (output.contains("Waiting for the generation of process") &&
            owner.state() == QProcess::Running) {
            owner.kill();
            owner.waitForFinished();
        }
    }
    output += QString::fromUtf8(waiting.readAll());
    EXPECT_EQ(waiting.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("Waiting for the generation of process")) << output.toStdString();
    EXPECT_TRUE(output.contains("Generated ")) << output.toStdString();
    EXPECT_EQ(owner.state(), QProcess::NotRunning);
    EXPECT_FALSE(QFileInfo::exists(lock));

    // An empty lock kept new (its owner between creating and writing it) is waited for: the
    // run stops when its wait ends and leaves the lock.
    {
        writeLock("");
        QProcess waiting;
        waiting.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BRIMVALE_TEST_LOCK_WAIT_MS", "1500");
        waiting.setProcessEnvironment(env);
        waiting.start(nodeProgram(), {script});
        ASSERT_TRUE(waiting.waitForStarted());
        QElapsedTimer limit;
        limit.start();
        while (!waiting.waitForFinished(100) && limit.elapsed() < 120000)
            ::utime(QFile::encodeName(lock).constData(), nullptr);
        const QString out = QString::fromUtf8(waiting.readAll());
        EXPECT_EQ(waiting.exitCode(), 1) << out.toStdString();
        EXPECT_TRUE(out.contains("Error: Another generation is writing " + destination()))
            << out.toStdString();
        EXPECT_TRUE(QFileInfo::exists(lock));
    }

    // An empty lock left long ago is stale.
    writeLock("");
    QFile(lock).setFileTime(QDateTime::currentDateTime().addSecs(-60),
                            QFileDevice::FileModificationTime);
    run = runNode({script});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lock));

    // Two runs started at once: one after the other, each reports truly, the site is whole.
    QProcess first, second;
    for (QProcess* p : {&first, &second}) {
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(nodeProgram(), {script});
    }
    for (QProcess* p : {&first, &second}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString out = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("Generated ")) << out.toStdString();
    }
    EXPECT_TRUE(siteFiles(destination()) == site);
    EXPECT_FALSE(QFileInfo::exists(lock));
}
