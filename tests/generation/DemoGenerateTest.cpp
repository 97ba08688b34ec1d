/*
 * Runs the demo project through generation with real files, and in two of the tests with a real
 * Node process. The fixture opens a copy of the project in a temporary folder and points the
 * engine's user and site folders there. The tests then follow the data onwards: ticks in
 * FileSelection reach the engine's files, GenerateCommand calls back into a host that starts Node,
 * and a stopped run is cleaned up. In each case UpdateOutputFiles has to come before the file
 * lists or the script are used.
 */
#include "QtPrinters.h"

#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPFile.h"
#include "engine/BVPFiles.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "generation/DestinationLock.h"
#include "generation/FileSelection.h"
#include "generation/GenerateCommand.h"
#include "generation/NodeRun.h"
#include "generation/NodeTools.h"
#include "generation/TemplatePackage.h"
#include "platform/gui/MessageService.h"
#include "support/MissingTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimvale::generation;

// The demo project with the build's generator module and template package: the stored file
// selection of the dialog reaches the engine's output files, and the generate command runs
// the engine's own script.

namespace
{

class DemoGenerateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Work goes on in a copy because a test saves the project under this path; the example in
        // the source tree must stay as it is.
        ASSERT_TRUE(QFile::copy(QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo/demo.bvp"),
                                m_dir.filePath("demo.bvp")));
        m_engine = std::make_shared<BVP>();
        m_engine->NewProject(QString());
        ASSERT_TRUE(m_engine->OpenProject(m_dir.filePath("demo.bvp"), false))
            << m_engine->LastError().toStdString();
        m_engine->SetInstallFolder(QStringLiteral(BRIMVALE_PROGRAM_DIR));
        m_engine->SetUserFolder(m_dir.filePath("user"));
        // Both folders get a closing slash here, while the tests build the same path without one
        // for the lock and for the page values.
        m_engine->Project()->SetDestinationFolder(m_dir.filePath("site") + '/');
        m_engine->Project()->SetApplicationRoot(m_dir.filePath("site") + '/');
    }

    static QString TemplatePackage()
    {
        return QStringLiteral(BRIMVALE_PROGRAM_DIR "/templates/brmv20180.zip");
    }

    QTemporaryDir m_dir;
    BVPPtr m_engine;
    RecordingMessageService m_messages;
    // Declared after m_messages because it is built from it. Members are destroyed in reverse
    // order, so the scope ends before the service it refers to.
    ScopedMessageService m_scope{m_messages};
};

} // namespace

TEST_F(DemoGenerateTest, TheProgramsPackageCarriesItsVersion)
{
    // The comment of the zip file must be four groups of digits joined by dots and nothing else,
    // such as 1.2.3.4.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$")
                    .match(ZipComment(TemplatePackage()))
                    .hasMatch())
        << ZipComment(TemplatePackage()).toStdString();
}

TEST_F(DemoGenerateTest, StoredSelectionReachesTheNextOutputFiles)
{
    // Load reads the files from the engine, so the output files have to be worked out first.
    ASSERT_TRUE(m_engine->UpdateOutputFiles()) << m_engine->LastError().toStdString();
    FileSelection selection;
    selection.Load(*m_engine);
    ASSERT_GE(selection.Rows().size(), 2u);
    SelectionRow& first = selection.Rows().front();
    ASSERT_FALSE(first.files.empty());
    // The table name and file id are copied as strings, since they are needed later to find the
    // same file in the engine, apart from the selection's own rows.
    const QString object = first.text;
    const QString dropped = first.files.front().id;
    // Row 0, file 0 is the file whose id was just kept in dropped. The toggle changes the
    // selection alone; the engine learns of it through Store.
    selection.Toggle(0, 0, ColOutput);
    selection.Store(*m_engine);

    // Working out the output files a second time must not reset the stored choice, which is the
    // point of this test.
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    const BVPTablePtr table = m_engine->Project()->Database()->Tables()->Find(object);
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->Files()->Item(dropped)->Generate());
    // The other files of the table must still be generated, so a Store that switched off the whole
    // table would fail here.
    for (const BVPFilePtr& file : table->Files()->items()) {
        if (file->Id() != dropped) {
            EXPECT_TRUE(file->Generate()) << file->Id().toStdString();
        }
    }
    // Shown again, the dialog has the same ticks.
    FileSelection again;
    // A new FileSelection starts without the ticks of the first, so what it shows can come only
    // from the engine.
    again.Load(*m_engine);
    EXPECT_EQ(again.Rows().front().files.front().output, CheckFalse);
    EXPECT_EQ(again.Rows().front().output, QString()); // mixed
}

namespace
{

// The generation console as a list of lines.
class LineConsole : public GenerationConsole
{
public:
    QObject* Window() override { return &m_window; }
    void SetCaption(const QString&) override {}
    void Show() override {}
    void AddLine(const QString& text, bool error) override
    {
        lines << (error ? "Error: " + text : text);
        // Once set, the flag stays set: a later ordinary line doesn't clear an error.
        m_error = m_error || error;
    }
    bool HasError() const override { return m_error; }
    bool Aborted() const override { return false; }
    void SetCloseButton() override {}
    void ClearProgress() override {}
    QStringList lines;

private:
    QObject m_window;
    bool m_error = false;
};

} // namespace

TEST_F(DemoGenerateTest, GenerateLastRunsTheEnginesScriptWithNode)
{
    const QString node = QStandardPaths::findExecutable("node");
    if (node.isEmpty())
        BRIMVALE_MISSING_TOOL("node is not installed");
    GenerateHost host;
    // The callbacks capture local variables by reference, so those must outlive the command;
    // declaring them before it ensures that.
    host.pageValues = [&] {
        GeneratePageValues page;
        page.templateFile = TemplatePackage();
        page.applicationRoot = m_dir.filePath("site");
        page.destinationFolder = m_dir.filePath("site");
        return page;
    };
    // Never cleared between the runs, so a failure message in a later run also shows the output of
    // the earlier ones.
    QStringList lines;
    host.createConsole = [] { return std::make_unique<LineConsole>(); };
    // The generator runs under the workbench's lock and takes it as its own: it never waits
    // for the workbench (a wait for it is cut short, so that its line is seen at once).
    const QString lock = DestinationLock::LockFile(m_dir.filePath("site"));
    host.runNode = [&](GenerationConsole& c, const QString& script) {
        // While the script runs, the lock file has to exist and hold the id of this test process,
        // which stands in for the workbench.
        QFile held(lock);
        EXPECT_TRUE(held.open(QIODevice::ReadOnly) &&
                    held.readAll().contains(QByteArray::number(QCoreApplication::applicationPid())))
            << lock.toStdString();
        QProcess process;
        // Standard error is merged into standard output, so that one readAll gets the script's
        // error text too.
        process.setProcessChannelMode(QProcess::MergedChannels);
        // Starts from the system environment because setProcessEnvironment replaces the whole set;
        // with the one variable alone, Node would lose PATH and the rest.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BRIMVALE_TEST_LOCK_WAIT_MS", "1000");
        process.setProcessEnvironment(env);
        process.start(node, {script});
        const bool finished = process.waitForFinished(120000);
        for (const QString& line : QString::fromUtf8(process.readAll()).split('\n'))
            if (!line.trimmed().isEmpty())
                lines << line;
        // Inside a lambda, ASSERT leaves only the lambda. The exit code below is thus read only
        // for a process that has ended, and the test itself goes on to its own checks.
        ASSERT_TRUE(finished) << lines.join("\n").toStdString();
        EXPECT_TRUE(lines.filter("Waiting for the generation of process").isEmpty())
            << lines.join("\n").toStdString();
        // A failed script is reported through the console, whose HasError then stays true for that
        // run.
        if (process.exitCode() != 0)
            c.AddLine("node failed", true);
    };
    // No delay before closing, as the test expects ProgressForm to be null directly after each
    // click.
    host.closeDelayMilliseconds = 0;
    GenerateCommand command(m_engine, host);
    command.dxBarBtnGenerateLastClick();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("|").toStdString();
    EXPECT_EQ(command.ProgressForm(), nullptr) << lines.join("\n").toStdString();
    EXPECT_FALSE(m_engine->GetSetting("GenAll").toBool());
    EXPECT_FALSE(QDir(m_dir.filePath("site")).entryList(QStringList{"*.asp"}).isEmpty())
        << lines.join("\n").toStdString();

    // Once the project is saved, a run that stores nothing new (Generate All, F9, included)
    // leaves it unmodified.
    ASSERT_TRUE(m_engine->SaveProject(m_dir.filePath("demo.bvp")));
    // Saving has cleared the way for this check: a run that rewrote a setting with a new value
    // would show up as a modified project.
    command.dxBarBtnGenerateLastClick();
    EXPECT_FALSE(m_engine->Modified());
    command.dxBarBtnGenerateAllClick();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("|").toStdString();
    EXPECT_EQ(command.ProgressForm(), nullptr) << lines.join("\n").toStdString();
    EXPECT_FALSE(m_engine->Modified());
    // Generate All must not leave its mode behind in the GenAll setting, or it would carry over to
    // later runs.
    EXPECT_FALSE(m_engine->GetSetting("GenAll").toBool());
}

// A run cancelled before its pages are in place (its process killed, as the console's Cancel
// does) leaves copies of them beside the site's pages; the clean-up run that follows the cancel
// removes them and leaves the site as it was.
TEST_F(DemoGenerateTest, ACancelledRunLeavesNoCopyOfItsPagesBehind)
{
    const QString node = NodeProgram(QStringLiteral(BRIMVALE_NODE_FOLDER));
    if (node.isEmpty())
        BRIMVALE_MISSING_TOOL("node is not installed");
    const QString site = m_dir.filePath("site");
    // Lists paths relative to the site, with hidden files and subfolders. QDirIterator promises no
    // order, so the names are sorted to let two lists be compared with ==.
    const auto files = [&] {
        QStringList names;
        QDirIterator it(site, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(site).relativeFilePath(it.next());
        names.sort();
        return names;
    };
    // Runs a script to its end or to its forced stop and returns the output. With stopAt "0" the
    // run completes; with "1" it is killed before the first rename.
    const auto runNode = [&](const QString& script, const QByteArray& stopAt) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("BRIMVALE_TEST_STOP_AT_RENAME", QString::fromLatin1(stopAt));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(node, {script});
        // EXPECT, as ASSERT can't be used in a lambda that returns a value. The exit code isn't
        // checked, because a killed process is one of the expected outcomes.
        EXPECT_TRUE(process.waitForFinished(180000));
        return QString::fromUtf8(process.readAll());
    };
    m_engine->Project()->SetTemplateFile(TemplatePackage());
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    QString script = m_engine->CreateScript();
    const QString first = runNode(script, "0");
    // The state after a complete run is the reference for the comparison at the end; the check
    // below makes sure that it holds real pages.
    const QStringList whole = files();
    ASSERT_TRUE(whole.contains("customerslist.asp")) << first.toStdString();

    // (a page whose file holds its bytes already is not written again)
    m_engine->Project()->SetHtmlTitle(QStringLiteral("Another title"));
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    // The script is created again after the title change, so that the second run has changed pages
    // to write.
    script = m_engine->CreateScript();
    runNode(script, "1"); // killed before its first rename
    // Proves that the stopped run did leave copies. Without any, the final comparison would pass
    // even if the clean-up did nothing.
    ASSERT_FALSE(files().filter(QRegularExpression("\\.tmp$")).isEmpty())
        << files().join(" ").toStdString();

    // Gets the script of the run that was stopped, not the first one.
    CleanUpStoppedRun(QStringLiteral(BRIMVALE_NODE_FOLDER), script);
    // Equal lists mean both that no .tmp file remains and that no page of the first run was
    // removed with them.
    EXPECT_EQ(files(), whole);
}
