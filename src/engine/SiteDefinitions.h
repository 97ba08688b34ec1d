#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace brimvale::engine
{

// The definition files of the base folder that the generated site is built from: the project's
// language files (with the locale of each language) and the custom view and edit tags. They are
// read once per generation run and handed to the generator with the project data.

struct SitePhrase {
    QString id;
    QString value;
    bool client = false; // the site's scripts need the phrase too
};

struct SiteLanguage {
    QString file; // bare file name in "languages/"
    QString id;
    QString name;
    QString desc;
    std::vector<SitePhrase> phrases;
    // "locales/<id>.json" of the base folder, when it holds a JSON object: its members in order.
    std::vector<std::pair<QString, QVariant>> locale;
};

// The language files named (bare names, in that order); a file that is missing, is no XML or
// whose root is not "hv-language" is left out.
std::vector<SiteLanguage> ReadSiteLanguages(const QString& baseFolder, const QStringList& files);

struct CustomTagSetting {
    QString name;
    QString type;
    QString defaultValue;
    bool hasDefault = false;
};

struct CustomTagDefinition {
    QString id; // the manifest's id, or its position in the folder listing
    QString name;
    QString code;
    std::vector<CustomTagSetting> settings; // the project-scope settings
};

// The manifests of a custom-tag folder ("customviewtags/", "customedittags/"), identified as the
// tag picker identifies them.
std::vector<CustomTagDefinition> ReadCustomTags(const QString& folder);

} // namespace brimvale::engine
