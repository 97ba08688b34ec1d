/*
 * Shows the current table's paging, export and page options in a property grid and writes each
 * edit straight back to the engine. The rows are built once from a static table; ShowTableOptions
 * then fills them from the table, with m_filling set so that the change handler ignores its own
 * fill. An edit passes through the Editing veto and the Validate message before the change handler
 * stores it by row name. While the table uses the global settings, the option categories are
 * disabled and collapsed. The toggle methods at the end write single options without going through
 * the grid.
 */
#include "configuration/TableOptionsPanel.h"

#include "configuration/FieldRules.h"
#include "configuration/PageOptionRules.h"
#include "configuration/TableSettingsPage.h"
#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/PropertyGrid.h"

#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::configuration
{

using platform::PropertyGrid;
using platform::PropertyGridRow;
using platform::PropertyKind;

namespace
{

// Message ids of the silenceable notes (the shell knows their texts).
constexpr int SelectedRecordsNeedsKeyId = 40;
constexpr int PdfExtensionNeededId = 41;

// One grid row. A category entry sets category and leaves name null; other entries do the reverse.
struct RowDef {
    const char* category; // non-null: a category row
    const char* name;
    PropertyKind kind;
    const char* caption;
    const char* hint;
};

using K = PropertyKind;
// Order matters: a row goes under the nearest category entry above it. The first entry has none
// above it and stays outside the categories, so disabling them leaves the "Use global settings"
// box usable.
constexpr RowDef Rows[] = {
    {nullptr, "vgrTableOptionsUseGlobal", K::Check, "Use global settings", nullptr},
    {"vgrPaging", nullptr, K::Category, "Paging", nullptr},
    {nullptr, "vgrPagerStyle", K::FixedList, "Paging section style", nullptr},
    {nullptr, "vgrTopPager", K::Check, "Paging section at top", nullptr},
    {nullptr, "vgrBottomPager", K::Check, "Paging section at bottom", nullptr},
    {"vgrExport", nullptr, K::Category, "Export", nullptr},
    {nullptr, "vgrExportPrint", K::Check, "Print", nullptr},
    {nullptr, "vgrExportCSV", K::Check, "CSV", nullptr},
    {nullptr, "vgrExportHTML", K::Check, "HTML", nullptr},
    {nullptr, "vgrExportExcel", K::Check, "Excel", nullptr},
    {nullptr, "vgrExportWord", K::Check, "Word", nullptr},
    {nullptr, "vgrExportXML", K::Check, "XML", nullptr},
    {nullptr, "vgrExportPDF", K::Check, "PDF", nullptr},
    {nullptr, "vgrExportEmail", K::Check, "Email", nullptr},
    {nullptr, "vgrExportOptionBtnDropdown", K::Check, "Use button dropdown", nullptr},
    {"vgrListPageOptions", nullptr, K::Category, "List Page", nullptr},
    {nullptr, "vgrRecPerPage", K::Spin, "Records per page", nullptr},
    {nullptr, "vgrPageSizes", K::Text, "Selectable page sizes",
     "Specify the selectable page sizes as comma separated values (e.g. 10,20,50,100)"},
    {nullptr, "vgrLinksOnLeft", K::Check, "Links on left side", nullptr},
    {nullptr, "vgrLinkButton", K::Check, "Use buttons as links", nullptr},
    {nullptr, "vgrListOptionBtnDropdown", K::Check, "Use button dropdown for links", nullptr},
    {nullptr, "vgrPagerBtnDropdown", K::Check, "Use button dropdown in paging section", nullptr},
    {nullptr, "vgrMultiDelete", K::Check, "Multiple delete", "Delete multiple records at one time"},
    {nullptr, "vgrSortType", K::FixedList, "Sort type", nullptr},
    {nullptr, "vgrMultiColumn", K::EditableList, "Multiple column",
     "Show multiple records per row"},
    {nullptr, "vgrListPageExport", K::Check, "Export", nullptr},
    {nullptr, "vgrExportType", K::FixedList, "Export type", nullptr},
    {"vgrViewPageOptions", nullptr, K::Category, "View Page", nullptr},
    {nullptr, "vgrViewPagePager", K::Check, "Paging section", "Enable paging section in View page"},
    {nullptr, "vgrViewPageExport", K::Check, "Export", "Enable export in View page"},
    {"vgrEditPageOptions", nullptr, K::Category, "Edit Page", nullptr},
    {nullptr, "vgrEditPagePager", K::Check, "Paging section", nullptr},
};

// Check rows and the engine member each shows and writes.
struct CheckRow {
    const char* row;
    const char* property;
};
// The names must match those in Rows, and the second column is passed to GetProperty and
// SetProperty. The "Use global settings" box is left out because changing it takes more steps than
// storing a flag.
constexpr CheckRow CheckRows[] = {
    {"vgrTopPager", "TblTopPager"},
    {"vgrBottomPager", "TblBottomPager"},
    {"vgrExportPrint", "TblExportPrint"},
    {"vgrExportCSV", "TblExportCSV"},
    {"vgrExportHTML", "TblExportHTML"},
    {"vgrExportExcel", "TblExportExcel"},
    {"vgrExportWord", "TblExportWord"},
    {"vgrExportXML", "TblExportXML"},
    {"vgrExportPDF", "TblExportPDF"},
    {"vgrExportEmail", "TblExportEmail"},
    {"vgrExportOptionBtnDropdown", "TblExportOptionBtnDropdown"},
    {"vgrLinksOnLeft", "TblLinksOnLeft"},
    {"vgrLinkButton", "TblLinkButton"},
    {"vgrListOptionBtnDropdown", "TblListOptionBtnDropdown"},
    {"vgrPagerBtnDropdown", "TblPagerBtnDropdown"},
    {"vgrMultiDelete", "TblMultiDelete"},
    {"vgrListPageExport", "TblListPageExport"},
    {"vgrViewPagePager", "TblViewPagePager"},
    {"vgrViewPageExport", "TblViewPageExport"},
    {"vgrEditPagePager", "TblEditPagePager"},
};

const char* const OptionCategories[] = {"vgrPaging", "vgrExport", "vgrListPageOptions",
                                        "vgrViewPageOptions", "vgrEditPageOptions"};

bool IsCheckRow(const PropertyGridRow* row)
{
    return row->Kind() == PropertyKind::Check || row->Kind() == PropertyKind::Check3;
}

} // namespace

TableOptionsPanel::TableOptionsPanel(QWidget* parent) : QWidget(parent), m_grid(new PropertyGrid)
{
    setObjectName("TableOptionsPanel");
    m_grid->setObjectName("vgTableOptions");
    // The rows are built before the signals are connected, so setting them up cannot reach the
    // handlers.
    BuildRows();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // The captions leave room for the values in a narrow dock.
    m_grid->Tree()->setColumnWidth(0, 160);

    // The Editing and Validate handlers answer through a bool reference, so they must run
    // directly, before the signal returns.
    connect(m_grid, &PropertyGrid::Editing, this,
            [this](PropertyGridRow* row, bool& allow) { vgTableOptionsEditing(row, allow); });
    connect(m_grid, &PropertyGrid::ValueChanged, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { vgTableOptionsEditValueChanged(row); }));
    connect(m_grid, &PropertyGrid::Validate, this,
            [this](PropertyGridRow* row, const QString& text, bool& accept) {
                vgTableOptionsValidate(row, text, accept);
            });
    // Disabled until ShowTableOptions finds a table to edit.
    TableSettingsPage::SetGridEnabled(m_grid, false);
}

void TableOptionsPanel::BuildRows()
{
    PropertyGridRow* category = nullptr;
    for (const RowDef& def : Rows) {
        if (def.category) {
            // Becomes the parent of the entries that follow, up to the next category.
            category = m_grid->AddCategory(def.category, tr(def.caption));
            continue;
        }
        PropertyGridRow* row = m_grid->AddRow(category, def.name, def.kind, tr(def.caption));
        if (def.hint)
            row->SetHint(tr(def.hint));
    }
    // The lists can be set only now that the rows exist. Their captions are converted to and from
    // engine values when rows are filled and edited.
    Row("vgrPagerStyle")->SetItems(PagerStyleCaptions());
    Row("vgrSortType")->SetItems(SortTypeCaptions());
    Row("vgrExportType")->SetItems(ExportTypeCaptions());
    Row("vgrMultiColumn")->SetItems(RecordsPerRowChoices());
    // From -1 up to the largest 32-bit signed integer.
    Row("vgrRecPerPage")->SetRange(-1, 2147483647);
}

PropertyGridRow* TableOptionsPanel::Row(const QString& name) const
{
    return m_grid->Row(name);
}

BVPTablePtr TableOptionsPanel::CurrentTable() const
{
    return m_context.currentTable ? m_context.currentTable() : nullptr;
}

BVPProjectPtr TableOptionsPanel::Project() const
{
    const BVPPtr engine = m_context.engine ? m_context.engine() : nullptr;
    return engine ? engine->Project() : nullptr;
}

void TableOptionsPanel::ShowTableOptions()
{
    const BVPTablePtr table = CurrentTable();
    const bool customFile = table && table->TblCustomType() == QLatin1String("custom");
    // A custom-file table has its values filled in below, but in a disabled grid.
    TableSettingsPage::SetGridEnabled(m_grid, table && !customFile);
    // Without a table the rows keep their last values, disabled.
    if (!table)
        return;
    // Without this flag the fill would be taken for user edits: values would be written back, and
    // a ticked PDF row would raise its note.
    m_filling = true;
    m_grid->BeginUpdate();
    // Runs on an exception too, so the grid cannot stay suspended nor the handler muted. The
    // update ends before the flag is cleared, so a change signalled by EndUpdate is still ignored.
    const auto resume = qScopeGuard([this] {
        m_grid->EndUpdate();
        m_filling = false;
    });
    Row("vgrRecPerPage")->SetValue(int(table->TblRecPerPage()));
    Row("vgrPageSizes")->SetValue(table->TblPageSizes());
    Row("vgrPagerStyle")->SetValue(PagerStyleToCaption(table->TblPagerStyle()));
    Row("vgrMultiColumn")->SetValue(QString::number(table->TblMultiColumn()));
    Row("vgrSortType")->SetValue(SortTypeToCaption(table->TblSortType()));
    // A report has no HTML, XML or CSV export: the rows show no value and cannot be ticked.
    const bool report = table->TblType() == QLatin1String("REPORT");
    for (const CheckRow& check : CheckRows) {
        // A null value, unlike false, is what vgTableOptionsEditing recognises to refuse the edit.
        Row(QLatin1String(check.row))
            ->SetValue(report && IsReportlessExport(check.property)
                           ? QVariant()
                           : table->GetProperty(QLatin1String(check.property)));
    }
    Row("vgrExportType")->SetValue(ExportTypeToCaption(table->TblExportType()));
    Row("vgrTableOptionsUseGlobal")->SetValue(table->TblOptionsUseGlobal());
    // Categories follow the inverse of the flag: with global settings on, all five are disabled.
    EnableCategories(!table->TblOptionsUseGlobal());
}

void TableOptionsPanel::EnableCategories(bool enabled)
{
    for (const char* name : OptionCategories)
        SetRowEnabled(Row(QLatin1String(name)), enabled);
}

// Applies the state to a row and what lies under it. Nested categories recurse, so their own rows
// and expansion follow; plain child rows are set directly. A null row is ignored.
void TableOptionsPanel::SetRowEnabled(PropertyGridRow* row, bool enabled)
{
    if (!row)
        return;
    row->SetEnabled(enabled);
    // Read-only is set on value rows alone, as a category has no value to edit.
    if (!row->IsCategory())
        row->SetReadOnly(!enabled);
    for (PropertyGridRow* child : m_grid->ChildRows(row)) {
        if (child->IsCategory()) {
            SetRowEnabled(child, enabled);
            continue;
        }
        child->SetEnabled(enabled);
        child->SetReadOnly(!enabled);
    }
    // Enabling opens the category and disabling closes it, whatever the user had expanded.
    if (row->IsCategory())
        row->SetExpanded(enabled);
}

// False when there is no table or no project to compare. The qualified name is needed because the
// member of the same name hides the free function.
bool TableOptionsPanel::TableOptionsEqualGlobal() const
{
    const BVPTablePtr table = CurrentTable();
    const BVPProjectPtr project = Project();
    return table && project && configuration::TableOptionsEqualGlobal(*table, *project);
}

void TableOptionsPanel::vgTableOptionsEditing(PropertyGridRow* row, bool& allow)
{
    // Stops the edit of export boxes that a report leaves without a value.
    if (IsCheckRow(row) && row->Value().isNull())
        allow = false;
}

void TableOptionsPanel::vgTableOptionsValidate(PropertyGridRow* row, const QString& text,
                                               bool& accept)
{
    // The grid has already refused the text when accept arrives false; this adds the message and
    // leaves the verdict unchanged.
    if (row->objectName() == QLatin1String("vgrRecPerPage") && !accept)
        ShowError(NotAnIntegerText(text));
}

// Stores one edited row in the engine. Rows with a conversion or side effects have their own
// branch; the rest are looked up in CheckRows.
void TableOptionsPanel::vgTableOptionsEditValueChanged(PropertyGridRow* row)
{
    const BVPTablePtr table = CurrentTable();
    // Ignores the changes made by ShowTableOptions and edits made without a table.
    if (m_filling || !table)
        return;
    const QString name = row->objectName();
    const QString text = row->Text();
    if (name == QLatin1String("vgrPageSizes")) {
        table->SetTblPageSizes(NormalizePageSizes(text));
    } else if (name == QLatin1String("vgrRecPerPage")) {
        table->SetTblRecPerPage(row->Value().toLongLong());
    } else if (name == QLatin1String("vgrPagerStyle")) {
        // A caption that matches no style leaves the engine's value as it was.
        if (const std::optional<int> style = CaptionToPagerStyle(text))
            table->SetTblPagerStyle(*style);
    } else if (name == QLatin1String("vgrMultiColumn")) {
        bool ok = false;
        // The list also accepts typed text: " 3 " is stored as 3, while "abc" shows the error and
        // returns with the engine unchanged.
        const int columns = text.trimmed().toInt(&ok);
        if (!ok) {
            ShowError(NotAnIntegerText(text));
            return;
        }
        table->SetTblMultiColumn(columns);
    } else if (name == QLatin1String("vgrSortType")) {
        table->SetTblSortType(CaptionToSortType(text));
    } else if (name == QLatin1String("vgrExportType")) {
        QString type = CaptionToExportType(text);
        // Exporting selected records is refused for a table that CanExportSelected rejects. The
        // choice falls back to PAGE, even when there is no callback to show the warning.
        if (type == QLatin1String("SELECTED") && !CanExportSelected(*table)) {
            if (m_context.showAgainMessage)
                m_context.showAgainMessage(SelectedRecordsNeedsKeyId, MsgDlgType::Warning,
                                           QString());
            // The row and the local value are both changed: one for what the user sees, the other
            // for what is stored below.
            row->SetValue(ExportTypeToCaption(QStringLiteral("PAGE")));
            type = QStringLiteral("PAGE");
        }
        table->SetTblExportType(type);
    } else if (name == QLatin1String("vgrTableOptionsUseGlobal")) {
        const bool useGlobal = row->Value().toBool();
        // Stored first, so the refill at the end of this branch reads the new flag.
        table->SetTblOptionsUseGlobal(useGlobal);
        // Switches the three page categories at once; ShowTableOptions sets all five, with Paging
        // and Export among them.
        for (const char* category :
             {"vgrListPageOptions", "vgrViewPageOptions", "vgrEditPageOptions"})
            SetRowEnabled(Row(QLatin1String(category)), !useGlobal);
        const BVPProjectPtr project = Project();
        // The question comes up only when global settings are switched off and the table's values
        // differ from them. Any answer but Yes keeps the table's own values. The project is tested
        // before it is dereferenced.
        if (!useGlobal && project && !configuration::TableOptionsEqualGlobal(*table, *project) &&
            AskYesNo(QStringLiteral(
                "Do you want to copy global settings as table-specific settings?")) == mrYes)
            CopyGlobalPageOptions(*table, *project);
        // Refilled after the copy so that the rows show the copied values. The callback, when set,
        // takes the place of this panel's own refill.
        if (showTableSettings)
            showTableSettings();
        else
            ShowTableOptions();
    } else {
        for (const CheckRow& check : CheckRows) {
            if (name == QLatin1String(check.row)) {
                // The row's value is stored as a plain bool under the property paired with it.
                table->SetProperty(QLatin1String(check.property), row->Value().toBool());
                break;
            }
        }
        // The note follows the store, so the option is already set when the message appears.
        if (name == QLatin1String("vgrExportPDF"))
            vgrExportPDFEditPropertiesEditValueChanged();
    }
}

void TableOptionsPanel::vgrExportPDFEditPropertiesEditValueChanged()
{
    // Ticking raises the note, unticking does not. The grid gives a ticked box the text "True".
    if (Row("vgrExportPDF")->Text() == QLatin1String("True") && m_context.showAgainMessage)
        m_context.showAgainMessage(PdfExtensionNeededId, MsgDlgType::Warning, QString());
}

// Takes the text of a check cell. The comparison is exact, so "True" sets the option and other
// text, even "true", clears it. Without a current table nothing happens.
void TableOptionsPanel::rPagerAtTopToggleClick(const QString& text)
{
    if (const BVPTablePtr table = CurrentTable())
        table->SetTblTopPager(text == QLatin1String("True"));
}

void TableOptionsPanel::rLinkOnLeftToggleClick(const QString& text)
{
    if (const BVPTablePtr table = CurrentTable())
        table->SetTblLinksOnLeft(text == QLatin1String("True"));
}

void TableOptionsPanel::rMultipleDeleteToggleClick(const QString& text)
{
    if (const BVPTablePtr table = CurrentTable())
        table->SetTblMultiDelete(text == QLatin1String("True"));
}

// Works on the current field, not on the table itself. It does nothing without a table, without
// fields or while no field name is current.
void TableOptionsPanel::rForceSelectionToggleClick(const QString& text)
{
    const BVPTablePtr table = CurrentTable();
    const BVPFieldsPtr fields = table ? table->Fields() : nullptr;
    if (!fields || fields->CurrentName().isEmpty())
        return;
    // The name may have no matching field, so the result is tested before use.
    if (const BVPFieldPtr field = fields->Item(fields->CurrentName()))
        field->SetFldForceSelection(text == QLatin1String("True"));
}

} // namespace brimvale::configuration
