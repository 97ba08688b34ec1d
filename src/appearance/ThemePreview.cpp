/*
 * Builds the parts of a theme preview: the SCSS to compile from the loaded sources, and an HTML
 * page from the template, with the framework styles embedded and the compiled stylesheet linked.
 * Compiling and saving are left to the caller, which passes in the fill function and the file
 * names. SystemAndUserStyles reorders compiled CSS by its markers.
 */
#include "appearance/ThemePreview.h"

#include "platform/Files.h"
#include "platform/Paths.h"

#include <QFileInfo>

#include <exception>

namespace brimvale::appearance
{

ThemePreviewSources LoadThemePreviewSources(const QString& baseFolder)
{
    ThemePreviewSources sources;
    try {
        sources.pageTemplate =
            platform::LoadUTF8File(platform::JoinPath(baseFolder, "themes/preview/hv.htm"));
        for (const char* file : {"themes/variables.scss", "themes/hv.scss"}) {
            sources.stylesheets << platform::LoadUTF8File(
                platform::JoinPath(baseFolder, QString::fromLatin1(file)));
        }
        // Set only after all three files were read; a failure on the way empties the result, so
        // callers do not get a partial set.
        sources.available = true;
    } catch (const std::exception&) {
        sources = {};
    }
    return sources;
}

QString ThemePreviewScss(const ThemePreviewSources& sources,
                         const std::function<QString(const QString&)>& fill)
{
    QStringList parts;
    // Only the first sheet goes through fill, so variables.scss must stay first in the load order;
    // with an empty fill it is used as it is.
    for (qsizetype i = 0; i < sources.stylesheets.size(); ++i)
        parts << (i == 0 && fill ? fill(sources.stylesheets.at(i)) : sources.stylesheets.at(i));
    return parts.join(QStringLiteral("\r\n"));
}

QString ThemePreviewFrameworkStyles(const QString& baseFolder)
{
    QString styles;
    for (const char* file :
         {"bootstrap.min.css", "AdminLTE-without-plugins.min.css", "_all-skins.min.css"}) {
        const QString path =
            platform::JoinPath(baseFolder, QStringLiteral("themes/preview/") + file);
        if (QFileInfo(path).isFile())
            styles += platform::LoadUTF8File(path);
    }
    return styles;
}

// "My App 2.1" gives "myapp21_preview.html".
QString ThemePreviewPageName(const QString& productName)
{
    QString name = productName.toLower();
    name.remove(QLatin1Char(' '));
    name.remove(QLatin1Char('.'));
    return name + QStringLiteral("_preview.html");
}

// The folder is dropped, so the link works only when page and stylesheet lie in the same folder.
QString StylesheetLink(const QString& fileName)
{
    return QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">")
        .arg(QFileInfo(fileName).fileName().toHtmlEscaped());
}

QString BuildThemePreviewPage(const QString& pageTemplate, const QString& frameworkStyles,
                              const QString& compiledStylesheet, const QString& userStylesheet,
                              const QString& skinClass)
{
    QString page = pageTemplate;
    page.replace(QStringLiteral("<!--STYLE-->"),
                 QStringLiteral("<style>") + frameworkStyles + QStringLiteral("</style>") +
                     StylesheetLink(compiledStylesheet),
                 Qt::CaseInsensitive);
    // Without a user stylesheet the placeholder stays in the page as a plain HTML comment.
    if (!userStylesheet.isEmpty())
        page.replace(QStringLiteral("<!--STYLESHEET-->"), StylesheetLink(userStylesheet),
                     Qt::CaseInsensitive);
    page.replace(QStringLiteral("{ThemeSkinClass}"), skinClass.toHtmlEscaped(),
                 Qt::CaseInsensitive);
    return page;
}

QString SystemAndUserStyles(const QString& compiledCss)
{
    const QString begin = QStringLiteral("/*BEGIN_SYSTEM_STYLES*/");
    const QString end = QStringLiteral("/*END_SYSTEM_STYLES*/");
    const qsizetype from = compiledCss.indexOf(begin);
    // The end marker is searched from the begin marker on. With A before, S between and B after
    // the markers, the result is S, a blank line, then AB, so the user rules come later and win
    // over system rules of equal weight.
    const qsizetype to = from < 0 ? -1 : compiledCss.indexOf(end, from);
    if (from < 0 || to < 0)
        return compiledCss.trimmed();
    const QString system = compiledCss.mid(from + begin.size(), to - from - begin.size());
    const QString user = compiledCss.left(from) + compiledCss.mid(to + end.size());
    return system.trimmed() + QStringLiteral("\r\n\r\n") + user.trimmed();
}

} // namespace brimvale::appearance
