/*
 * Builds the tree of objects and their output files from the open project, edits its check cells
 * and writes the choices back. Load creates the rows and LoadChecks fills their cells; Toggle and
 * SetColumn then change only the rows, and nothing reaches the engine until Store. Rows hold no
 * pointers to engine objects: objects are found again by name and files by id, so either may
 * disappear in between. An empty cell means "does not apply" in a file row but "mixed" in the
 * Output cell of a group, and much of the logic rests on that difference.
 */
#include "generation/FileSelection.h"

#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPFile.h"
#include "engine/BVPFiles.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "engine/OutputFileSelection.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace brimvale::generation
{

const QString FileSelection::OtherFilesRemark =
    QStringLiteral("Includes all required folders and files other than above table-specific "
                   "pages.");
const QString FileSelection::CustomViewErrorRemark =
    QStringLiteral("Invalid SELECT statement. No pages will be generated for this Custom View.");
const QString FileSelection::ReportErrorRemark =
    QStringLiteral("Source table error. No pages will be generated for this report.");
const QString FileSelection::NoPrimaryKeyRemark =
    QStringLiteral("* NOTE: NO PRIMARY KEY. Only add/list/search page will be generated.");

namespace
{

// The order of this list is the order of the groups in the tree, since Load makes one pass over
// the tables for each kind. A table of a kind not listed here gets no row.
const char* const Kinds[] = {"TABLE", "VIEW", "CUSTOMVIEW", "REPORT", "LINKTABLE"};
const QString OtherFiles = QStringLiteral("Other files");

// Errors change the icon only for custom views and reports. LINKTABLE matches none of the tests
// and ends at Default.
SelectionIcon ObjectIcon(const BVPTable& table)
{
    const QString kind = table.TblType();
    const bool error = !table.TblError().isEmpty();
    if (kind == QLatin1String("TABLE"))
        return SelectionIcon::Table;
    if (kind == QLatin1String("VIEW"))
        return SelectionIcon::View;
    if (kind == QLatin1String("CUSTOMVIEW"))
        return error ? SelectionIcon::CustomViewError : SelectionIcon::CustomView;
    if (kind == QLatin1String("REPORT")) {
        // Tested before the error state, so a custom report keeps the CustomFile icon even when it
        // has an error.
        if (table.TblCustomType().compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0)
            return SelectionIcon::CustomFile;
        return error ? SelectionIcon::ReportError : SelectionIcon::Report;
    }
    return SelectionIcon::Default;
}

// At most one remark is given, and an error takes precedence over a missing primary key.
QString ObjectRemark(const BVPTable& table)
{
    const QString kind = table.TblType();
    const bool error = !table.TblError().isEmpty();
    if (kind == QLatin1String("CUSTOMVIEW") && error)
        return FileSelection::CustomViewErrorRemark;
    if (kind == QLatin1String("REPORT") && error)
        return FileSelection::ReportErrorRemark;
    // Key fields are judged only for a loaded object, so one that is not loaded is not reported as
    // lacking a key. Reports are exempt.
    if (table.TblLoaded() && kind != QLatin1String("REPORT") &&
        table.TblKeyFields().trimmed().isEmpty())
        return FileSelection::NoPrimaryKeyRemark;
    return {};
}

// Leaves both check cells empty; LoadChecks fills them later, finding each file again through the
// id stored here.
void AddFiles(SelectionRow& group, const BVPFiles& files)
{
    for (const BVPFilePtr& file : files.items()) {
        SelectionRow row;
        row.text = file->Caption();
        row.remark = file->OutputName();
        row.id = file->Id();
        row.icon = FileIcon(row.text);
        group.files.push_back(std::move(row));
    }
}

// The object of a row, by name, without making it current.
BVPTablePtr FindObject(const BVPDatabase& db, const QString& name)
{
    return db.Tables()->Find(name);
}

// Finds the engine's files behind a group row: the id "OTHER" stands for the project's own files,
// and any other group is looked up by its text, the table name. Returns null without a project or
// when the table is gone.
BVPFilesPtr FilesOf(const BVP& engine, const SelectionRow& group)
{
    const BVPProjectPtr project = engine.Project();
    if (!project)
        return nullptr;
    if (group.id == QLatin1String("OTHER"))
        return project->Files();
    const BVPTablePtr table = FindObject(*project->Database(), group.text);
    return table ? table->Files() : nullptr;
}

} // namespace

SelectionIcon FileIcon(const QString& caption)
{
    // Tested before the extension, otherwise "copy site.css" would get the Style icon.
    if (caption.startsWith(QLatin1String("copy "), Qt::CaseInsensitive))
        return SelectionIcon::Copy;
    // Only the part after the last dot counts, in lower case: "app.min.JS" gives "js" and the
    // JavaScript icon.
    const QString suffix = QFileInfo(caption).suffix().toLower();
    if (suffix.isEmpty())
        return SelectionIcon::Folder;
    struct Group {
        // Shorter lists are padded with null pointers, which the search below has to skip. Six is
        // the limit for a group, and the image extensions use all of it.
        const char* suffixes[6];
        SelectionIcon icon;
    };
    static const Group groups[] = {
        {{"asp", "php"}, SelectionIcon::Script},
        {{"js", "json"}, SelectionIcon::JavaScript},
        {{"config"}, SelectionIcon::Config},
        {{"css", "scss"}, SelectionIcon::Style},
        {{"gif", "bmp", "jpg", "jpeg", "ico", "png"}, SelectionIcon::Image},
        {{"asa", "asax"}, SelectionIcon::Global},
        {{"txt"}, SelectionIcon::Text},
        {{"aspx"}, SelectionIcon::AspNet},
        {{"vb"}, SelectionIcon::VisualBasic},
        {{"cs"}, SelectionIcon::CSharp},
        {{"cshtml"}, SelectionIcon::Razor},
        {{"csproj", "xproj"}, SelectionIcon::ProjectFile},
        {{"master"}, SelectionIcon::Master},
        {{"mdb", "dbf"}, SelectionIcon::Database},
        {{"xml"}, SelectionIcon::Xml},
        {{"htm", "html"}, SelectionIcon::Html},
    };
    for (const Group& group : groups)
        for (const char* s : group.suffixes)
            if (s && suffix == QLatin1String(s))
                return group.icon;
    return SelectionIcon::Other;
}

void FileSelection::Load(const BVP& engine)
{
    // Cleared before the project is tested, so loading without an open project leaves an empty
    // tree instead of the previous rows.
    m_rows.clear();
    const BVPProjectPtr project = engine.Project();
    if (!project)
        return;
    const BVPDatabase& db = *project->Database();
    for (const char* kind : Kinds) {
        // Table positions in the engine start at 1, hence the inclusive upper bound.
        for (int i = 1; i <= db.TableCount(); ++i) {
            const BVPTablePtr table = db.TableAt(i);
            // An object not marked for generation still gets a row when it has a stored selection,
            // so that earlier choices stay visible and editable.
            if (!table || table->TblType() != QLatin1String(kind) ||
                !(table->TblGen() || !table->SavedOutputFileList().isEmpty()))
                continue;
            SelectionRow row;
            row.text = table->TblName();
            row.id = QStringLiteral("TABLE");
            row.icon = ObjectIcon(*table);
            row.remark = ObjectRemark(*table);
            row.expanded = table->ExpandFileTree();
            AddFiles(row, *table->Files());
            m_rows.push_back(std::move(row));
        }
    }
    SelectionRow other;
    other.text = OtherFiles;
    other.id = QStringLiteral("OTHER");
    other.remark = OtherFilesRemark;
    other.icon = SelectionIcon::Folder;
    other.expanded = project->ExpandFileTree();
    AddFiles(other, *project->Files());
    m_rows.push_back(std::move(other));
    // Has to come last, because it fills the cells of rows that already exist, "Other files"
    // included.
    LoadChecks(engine);
}

void FileSelection::LoadChecks(const BVP& engine)
{
    for (SelectionRow& group : m_rows) {
        const BVPFilesPtr files = FilesOf(engine, group);
        for (SelectionRow& row : group.files) {
            const BVPFilePtr file = files ? files->Item(row.id) : nullptr;
            // A row whose file is no longer found keeps the cells it had.
            if (!file)
                continue;
            row.output = file->Generate() ? CheckTrue : CheckFalse;
            // The cell stays empty when the file has no header/footer option. ParentCheck then
            // does not count it, and Toggle and SetColumn leave it alone.
            row.noHeaderFooter = file->HeaderFooterOption()
                                     ? (file->NoHeaderFooter() ? CheckTrue : CheckFalse)
                                     : QString();
        }
        // Group cells are derived from the file cells, so they are computed after the loop over
        // the files.
        UpdateParentCheck(group, ColOutput);
        UpdateParentCheck(group, ColNoHeaderFooter);
    }
}

// With cells True, True and False the result is empty under Output and "False" under No
// header/footer. Empty cells count on neither side, so True plus empty gives "True", and a group
// without any counted cell gives "False".
QString FileSelection::ParentCheck(const SelectionRow& group, int column)
{
    int yes = 0;
    int no = 0;
    for (const SelectionRow& row : group.files) {
        if (row.cell(column) == CheckTrue)
            ++yes;
        else if (!row.cell(column).isEmpty())
            ++no;
    }
    if (yes == 0)
        return CheckFalse;
    if (no == 0)
        return CheckTrue;
    return column == ColNoHeaderFooter ? CheckFalse : QString();
}

void FileSelection::UpdateParentCheck(SelectionRow& group, int column)
{
    group.cell(column) = ParentCheck(group, column);
}

void FileSelection::Toggle(int group, int file, int column)
{
    // The column is checked because cell() maps everything except ColOutput to the No
    // header/footer cell; a click on the remark column would otherwise change that option.
    if (group < 0 || group >= int(m_rows.size()) ||
        (column != ColOutput && column != ColNoHeaderFooter))
        return;
    SelectionRow& parent = m_rows[size_t(group)];
    if (file >= 0) {
        if (file >= int(parent.files.size()))
            return;
        QString& cell = parent.files[size_t(file)].cell(column);
        if (cell.isEmpty())
            return;
        cell = cell == CheckTrue ? CheckFalse : CheckTrue;
        UpdateParentCheck(parent, column);
        return;
    }
    // A mixed group has an empty cell, which is not "True", so the first click ticks all its files
    // and the next one clears them. An empty file cell, by contrast, never reacts to a click.
    const QString value = parent.cell(column) == CheckTrue ? CheckFalse : CheckTrue;
    parent.cell(column) = value;
    for (SelectionRow& row : parent.files)
        if (!row.cell(column).isEmpty())
            row.cell(column) = value;
}

// Expects ColOutput or ColNoHeaderFooter, since cell() treats any other column as No
// header/footer.
void FileSelection::SetColumn(int column, bool value)
{
    for (SelectionRow& group : m_rows) {
        for (SelectionRow& row : group.files)
            if (!row.cell(column).isEmpty())
                row.cell(column) = value ? CheckTrue : CheckFalse;
        // Recomputed from the files instead of set to the value, so a group in which the option
        // applies to no file stays "False" after Select All.
        UpdateParentCheck(group, column);
    }
}

void FileSelection::SetExpanded(bool expanded)
{
    for (SelectionRow& group : m_rows)
        group.expanded = expanded;
}

bool FileSelection::AnyOutput() const
{
    // Looks at the file rows and not at the group cells, because a mixed group has an empty Output
    // cell although some of its files are ticked.
    for (const SelectionRow& group : m_rows)
        for (const SelectionRow& row : group.files)
            if (row.output == CheckTrue)
                return true;
    return false;
}

void FileSelection::Store(BVP& engine) const
{
    const BVPProjectPtr project = engine.Project();
    if (!project)
        return;
    for (const SelectionRow& group : m_rows) {
        const bool other = group.id == QLatin1String("OTHER");
        const BVPTablePtr table = other ? nullptr : FindObject(*project->Database(), group.text);
        if (!other && !table)
            continue; // removed from the project meanwhile
        const BVPFilesPtr files = other ? project->Files() : table->Files();
        QList<engine::OutputFileChoice> choices;
        for (const SelectionRow& row : group.files) {
            const bool output = row.output == CheckTrue;
            // An empty cell counts as not ticked, so a file without the option is stored with
            // false.
            const bool bare = row.noHeaderFooter == CheckTrue;
            if (const BVPFilePtr file = files->Item(row.id)) {
                file->SetGenerate(output);
                file->SetNoHeaderFooter(bare);
            }
            // The number combines both ticks: 1 for output plus 2 for no header/footer. Output
            // alone gives 1, both give 3, neither gives 0. The entry is added even when the file
            // itself was not found.
            choices.push_back({row.id, (output ? 1 : 0) + (bare ? 2 : 0)});
        }
        const QString list = engine::FormatOutputFileList(choices);
        if (other) {
            project->SetOutputFileList(list);
            // The expansion is written back with the choices, and Load reads it again to restore
            // the open and closed groups.
            project->SetExpandFileTree(group.expanded);
        } else {
            table->SetOutputFileList(list);
            table->SetExpandFileTree(group.expanded);
        }
    }
}

} // namespace brimvale::generation
