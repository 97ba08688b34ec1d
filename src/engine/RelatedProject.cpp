/*
 * Moves data between a report project's XML file and plain structs, in both directions. Both
 * readers and the flag writer begin with loadDocument, which turns an open or parse failure into
 * false plus a message. The table reader and the flag writer run the same XPath query, so a
 * table's position is what ties a flag to it; the file must not gain, lose or reorder tables
 * between the two calls. ReadRelatedProject accepts whatever root it finds, so a caller asks
 * RelatedProjectRefusal before using the menu items.
 */
#include "engine/RelatedProject.h"

#include "platform/Numbers.h"

#include <QFile>
#include <QSaveFile>
#include <pugixml.hpp>

#include <sstream>

namespace brimvale::engine
{

namespace
{

// A missing attribute reads as empty text, because pugixml answers with a null attribute whose
// value is "".
QString attr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

bool flag(const pugi::xml_node& node, const char* name, bool fallback)
{
    // The fallback stands in for a missing attribute, not for an empty one, whose text still goes
    // through TextToBool.
    const pugi::xml_attribute a = node.attribute(name);
    return a ? platform::TextToBool(QString::fromUtf8(a.value()).trimmed()) : fallback;
}

qint64 number(const pugi::xml_node& node, const char* name, qint64 fallback)
{
    bool ok = false;
    // The conversion fails on empty text, on other characters and on overflow, so a missing
    // attribute, "abc" and a number too large for 64 bits end up as the fallback.
    const qint64 value = attr(node, name).trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

bool loadDocument(const QString& path, pugi::xml_document& doc, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    // load_buffer copies the bytes, so the document stays valid after data is gone.
    const pugi::xml_parse_result parsed = doc.load_buffer(
        data.constData(), size_t(data.size()), pugi::parse_default | pugi::parse_declaration);
    if (!parsed) {
        error = QStringLiteral("\"%1\" is not well-formed XML: %2 (offset %3).")
                    .arg(path, QString::fromUtf8(parsed.description()))
                    .arg(qint64(parsed.offset));
        return false;
    }
    return true;
}

pugi::xpath_node_set tableNodes(const pugi::xml_document& doc)
{
    return doc.select_nodes("/Project/Database/Table");
}

} // namespace

bool ReadRelatedTables(const QString& path, std::vector<RelatedTable>& out, QString& error)
{
    // Cleared before loading, so a failed read leaves no tables of an earlier file behind.
    out.clear();
    pugi::xml_document doc;
    if (!loadDocument(path, doc, error))
        return false;
    for (const pugi::xpath_node& node : tableNodes(doc))
        out.push_back({attr(node.node(), "TblName"),
                       attr(node.node(), "TblUserLevelPriv").trimmed() == QLatin1String("1")});
    return true;
}

bool WriteRelatedTableFlags(const QString& path, const std::vector<bool>& flags, QString& error)
{
    pugi::xml_document doc;
    if (!loadDocument(path, doc, error))
        return false;
    size_t i = 0;
    for (const pugi::xpath_node& node : tableNodes(doc)) {
        // With fewer flags than tables, the remaining tables keep their attribute; surplus flags
        // are ignored.
        if (i >= flags.size())
            break;
        pugi::xml_node table = node.node();
        pugi::xml_attribute a = table.attribute("TblUserLevelPriv");
        if (!a)
            a = table.append_attribute("TblUserLevelPriv");
        a.set_value(flags[i++] ? "1" : "0");
    }
    std::ostringstream text;
    doc.save(text, "  ", pugi::format_default | pugi::format_no_declaration);
    const std::string bytes = text.str();
    // QSaveFile replaces the target at commit(). A failed open or a short write skips the commit,
    // and the temporary file is dropped.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit()) {
        error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool ReadRelatedProject(const QString& path, RelatedProjectFile& out, QString& error)
{
    out = {};
    pugi::xml_document doc;
    if (!loadDocument(path, doc, error))
        return false;
    const pugi::xml_node root = doc.document_element();
    out.rootName = QString::fromUtf8(root.name());
    out.version = attr(root, "Version");
    out.projectId = attr(root, "ProjID");
    // Without a Menus element the child lookup gives a null node with no children, so the list
    // stays empty and the read still succeeds.
    for (const pugi::xml_node& node : root.child("Menus").children("Menu")) {
        RelatedMenuItem item;
        item.id = attr(node, "Id").trimmed();
        item.parentId = attr(node, "ParentId").trimmed();
        item.text = attr(node, "Text");
        item.url = attr(node, "Url");
        item.iconClass = attr(node, "IconClass");
        item.group = flag(node, "Group", false);
        item.show = flag(node, "Show", true);
        item.displayOrder = number(node, "DisplayOrder", 0);
        item.anonymous = number(node, "Anonymous", 8);
        out.menus.push_back(std::move(item));
    }
    return true;
}

QString RelatedProjectId(const RelatedProjectFile& file)
{
    return file.projectId.isEmpty() ? QString::fromLatin1(DefaultRelatedProjectId) : file.projectId;
}

QString RelatedProjectRefusal(const RelatedProjectFile& file, const QString& program)
{
    // The root is judged before the version, so a foreign file gets this message whatever its
    // Version says.
    if (file.rootName != QLatin1String("Project"))
        return QStringLiteral("Unknown file.");
    if (platform::LeadingInt(file.version) < RequiredRelatedVersion)
        return program + QLatin1Char(' ') + QString::number(RequiredRelatedVersion) +
               QStringLiteral(".0 project (or later) is required.");
    return {};
}

} // namespace brimvale::engine
