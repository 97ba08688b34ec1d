/*
 * Writes the project's phrases to an XML file and reads such a file back. Export walks the phrase
 * map and turns each key and its text into one "phrase" element; import parses those elements into
 * a list and then stores them through the setter for their kind. Both need an open project and
 * clear the engine's last error before doing any file work. An import merges into what is there:
 * phrases that the file does not name stay as they are.
 */
#include "engine/BVP.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>
#include <sstream>
#include <vector>

#include <pugixml.hpp>

namespace
{

// The export writes this root name and the import compares against it, so changing it makes files
// exported earlier unreadable here.
constexpr const char* RootName = "brimvale-phrases";

// Appends without looking for an attribute of the same name, so call it once per name and node.
// The temporary UTF-8 array may end with the statement because pugixml copies the value.
void SetAttribute(pugi::xml_node node, const char* name, const QString& value)
{
    node.append_attribute(name).set_value(value.toUtf8().constData());
}

// A missing attribute reads as the empty text and is no error.
QString Attribute(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// One entry of the file, held back until every entry has been checked.
struct Phrase {
    BVPLanguage::Kind kind;
    QString lang, owner, field, id, text;
};

} // namespace

bool BVP::ExportLanguage(const QString& fileName)
{
    BVPProject& project = requireProject("ExportLanguage");
    m_engine->lastError.clear();
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(RootName);
    root.append_attribute("version").set_value("1");
    // The map is sorted by its key, so the output order is stable: by kind, then phrase id,
    // language, owner and field.
    for (const auto& [key, text] : project.Language()->phrases()) {
        pugi::xml_node node = root.append_child("phrase");
        // The key holds the kind as a number. The file gets its name instead, so that the enum's
        // numbering does not become part of the format.
        node.append_attribute("kind").set_value(
            BVPLanguage::KindName(BVPLanguage::Kind(std::get<0>(key))));
        // The tuple indexes do not follow the attribute order: index 1 is the phrase id, 2 the
        // language, 3 the owner and 4 the field.
        SetAttribute(node, "lang", std::get<2>(key));
        SetAttribute(node, "owner", std::get<3>(key));
        SetAttribute(node, "field", std::get<4>(key));
        SetAttribute(node, "id", std::get<1>(key));
        SetAttribute(node, "text", text);
    }
    std::ostringstream stream;
    document.save(stream, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string data = stream.str();
    // QSaveFile replaces the target only in commit(), so a failed open, write or commit leaves an
    // existing file as it was.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(data.data(), qint64(data.size())) != qint64(data.size()) || !out.commit())
        return fail(QStringLiteral("Cannot write the phrases to \"%1\": %2")
                        .arg(fileName, out.errorString()));
    return true;
}

bool BVP::ImportLanguage(const QString& fileName)
{
    BVPProject& project = requireProject("ImportLanguage");
    m_engine->lastError.clear();
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read \"%1\": %2").arg(fileName, in.errorString()));
    const QByteArray data = in.readAll();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(data.constData(), data.size());
    if (!parsed)
        return fail(QStringLiteral("\"%1\" is not well-formed XML: %2")
                        .arg(fileName, QString::fromUtf8(parsed.description())));
    const pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), RootName) != 0)
        return fail(QStringLiteral("\"%1\" is not a phrase file.").arg(fileName));
    // Read everything first: a file with one bad entry changes nothing.
    std::vector<Phrase> phrases;
    // Only direct children named "phrase" are read; other elements are skipped without an error.
    for (const pugi::xml_node& node : root.children("phrase")) {
        Phrase phrase{};
        if (!BVPLanguage::KindOfName(node.attribute("kind").value(), phrase.kind))
            return fail(QStringLiteral("\"%1\" holds a phrase of the unknown kind \"%2\".")
                            .arg(fileName, Attribute(node, "kind")));
        phrase.lang = Attribute(node, "lang");
        phrase.owner = Attribute(node, "owner");
        phrase.field = Attribute(node, "field");
        phrase.id = Attribute(node, "id");
        phrase.text = Attribute(node, "text");
        phrases.push_back(std::move(phrase));
    }
    BVPLanguage& language = *project.Language();
    // Entries are stored in file order, so the later of two entries for the same phrase decides.
    for (const Phrase& p : phrases) {
        switch (p.kind) {
        case BVPLanguage::Kind::Table:
            language.SetTablePhrase(p.lang, p.owner, p.id, p.text);
            break;
        case BVPLanguage::Kind::Field:
            language.SetFieldPhrase(p.lang, p.owner, p.field, p.id, p.text);
            break;
        // Project phrases have no owner, so that attribute is read but not used here; the field
        // counts for field phrases alone.
        case BVPLanguage::Kind::Project:
            language.SetProjectPhrase(p.lang, p.id, p.text);
            break;
        case BVPLanguage::Kind::Menu:
            language.SetMenuPhrase(p.lang, p.owner, p.id, p.text);
            break;
        }
    }
    return true;
}
