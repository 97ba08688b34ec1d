#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace brimvale::appearance
{

// The entry of the server-event tree held by each leaf: the identifying values under which the
// engine stores the entry's code, and the default code last looked up for it.
struct TCustomScript {
    QString CustomScriptsType; // type of the entry's customscripts
    QString ScriptCodeType;    // type of the entry's scriptcode ("Table": per object)
    QString ScriptsID;         // id of the entry's scripts
    QString ScriptName;        // name of the entry's script
    QString Code;              // cache: default code as last looked up
    QString Lang;              // cache: the event language of Code
};

// The code base file (root "brimvale.codebase"): what code can be attached to, in a
// four-level tree, with the default code of each entry per language. Read once, never written.
class TCodeBase
{
public:
    struct Script {
        QString name;
    };
    struct Scripts {
        QString forText; // the "for" attribute: the node caption
        QString id;
        std::vector<Script> scripts;
    };
    struct ScriptCode {
        QString type;
        QString desc;
        std::vector<Scripts> scripts;
    };
    struct CustomScripts {
        QString type;
        QString desc;
        std::vector<ScriptCode> groups;
    };
    // Default code of one entry in one language; the text as the file holds it.
    struct DefaultCode {
        QString scriptType;
        QString codeType;
        QString name;
        QString language;
        QString text;
        // False when the element holds more than one text node or CDATA section, or child
        // elements: its code cannot be read.
        bool readable = true;
    };

    // Parses the file. Throws platform::PlatformError when it cannot be read or is not
    // well-formed XML.
    static std::unique_ptr<TCodeBase> Load(const QString& fileName);

    const std::vector<CustomScripts>& Kinds() const { return m_kinds; }
    const std::vector<DefaultCode>& Codes() const { return m_codes; }

    // The default code of an entry in a language, trimmed: the first Code element whose
    // ScriptType, CodeType, Name and Language equal the texts exactly. Empty when none does.
    // Throws platform::PlatformError when that element's content cannot be read.
    QString DefaultCodeFor(const QString& scriptType, const QString& codeType, const QString& name,
                           const QString& language) const;

private:
    std::vector<CustomScripts> m_kinds;
    std::vector<DefaultCode> m_codes;
};

} // namespace brimvale::appearance
