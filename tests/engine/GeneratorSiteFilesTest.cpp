/*
 * Runs the site generator on a demo project whose icon, logo and stylesheet settings name files,
 * then compares the written site with one generated before. Source files are made in a folder
 * beside the site, so whatever turns up in the site was put there by the run. One test follows
 * accepted files through copying, linking and clearing; the other gives three unusable values and
 * expects an error for each.
 */
#include "GeneratorRunSupport.h"

#include <QFileInfo>

// The project's site icon, header logo and stylesheet: copied into the site under plain names of
// their own and linked from the header; a value that names no usable file is an error line.

using brimvale::test::DemoGeneratorRun;
using brimvale::test::filesUnder;
using brimvale::test::readText;

namespace
{

// Compares raw bytes, since decoding as text could alter values such as 0x89. A file that can't be
// opened gives an empty array, which fails against the non-empty expected contents.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class GeneratorSiteFiles : public DemoGeneratorRun
{
protected:
    // A file of the project's own, outside the site.
    QString own(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(m_dir.filePath("own"));
        const QString path = m_dir.filePath("own/" + name);
        QFile f(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so can't be used
        // in a function that returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

} // namespace

TEST_F(GeneratorSiteFiles, NamedFilesAreCopiedUnderPlainNamesAndLinkedFromTheHeader)
{
    // The baseline has to be generated before any setting is made; the later comparisons rest on
    // it.
    ASSERT_EQ(generate().exitCode, 0);
    const QString plainHeader = page("header.asp");
    const QString plainSite = page("css/site.scss");
    const QStringList plainFiles = filesUnder(destination());

    // The explicit lengths keep the zero bytes, at which a plain C string would end. The icon's 10
    // bytes include the literal's own terminator.
    const QByteArray icon("\x00\x00\x01\x00 icon", 10);
    const QByteArray logo("\x89PNG\r\n\x1a\n logo", 13);
    const QByteArray css("body { color: teal; }\n");
    // No setting names this neighbour of the copied files, so the list of added files below would
    // show it if the whole folder were copied.
    own("secret.txt", "not for the site");
    project()->SetSiteIcon(own("site.ico", icon));
    // Blank, quote and "<" become three underscores, then "b" stays, then ">", "'", "%" and ">"
    // become four: Logo___b____.PNG.
    project()->SetHeaderLogo(own("Logo \"<b>'%>.PNG", logo));
    // A stylesheet named like the site's own compiled one takes another name.
    project()->SetStyleSheet(own("site.css", css));
    const brimvale::test::NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    EXPECT_EQ(readBytes(destination() + "images/site.ico"), icon);
    EXPECT_EQ(readBytes(destination() + "images/Logo___b____.PNG"), logo);
    EXPECT_EQ(readBytes(destination() + "css/project-site.css"), css);
    EXPECT_EQ(page("css/site.scss"), plainSite);
    QStringList added = filesUnder(destination());
    for (const QString& f : plainFiles)
        added.removeOne(f);
    EXPECT_EQ(added.join(','),
              QStringLiteral("css/project-site.css,images/Logo___b____.PNG,images/site.ico"));
    EXPECT_TRUE(run.output.contains("Generating images/site.ico...")) << run.output.toStdString();

    const QString header = page("header.asp");
    EXPECT_TRUE(header.contains(
        "</title>\n<link rel=\"icon\" href=\"<%= hv_PageToDest %>images/site.ico\">\n"))
        << header.toStdString();
    EXPECT_TRUE(header.contains("<div class=\"navbar-header\"><img class=\"hv-logo\" src=\"<%= "
                                "hv_PageToDest %>images/Logo___b____.PNG\" alt=\"\"><a "))
        << header.toStdString();
    // The project's stylesheet comes after the theme's styles.
    const qsizetype theme = header.indexOf("css/site.css\">");
    const qsizetype mine = header.indexOf(
        "<link rel=\"stylesheet\" href=\"<%= hv_PageToDest %>css/project-site.css\">\n<script");
    EXPECT_GT(theme, 0);
    EXPECT_GT(mine, theme) << header.toStdString();
    // A raw "%>" from the logo's name would upset this balance.
    EXPECT_EQ(header.count("<%"), header.count("%>"));

    // Cleared again, the header is what it was.
    project()->SetSiteIcon(QString());
    project()->SetHeaderLogo(QString());
    project()->SetStyleSheet(QString());
    ASSERT_EQ(generate().exitCode, 0);
    EXPECT_EQ(page("header.asp"), plainHeader);
}

TEST_F(GeneratorSiteFiles, AValueNamingNoUsableFileIsAnErrorLineAndNothingIsWritten)
{
    // Each value fails differently: a missing file, a wrong extension, a relative path.
    project()->SetSiteIcon(m_dir.filePath("own/missing.ico"));
    project()->SetHeaderLogo(own("notes.txt", "text"));
    project()->SetStyleSheet(QStringLiteral("own/relative.css"));
    const brimvale::test::NodeRun run = generate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("Error: The site icon \"" + m_dir.filePath("own/missing.ico") +
                                    "\" does not exist."))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Error: The header logo \"" + m_dir.filePath("own/notes.txt") +
                                    "\" is not a .bmp, .gif, .jpg, .jpeg, .png file."))
        << run.output.toStdString();
    EXPECT_TRUE(
        run.output.contains("Error: The stylesheet \"own/relative.css\" is not an absolute path."))
        << run.output.toStdString();
    // All three are reported in one run, so the first error doesn't end the checks.
    EXPECT_TRUE(run.output.contains("Generation failed: 3 errors."));

    // The run writes nothing.
    EXPECT_TRUE(page("header.asp").isEmpty());
    EXPECT_TRUE(page("customerslist.asp").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(destination() + "images"));
}
