#pragma once

#include "engine/BVPFwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brimvale::configuration
{

// One entry of the language-file list: its id, description, file (a bare name in the base
// folder's "languages/") and whether the project uses it.
struct TLangProp {
    QString Id;
    QString Desc;
    QString XmlFile;
    bool Selected = false;
};

// One "phrase" of a language file.
struct TXMLPhraseType {
    QString Id;
    QString Value;
    QString Client;
};

// A language file (root "hv-language"): the document element's name, its attributes (a missing
// one reads as the empty text) and its phrases in file order.
struct TXMLHvlanguageType {
    QString NodeName;
    QString Name;
    QString Date;
    QString Version;
    QString Id;
    QString Desc;
    QString Author;
    QList<TXMLPhraseType> Phrases;
};

// Loads a language file and binds its document element, whatever its name (callers that need a
// language file check NodeName); nothing when the file cannot be read or is not well-formed XML.
std::optional<TXMLHvlanguageType> LoadHvlanguage(const QString& fileName);

// The language-file list: bare file names, sorted without regard to case, each with its
// TLangProp at the same index.
struct LanguageFileList {
    QStringList Files;
    QList<TLangProp> Props;
    int IndexOf(const QString& file) const;
};

// The "*.xml" files of a folder, sorted without regard to case (no message, no project change).
QStringList ListLanguageFolder(const QString& folder);

// The language files of the base folder ("languages/") with the project's selection. No file:
// the error box "Language files not found in <folder>." and an empty list. A single file
// becomes the project's only language and its default language. `quiet`: no error box.
LanguageFileList GetLanguageFiles(const QString& baseFolder, const BVPProjectPtr& project,
                                  bool quiet = false);

} // namespace brimvale::configuration
