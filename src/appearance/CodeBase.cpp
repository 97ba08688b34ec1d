#include "appearance/CodeBase.h"

#include "platform/PlatformError.h"

#include <pugixml.hpp>

namespace brimvale::appearance
{

namespace
{

QString Attr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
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
        codeBase->m_codes.push_back({Attr(code, "ScriptType"), Attr(code, "CodeType"),
                                     Attr(code, "Name"), Attr(code, "Language"),
                                     QString::fromUtf8(code.text().get())});
    }
    return codeBase;
}

} // namespace brimvale::appearance
