/*
 * Connects the field tag panels to the field grid and the engine, and runs the code editor on a
 * field's code. The panels read the focused row through focusedRow and write a chosen tag back
 * through setFocusedCell, while a tag picked in the grid itself goes to the panels for acceptance.
 * The callbacks share one CurrentSelection, kept alive by their captures, and use the page by
 * reference, so the page must outlive the panels' use of them.
 */
#include "shell/FieldTagWiring.h"

#include "appearance/CodeEditorDialog.h"
#include "configuration/FieldGridModel.h"
#include "configuration/FieldTagPanels.h"
#include "configuration/FieldTagRules.h"
#include "configuration/FieldsPage.h"
#include "configuration/LookupTablePanel.h"
#include "configuration/UserValuesPanel.h"
#include "engine/BVP.h"
#include "platform/CommaText.h"
#include "platform/SettingsStore.h"
#include "shell/CurrentSelection.h"
#include "shell/ShowAgainMessages.h"

#include <Qsci/qsciscintilla.h>

#include <QTreeView>

#include <memory>

namespace brimvale::shell
{

// The request carries data both ways: its text goes into the editor, and the result tells whether
// the edit was confirmed.
bool RunFieldCodeEditor(const std::function<BVPProjectPtr()>& project, QWidget* parent,
                        configuration::CodeEditRequest& request,
                        platform::SettingsStore* placementStore)
{
    appearance::TfrmCodeEditor editor(project, parent);
    editor.SetPlacementStore(placementStore);
    // Any language other than JavaScript is edited as HTML.
    editor.SetLanguage(request.language == configuration::CodeLanguage::JavaScript
                           ? appearance::TpsLanguage::psJavaScript
                           : appearance::TpsLanguage::psHTML);
    if (!request.caption.isEmpty())
        editor.setWindowTitle(request.caption);
    // The suffix is added to whatever title stands by now: caption "Code" and suffix "Name" give
    // "Code - Name", and without a caption the editor's own title is extended.
    if (!request.captionSuffix.isEmpty())
        editor.setWindowTitle(editor.windowTitle() + QStringLiteral(" - ") + request.captionSuffix);
    editor.SetPageVisible(editor.tsScript(), request.globalLists);
    editor.SetPageVisible(editor.tsStylesheet(), request.globalLists);
    const bool confirmed = editor.EditString(request.text);
    // The lists are copied back whether or not the edit was confirmed, so a caller has to check
    // the result before using them.
    if (request.globalLists) {
        request.scripts = appearance::JoinFileList(editor.smScript()->text());
        request.stylesheets = appearance::JoinFileList(editor.smStylesheet()->text());
    }
    return confirmed;
}

void WireFieldTagPanels(const FieldTagPanelsHost& host)
{
    const WorkbenchServices w = host.workbench;
    auto selection = std::make_shared<CurrentSelection>(w.engine, *w.objectKinds);
    configuration::FieldTagContext c;
    c.engine = w.engine;
    c.currentTable = [selection] { return selection->GetCurrentTable(); };
    c.currentField = [selection] { return selection->GetCurrentField(); };
    // As in the field editors, the message table decides the type when it has the id, and the
    // caller's text wins over the stored one unless it is empty.
    c.showAgainMessage = [w](int id, MsgDlgType type, const QString& text) {
        const std::optional<ShowAgainText> entry = showAgainEntry(id);
        w.showAgainMessage(id, entry ? entry->type : type,
                           text.isEmpty() ? showAgainMessageText(id) : text);
    };
    c.showExpressionHint = [w](const QString& text, int id) {
        if (text.trimmed().isEmpty())
            return;
        w.showAgainMessage(id, MsgDlgType::Information, expressionHintText(id));
    };
    c.fieldNames = [selection](const QString& table,
                               const std::function<bool(const BVPField&)>& filter) {
        FieldNameList list;
        // Adapts the panels' one-field filter to the engine-side check, which passes two fields;
        // the second is ignored and a null field is refused. Without a filter the check stays
        // empty.
        TCheckFieldFunc check;
        if (filter)
            check = [filter](const BVPFieldPtr& field, const BVPFieldPtr&) {
                return field && filter(*field);
            };
        selection->GetFld(table, list, check);
        return list.names;
    };
    // The setting is read again at each call, so a changed list counts at once. The settings
    // pointer is captured as it is and must stay valid as long as the panels.
    c.customValidationFunctions = [settings = w.settings] {
        return platform::ParseCommaText(settings->ReadString(
            QStringLiteral("Settings\\General"), QStringLiteral("CustomValidationFunctions")));
    };
    c.pickCustomTag = host.pickCustomTag;
    c.editCode = [w](configuration::CodeEditRequest& request) {
        return RunFieldCodeEditor([w] { return w.Project(); }, w.window, request, w.settings);
    };
    c.showPropertyEditor = w.showPropertyEditor;
    configuration::FieldsPage& page = *host.page;
    // The toolbars read the field grid's focused row; a tag chosen on a toolbar shows in it.
    c.focusedRow = [&page, selection] {
        configuration::FocusedFieldRow row;
        const BVPFieldPtr field = selection->GetCurrentField();
        // The grid's cells are used only when the focused row belongs to the engine's current
        // field. If the grid is on field A while the engine is on B, the values come from B
        // itself.
        if (page.FocusedRow() < 0 || !field || page.FocusedField() != field) {
            // No row of the current field: read the field itself.
            if (!field)
                return row;
            // The tag NO, in any case, is reported as an empty edit tag; TEXT, for instance,
            // passes unchanged.
            row.editTag = field->FldEditTag().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0
                              ? QString()
                              : field->FldEditTag();
            // An empty view tag is reported as FORMATTED TEXT, so the toolbars get a named tag for
            // it.
            row.viewTag = field->FldViewTag().isEmpty() ? QStringLiteral("FORMATTED TEXT")
                                                        : field->FldViewTag();
            // The data type still comes from the grid, from the row found by the field's name
            // instead of the focused one.
            row.dataType = page.FieldModel()->CellText(
                page.FieldModel()->FindRow(field->FldName()),
                page.Columns().Column(QStringLiteral("DataTypeColumn")));
            row.editCellEmpty = configuration::fieldtags::IsEditCellEmpty(*field);
            return row;
        }
        row.editTag = page.FocusedCellText(QStringLiteral("TagColumn"));
        row.viewTag = page.FocusedCellText(QStringLiteral("ViewAsColumn"));
        row.dataType = page.FocusedCellText(QStringLiteral("DataTypeColumn"));
        row.editCellEmpty = configuration::fieldtags::IsEditCellEmpty(*field);
        return row;
    };
    // "View Tag" writes to ViewAsColumn and every other name to TagColumn. Without a focused row,
    // or when the column is not found, nothing is written.
    c.setFocusedCell = [&page](const QString& column, const QString& text) {
        const int row = page.FocusedRow();
        const int index = page.Columns().Column(column == QLatin1String("View Tag")
                                                    ? QStringLiteral("ViewAsColumn")
                                                    : QStringLiteral("TagColumn"));
        if (row >= 0 && index >= 0)
            page.FieldModel()->SetCellText(row, index, text);
    };
    // Changes made while frozen are not painted, so the viewport is asked for a repaint on
    // release.
    c.freezeFieldGrid = [&page](bool frozen) {
        page.FieldGrid()->setUpdatesEnabled(!frozen);
        if (!frozen)
            page.FieldGrid()->viewport()->update();
    };
    c.loadUserValues = [&page, selection] {
        page.UserValues().LoadUserValues(selection->GetCurrentField());
    };
    c.refreshLookupPanel = [&page, selection] {
        page.LookupTable().RefreshLookupPanel(selection->GetCurrentTable(),
                                              selection->GetCurrentField());
    };
    configuration::FieldTagPanels* panels = page.TagPanels();
    // The context is set before the signal is connected, so a refresh started by a focus change
    // finds its callbacks in place.
    panels->SetContext(std::move(c));

    // The focused row's field: the toolbars and pages follow it.
    QObject::connect(&page, &configuration::FieldsPage::CurrentFieldChanged, panels,
                     &configuration::FieldTagPanels::RefreshTagToolbars);
    // A tag picked in the grid's columns is kept by the toolbars' rules (they give the
    // messages of a refusal).
    page.SetTagAcceptor([panels](const QString& column, const QString& value) {
        // ViewAsColumn follows the view tag rule and any other column the edit tag rule; the
        // panels' answer goes back to the grid as the verdict.
        return column == QLatin1String("ViewAsColumn") ? panels->ViewAsColumnCloseUp(value)
                                                       : panels->TagColumnCloseUp(value);
    });
}

} // namespace brimvale::shell
