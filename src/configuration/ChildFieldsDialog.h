#pragma once

#include "configuration/LookupRules.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QTableView;
class QStackedWidget;

namespace brimvale::configuration
{

// The records of the child-field dialog (tblChildField): one per candidate child field, shown
// as one column each; the rows are the record's texts (Field, EditTag, LookupTable, LinkField,
// DisplayField1..4, FilterField).
class ChildFieldTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ChildFieldTable(QObject* parent = nullptr);

    void SetRecords(std::vector<ChildFieldRecord> records);
    const std::vector<ChildFieldRecord>& Records() const { return m_records; }
    int RecordCount() const { return int(m_records.size()); }
    // Sets one text of a record (posted at once).
    void SetText(int record, int column, const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ChildFieldRecord> m_records;
};

// The child lookup fields of a parent field ("Child Fields"): per record the child field, its
// edit tag, lookup table, link field, display fields and the filter field that the parent's
// value filters on. Every row is a drop-down of its list only.
class TfrmChildField : public QDialog
{
    Q_OBJECT

public:
    // The rows of vgChildField, by record column.
    enum Row {
        RowField = 0,
        RowEditTag,
        RowLookupTable,
        RowLinkField,
        RowDisplayField1,
        RowFilterField = 8
    };

    explicit TfrmChildField(QWidget* parent = nullptr);

    ChildFieldTable* tblChildField() const { return m_table; }
    QTableView* vgChildField() const { return m_grid; }
    QMenu* ChildFieldPopupMenu() const { return m_popup; }
    QAction* RemoveCurrentAction() const { return m_removeCurrent; }
    QAction* RemoveAllAction() const { return m_removeAll; }

    // The lists of the "Child field", "Edit tag" and "Table name" rows.
    void SetFieldItems(const QStringList& items) { m_fieldItems = items; }
    void SetEditTagItems(const QStringList& items) { m_editTagItems = items; }
    void SetLookupTableItems(const QStringList& items) { m_lookupTableItems = items; }
    // The link-capable fields of a lookup table (after an empty entry).
    void SetLinkFieldSource(std::function<QStringList(const QString& table)> source)
    {
        m_linkFieldSource = std::move(source);
    }
    // The list a row offers for the current record.
    QStringList Items(int row) const;

    // The current record (its column); -1 when there are no records.
    int CurrentRecord() const;
    void SetCurrentRecord(int record);

    // Fills the link, display and filter lists from the current record's lookup table, or
    // empties them when it has none.
    void LoadLookupTableFields();
    // Empties every text of the current record.
    void RemoveCurrentField();
    // Empties every record and goes back to the first.
    void btnClearClick();
    // Shows the dialog through the runner (QDialog::exec without); true on OK.
    bool Execute(const std::function<int(QDialog&)>& runner = {});

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class ChildFieldDelegate;
    ChildFieldTable* m_table;
    QStackedWidget* m_pages;
    QTableView* m_grid;
    QMenu* m_popup;
    QAction* m_removeCurrent;
    QAction* m_removeAll;
    QStringList m_fieldItems;
    QStringList m_editTagItems;
    QStringList m_lookupTableItems;
    QStringList m_linkFields;
    std::function<QStringList(const QString&)> m_linkFieldSource;
};

} // namespace brimvale::configuration
