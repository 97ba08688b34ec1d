#include "GeneratorRunSupport.h"

#include <QFileInfo>

// The generator against hostile input and failing disks: links that lead out of the
// application root, template packages that would unpack beyond reason, and pages that cannot
// be written.

using brimvale::test::DemoGeneratorRun;
using brimvale::test::filesUnder;
using brimvale::test::NodeRun;
using brimvale::test::readText;
using brimvale::test::runNode;

namespace
{

QString zipModule()
{
    return QStringLiteral(BRIMVALE_PROGRAM_DIR "/node/node_modules/brimvale/zip.js");
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class GeneratorSafety : public DemoGeneratorRun
{
protected:
    QString outside() const { return m_dir.filePath("outside"); }
};

TEST_F(GeneratorSafety, ALinkOutOfTheApplicationRootIsNeverWrittenThrough)
{
    ASSERT_TRUE(QDir().mkpath(outside()));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("site")));
    const QString realOutside = QFileInfo(outside()).canonicalFilePath();

    // The destination itself is a link below the root to a folder outside it.
    ASSERT_TRUE(QFile::link(outside(), m_dir.filePath("site/demo")));
    NodeRun run = generate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("Error: The destination folder " + destination() +
                                    " leads to " + realOutside + ", outside the application root"))
        << run.output.toStdString();
    EXPECT_TRUE(entriesOf(outside()).isEmpty()) << entriesOf(outside()).join(' ').toStdString();

    // A link that stays below the root is followed.
    ASSERT_TRUE(QFile::remove(m_dir.filePath("site/demo")));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("site/real")));
    ASSERT_TRUE(QFile::link(m_dir.filePath("site/real"), m_dir.filePath("site/demo")));
    run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(QFileInfo(m_dir.filePath("site/real/customerslist.asp")).isFile());

    // A folder of the site that leads out: its files are refused, nothing lands outside, and
    // no page is put in place.
    ASSERT_TRUE(QFile::remove(m_dir.filePath("site/demo")));
    ASSERT_TRUE(QDir().mkpath(destination()));
    ASSERT_TRUE(QFile::link(outside(), destination() + "js"));
    run = generate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.output.contains("Error: The folder " + destination() + "js leads to " + realOutside))
        << run.output.toStdString();
    EXPECT_TRUE(entriesOf(outside()).isEmpty()) << entriesOf(outside()).join(' ').toStdString();
    EXPECT_FALSE(QFileInfo(destination() + "customerslist.asp").exists());
}

TEST_F(GeneratorSafety, APackageBeyondTheUnpackingLimitsIsRefusedNamingTheEntry)
{
    // Each package is written by the generator's own zip writer, then its declared sizes are
    // changed where the case needs it.
    struct Case {
        const char* name;
        const char* script; // writes process.argv[2] with the module z
        const char* message;
    };
    const Case cases[] = {
        {"declares 2 GB",
         "z.writeZip(f, [{name: 'pages/huge.asp', data: Buffer.alloc(4096)}], '2018.0.5.0');"
         "const b = fs.readFileSync(f); const cd = b.indexOf(Buffer.from([0x50, 0x4b, 1, 2]));"
         "b.writeUInt32LE(0x80000000, cd + 24); b.writeUInt32LE(0x80000000, 22);"
         "fs.writeFileSync(f, b);",
         "entry pages/huge.asp takes it beyond 536870912 bytes unpacked."},
        {"inflates a thousandfold",
         "z.writeZip(f, [{name: 'pages/list.asp', data: 'x'},"
         "  {name: 'pages/zeros.asp', data: Buffer.alloc(8 * 1024 * 1024)}], '2018.0.5.0');",
         "entry pages/zeros.asp declares 8388608 bytes from "},
        {"too many entries",
         "z.writeZip(f, Array.from({length: 20001}, (_, i) => ({name: 'e' + i, data: ''})),"
         "  '2018.0.5.0');",
         "it holds 20001 entries, more than 20000."},
        {"inflates beyond what it declares",
         "z.writeZip(f, [{name: 'pages/lie.asp', data: Buffer.alloc(100000)}], '2018.0.5.0');"
         "const b = fs.readFileSync(f); const cd = b.indexOf(Buffer.from([0x50, 0x4b, 1, 2]));"
         "b.writeUInt32LE(10, cd + 24); b.writeUInt32LE(10, 22); fs.writeFileSync(f, b);",
         "damaged entry pages/lie.asp."},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString folder = m_dir.filePath(QStringLiteral("package%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString package = folder + "/brmv20180.zip";
        const NodeRun made =
            runNode({"-e",
                     "const fs = require('fs'); const z = require(process.argv[1]);"
                     "const f = process.argv[2];" +
                         QString::fromLatin1(c.script),
                     zipModule(), package});
        ASSERT_EQ(made.exitCode, 0) << c.name << made.output.toStdString();
        project()->SetTemplateFile(package);
        const NodeRun run = generate();
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.output.contains("Error: Template file " + package +
                                        " is not a valid package: " + c.message))
            << c.name << "\n"
            << run.output.toStdString();
        // Nothing reached the template cache or the destination.
        EXPECT_TRUE(entriesOf(m_dir.filePath("user/Templates")).isEmpty()) << c.name;
        EXPECT_TRUE(filesUnder(destination()).isEmpty()) << c.name;
    }
}

TEST_F(GeneratorSafety, APageThatCannotBeWrittenLeavesTheWholeSiteAsItWas)
{
    ASSERT_EQ(generate().exitCode, 0);
    const QStringList before = filesUnder(destination());
    const QString oldView = readText(destination() + "customersview.asp");
    const QString oldFooter = readText(destination() + "footer.asp");

    // The next run changes every page, and one of them cannot replace what holds its name.
    table("customers")->SetTblCaption(QStringLiteral("Clients"));
    project()->SetFooterText(QStringLiteral("A new footer"));
    ASSERT_TRUE(QFile::remove(destination() + "customerslist.asp"));
    ASSERT_TRUE(QDir().mkpath(destination() + "customerslist.asp"));
    const NodeRun run = generate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.output.contains("Error: Failed to write " + destination() + "customerslist.asp"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("No page was replaced: " + destination() +
                                    " holds what it held before this run."))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Generation failed: 1 error."));
    EXPECT_EQ(readText(destination() + "customersview.asp"), oldView);
    EXPECT_EQ(readText(destination() + "footer.asp"), oldFooter);
    QStringList expected = before;
    expected.removeOne("customerslist.asp");
    EXPECT_EQ(filesUnder(destination()), expected); // nothing left beside the pages

    // With the folder gone the same run replaces every page.
    ASSERT_TRUE(QDir(destination() + "customerslist.asp").removeRecursively());
    ASSERT_EQ(generate().exitCode, 0);
    EXPECT_TRUE(readText(destination() + "customersview.asp").contains("Clients"));
    EXPECT_TRUE(readText(destination() + "footer.asp").contains("A new footer"));
    EXPECT_EQ(filesUnder(destination()), before);
}
