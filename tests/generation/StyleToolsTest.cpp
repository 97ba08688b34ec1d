/*
 * Runs the style and script tools of a generation on small inputs and checks the files, error
 * texts and console lines they leave. The fixture keeps inputs and outputs in one temporary folder
 * and points TMPDIR at a second, so sources left by a failed compile can be counted apart. The
 * single steps come first: compile, minify, bundle, and the messages for absent programs.
 * RunPostSteps is then driven over a list of output entries, with its host callbacks replaced by
 * recorders, and last come the settings it takes from the engine and the project.
 */
#include "GenerationTestSupport.h"

#include "generation/PostSteps.h"
#include "generation/StyleTools.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimvale::generation;
using brimvale::generation::test::NodeFolder;
using brimvale::generation::test::ReadFile;
using brimvale::generation::test::WriteFile;

namespace
{

class StyleToolsTest : public ::testing::Test
{
protected:
    // A failed compile leaves its source in the temporary folder for the developer: here that
    // is a folder of the test's own.
    void SetUp() override
    {
        // Read before the assertion: TearDown runs even when SetUp fails, and needs the real value
        // to put back.
        m_savedTmp = qgetenv("TMPDIR");
        ASSERT_TRUE(m_sources.isValid());
        qputenv("TMPDIR", m_sources.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // An unset and an empty TMPDIR are treated alike here; both end up unset.
        if (m_savedTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmp);
    }
    // The name Shop matters to KeptSources: a source left by a failed compile begins with its
    // first three letters.
    ToolFolders Folders() const { return {NodeFolder(), m_temp.path(), QStringLiteral("Shop")}; }
    QString Path(const QString& name) const { return m_temp.filePath(name); }
    QStringList KeptSources() const
    {
        return QDir(m_sources.path()).entryList({"Sho*"}, QDir::Files);
    }

    // Kept apart from m_sources, so that a listing of this folder shows just what a step left
    // beside its output.
    QTemporaryDir m_temp;
    QTemporaryDir m_sources;
    QByteArray m_savedTmp;
};

// The nested rule must come out as a second rule, ".box a", and #336699 shortens to #369 when
// compressed.
const QStringList Scss = {"$main: #336699;", ".box { margin-left: 2px; a { color: $main; } }"};

} // namespace

TEST_F(StyleToolsTest, ScssCompilesWithItsRightToLeftCopy)
{
    BRIMVALE_REQUIRE_SASSC();
    BRIMVALE_REQUIRE_NODE_TOOL(CssFlip);
    const QString out = Path("css/hv.css");
    QDir().mkpath(Path("css"));
    // The include folder "themes" is never created here, and the compile must succeed all the
    // same.
    const ToolStepResult result = CompileScss(Scss, true, Path("themes"), out, true, Folders());
    ASSERT_TRUE(result.ok) << result.consoleError.toStdString();
    EXPECT_EQ(ReadFile(out).trimmed(), ".box{margin-left:2px}.box a{color:#369}");
    EXPECT_EQ(RtlFileName(out), Path("css/hv-rtl.css"));
    // margin-left has become margin-right. The blank after the colon shows that the copy is not
    // written in the compressed form of the main stylesheet.
    EXPECT_TRUE(ReadFile(Path("css/hv-rtl.css")).contains("margin-right: 2px"));
    // Hidden files are listed too, so a forgotten intermediate file would fail the comparison.
    EXPECT_EQ(QDir(Path("css")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"hv-rtl.css", "hv.css"}));
}

TEST_F(StyleToolsTest, FailedCompileKeepsThePreviousStylesheet)
{
    BRIMVALE_REQUIRE_SASSC();
    const QString out = Path("hv.css");
    // Stands for the stylesheet of an earlier run, which a failed compile must not empty or
    // replace.
    WriteFile(out, "previous");
    const ToolStepResult result =
        CompileScss({".box { color: $undefined; }"}, false, QString(), out, false, Folders());
    EXPECT_FALSE(result.ok);
    // Only the start is compared, because the number that follows is sassc's own exit code.
    EXPECT_TRUE(
        result.consoleError.startsWith("Failed to compile hv.css. sassc ended with exit code "))
        << result.consoleError.toStdString();
    EXPECT_TRUE(result.compilerOutput.startsWith("Failed to compile .scss file.\r\n"));
    EXPECT_TRUE(result.compilerOutput.contains("Undefined variable"));
    EXPECT_EQ(ReadFile(out), "previous");
    EXPECT_EQ(QDir(m_temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"hv.css"});
    const QStringList kept = KeptSources();
    // Must be an ASSERT: first() on an empty list in the next check would be invalid.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.first().endsWith(".scss"));
}

TEST_F(StyleToolsTest, LessCompilesThroughTheNodeFolder)
{
    BRIMVALE_REQUIRE_NODE_TOOL(LessCompiler);
    // The import below names no folder and no extension, so it resolves only through the include
    // folder passed to CompileLess.
    WriteFile(Path("less/mixins.less"), ".round() { border-radius: 3px; }");
    const QString out = Path("adminlte.css");
    const ToolStepResult result =
        CompileLess({"@import \"mixins\";", "@c: #ff0000;", ".skin { color: @c; .round(); }"}, true,
                    Path("less"), out, false, Folders());
    ASSERT_TRUE(result.ok) << result.consoleError.toStdString();
    EXPECT_EQ(ReadFile(out).trimmed(), ".skin{color:#ff0000;border-radius:3px}");

    // The same output path is used again, so the failing compile has an existing file that it
    // could damage.
    WriteFile(out, "previous");
    const ToolStepResult broken =
        CompileLess({".skin { color: @missing; }"}, false, QString(), out, false, Folders());
    EXPECT_FALSE(broken.ok);
    EXPECT_TRUE(broken.compilerOutput.startsWith("Failed to compile .less file.\r\n"));
    EXPECT_EQ(ReadFile(out), "previous");
    EXPECT_EQ(KeptSources().size(), 1); // the good compile's source is gone
}

TEST_F(StyleToolsTest, MinifyRestoresTheScriptWhenTheToolFails)
{
    BRIMVALE_REQUIRE_NODE_TOOL(UglifyJs);
    const QString good = Path("ew.js");
    WriteFile(good, "/*! keep */\nfunction add(first, second) { return first + second; }\n");
    ASSERT_TRUE(MinifyScript(good, Folders()).ok);
    const QByteArray minified = ReadFile(good);
    EXPECT_TRUE(minified.startsWith("/*! keep */"));
    EXPECT_FALSE(minified.contains("second"));
    // The script is replaced in place; neither success nor failure may leave a .bak file beside
    // it.
    EXPECT_FALSE(QFileInfo::exists(Path("ew.js.bak")));

    const QString bad = Path("broken.js");
    WriteFile(bad, "function ( {");
    const ToolStepResult result = MinifyScript(bad, Folders());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.consoleError, "Failed to compress broken.js. node ended with exit code 1.");
    EXPECT_EQ(ReadFile(bad), "function ( {");
    EXPECT_FALSE(QFileInfo::exists(Path("broken.js.bak")));
}

TEST_F(StyleToolsTest, BundlesAreWrittenOnlyWhenTheToolSucceeded)
{
    BRIMVALE_REQUIRE_NODE_TOOL(UglifyJs);
    BRIMVALE_REQUIRE_NODE_TOOL(UglifyCss);
    WriteFile(Path("a.js"), "var a = 1;");
    WriteFile(Path("b c.js"), "var b = 2;");
    WriteFile(Path("a.css"), "a {  color : red ; }");
    WriteFile(Path("b.css"), "b { margin : 0px }");
    // Five parts between the bars, of which two stay: relative.js, missing.js and the empty part
    // are dropped. The order is kept, and the blank in "b c.js" does no harm.
    const QStringList scripts =
        ExistingFiles(Path("a.js") + "|relative.js|" + Path("missing.js") + "||" + Path("b c.js"));
    EXPECT_EQ(scripts, (QStringList{Path("a.js"), Path("b c.js")}));

    ASSERT_TRUE(BundleScripts(scripts, Path("bundle.js"), Folders()).ok);
    EXPECT_EQ(ReadFile(Path("bundle.js")), "var a=1;var b=2;");
    ASSERT_TRUE(
        BundleStylesheets({Path("a.css"), Path("b.css")}, Path("bundle.css"), Folders()).ok);
    EXPECT_EQ(ReadFile(Path("bundle.css")), "a{color:red}b{margin:0}");

    WriteFile(Path("bad.js"), "var = ;");
    const ToolStepResult failed = BundleScripts({Path("bad.js")}, Path("other.js"), Folders());
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.consoleError, "Failed to generate other.js. node ended with exit code 1.");
    EXPECT_FALSE(QFileInfo::exists(Path("other.js")));
}

TEST_F(StyleToolsTest, MissingProgramsSayWhichOne)
{
    // Serves as both tool folders, so the lookup of node itself fails first.
    QTemporaryDir empty;
    const ToolFolders none{empty.path(), empty.path(), QStringLiteral("Shop")};
    EXPECT_EQ(MinifyScript(Path("x.js"), none).consoleError,
              "node not found in " + empty.path() + ".");
    {
        const QByteArray path = qgetenv("PATH");
        // sassc is looked for on PATH, not in the tool folders. PATH is put back before the
        // checks, so that nothing later runs with the empty one.
        qputenv("PATH", empty.path().toUtf8());
        const ToolStepResult noSassc = CompileScss({"a{}"}, false, {}, Path("x.css"), false, none);
        qputenv("PATH", path);
        EXPECT_EQ(noSassc.consoleError, "sassc not found. Please install sassc.");
        EXPECT_FALSE(QFileInfo::exists(Path("x.css")));
    }
    BRIMVALE_REQUIRE_NODE();
    // Once node can be found, the message moves on to the tool's own script. That happens even
    // with an empty list of stylesheets.
    ASSERT_TRUE(QFile::link(brimvale::generation::test::Node(), empty.filePath("node")));
    EXPECT_EQ(BundleStylesheets({}, Path("x.css"), none).consoleError,
              "uglifycss not found in " + empty.path() + ".");
    EXPECT_EQ(CompileLess({"a{}"}, false, {}, Path("x.css"), false, none).consoleError,
              "lessc not found in " + empty.path() + ".");
}

namespace
{

class RecordingConsole : public ConsoleOutput
{
public:
    void AddMessageToConsole(const QString& text, TFontType kind) override
    {
        // Keeps the parsed text alone, so the tests compare wording and order but not the kind of
        // message.
        lines << ParseConsoleLine(text, kind).text;
    }
    QStringList lines;
};

} // namespace

TEST_F(StyleToolsTest, PostStepsInTheirOrder)
{
    BRIMVALE_REQUIRE_SASSC();
    BRIMVALE_REQUIRE_NODE_TOOL(UglifyJs);
    // sassc cannot read {accent}; the host's replaceThemeVariables has to turn it into #ff0000
    // before the compile.
    WriteFile(Path("themes/variables.scss"), "$accent: {accent};");
    WriteFile(Path("themes/hv.scss"), ".ew { color: $accent; }");
    WriteFile(Path("site/js/ew.js"), "function one(value) { return value + 1; }");
    // Already minified by its name, whatever the letter case. The odd blanks would vanish if the
    // step compressed it anyway.
    WriteFile(Path("site/js/jquery.MIN.js"), "var keep   =   1;");
    WriteFile(Path("g1.js"), "var g = 1;");
    // extra.scss is listed but never written, and no stylesheets are set for bundle.css. The first
    // gives an error line without ending the run, the second no line at all.
    const std::vector<OutputEntry> entries = {
        {"@css", "hv.css", Path("site/css/hv.css"), true},
        {"@bundlecss", "bundle.css", Path("site/css/bundle.css"), true},
        {"@bundlejs", "bundle.js", Path("site/js/bundle.js"), true},
        {"ewjs", "ew.js", Path("site/js/ew.js"), true},
        {"jq", "jquery.MIN.js", Path("site/js/jquery.MIN.js"), true},
        {"extra", "extra.scss", Path("site/css/extra.scss"), true},
    };
    PostStepSettings settings;
    settings.userStyles = ".user { margin: 0; }";
    settings.globalScripts = Path("g1.js");
    RecordingConsole console;
    PostStepHost host;
    host.console = &console;
    host.replaceThemeVariables = [](QString text) { return text.replace("{accent}", "#ff0000"); };
    QStringList boxes;
    host.showCompilerError = [&boxes](const QString& text) { boxes << text; };

    EXPECT_EQ(RunPostSteps(entries, settings, Folders(), host), PostStepsOutcome::Completed);
    EXPECT_EQ(
        console.lines,
        (QStringList{"Compiling hv.css...", "Error: " + Path("site/css/extra.scss") + " not found.",
                     "Bundling scripts...", "Compressing bundle.js...", "Compressing ew.js..."}));
    EXPECT_TRUE(boxes.isEmpty());
    // The user styles follow the theme's rules, and the substituted #ff0000 is written as the
    // shorter "red".
    EXPECT_EQ(ReadFile(Path("site/css/hv.css")).trimmed(), ".ew{color:red}.user{margin:0}");
    EXPECT_EQ(ReadFile(Path("site/js/bundle.js")), "var g=1;");
    EXPECT_EQ(ReadFile(Path("site/js/ew.js")), "function one(n){return n+1}");
    EXPECT_EQ(ReadFile(Path("site/js/jquery.MIN.js")), "var keep   =   1;");

    // A cancelled run stops before the next step; incomplete theme settings ask once, and No
    // ends the run.
    console.lines.clear();
    bool cancelled = true;
    // Captured by reference, so clearing the variable later lets the next run go ahead with the
    // same host.
    host.aborted = [&cancelled] { return cancelled; };
    EXPECT_EQ(RunPostSteps(entries, settings, Folders(), host), PostStepsOutcome::Aborted);
    EXPECT_TRUE(console.lines.isEmpty());
    cancelled = false;
    int asked = 0;
    host.themeSettingsComplete = [] { return false; };
    // Says No to the first five questions, so a run that asked again would show up as a count
    // above 1.
    host.confirmMissingTheme = [&asked] { return ++asked > 5; };
    EXPECT_EQ(RunPostSteps(entries, settings, Folders(), host), PostStepsOutcome::Aborted);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(console.lines,
              QStringList{"Error: Missing theme settings. Generation aborted by user."});
}

#include "engine/BVP.h"

// With nothing stored, compression is on and the flip is off. Stored values are text, where
// "False" and "0" both mean off; the global scripts come from the project instead of the engine's
// settings.
TEST(PostStepSettingsTest, NamedSettingsWithTheirDefaults)
{
    BVP engine;
    engine.NewProject("Shop");
    const BVPProjectPtr project = engine.Project();
    PostStepSettings unset = PostStepSettingsFrom(engine, *project);
    EXPECT_TRUE(unset.compressCss);
    EXPECT_TRUE(unset.compressJs);
    EXPECT_FALSE(unset.useCssFlip);
    EXPECT_FALSE(unset.disableProjectStyles);

    engine.SetSetting("CompressCss", "False");
    engine.SetSetting("CompressJs", "0");
    engine.SetSetting("UseCssFlip", "True");
    engine.SetSetting("ThemeSkinClass", "skin-blue");
    project->SetGlobalScripts("/a.js|/b.js");
    const PostStepSettings set = PostStepSettingsFrom(engine, *project);
    EXPECT_FALSE(set.compressCss);
    EXPECT_FALSE(set.compressJs);
    EXPECT_TRUE(set.useCssFlip);
    EXPECT_EQ(set.themeSkinClass, "skin-blue");
    EXPECT_EQ(set.globalScripts, "/a.js|/b.js");
}
