#pragma once

#include "engine/BVPFwd.h"

#include <QString>

#include <vector>

namespace brimvale::generation
{

// The icon of a row of the file-selection tree.
enum class SelectionIcon {
    Default, // the tree's own (linked tables)
    Table,
    View,
    CustomView,
    CustomViewError,
    Report,
    ReportError,
    CustomFile,
    Folder,     // "Other files", and a file caption without extension
    Script,     // .asp, .php
    JavaScript, // .js, .json
    Config,
    Style,  // .css, .scss
    Image,  // .gif, .bmp, .jpg, .jpeg, .ico, .png
    Global, // .asa, .asax
    Text,
    AspNet, // .aspx
    VisualBasic,
    CSharp,
    Razor,
    ProjectFile, // .csproj, .xproj
    Master,
    Database, // .mdb, .dbf
    Xml,
    Html, // .htm, .html
    Copy, // a caption starting with "copy "
    Other // any other extension: the system's icon for it
};

// The icon of a file row by its caption.
SelectionIcon FileIcon(const QString& caption);

// The check texts of the two columns: "True", "False", or empty (the option does not apply; in
// the Output column of a group, the grey mixed state).
inline const QString CheckTrue = QStringLiteral("True");
inline const QString CheckFalse = QStringLiteral("False");

// The columns of the tree.
enum SelectionColumn {
    ColFile = 0,
    ColOutput = 1,
    ColNoHeaderFooter = 2,
    ColRemark = 3,
    ColId = 4
};

struct SelectionRow {
    QString text;           // column 0
    QString output;         // column 1
    QString noHeaderFooter; // column 2
    QString remark;         // column 3
    QString id;             // column 4: "TABLE", "OTHER" or the file's id
    SelectionIcon icon = SelectionIcon::Default;
    bool expanded = false;
    std::vector<SelectionRow> files; // the file rows of an object or of "Other files"

    QString& cell(int column) { return column == ColOutput ? output : noHeaderFooter; }
    const QString& cell(int column) const { return column == ColOutput ? output : noHeaderFooter; }
};

// What the file-selection dialog shows and edits, without the widgets: the objects that take
// part in a generation with their output files, then "Other files", read from the engine
// and written back into the project when the dialog closes. It never changes the engine's
// current table.
class FileSelection
{
public:
    // The rows of the open project (FormShow): objects of kind TABLE, VIEW, CUSTOMVIEW, REPORT,
    // LINKTABLE, each kind in the engine's order, that are marked for generation or have a
    // stored selection; their remarks; then "Other files"; then the check values (LoadChecks).
    void Load(const BVP& engine);
    // The check cells from the engine's files, and the group cells from their files.
    void LoadChecks(const BVP& engine);

    std::vector<SelectionRow>& Rows() { return m_rows; }
    const std::vector<SelectionRow>& Rows() const { return m_rows; }

    // A group cell from its files' cells that are not empty: all "True" gives "True", all
    // "False" (or none) "False", a mixture "False" under No header/footer and the mixed state
    // (empty) under Output.
    static QString ParentCheck(const SelectionRow& group, int column);
    void UpdateParentCheck(SelectionRow& group, int column);

    // A click on a check cell: the row's cell becomes "True" unless it was "True" (an empty
    // file cell is left alone); a group passes the value to its files with a non-empty cell;
    // the group of a file row is updated. file -1 is the group row itself.
    void Toggle(int group, int file, int column);
    // Select All / Unselect All of a column: every non-empty cell of every row.
    void SetColumn(int column, bool value);
    void SetExpanded(bool expanded);

    // Whether some file row anywhere has Output "True".
    bool AnyOutput() const;

    // Writes the ticks into the engine's files, the stored selections ("id=n" entries) into
    // OutputFileList and the expansion into ExpandFileTree, of each object and of the project.
    // An object that is no longer in the project is skipped.
    void Store(BVP& engine) const;

    // The remarks of object rows.
    static const QString OtherFilesRemark;
    static const QString CustomViewErrorRemark;
    static const QString ReportErrorRemark;
    static const QString NoPrimaryKeyRemark;

private:
    std::vector<SelectionRow> m_rows;
};

} // namespace brimvale::generation
