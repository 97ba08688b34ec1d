#pragma once

#include "engine/BVPFwd.h"

#include <QString>

#include <vector>

namespace brimvale::appearance
{

// One "style" of a theme file: the id of a theme editor row (also the name of the project's
// setting) and its value as text.
struct TXMLStyleType {
    QString Id;
    QString Value;
};

// A theme file (root "theme"): its attributes and, at the same time, the list of its styles in
// file order. A missing attribute reads as empty text.
struct TXMLThemeType {
    QString Name;
    QString Version;
    QString Author;
    std::vector<TXMLStyleType> Styles;

    int Count() const { return static_cast<int>(Styles.size()); }
    TXMLStyleType& Item(int index) { return Styles.at(static_cast<size_t>(index)); }
    TXMLStyleType& Add(const QString& id = {}, const QString& value = {});
    TXMLStyleType& Insert(int index, const QString& id = {}, const QString& value = {});
};

// Reads a theme file. The root element is bound as the theme whatever its name. Throws
// platform::PlatformError when the file is missing or not well-formed.
TXMLThemeType LoadTheme(const QString& fileName);
// A new, empty theme.
TXMLThemeType CreateThemeDocument();
// The root element's name of an XML file; empty text when it cannot be read.
QString XmlRootName(const QString& fileName);
// Writes the theme: the declaration <?xml version="1.0"?>, one element a line indented by two
// blanks, UTF-8. The old file is replaced only once the new one is complete. Throws
// platform::PlatformError when it cannot be written.
void SaveThemeDocument(const TXMLThemeType& theme, const QString& fileName);
// The file an export writes to: the chosen name with the extension ".xml" (any other one is
// replaced).
QString ThemeExportFileName(const QString& chosen);

// The colour settings of the two families that must be set before a stylesheet compiles.
const QStringList& BrandColorSettings();
const QStringList& AdminLteColorSettings();
// True when all five settings of the family hold a non-blank value.
bool HasBrandColors(const BVP& engine);
bool HasAdminLteColors(const BVP& engine);
// Fills incomplete families from "themes/bootstrap.xml" and "themes/adminlte.xml" of the base
// folder (every style of the file is written). True when both families are complete after.
bool SetDefaultThemeSettings(BVP& engine, const QString& baseFolder);

// Whether the project holds theme values of its own: a value of "ThemeGridLineWidth" or of any
// of `rowIds` other than the family colours, which every compile fills by itself.
bool HasOwnThemeValues(const BVP& engine, const QStringList& rowIds);
// Gives a project that has chosen no theme and holds no theme values of its own the theme
// `themeName` of the base folder's theme list: its styles become the project's settings and
// its name the project's theme. True when it was applied.
bool ApplyDefaultTheme(BVP& engine, const QString& baseFolder, const QString& themeName,
                       const QStringList& rowIds);

} // namespace brimvale::appearance
