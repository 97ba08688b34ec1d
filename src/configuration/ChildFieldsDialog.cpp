/*
 * Shows records in an editable grid turned on its side: a model column is one record and a model
 * row is one of its texts. The delegate opens a combo box per cell and writes picks through the
 * table's SetText, whose dataChanged signal lets the dialog reload the shared list m_linkFields
 * when the current record's lookup table changes. Edits land in the table at once and Cancel does
 * not roll them back, so the caller must look at the result of Execute before using Records().
 * Lists and the link field source have to be set before cells are opened.
 */
#include "configuration/ChildFieldsDialog.h"

#include "platform/gui/HandlerGuard.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace brimvale::configuration
{

namespace
{

// Indexed by record column, so the order must match the Row enum: entry 2 captions RowLookupTable,
// entry 8 RowFilterField.
const char* const RowCaptions[ChildFieldColumnCount] = {
    "Child field",      "Edit tag",         "Table name",       "Link field",  "Display field #1",
    "Display field #2", "Display field #3", "Display field #4", "Filter field"};

} // namespace

ChildFieldTable::ChildFieldTable(QObject* parent) : QAbstractTableModel(parent)
{
    setObjectName("tblChildField");
}

void ChildFieldTable::SetRecords(std::vector<ChildFieldRecord> records)
{
    // A full reset, because the number of columns may change with the records. Views lose their
    // current cell by it, so a current record has to be set again afterwards.
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

void ChildFieldTable::SetText(int record, int column, const QString& text)
{
    // Callers may pass -1, as an invalid cell does when the grid has no current one; such calls
    // change nothing.
    if (record < 0 || record >= RecordCount() || column < 0 || column >= ChildFieldColumnCount)
        return;
    // An unchanged text sends no dataChanged, which also spares a reload of the link field list.
    if (m_records[size_t(record)].Value(column) == text)
        return;
    m_records[size_t(record)].SetValue(column, text);
    // Record and column swap places here: text 2 of record 5 is the model cell at row 2, column 5.
    const QModelIndex cell = index(column, record);
    emit dataChanged(cell, cell);
}

int ChildFieldTable::rowCount(const QModelIndex& parent) const
{
    // A flat table: cells have no children, so a valid parent gives zero.
    return parent.isValid() ? 0 : ChildFieldColumnCount;
}

int ChildFieldTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RecordCount();
}

QVariant ChildFieldTable::data(const QModelIndex& index, int role) const
{
    // Display and edit roles share one text, which lets the delegate look up the shown value in
    // its list.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_records[size_t(index.column())].Value(index.row());
}

bool ChildFieldTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // The model column is the record and the model row the text, hence the order of the arguments.
    SetText(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags ChildFieldTable::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant ChildFieldTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section >= 0 && section < ChildFieldColumnCount ? QVariant(tr(RowCaptions[section]))
                                                               : QVariant();
    // Records are numbered from 1, so section 0 reads "1".
    return QString::number(section + 1);
}

// The drop-down of a cell: the row's list only, typing completes to an entry, a pick is posted
// at once, Delete empties the cell.
class ChildFieldDelegate : public QStyledItemDelegate
{
public:
    explicit ChildFieldDelegate(TfrmChildField* form) : QStyledItemDelegate(form), m_form(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName("ChildFieldEditor");
        // The list is copied when the editor opens; a later change of m_linkFields does not reach
        // a box that is already open.
        box->addItems(m_form->Items(index.row()));
        // A plain index must not be kept across model changes. This one turns invalid when the
        // records are reset, and setData then refuses the pick.
        const QPersistentModelIndex cell(index);
        // The activated signal comes from user picks only, so setting the box from code in
        // setEditorData or on Delete posts nothing.
        connect(box, &QComboBox::activated, m_form,
                platform::Guarded<int>([form = m_form, box, cell](int item) {
                    form->m_table->setData(cell, box->itemText(item), Qt::EditRole);
                }));
        box->installEventFilter(const_cast<ChildFieldDelegate*>(this));
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // A text that is not in the list gives -1: the box shows no entry, but the record keeps
        // its text until something is picked.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
    }

    // Left empty so that closing an editor cannot overwrite a record's text that the list does not
    // hold.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override
    {
        // Picks are posted as they are made.
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* box = qobject_cast<QComboBox*>(object);
        if (box && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            // This only blanks the box; the record is emptied by the SetText call below.
            box->setCurrentIndex(-1);
            const QModelIndex cell = m_form->m_grid->currentIndex();
            m_form->m_table->SetText(cell.column(), cell.row(), QString());
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TfrmChildField* m_form;
};

TfrmChildField::TfrmChildField(QWidget* parent)
    : QDialog(parent), m_table(new ChildFieldTable(this)), m_pages(new QStackedWidget),
      m_grid(new QTableView)
{
    setObjectName("frmChildField");
    setWindowTitle(tr("Child Fields"));
    m_grid->setObjectName("vgChildField");
    // Must come before the connection to selectionModel(), since setModel gives the grid a new
    // selection model.
    m_grid->setModel(m_table);
    m_grid->setItemDelegate(new ChildFieldDelegate(this));
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setFixedWidth(168);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One column per record, without a header of its own.
    m_grid->horizontalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setDefaultSectionSize(140);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Another record getting the focus offers its own lookup table's fields.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            platform::Guarded<>([this] { LoadLookupTableFields(); }));
    // So does a new lookup table of the current record.
    connect(m_table, &QAbstractItemModel::dataChanged, this,
            platform::Guarded<QModelIndex>([this](const QModelIndex& cell) {
                // Only the current record's lookup table matters, because m_linkFields holds one
                // record's list at a time.
                if (cell.row() == RowLookupTable && cell.column() == CurrentRecord())
                    LoadLookupTableFields();
            }));

    m_popup = new QMenu(this);
    m_popup->setObjectName("ChildFieldPopupMenu");
    m_removeCurrent = m_popup->addAction(tr("Remove &current field"));
    m_removeCurrent->setObjectName("dxBarBtnRemoveChildField");
    m_removeCurrent->setToolTip(tr("Remove current field"));
    m_removeAll = m_popup->addAction(tr("Remove &all fields"));
    m_removeAll->setObjectName("dxBarBtnRemoveAllChildField");
    m_removeAll->setToolTip(tr("Remove all fields"));
    // A scroll area reports the position in viewport coordinates, so the viewport does the
    // mapping.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_grid->viewport()->mapToGlobal(at)); });

    // The grid's page is the only one, without tabs.
    auto* page = new QWidget;
    page->setObjectName("tsVertGrid");
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_grid);
    m_pages->addWidget(page);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    resize(640, 360);
}

void TfrmChildField::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_pages->setCurrentIndex(0);
    m_grid->setFocus();
}

QStringList TfrmChildField::Items(int row) const
{
    switch (row) {
    case RowField:
        return m_fieldItems;
    case RowEditTag:
        return m_editTagItems;
    case RowLookupTable:
        return m_lookupTableItems;
    // Link, display and filter rows all choose from the same lookup table's fields.
    default:
        return m_linkFields;
    }
}

int TfrmChildField::CurrentRecord() const
{
    if (m_table->RecordCount() == 0)
        return -1;
    const QModelIndex current = m_grid->currentIndex();
    // With records but no current cell, the first record counts as current.
    return current.isValid() ? current.column() : 0;
}

void TfrmChildField::SetCurrentRecord(int record)
{
    if (record < 0 || record >= m_table->RecordCount())
        return;
    // Keeps the row, so moving from record 0 to record 3 stays on the same kind of text.
    const QModelIndex current = m_grid->currentIndex();
    m_grid->setCurrentIndex(m_table->index(current.isValid() ? current.row() : 0, record));
}

void TfrmChildField::LoadLookupTableFields()
{
    const int record = CurrentRecord();
    const QString table = record >= 0 ? m_table->Records()[size_t(record)].lookupTable : QString();
    m_linkFields = table.isEmpty() || !m_linkFieldSource ? QStringList() : m_linkFieldSource(table);
}

void TfrmChildField::RemoveCurrentField()
{
    const int record = CurrentRecord();
    if (record < 0)
        return;
    for (int column = 0; column < ChildFieldColumnCount; ++column)
        m_table->SetText(record, column, QString());
    // Emptying the lookup table above reloads the list only if it held a text; this call settles
    // it either way.
    LoadLookupTableFields();
}

void TfrmChildField::btnClearClick()
{
    // As many blank records as before, so the grid keeps its number of columns.
    std::vector<ChildFieldRecord> records(size_t(m_table->RecordCount()));
    m_table->SetRecords(std::move(records));
    SetCurrentRecord(0);
    // SetCurrentRecord does nothing without records, so the list is brought up to date here in
    // that case too.
    LoadLookupTableFields();
}

bool TfrmChildField::Execute(const std::function<int(QDialog&)>& runner)
{
    return (runner ? runner(*this) : exec()) == QDialog::Accepted;
}

} // namespace brimvale::configuration
