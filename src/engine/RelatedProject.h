#pragma once

#include <QString>
#include <vector>

namespace brimvale::engine
{

// The project file of the sibling report product (XML, root "Project"), as far as the menu
// import needs it: the root's name, its Version and ProjID attributes and its menu items
// (/Project/Menus/Menu, attributes named as the members of BVPMenu).
struct RelatedMenuItem {
    QString id; // the item's id in the report project, as written
    QString parentId;
    QString text;
    QString url;
    QString iconClass;
    bool group = false;
    bool show = true;
    qint64 displayOrder = 0;
    qint64 anonymous = 8;
};

struct RelatedProjectFile {
    QString rootName;
    QString version;
    QString projectId; // ProjID as written; may be empty
    std::vector<RelatedMenuItem> menus;
};

// A table of the report project (/Project/Database/Table): its TblName and whether its
// TblUserLevelPriv is "1" (it appears on the report product's permission setup page).
struct RelatedTable {
    QString name;
    bool userLevelPriv = false;
};

// The report product in messages.
inline constexpr const char* RelatedProgramName = "Tarnwick";
// The id of a report project without a ProjID of its own.
inline constexpr const char* DefaultRelatedProjectId = "TarnwickReports";
// The oldest report-project version whose menu can be imported.
inline constexpr int RequiredRelatedVersion = 10;

// Reads the file. False with `error` when it cannot be read or is not well-formed XML; the
// root and version are read as they are (the caller decides whether they suit).
bool ReadRelatedProject(const QString& path, RelatedProjectFile& out, QString& error);

// The tables of the report project in document order. False with `error` when the file cannot
// be read or is not well-formed XML.
bool ReadRelatedTables(const QString& path, std::vector<RelatedTable>& out, QString& error);

// Sets TblUserLevelPriv of the tables, by their position in document order, to "1" or "0" and
// saves the file through a temporary file; everything else in it stays as it was. False with
// `error` when the file cannot be read, parsed or written (the file is then unchanged).
bool WriteRelatedTableFlags(const QString& path, const std::vector<bool>& flags, QString& error);

// The id imported items carry: ProjID, or DefaultRelatedProjectId when it is empty.
QString RelatedProjectId(const RelatedProjectFile& file);

// Why the file cannot be imported (the root is not exactly "Project", the leading whole
// number of Version is below RequiredRelatedVersion); empty when it can. `program` names the
// report product in the version message.
QString RelatedProjectRefusal(const RelatedProjectFile& file, const QString& program);

} // namespace brimvale::engine
