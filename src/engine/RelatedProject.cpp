#include "engine/RelatedProject.h"

#include "platform/Numbers.h"

#include <QFile>
#include <pugixml.hpp>

namespace brimvale::engine
{

namespace
{

QString attr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

bool flag(const pugi::xml_node& node, const char* name, bool fallback)
{
    const pugi::xml_attribute a = node.attribute(name);
    return a ? platform::TextToBool(QString::fromUtf8(a.value()).trimmed()) : fallback;
}

qint64 number(const pugi::xml_node& node, const char* name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = attr(node, name).trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

bool ReadRelatedProject(const QString& path, RelatedProjectFile& out, QString& error)
{
    out = {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(data.constData(), size_t(data.size()));
    if (!parsed) {
        error = QStringLiteral("\"%1\" is not well-formed XML: %2 (offset %3).")
                    .arg(path, QString::fromUtf8(parsed.description()))
                    .arg(qint64(parsed.offset));
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    out.rootName = QString::fromUtf8(root.name());
    out.version = attr(root, "Version");
    out.projectId = attr(root, "ProjID");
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
    if (file.rootName != QLatin1String("Project"))
        return QStringLiteral("Unknown file.");
    if (platform::LeadingInt(file.version) < platform::LeadingInt(QStringLiteral("10.0.0")))
        return program + QLatin1Char(' ') + QString::number(RequiredRelatedVersion) +
               QStringLiteral(".0 project (or later) is required.");
    return {};
}

} // namespace brimvale::engine
