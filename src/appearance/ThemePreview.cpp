#include "appearance/ThemePreview.h"

#include "platform/Files.h"
#include "platform/Paths.h"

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
        sources.available = true;
    } catch (const std::exception&) {
        sources = {};
    }
    return sources;
}

} // namespace brimvale::appearance
