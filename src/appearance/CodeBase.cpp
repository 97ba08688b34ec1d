/*
 * Loads the XML code base in one pass into two structures: the nested tree of script entries and a
 * flat list of default codes in file order. Lookups then scan that list and do not touch the file
 * again. A Code element with unreadable content does not stop the load; it is flagged, and the
 * error is raised only when a lookup selects it.
 */
#include "appearance/CodeBase.h"

#include "platform/PlatformError.h"

#include <pugixml.hpp>

namespace brimvale::appearance
{

namespace
{

QString Attr(const pugi::xml_node& node, const char* name)
{
    // pugixml gives an empty value for an absent attribute, so a missing attribute and an empty
    // one look the same from here on.
    return QString::fromUtf8(node.attribute(name).value());
}

// A Code element is read when it is empty or holds exactly one text node or CDATA section.
bool ReadableContent(const pugi::xml_node& code)
{
    const pugi::xml_node first = code.first_child();
    if (!first)
        return true;
    // The default parsing drops comments and whitespace-only text, so a CDATA section on its own
    // indented line still counts as the single child.
    return first == code.last_child() &&
           (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata);
}

} // namespace

std::unique_ptr<TCodeBase> TCodeBase::Load(const QString& fileName)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(fileName.toUtf8().constData());
    if (!parsed) {
        throw platform::PlatformError(QStringLiteral("Failed to load ") + fileName + ": " +
                                      QString::fromUtf8(parsed.description()));
    }
    auto codeBase = std::make_unique<TCodeBase>();
    // Another root element gives a null node here; both loops then run zero times and the result
    // is an empty code base, not an error.
    const pugi::xml_node root = doc.child("brimvale.codebase");
    for (const pugi::xml_node kind : root.children("customscripts")) {
        CustomScripts entry{Attr(kind, "type"), Attr(kind, "desc"), {}};
        for (const pugi::xml_node group : kind.children("scriptcode")) {
            ScriptCode groupEntry{Attr(group, "type"), Attr(group, "desc"), {}};
            for (const pugi::xml_node sub : group.children("scripts")) {
                Scripts subEntry{Attr(sub, "for"), Attr(sub, "id"), {}};
                for (const pugi::xml_node script : sub.children("script"))
                    subEntry.scripts.push_back({Attr(script, "name")});
                groupEntry.scripts.push_back(std::move(subEntry));
            }
            entry.groups.push_back(std::move(groupEntry));
        }
        codeBase->m_kinds.push_back(std::move(entry));
    }
    for (const pugi::xml_node code : root.children("Code")) {
        const bool readable = ReadableContent(code);
        codeBase->m_codes.push_back(
            {Attr(code, "ScriptType"), Attr(code, "CodeType"), Attr(code, "Name"),
             Attr(code, "Language"),
             readable ? QString::fromUtf8(code.first_child().value()) : QString(), readable});
    }
    return codeBase;
}

QString TCodeBase::DefaultCodeFor(const QString& scriptType, const QString& codeType,
                                  const QString& name, const QString& language) const
{
    for (const DefaultCode& code : m_codes) {
        if (code.scriptType != scriptType || code.codeType != codeType || code.name != name ||
            code.language != language)
            continue;
        // The first match decides: when it is unreadable the lookup fails, even if a later
        // duplicate could be read.
        if (!code.readable) {
            throw platform::PlatformError(QStringLiteral("The default code of ") + name + " (" +
                                          language + ") cannot be read.");
        }
        return code.text.trimmed();
    }
    return QString();
}

} // namespace brimvale::appearance
