#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace brimvale::appearance
{

// What the theme preview is built from: the page template "themes/preview/hv.htm" and the
// stylesheet sources "themes/variables.scss" and "themes/hv.scss" of the base folder.
struct ThemePreviewSources {
    bool available = false;
    QString pageTemplate;
    QStringList stylesheets; // variables.scss, then hv.scss
};

// Reads the three files. Any of them missing or unreadable makes the preview unavailable;
// nothing is reported.
ThemePreviewSources LoadThemePreviewSources(const QString& baseFolder);

// The SCSS source of the preview's stylesheet: the variables with the theme's values filled in
// (by `fill`), then the site's stylesheet.
QString ThemePreviewScss(const ThemePreviewSources& sources,
                         const std::function<QString(const QString&)>& fill);

// The framework stylesheets the preview page carries before the theme's, from
// "themes/preview/" of the base folder, joined without separators; a file that is not there
// adds nothing.
QString ThemePreviewFrameworkStyles(const QString& baseFolder);

// The preview page's file name: the product's name in lower case without blanks and full
// stops, then "_preview.html".
QString ThemePreviewPageName(const QString& productName);

// A stylesheet link to a file beside the page (its bare name, encoded for an attribute).
QString StylesheetLink(const QString& fileName);

// The preview page: every "<!--STYLE-->" (letter case ignored) becomes the framework styles in
// a style element followed by a link to the compiled stylesheet; every "<!--STYLESHEET-->" a
// link to the project's own stylesheet when there is one (else the comment stays); every
// "{ThemeSkinClass}" the skin class.
QString BuildThemePreviewPage(const QString& pageTemplate, const QString& frameworkStyles,
                              const QString& compiledStylesheet, const QString& userStylesheet,
                              const QString& skinClass);

// The text of the Styles page's system view: the system styles block of the compiled
// stylesheet (between its /*BEGIN_SYSTEM_STYLES*/ and /*END_SYSTEM_STYLES*/ marks, or all of it
// without the marks), an empty line, and the rest (the user styles).
QString SystemAndUserStyles(const QString& compiledCss);

} // namespace brimvale::appearance
