#include "GeneratorRunSupport.h"

#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPFile.h"
#include "engine/BVPFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSet>

#include <unistd.h>

// A generation leaves the site whole: every object gets pages of its own name, a run that reports
// an error replaces nothing, and a run stopped while it puts its pages in place is undone by the
// next run, which also removes what stopped runs left behind.

using brimvale::test::DemoGeneratorRun;
using brimvale::test::filesUnder;
using brimvale::test::nodeProgram;
using brimvale::test::NodeRun;
using brimvale::test::readText;

namespace
{

// Every file below the folder with a digest of its content.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QString& f : filesUnder(folder)) {
        QFile file(folder + f);
        if (file.open(QIODevice::ReadOnly))
            out.insert(f, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return out;
}

// Puts a copy of every file below `from` below `to`, which is emptied first.
void copyTree(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    for (const QString& f : filesUnder(from)) {
        QDir().mkpath(QFileInfo(to + f).path());
        QFile::copy(from + f, to + f);
    }
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class GeneratorWholeSite : public DemoGeneratorRun
{
protected:
    // A table of the project with a key and one text field, generated.
    BVPTablePtr addTable(const QString& name)
    {
        const BVPTablePtr t = project()->Database()->Tables()->Add(name, QStringLiteral("TABLE"));
        t->SetTblGen(true);
        const BVPFieldPtr id = t->Fields()->Add(QStringLiteral("id"));
        id->SetProperty(QStringLiteral("FldPrimaryKey"), true);
        id->SetProperty(QStringLiteral("FldType"), 3);
        const BVPFieldPtr text = t->Fields()->Add(QStringLiteral("label"));
        text->SetProperty(QStringLiteral("FldType"), 202);
        text->SetProperty(QStringLiteral("FldSize"), 50);
        for (const BVPFieldPtr& f : {id, text})
            for (const char* page : {"FldList", "FldView", "FldAdd", "FldEdit"})
                f->SetProperty(QString::fromLatin1(page), true);
        return t;
    }

    // The generation, stopped by a kill before the given rename of its pages when `stopAt` > 0.
    NodeRun generateStopped(int stopAt)
    {
        EXPECT_TRUE(m_engine->UpdateOutputFiles()) << m_engine->LastError().toStdString();
        const QString script = m_engine->CreateScript();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BRIMVALE_TEST_STOP_AT_RENAME"), QString::number(stopAt));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(nodeProgram(), {script});
        NodeRun r;
        if (!p.waitForFinished(120000))
            return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.output = QString::fromUtf8(p.readAll());
        return r;
    }

    // Files of the stopped runs' making: page copies beside their targets, the journal.
    QStringList leftovers() const
    {
        QStringList out;
        for (const QString& f : filesUnder(destination()))
            if (f.endsWith(".tmp") || f.endsWith(".old") || f.contains(".journal"))
                out << f;
        return out;
    }

    // A setting the generator refuses: the e-mail export of customers without a sender.
    void emailExportWithoutSender(bool on)
    {
        table("customers")->SetProperty(QStringLiteral("TblListPageExport"), on);
        table("customers")->SetProperty(QStringLiteral("TblExportEmail"), on);
    }

    // A change of the project that changes every page.
    void changeEveryPage()
    {
        project()->SetFooterText(QStringLiteral("A new footer"));
        project()->SetHtmlTitle(QStringLiteral("A new title"));
    }
};

TEST_F(GeneratorWholeSite, ObjectsWhoseNamesMakeOneFileNameGetFilesOfTheirOwn)
{
    // Each group makes one file-name part: letters other than ASCII ones, blanks and marks
    // become "_", and letter case does not tell files apart on the web server.
    const QStringList groups[] = {
        {"a b", "a-b", "a\nb", "A_B"},
        {QString::fromUtf8("Müller"), "M_ller"},
        {"%>", QString::fromUtf8("日本")},
    };
    QList<BVPTablePtr> added;
    for (const QStringList& group : groups)
        for (const QString& name : group)
            added << addTable(name);
    // Two objects apart only by the case of their output folders.
    added << addTable("In Folder");
    added.back()->SetTblOutputFolder("Sub");
    added << addTable("In-Folder");
    added.back()->SetTblOutputFolder("sub");

    ASSERT_TRUE(m_engine->UpdateOutputFiles()) << m_engine->LastError().toStdString();
    QSet<QString> names;
    QHash<QString, QString> listOf;
    for (const BVPTablePtr& t : project()->Database()->Tables()->items())
        for (const BVPFilePtr& f : t->Files()->items()) {
            const QString name = f->OutputName().toLower();
            EXPECT_FALSE(names.contains(name))
                << f->OutputName().toStdString() << " of " << t->TblName().toStdString();
            names.insert(name);
            if (f->Id().endsWith("list.asp"))
                listOf.insert(t->TblName(), f->OutputName());
        }
    // A name that is its own file-name part keeps it, as do the names without a rival.
    EXPECT_EQ(listOf.value("A_B"), "A_Blist.asp");
    EXPECT_EQ(listOf.value("M_ller"), "M_llerlist.asp");
    EXPECT_EQ(listOf.value("customers"), "customerslist.asp");
    EXPECT_EQ(listOf.value("In Folder"), "Sub/In_Folderlist.asp");
    // Each other one gets "_" and the start of the digest of its own name, not of the part it
    // shares with its rivals.
    const auto suffixed = [](const QString& name, const char* part) {
        return QLatin1String(part) + '_' +
               QString::fromLatin1(
                   QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex())
                   .left(4) +
               "list.asp";
    };
    for (const char* name : {"a b", "a-b", "a\nb"})
        EXPECT_EQ(listOf.value(name), suffixed(name, "a_b")) << name;
    EXPECT_EQ(listOf.value(QString::fromUtf8("Müller")),
              suffixed(QString::fromUtf8("Müller"), "M_ller"));

    // The names stay from run to run, and when a rival goes, the first one or the last.
    for (const char* rival : {"a b", "a\nb"}) {
        SCOPED_TRACE(rival);
        project()->Database()->Tables()->Find(QLatin1String(rival))->SetTblGen(false);
        ASSERT_TRUE(m_engine->UpdateOutputFiles());
        for (const BVPTablePtr& t : added)
            if (t->TblGen())
                EXPECT_EQ(t->Files()->Item(0)->OutputName(), listOf.value(t->TblName()))
                    << t->TblName().toStdString();
        project()->Database()->Tables()->Find(QLatin1String(rival))->SetTblGen(true);
    }

    // Every page is written, each naming its own table; the run reports success.
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QStringList written = filesUnder(destination());
    for (const QString& name :
         {QStringLiteral("a b"), QStringLiteral("a-b"), QStringLiteral("A_B")}) {
        const QString list = readText(destination() + listOf.value(name));
        EXPECT_TRUE(list.contains("FROM \"\"" + name + "\"\"")) << name.toStdString();
    }
    for (const BVPTablePtr& t : added)
        for (const BVPFilePtr& f : t->Files()->items())
            EXPECT_TRUE(written.contains(f->OutputName())) << f->OutputName().toStdString();
}

// A name longer than a file name may be gives a file-name part cut short, which ends in the
// digest of the whole name: two names apart only at their ends keep files of their own, each
// naming its own table, and the run writes them all.
TEST_F(GeneratorWholeSite, AnObjectWithALongNameGetsAShortFileNameOfItsOwn)
{
    const QString longest = QString(250, u't');
    const QString rival = QString(249, u't') + u'u';
    const QString mixed = QString(100, u'x') + QString::fromUtf8("ä") + QString(99, u'y');
    const QString fits = QString(64, u'f');
    for (const QString& name : {longest, rival, mixed, fits})
        addTable(name);
    ASSERT_TRUE(m_engine->UpdateOutputFiles()) << m_engine->LastError().toStdString();
    const auto listOf = [this](const QString& name) {
        return project()->Database()->Tables()->Find(name)->Files()->Item(0)->OutputName();
    };
    const auto cut = [](const QString& name, const QString& part) {
        return part.left(55) + '_' +
               QString::fromLatin1(
                   QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex())
                   .left(8) +
               "list.asp";
    };
    EXPECT_EQ(listOf(longest), cut(longest, longest));
    EXPECT_EQ(listOf(rival), cut(rival, rival));
    EXPECT_EQ(listOf(mixed), cut(mixed, QString(100, u'x')));
    EXPECT_EQ(listOf(fits), fits + "list.asp");

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QStringList written = filesUnder(destination());
    for (const QString& name : {longest, rival, mixed}) {
        SCOPED_TRACE(name.left(3).toStdString());
        ASSERT_TRUE(written.contains(listOf(name)));
        EXPECT_TRUE(readText(destination() + listOf(name)).contains("FROM \"\"" + name + "\"\""));
    }
}

// The write routines are written for the tables some page writes to, and only then: a site of
// lists and views has neither a table's write file nor their shared part; a delete page brings
// its table's write file and the shared part, which the page includes first.
TEST_F(GeneratorWholeSite, WriteRoutinesOnlyForTablesAPageWritesTo)
{
    for (const BVPTablePtr& t : project()->Database()->Tables()->items())
        for (const char* s :
             {"TblAdd", "TblEdit", "TblDelete", "TblGridEdit", "TblGridAdd", "TblInlineEdit",
              "TblInlineAdd", "TblMultiUpdate", "TblDetailAdd", "TblDetailEdit", "TblAddOption"})
            t->SetProperty(QLatin1String(s), false);
    NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const QString& name : filesUnder(destination()))
        EXPECT_FALSE(!name.startsWith("functions-") &&
                     (name.endsWith("write.asp") || name.endsWith("writerecord.asp")))
            << name.toStdString();
    EXPECT_FALSE(page("customerslist.asp").contains("write")) << "no include of a missing file";

    table("customers")->SetProperty(QStringLiteral("TblDelete"), true);
    run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(filesUnder(destination()).contains("customerswrite.asp"));
    EXPECT_FALSE(filesUnder(destination()).contains("orderswrite.asp"));
    EXPECT_TRUE(page("customersdelete.asp")
                    .contains("<!--#include file=\"writerecord.asp\"-->\n"
                              "<!--#include file=\"customerswrite.asp\"-->\n"));
    EXPECT_TRUE(page("writerecord.asp").contains("Function hv_WR_Delete(conn, t, keys)"));
}

TEST_F(GeneratorWholeSite, ASiteWithoutTheRoutineGroupsGetsThemWithFunctionsAspUnchosen)
{
    ASSERT_EQ(generate().exitCode, 0);
    const QMap<QString, QByteArray> generated = snapshot(destination());
    // A site of the time before the groups: one functions.asp, no group files.
    QStringList groups;
    for (const QString& name : filesUnder(destination()))
        if (name.startsWith("functions-"))
            groups << name;
    ASSERT_TRUE(groups.contains("functions-list.asp"));
    for (const QString& name : groups)
        ASSERT_TRUE(QFile::remove(destination() + name));
    {
        QFile f(destination() + "functions.asp");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<%\n' every routine\n%>\n");
    }
    project()->SetOutputFileList(QStringLiteral("functions.asp=0"));
    NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("The site lacks the group files of its shared routines: "
                                    "functions.asp is written with them."))
        << run.output.toStdString();
    EXPECT_TRUE(snapshot(destination()) == generated);

    // With its groups there, an unchosen functions.asp stays as it is.
    {
        QFile f(destination() + "functions.asp");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("' kept\n");
    }
    run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("lacks the group files")) << run.output.toStdString();
    EXPECT_TRUE(readText(destination() + "functions.asp").endsWith("' kept\n"));
}

TEST_F(GeneratorWholeSite, TwoFilesOfOneNameAreAnErrorLineNamingBothAndNothingIsWritten)
{
    // Data whose files collide, letter case aside: the generator's own check.
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    table("products")->Files()->Item(0)->SetOutputName(QStringLiteral("Customerslist.asp"));
    const QString script = m_engine->CreateScript();
    const NodeRun run = brimvale::test::runNode({script});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.output.contains("Error: The file Customerslist.asp of \"products\" has the name "
                            "of the file customerslist.asp of \"customers\" (letter case "
                            "aside)."))
        << run.output.toStdString();
    EXPECT_TRUE(filesUnder(destination()).isEmpty());
}

TEST_F(GeneratorWholeSite, AGenerationWithAnErrorLineLeavesTheSiteAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(bool)> refuse;
        const char* error;
    };
    const Case cases[] = {
        {"an e-mail export without a sender", [this](bool on) { emailExportWithoutSender(on); },
         "Error: The e-mail export of customers needs the sender e-mail address"},
        {"an audit trail without a folder",
         [this](bool on) {
             table("employees")->SetTblAuditTrail(on);
             project()->SetAuditTrailFolder("");
         },
         "Error: The audit trail folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Into a fresh folder: nothing is written, and nothing is left beside it.
        QDir(m_dir.filePath("site")).removeRecursively();
        c.refuse(true);
        NodeRun run = generate();
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(c.error)) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("Generation failed: ")) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("No page was replaced: " + destination()))
            << run.output.toStdString();
        EXPECT_TRUE(filesUnder(destination()).isEmpty());
        EXPECT_TRUE(entriesOf(m_dir.filePath("site")).isEmpty())
            << entriesOf(m_dir.filePath("site")).join(' ').toStdString();

        // Over a site: every file stays as it was.
        c.refuse(false);
        ASSERT_EQ(generate().exitCode, 0);
        const QMap<QString, QByteArray> before = snapshot(destination());
        changeEveryPage();
        c.refuse(true);
        run = generate();
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(c.error)) << run.output.toStdString();
        EXPECT_TRUE(snapshot(destination()) == before) << run.output.toStdString();
        c.refuse(false);
    }
}

TEST_F(GeneratorWholeSite, ARunStoppedAmongItsRenamesIsUndoneByTheNextRun)
{
    ASSERT_EQ(generate().exitCode, 0);
    const QMap<QString, QByteArray> old = snapshot(destination());
    const QString kept = m_dir.filePath("kept") + '/';
    copyTree(destination(), kept);
    changeEveryPage();
    // And a table whose pages are new (its write file among them), put in place last: each
    // existing page whose bytes change takes two renames (the old one aside, the new one in), a
    // new one one, and a file that keeps its bytes (most pages: the change shows in the header
    // and footer) none.
    const BVPTablePtr extra = addTable("extra");
    extra->SetTblView(true);
    extra->SetTblAdd(true);
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    ASSERT_EQ(extra->Files()->Count(), 3);
    ASSERT_EQ(generate().exitCode, 0);
    const QMap<QString, QByteArray> changed = snapshot(destination());
    int replaced = 0;
    for (auto it = old.begin(); it != old.end(); ++it)
        replaced += changed.value(it.key()) != it.value() ? 1 : 0;
    ASSERT_GT(replaced, 0);
    ASSERT_LT(replaced, int(old.size()));
    copyTree(kept, destination());
    const int renames = 2 * replaced + 4;
    // Stopped before the first rename, inside the renames, before the last new page's.
    for (const int stopAt : {1, 2, replaced + 1, renames}) {
        SCOPED_TRACE(stopAt);
        NodeRun run = generateStopped(stopAt);
        ASSERT_EQ(run.exitCode, -1) << "not stopped:\n" << run.output.toStdString();

        // The next run, which ends with an error line, puts every page back and removes the
        // copies: the whole old site.
        emailExportWithoutSender(true);
        run = generate();
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        if (stopAt > 1)
            EXPECT_TRUE(run.output.contains("A stopped generation was undone: "))
                << run.output.toStdString();
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        EXPECT_TRUE(snapshot(destination()) == old);
        emailExportWithoutSender(false);
    }
    // The next full run gives the whole new site, in just those renames.
    const NodeRun run = generateStopped(renames + 1);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    QStringList expected = old.keys();
    expected << "extraadd.asp"
             << "extralist.asp"
             << "extraview.asp"
             << "extrawrite.asp";
    expected.sort();
    EXPECT_EQ(filesUnder(destination()).join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_TRUE(readText(destination() + "footer.asp").contains("A new footer"));

    // A first run into a fresh folder, stopped before its one rename, leaves its pages in a
    // hidden folder beside the destination; the next run removes it.
    QDir(m_dir.filePath("site")).removeRecursively();
    ASSERT_EQ(generateStopped(1).exitCode, -1);
    ASSERT_EQ(generate().exitCode, 0);
    EXPECT_EQ(entriesOf(m_dir.filePath("site")), QStringList{"demo"});
}

TEST_F(GeneratorWholeSite, ARunOverASiteRewritesOnlyTheFilesWhoseBytesDiffer)
{
    ASSERT_EQ(generate().exitCode, 0);
    const QMap<QString, QByteArray> generated = snapshot(destination());
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    const auto age = [&](const QString& name) {
        QFile f(destination() + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    };
    // A page left as it was; one edited by hand to another text of its size; one that is a
    // link to a file of the same bytes; one with a second name.
    age("default.asp");
    QByteArray edited = readText(destination() + "header.asp").toUtf8();
    ASSERT_FALSE(edited.isEmpty());
    edited[edited.size() / 2] = edited[edited.size() / 2] == 'x' ? 'y' : 'x';
    {
        QFile f(destination() + "header.asp");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(edited);
    }
    age("header.asp");
    const QString linked = m_dir.filePath("footer-copy.asp");
    ASSERT_TRUE(QFile::rename(destination() + "footer.asp", linked));
    ASSERT_TRUE(QFile::link(linked, destination() + "footer.asp"));
    const QString second = m_dir.filePath("conn-second.asp");
    ASSERT_EQ(::link(QFile::encodeName(destination() + "conn.asp").constData(),
                     QFile::encodeName(second).constData()),
              0);

    ASSERT_EQ(generate().exitCode, 0);
    EXPECT_TRUE(snapshot(destination()) == generated);
    EXPECT_EQ(QFileInfo(destination() + "default.asp").lastModified(), old);
    EXPECT_GT(QFileInfo(destination() + "header.asp").lastModified(), old);
    // (a link or a second name is never written through: the page becomes a file of its own)
    EXPECT_FALSE(QFileInfo(destination() + "footer.asp").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(linked));
    EXPECT_EQ(QFileInfo(destination() + "conn.asp").size(), QFileInfo(second).size());
    {
        QFile f(second);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("'\n");
    }
    EXPECT_TRUE(snapshot(destination()) == generated);
}

TEST_F(GeneratorWholeSite, ARunWhoseOutputIsNoLongerReadReplacesNothing)
{
    // The workbench gone (killed): the stylesheet and script steps would not follow the pages.
    ASSERT_EQ(generate().exitCode, 0);
    const QMap<QString, QByteArray> old = snapshot(destination());
    changeEveryPage();
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    const QString script = m_engine->CreateScript();
    const NodeRun run = brimvale::test::runNode(
        {"-e",
         "const c = require('child_process').spawn(process.execPath, [process.argv[1]], "
         "{stdio: ['ignore', 'pipe', 'inherit']}); c.stdout.destroy(); "
         "c.on('exit', (code) => console.log('exit ' + code));",
         script});
    EXPECT_TRUE(run.output.contains("exit 1")) << run.output.toStdString();
    EXPECT_TRUE(snapshot(destination()) == old);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(GeneratorWholeSite, ScriptFoldersOfWorkbenchesNoLongerRunningAreRemoved)
{
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    const QString temp = m_dir.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temp));
    qputenv("TMPDIR", temp.toLocal8Bit());
    // A process that has ended, and one that runs.
    QProcess ended;
    qint64 endedPid = 0;
    QObject::connect(&ended, &QProcess::started, [&] { endedPid = ended.processId(); });
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForFinished());
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    const QString left = QStringLiteral("brimvale-gen-%1-aB3dE9").arg(endedPid);
    const QString kept = QStringLiteral("brimvale-gen-%1-xY7zQ1").arg(running.processId());
    for (const QString& f : {left, kept}) {
        ASSERT_TRUE(QDir(temp).mkpath(f));
        QFile data(temp + '/' + f + "/project.json");
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    }

    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    const QString script = m_engine->CreateScript();
    running.kill();
    running.waitForFinished();
    qputenv("TMPDIR", tmpBefore);
    if (tmpBefore.isEmpty())
        qunsetenv("TMPDIR");
    EXPECT_TRUE(script.startsWith(
        temp + QStringLiteral("/brimvale-gen-%1-").arg(QCoreApplication::applicationPid())))
        << script.toStdString();
    const QStringList entries = entriesOf(temp);
    EXPECT_FALSE(entries.contains(left)) << entries.join(' ').toStdString();
    EXPECT_TRUE(entries.contains(kept));
    EXPECT_EQ(entries.size(), 2) << entries.join(' ').toStdString();
}
