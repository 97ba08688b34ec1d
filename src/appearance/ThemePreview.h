#pragma once

#include <QString>
#include <QStringList>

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

} // namespace brimvale::appearance
