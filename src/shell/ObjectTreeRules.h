#pragma once

#include "shell/ObjectKindList.h"

#include <QString>
#include <QStringList>

#include <span>
#include <utility>
#include <vector>

class BVPTable;

namespace brimvale::shell
{

// Indexes into the image list the object tree, the table grid and the status bar share.
namespace tree_image
{
constexpr int Database = 4;
constexpr int Field = 8;
constexpr int KeyField = 38;
constexpr int Table = 20;
constexpr int View = 27;
constexpr int CustomView = 71;
constexpr int CustomViewError = 79;
constexpr int Report = 69;
constexpr int ReportError = 78;
constexpr int CustomFile = 120;
constexpr int LinkTable = 122;
} // namespace tree_image

// State images of object nodes: generated / not generated, and the two while the mouse is
// over the check box.
namespace tree_state
{
constexpr int Generated = 1;
constexpr int NotGenerated = 2;
constexpr int GeneratedHot = 4;
constexpr int NotGeneratedHot = 5;
} // namespace tree_state

// One category of the tree: its text, its image and the kind of the objects under it.
struct TreeCategory {
    const char* text;
    int image;
    ObjectKind kind;
};

// What the database label is made of.
struct DatabaseLabelSource {
    QString databaseType;     // BVPDatabase::DatabaseType
    QString physicalPath;     // BVPDatabase::PhysicalPath
    QString connectionString; // BVPDatabase::ConnectionString
    QString databaseName;     // BVPDatabase::DatabaseName
    QString schema;           // BVPDatabase::Schema
    QString databaseNameBox;  // the database page's database-name box (cbDbName)
    QString schemaBox;        // the database page's schema box (cbSchema)
};

// The rules of the object tree and the table grid's object rows, apart from any widget:
// categories and their order, images, the database label, the texts of an object's grid row,
// the sort text and the group rows' check texts.
class ObjectTreeRules
{
public:
    // The six categories in tree order.
    static std::span<const TreeCategory> Categories();
    // The category of a kind (0-5); -1 for ObjectKind::None.
    static int CategoryIndex(ObjectKind kind);
    // The category with that text, ignoring letter case; -1 when none.
    static int CategoryIndex(const QString& text);

    // The kind the object shows in the tree (ObjectKind::None: it gets no node).
    static ObjectKind KindOf(const BVPTable& table);
    // The image of an object of that kind; custom views and reports show an error image when
    // tblError is not empty.
    static int ObjectImage(ObjectKind kind, const QString& tblError);
    static int ObjectImage(const BVPTable& table);
    static int FieldImage(bool primaryKey)
    {
        return primaryKey ? tree_image::KeyField : tree_image::Field;
    }
    static int StateImage(bool generated)
    {
        return generated ? tree_state::Generated : tree_state::NotGenerated;
    }

    // The label of the tree's root: the file name for a file database ("ACCESS", "SQLITE"),
    // the connection string for "CONNECTIONSTRING", the database page's database-name box for
    // SQL Server, MySQL and PostgreSQL, its schema box for Oracle (the engine's value when the
    // box is empty), else the database name. A password in it is always masked.
    static QString DatabaseLabel(const DatabaseLabelSource& source);

    // "True" / "False".
    static QString BoolText(bool value)
    {
        return value ? QStringLiteral("True") : QStringLiteral("False");
    }

    // The object's sort text: for sort levels 1 to 6, the fields of that level in field order,
    // each as quoteStart + name (quoteEnd doubled) + quoteEnd + " " + FldSortType, joined by
    // ", ". Empty when no field is sorted.
    static QString SortText(const BVPTable& table, const QString& quoteStart,
                            const QString& quoteEnd);

    // One column of an object's table-grid row: its name and how its text is read. `report`
    // is true for reports and custom files, which show "False" in every page, search and modal
    // column.
    struct GridRowColumn {
        const char* name;
        QString (*text)(const BVPTable& table, bool report, const QString& sortText);
    };
    static std::span<const GridRowColumn> GridRowColumns();
    static bool IsReportRow(const BVPTable& table);
    // The cell texts of an object's table-grid row, by column name.
    static std::vector<std::pair<const char*, QString>> GridRowTexts(const BVPTable& table,
                                                                     const QString& sortText);

    // Whether a selected object node is a view (Object Properties applies): its category is
    // "Custom Views" or "Views", it shows a report's error image, or it is disabled.
    static bool IsViewNode(const QString& parentText, int image, bool disabled);
};

} // namespace brimvale::shell
