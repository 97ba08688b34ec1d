// The field grid's handlers: the fill, the focus changes, the clicks and popups, the typed
// edits and the field order.
#include "configuration/FieldGridModel.h"
#include "configuration/FieldRules.h"
#include "configuration/FieldsPage.h"
#include "configuration/TableRules.h"
#include "configuration/UnsupportedFieldsPage.h"
#include "engine/BVP.h"
#include "engine/BVPField.h"
#include "platform/Numbers.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QMetaMethod>
#include <QScopeGuard>
#include <QTreeView>

#include <algorithm>

namespace brimvale::configuration
{

namespace
{

// The texts a check cell holds. ToggleCell and TogglePrimaryKey compare cell text with these exact
// strings, so a cell may also hold something else, such as an empty text for a field that cannot
// be checked, and that counts as neither.
const QString True = QStringLiteral("True");
const QString False = QStringLiteral("False");

// Raises a flag for the lifetime of the object, so every way out of a function, an exception
// included, lowers it again. It sets and clears but keeps no depth: an inner object on the same
// flag would lower it too early. ShowFieldGrid avoids that by returning when m_filling is already
// up.
class Counted
{
public:
    explicit Counted(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Counted() { m_flag = false; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    bool& m_flag;
};

} // namespace

// ---- Engine access ----------------------------------------------------------------------------

BVPTablePtr FieldsPage::CurrentTable() const
{
    return m_context.currentTable ? m_context.currentTable() : nullptr;
}

BVPFieldPtr FieldsPage::CurrentField() const
{
    return m_context.currentField ? m_context.currentField() : nullptr;
}

void FieldsPage::Bookmark(bool set) const
{
    // One call for both halves of a pair: true records the engine's current table and field, false
    // goes back to them. The callers put the false call in a scope guard, so the position comes
    // back on early exits too.
    if (set && m_context.setBookmark)
        m_context.setBookmark();
    else if (!set && m_context.gotoBookmark)
        m_context.gotoBookmark();
}

void FieldsPage::ShowAgain(int id, MsgDlgType type, const QString& text) const
{
    if (m_context.showAgainMessage)
        m_context.showAgainMessage(id, type, text);
}

bool FieldsPage::HasReceivers(const char* signal) const
{
    // The signal is named by its signature, such as "EditCustomFieldRequested()". indexOfSignal
    // gives -1 for a name that does not match, and the result is then false. The multi-select menu
    // uses this to keep an entry disabled while nothing is connected that could carry it out.
    const int index = metaObject()->indexOfSignal(signal);
    return index >= 0 && isSignalConnected(metaObject()->method(index));
}

// ---- Fill -------------------------------------------------------------------------------------

void FieldsPage::ClearGrids()
{
    // The shown table is forgotten together with the rows. SaveFieldOrder and FieldGridColumnClick
    // take the rows' fields as the current table's own only while m_shownTable equals that table,
    // so the two must change together.
    m_shownTable.reset();
    m_model->Clear();
    if (FieldGridModel* unsupported = UnsupportedModel())
        unsupported->Clear();
}

// Selects the named table in the engine and shows its fields, supported ones in the main grid and
// the rest in the unsupported grid. With clear the rows are built anew; without it existing rows
// are refreshed in place and new fields appended. The result is false only when a fill is already
// running or no database is at hand; a missing table still gives true, with the grids emptied if
// clear was set.
bool FieldsPage::ShowFieldGrid(const QString& name, bool clear)
{
    // The fill lets events run: one asked for meanwhile would empty the grid under this one.
    if (m_filling)
        return false;
    const BVPPtr engine = m_context.engine ? m_context.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const BVPDatabasePtr db = project ? project->Database() : nullptr;
    if (!db)
        return false;
    const Counted filling(m_filling);
    db->Tables()->Select(name);
    const BVPTablePtr table = CurrentTable();
    FieldCellContext cells;
    cells.customView = table && table->TblType() == QLatin1String("CUSTOMVIEW");
    cells.mySql = m_context.isMySql && m_context.isMySql();
    // Both models get the cell context before any row arrives, because the text of a cell is
    // worked out from the field and this context together.
    m_model->SetCellContext(cells);
    FieldGridModel* unsupportedModel = UnsupportedModel();
    if (unsupportedModel)
        unsupportedModel->SetCellContext(cells);
    if (clear)
        ClearGrids();
    m_shownTable = table;
    if (!table)
        return true;

    // Filled only when clear is set. The rows are collected here and handed to the models in one
    // go at the end, so events that run during the loop see no half-filled list.
    std::vector<FieldGridModel::Row> supported;
    std::vector<FieldGridModel::Row> unsupported;
    // Whatever was read shows, also when reading a field fails.
    const auto commitRows = [&] {
        if (!clear) {
            m_model->RefreshAll();
            return;
        }
        m_model->SetRows(std::move(supported));
        if (unsupportedModel) {
            // The unsupported fields are listed by name without regard to case, while the
            // supported ones keep the engine's order. SaveFieldOrder later numbers the rows as
            // they stand, so this sorting also ends up in the stored field order.
            std::stable_sort(unsupported.begin(), unsupported.end(),
                             [](const FieldGridModel::Row& a, const FieldGridModel::Row& b) {
                                 return a.field->FldName().compare(b.field->FldName(),
                                                                   Qt::CaseInsensitive) < 0;
                             });
            unsupportedModel->SetRows(std::move(unsupported));
        }
    };
    // Covers the case where reading a field throws: the guard then commits the rows read so far.
    // On the normal path it is dismissed below and commitRows is called directly, so the rows are
    // moved out of the vectors only once.
    auto commit = qScopeGuard(commitRows);
    const BVPFieldsPtr fields = table->Fields();
    const int count = fields ? fields->Count() : 0;
    if (clear)
        supported.reserve(size_t(count));
    QElapsedTimer sinceYield;
    sinceYield.start();
    // The engine's field collection counts from 1, so the loop runs up to and including count. An
    // empty slot is passed over.
    for (int i = 1; i <= count; ++i) {
        BVPFieldPtr field = fields->ItemAt(i);
        if (!field)
            continue;
        FieldGridModel::Row row{field, field->FldPrimaryKey() ? 38 : 8, {}};
        const bool isSupported = field->FldSupported();
        if (clear) {
            (isSupported ? supported : unsupported).push_back(std::move(row));
        } else if (FieldGridModel* target = isSupported ? m_model : unsupportedModel) {
            // A refresh matches rows by field name. A known field keeps its row and its place, and
            // only its image and cells are renewed; an unknown one goes to the end of its grid.
            const int at = target->FindRow(field->FldName());
            if (at < 0) {
                target->AppendRow(std::move(row));
            } else {
                target->SetImage(at, row.image);
                target->RefreshRow(at);
            }
        }
        // Keeps the window painting during a long fill. The time is measured from the end of the
        // last yield, so slow event handling does not trigger another one at once. Since events
        // run here, other code may call in, which is why m_filling is held up for the whole fill.
        if (sinceYield.elapsed() >= m_yieldInterval) {
            if (m_context.yield)
                m_context.yield();
            else
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceYield.restart();
        }
    }
    commit.dismiss();
    commitRows();
    // A fresh fill has no focused row: the tree's selection of a field focuses one.
    if (count > 0 && FocusedRow() >= 0) {
        FieldGridChangeNode(-1, FocusedRow());
    } else {
        if (count == 0 && m_context.updateStatusBar)
            m_context.updateStatusBar();
        // The tag panels follow the object now shown, not the field shown before.
        if (clear)
            emit CurrentFieldChanged();
    }
    return true;
}

// ---- Focus --------------------------------------------------------------------------------------

int FieldsPage::FocusedRow() const
{
    const QModelIndex index = m_fieldGrid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

BVPFieldPtr FieldsPage::FocusedField() const
{
    return m_model->Field(FocusedRow());
}

QString FieldsPage::FocusedCellText(const QString& column) const
{
    return m_model->CellText(FocusedRow(), m_columns.Column(column));
}

QStringList FieldsPage::SelectedFieldNames() const
{
    // The selection model does not promise to list rows from top to bottom, so the row numbers are
    // sorted first. The names then come out in the order the grid shows them.
    std::vector<int> rows;
    for (const QModelIndex& index : m_fieldGrid->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    QStringList names;
    for (int row : rows)
        names << m_model->FieldName(row);
    return names;
}

// Moves the grid to the named field and runs the focus handling for it. The result is false, with
// nothing changed, when the main grid has no such row.
bool FieldsPage::FocusField(const QString& name)
{
    const int row = m_model->FindRow(name);
    if (row < 0)
        return false;
    {
        // The flag is down only while the current index moves, and the inner block ends before
        // FieldGridChangeNode is called directly. That call is also needed because Qt reports no
        // change when the row was current already, and the engine and panels must still follow.
        m_changeNodeAttached = false;
        const auto attach = qScopeGuard([this] { m_changeNodeAttached = true; });
        const QModelIndex index = m_model->index(row, m_columns.Column("FieldNameColumn"));
        m_fieldGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
        m_fieldGrid->scrollTo(index);
    }
    FieldGridChangeNode(-1, row);
    return true;
}

// Carries a new focused row over to the engine, the search operator lists, the tag panels and the
// tree, in that order. The engine's field is selected first because the later steps read it back
// through CurrentField. A row without a name leaves the engine's selection as it was. The old row
// plays no part, so callers pass -1.
void FieldsPage::FieldGridChangeNode(int /*oldRow*/, int newRow)
{
    const QString name = m_model->FieldName(newRow);
    const BVPTablePtr table = CurrentTable();
    if (table && !name.isEmpty())
        table->Fields()->Select(name);
    if (m_context.updateStatusBar)
        m_context.updateStatusBar();
    if (m_context.loadAutoUpdateValues)
        m_context.loadAutoUpdateValues();
    const BVPFieldPtr field = CurrentField();
    if (field) {
        m_srchOprEnabled = IsSearchableType(field->FldType());
        LoadSearchOperators(field);
        EmitTagCells();
        emit CurrentFieldChanged();
    }
    if (table && field && m_context.selectTreeField)
        m_context.selectTreeField(table->TblName(), field->FldName());
}

void FieldsPage::EmitTagCells()
{
    emit TagCellsChanged(FocusedCellText(QStringLiteral("TagColumn")),
                         FocusedCellText(QStringLiteral("ViewAsColumn")));
}

void FieldsPage::FieldGridChangeColumn(int /*row*/, int column)
{
    UpdateFGridIdx();
    const QString name = m_columns.NameAt(column);
    // Several rows can be selected only while the name column has the focus, which is also the
    // column whose right click opens the multi-select menu. In other columns the selection is a
    // single row.
    m_fieldGrid->setSelectionMode(name == QLatin1String("FieldNameColumn")
                                      ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
    // These three columns open their editor only on a double click or the edit key. In the others
    // a key press or a click on the selected cell starts editing at once.
    const bool immediate = name != QLatin1String("TagColumn") &&
                           name != QLatin1String("ViewAsColumn") &&
                           name != QLatin1String("AggregateColumn");
    m_fieldGrid->setEditTriggers(
        immediate ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed
                  : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    if (name == QLatin1String("AutoUpdateValueColumn") && m_context.loadAutoUpdateValues)
        m_context.loadAutoUpdateValues();
}

void FieldsPage::LoadSearchOperators(const BVPFieldPtr& field)
{
    // Both lists are emptied before the field is looked at, so a null field leaves no operators of
    // the previous field behind.
    m_srchOpr.clear();
    m_srchOpr2.clear();
    if (!field)
        return;
    SearchOperatorLists lists = SearchOperators(*field);
    m_srchOpr = std::move(lists.first);
    m_srchOpr2 = std::move(lists.second);
}

void FieldsPage::SrchOprColumnCloseUp(const QString& value)
{
    // The value goes to the engine's current field, and the row is then looked up by that field's
    // name rather than taken from the focus. The row repainted is thus the one whose field was
    // written.
    if (const BVPFieldPtr field = CurrentField()) {
        field->SetFldSrchOpr(value);
        m_model->RefreshRow(m_model->FindRow(field->FldName()));
    }
}

void FieldsPage::SrchOpr2ColumnCloseUp(const QString& value)
{
    if (const BVPFieldPtr field = CurrentField()) {
        field->SetFldSrchOpr2(value);
        m_model->RefreshRow(m_model->FindRow(field->FldName()));
    }
}

void FieldsPage::AggregateColumnCloseUp(const QString& value, bool& accept)
{
    const BVPFieldPtr field = CurrentField();
    if (!field)
        return;
    // The caller learns through accept whether the picked value stays in the cell. A function that
    // does not suit the field type sets it to false and leaves the stored aggregate alone. Without
    // a current field accept keeps the value it came in with.
    accept = AcceptsAggregate(field->FldType(), value);
    if (!accept)
        return;
    field->SetFldAggregate(value);
    m_model->RefreshRow(m_model->FindRow(field->FldName()));
}

void FieldsPage::AutoUpdateValueColumnCloseUp(const QString& value)
{
    if (const BVPFieldPtr field = CurrentField()) {
        field->SetFldAutoUpdateValue(value);
        m_model->RefreshRow(m_model->FindRow(field->FldName()));
    }
}

// ---- Clicks and popups --------------------------------------------------------------------------

void FieldsPage::FieldGridMouseUp(Qt::MouseButton button, const QPoint& pos, bool onHeader,
                                  bool fromUnsupported)
{
    // The unsupported-fields grid has no check cells: a click there changes nothing here.
    if (fromUnsupported)
        return;
    UpdateFGridIdx();
    // Forgets the column of an earlier header click. MenuColumn prefers this value over the
    // focused column, so a leftover would send the next menu command to the wrong column.
    m_menuColumn = -1;
    const QModelIndex focused = m_fieldGrid->currentIndex();
    int column =
        onHeader ? m_fieldGrid->header()->logicalIndexAt(pos) : m_fieldGrid->indexAt(pos).column();
    const bool overColumn = column >= 0;
    if (!overColumn)
        column = focused.column();
    // Moves the focus sideways within the current row, never to another row. Without a current row
    // it does nothing, and the header menu then relies on m_menuColumn alone.
    auto focusColumn = [&] {
        if (focused.isValid() && column >= 0 && column != focused.column())
            m_fieldGrid->setCurrentIndex(m_model->index(focused.row(), column));
    };
    if (button == Qt::RightButton) {
        if (onHeader && overColumn) {
            // The menu works on this column, also while no row is current yet.
            focusColumn();
            m_menuColumn = column;
            FieldGridPopupMenuPopup(1);
            m_headerMenu->popup(QCursor::pos());
        } else if (!onHeader) {
            focusColumn();
            if (m_columns.NameAt(column) == QLatin1String("FieldNameColumn")) {
                FieldGridMultiSelectPopupMenuPopup();
                m_multiSelectMenu->popup(QCursor::pos());
            }
        }
        return;
    }
    // The test on the cell under the mouse keeps a click in the empty area from toggling anything,
    // since column may have fallen back to the focused one. The row is that of the current index.
    if (button == Qt::LeftButton && !onHeader && m_fieldGrid->indexAt(pos).isValid())
        ToggleCell(m_fieldGrid->currentIndex().row(), column);
}

// Turns a check cell over and writes the result to its field. The order is: work out the new
// state, ask whether the field allows it, then store it and update the cell. A refusal changes
// nothing, and a silent one shows no message either. Key cells go through TogglePrimaryKey, as
// they also touch the key list, the images and the tree.
void FieldsPage::ToggleCell(int row, int column)
{
    UpdateFGridIdx();
    const BVPTablePtr table = CurrentTable();
    const BVPFieldPtr field = table ? table->Fields()->Item(m_model->FieldName(row)) : nullptr;
    if (m_context.updateStatusBar)
        m_context.updateStatusBar();
    const QString name = m_columns.NameAt(column);
    if (!field || !IsFieldCheckColumn(name))
        return;
    // A key is turned on when the field is no key yet (its cell may be empty for a type that
    // cannot be one); every other cell toggles by its text.
    const bool on = name == QLatin1String("PrimaryKeyColumn")
                        ? !field->FldPrimaryKey()
                        : m_model->CellText(row, column) == False;
    if (const std::optional<ToggleRefusal> refusal = FieldToggleRefused(*field, name, on)) {
        if (!refusal->silent)
            ShowAgain(refusal->hint, MsgDlgType::Error, refusal->text);
        return;
    }
    if (name == QLatin1String("PrimaryKeyColumn")) {
        TogglePrimaryKey(row, table, field);
        return;
    }
    field->SetProperty(FieldToggleProperty(name), on);
    m_model->SetCellText(row, column, on ? True : False);
    // Turning one of these columns on for a view brings up a hint only. The value is already
    // stored at this point, and turning it off shows nothing.
    const bool pageColumn = name == QLatin1String("EditColumn") ||
                            name == QLatin1String("AddColumn") ||
                            name == QLatin1String("MultiUpdateColumn");
    if (on && pageColumn && table->TblType() == QLatin1String("VIEW"))
        ShowAgain(6, MsgDlgType::Information, ViewUpdateHintText());
}

// Turns the key flag over and brings the table's key-field list, the cell, the row image and the
// tree image into line with it. The messages only inform: the change goes ahead after them.
void FieldsPage::TogglePrimaryKey(int row, const BVPTablePtr& table, const BVPFieldPtr& field)
{
    const int column = m_columns.Column("PrimaryKeyColumn");
    const bool on = !field->FldPrimaryKey();
    if (!on) {
        bool otherKey = false;
        // Looks for another key among the main grid's rows. The row itself is left out because its
        // cell still reads "True" here. With keys in rows 0 and 2, clearing row 2 finds row 0 and
        // stays quiet; clearing row 0 next finds none and warns.
        for (int r = 0; r < m_model->rowCount() && !otherKey; ++r)
            otherKey = r != row && m_model->CellText(r, column) == True;
        if (!otherKey)
            ShowAgain(7, MsgDlgType::Warning, NoPrimaryKeyText());
        if (m_context.removeKeyField)
            m_context.removeKeyField(table, field->FldName());
    } else {
        ShowAgain(2, MsgDlgType::Warning, PrimaryKeyUniqueText());
        if (m_context.addKeyField)
            m_context.addKeyField(table, field->FldName());
    }
    // Must come before the cell text is worked out, as FieldCellText reads the key state from the
    // field.
    field->SetFldPrimaryKey(on);
    // The cell shows what the fill shows: a key type's cell "False", another's inactive.
    m_model->SetCellText(
        row, column,
        FieldCellText(*field, QStringLiteral("PrimaryKeyColumn"), m_model->CellContext()));
    m_model->SetImage(row, on ? 38 : 8);
    if (m_context.setTreeFieldImage)
        m_context.setTreeFieldImage(table->TblName(), field->FldName(), on ? 38 : 8);
    if (m_context.updateStatusBar)
        m_context.updateStatusBar();
}

// Sets or clears a whole check column from the header menu. It acts only when that menu was
// prepared with tag 1, and only on columns that allow it. Rows whose field does not qualify are
// left as they are, so the column need not end up uniform.
void FieldsPage::FieldGridSetAll(bool value)
{
    if (m_popupTag != 1)
        return;
    UpdateFGridIdx();
    const BVPTablePtr table = CurrentTable();
    const int column = MenuColumn();
    const QString name = m_columns.NameAt(column);
    if (!table || !IsFieldSetAllColumn(name))
        return;
    // The rows' fields are the current table's own (the grid shows it), so they are written
    // directly: the engine's selection is not moved and needs no bookmark.
    const int property = BVPField::Properties().indexOf(FieldToggleProperty(name));
    // The rule depends on the column alone, so it is chosen once here and only the field is tested
    // per row. The property index above is looked up once for the same reason.
    enum class Applies { Always, Updatable, Searchable, QuickSearch };
    Applies applies = Applies::Always;
    if (name == QLatin1String("EditColumn") || name == QLatin1String("AddColumn") ||
        name == QLatin1String("MultiUpdateColumn"))
        applies = Applies::Updatable;
    else if (name == QLatin1String("SearchColumn") || name == QLatin1String("ExtSearchColumn"))
        applies = Applies::Searchable;
    else if (name == QLatin1String("BasicSearchColumn"))
        applies = Applies::QuickSearch;
    m_model->ApplyToColumn(
        column,
        [&](BVPField& field) {
            bool write = true;
            switch (applies) {
            case Applies::Always:
                break;
            case Applies::Updatable:
                write = IsUpdatableField(field);
                break;
            case Applies::Searchable:
                write = IsSearchableType(field.FldType());
                break;
            case Applies::QuickSearch:
                write = FieldSetAllApplies(field, name);
                break;
            }
            if (write)
                field.properties().setBoolean(property, value);
            return write;
        },
        false);
    // The row heights stay as they are: only the cells need painting again.
    m_fieldGrid->viewport()->update();
}

int FieldsPage::MenuColumn() const
{
    // A header right click records its column even while no row is current, so that column comes
    // first. Otherwise the focused column is used, which is -1 when nothing has the focus.
    return m_menuColumn >= 0 ? m_menuColumn : m_fieldGrid->currentIndex().column();
}

void FieldsPage::FieldGridPopupMenuPopup(int tag)
{
    m_popupTag = tag;
    UpdateFGridIdx();
    const bool setAll = tag == 1 && IsFieldSetAllColumn(m_columns.NameAt(MenuColumn()));
    m_selectAll->setEnabled(setAll);
    m_unselectAll->setEnabled(setAll);
    if (QAction* bestFit = m_headerMenu->findChild<QAction*>("Bestfit1"))
        bestFit->setEnabled(true);
}

void FieldsPage::FieldGridMultiSelectPopupMenuPopup()
{
    const QModelIndexList selected = m_fieldGrid->selectionModel()->selectedRows();
    // Removing needs at least one selected row and editing exactly one. The loop below can only
    // take these away: if three rows are selected and one field has a blank FldSQL, both entries
    // go off, while the entry for setting properties stays available.
    bool remove = !selected.isEmpty() && HasReceivers("DeleteCustomFieldsRequested()");
    bool edit = selected.size() == 1 && HasReceivers("EditCustomFieldRequested()");
    m_setFieldProperties->setEnabled(!selected.isEmpty() &&
                                     HasReceivers("SetFieldPropertiesRequested()"));
    if (const BVPTablePtr table = CurrentTable(); table && (remove || edit)) {
        // Looking up fields by name may move the engine's current field, so the position is
        // recorded first and restored on leaving this block.
        Bookmark(true);
        const auto restore = qScopeGuard([this] { Bookmark(false); });
        for (const QModelIndex& index : selected) {
            const BVPFieldPtr field = table->Fields()->Item(m_model->FieldName(index.row()));
            if (field && field->FldSQL().trimmed().isEmpty()) {
                remove = edit = false;
                break;
            }
        }
    }
    m_deleteCustomFields->setEnabled(remove);
    m_editCustomField->setEnabled(edit);
}

// ---- Typed edits --------------------------------------------------------------------------------

bool FieldsPage::FieldGridEditChange(int row, int column, const QString& text, bool commit)
{
    // Stores a typed text in the row's field and returns true only when it was stored. The commit
    // flag matters just for the page column: typing "1" and then "12" stores 1 and then 12, while
    // a text that is no whole number leaves the last stored page in place and is reported only on
    // commit.
    UpdateFGridIdx();
    const QString name = m_columns.NameAt(column);
    const QString property = FieldEditProperty(name);
    const BVPFieldPtr field = m_model->Field(row);
    if (property.isEmpty() || !field)
        return false;
    if (name == QLatin1String("PageColumn")) {
        // Written while typing only once the text is a whole number; a text that is none is
        // refused with the conversion message when the edit ends.
        int page = 0;
        if (!platform::TryTextToInt(text, page)) {
            if (commit)
                ShowError(NotAnIntegerText(text));
            return false;
        }
        field->SetFldPageNo(page);
    } else if ((name == QLatin1String("TagColumn") || name == QLatin1String("ViewAsColumn")) &&
               m_acceptTag && !m_acceptTag(name, text)) {
        // The tag was turned down before anything was written, so repainting the row brings back
        // the text of the stored value.
        m_model->RefreshRow(row);
        return false;
    } else if (name == QLatin1String("TagColumn")) {
        // An edit tag cleared in the grid is stored as "NO".
        field->SetFldEditTag(text.isEmpty() ? QStringLiteral("NO") : text.toUpper());
    } else {
        field->SetProperty(property, text);
    }
    // The cell is filled from the field and not from the typed text, so it shows the stored form:
    // "text" typed as an edit tag appears in capitals.
    m_model->SetCellText(row, column, FieldCellText(*field, name, m_model->CellContext()));
    if (name == QLatin1String("TagColumn") || name == QLatin1String("ViewAsColumn"))
        EmitTagCells();
    return true;
}

void FieldsPage::FieldGridEdited(int column, const QString& text)
{
    const QString name = m_columns.NameAt(column);
    int id = 0;
    if (name == QLatin1String("DefaultValueColumn"))
        id = 10;
    else if (name == QLatin1String("SrchDefaultColumn"))
        id = 44;
    else if (name == QLatin1String("SrchDefault2Column"))
        id = 45;
    if (id != 0 && !text.isEmpty() && m_context.showExpressionHint)
        m_context.showExpressionHint(text, id);
}

void FieldsPage::DisplayAsColumnButtonClick()
{
    if (m_context.showPropertyEditor)
        m_context.showPropertyEditor(2);
}

// ---- Field order --------------------------------------------------------------------------------

void FieldsPage::SetFieldGridBusy(bool busy)
{
    // Counts nested busy periods, so a drag that ends inside another one leaves the grid busy. The
    // floor of 0 absorbs an end without a start; otherwise the next start would only bring the
    // count back to 0.
    m_busy = std::max(0, m_busy + (busy ? 1 : -1));
}

void FieldsPage::FieldGridBeginDragNode()
{
    SetFieldGridBusy(true);
}

void FieldsPage::FieldGridEndDrag()
{
    SetFieldGridBusy(false);
}

bool FieldsPage::FieldGridDragOver(const QObject* source) const
{
    return source == m_fieldGrid;
}

// Moves the dragged rows to the target row, or to the end when dropped below the rows, and then
// stores the new order. Any other place moves nothing.
void FieldsPage::FieldGridDragDrop(std::vector<int> selectedRows, DropPlace place, int targetRow)
{
    if (selectedRows.empty())
        return;
    if (place == DropPlace::OnRow)
        m_model->MoveRows(std::move(selectedRows), targetRow);
    else if (place == DropPlace::BelowRows)
        m_model->MoveRows(std::move(selectedRows), -1);
    // This drops the highlighted rows but not the current index, so FocusedRow can still find the
    // row whose field is selected again below.
    m_fieldGrid->selectionModel()->clearSelection();
    SaveFieldOrder();
    if (const int focused = FocusedRow(); focused >= 0) {
        FieldGridChangeNode(-1, focused);
        if (m_context.updateTreeFieldOrder)
            m_context.updateTreeFieldOrder();
    }
}

// A click on the page column's header sorts the rows by page number and stores the result as the
// field order. Clicks on other headers do nothing. If a page text is not an integer, the rows stay
// as they are and the message quotes the first such text.
void FieldsPage::FieldGridColumnClick(int column)
{
    UpdateFGridIdx();
    if (m_columns.NameAt(column) != QLatin1String("PageColumn"))
        return;
    m_pageSortRequested = true;
    std::vector<PageSortRow> rows;
    rows.reserve(size_t(m_model->rowCount()));
    {
        const BVPTablePtr table = CurrentTable();
        Bookmark(true);
        const auto restore = qScopeGuard([this] { Bookmark(false); });
        for (int row = 0; row < m_model->rowCount(); ++row) {
            // The row's own field serves while the grid shows the current table; otherwise the
            // field is found by name in that table. A row without a field takes part with order 0.
            const BVPFieldPtr field = !table ? nullptr
                                      : table == m_shownTable
                                          ? m_model->Field(row)
                                          : table->Fields()->Item(m_model->FieldName(row));
            rows.push_back({m_model->CellText(row, column), field ? field->FldOrder() : 0});
        }
    }
    const std::optional<std::vector<int>> order = PageNoSortOrder(rows);
    if (!order) {
        m_pageSortRequested = false;
        const auto bad = std::find_if(rows.begin(), rows.end(), [](const PageSortRow& row) {
            return !platform::IsInteger(row.pageText);
        });
        ShowError(NotAnIntegerText(bad != rows.end() ? bad->pageText : QString()));
        return;
    }
    m_model->Reorder(*order);
    m_fieldGrid->header()->setSortIndicatorShown(false);
    if (m_pageSortRequested) {
        m_pageSortRequested = false;
        SaveFieldOrder();
        if (m_context.updateTreeFieldOrder)
            m_context.updateTreeFieldOrder();
    }
}

// Writes the order of the rows into the fields and sorts the engine's list to match. Supported
// fields are numbered from 1 and the unsupported ones follow on: three supported and two
// unsupported rows give 1 to 3 and then 4 and 5.
void FieldsPage::SaveFieldOrder()
{
    const BVPTablePtr table = CurrentTable();
    if (!table)
        return;
    Bookmark(true);
    const auto restore = qScopeGuard([this] { Bookmark(false); });
    const BVPFieldsPtr fields = table->Fields();
    // The rows' own fields while the grid shows the current table; else found by name.
    const bool own = table == m_shownTable;
    auto fieldOf = [&](FieldGridModel* model, int row) {
        return own ? model->Field(row) : fields->Item(model->FieldName(row));
    };
    const int count = m_model->rowCount();
    for (int row = 0; row < count; ++row) {
        if (const BVPFieldPtr field = fieldOf(m_model, row))
            field->SetFldOrder(row + 1);
    }
    if (FieldGridModel* unsupported = UnsupportedModel()) {
        for (int row = 0; row < unsupported->rowCount(); ++row) {
            if (const BVPFieldPtr field = fieldOf(unsupported, row))
                field->SetFldOrder(count + row + 1);
        }
    }
    // The engine keeps its fields in that order, so the tree, the project file and the
    // generated pages follow it.
    std::vector<BVPFieldPtr> items = fields->items();
    // Works on a copy of the list, which is handed back whole below. The sort is stable, so fields
    // with equal numbers, such as one that has no row in either grid, keep their earlier relative
    // order.
    std::stable_sort(items.begin(), items.end(), [](const BVPFieldPtr& a, const BVPFieldPtr& b) {
        return a->FldOrder() < b->FldOrder();
    });
    fields->setItems(std::move(items));
}

} // namespace brimvale::configuration
