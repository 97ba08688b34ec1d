#pragma once

#include "configuration/GridColumns.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QDockWidget;
class QMainWindow;
class QTreeWidget;

namespace brimvale::configuration
{

// The Fields tab of the grids page: the fields of the current object in FieldGrid and, below
// it, the dock site spFieldDockSite with the View Tag, Edit Tag, User Values and Lookup Table
// panels.
class FieldsPage : public QWidget
{
    Q_OBJECT

public:
    explicit FieldsPage(QWidget* parent = nullptr);

    QTreeWidget* FieldGrid() const { return m_fieldGrid; }
    QMainWindow* spFieldDockSite() const { return m_dockSite; }
    QDockWidget* dpViewTag() const { return m_dpViewTag; }
    QDockWidget* dpEditTag() const { return m_dpEditTag; }
    QDockWidget* dpUserValues() const { return m_dpUserValues; }
    QDockWidget* dpLookupTable() const { return m_dpLookupTable; }
    QComboBox* vgrValidate() const { return m_vgrValidate; }
    const GridColumnMap& Columns() const { return m_columns; }

    // Records where every named column of FieldGrid is now.
    void UpdateFGridIdx();

    // The pick list of the Auto-Update Value column: an empty entry (clears the field's
    // value), then the configured values in order.
    void SetAutoUpdateValues(const QStringList& values);
    const QStringList& AutoUpdateValueItems() const { return m_autoUpdateValues; }

    // Refills the Validate row's drop-down list.
    void SetValidateList(const QStringList& entries);

private:
    QDockWidget* addPanel(const QString& name, const QString& caption, QWidget* content);

    QTreeWidget* m_fieldGrid;
    QMainWindow* m_dockSite;
    QDockWidget* m_dpViewTag = nullptr;
    QDockWidget* m_dpEditTag = nullptr;
    QDockWidget* m_dpUserValues = nullptr;
    QDockWidget* m_dpLookupTable = nullptr;
    QComboBox* m_vgrValidate = nullptr;
    GridColumnMap m_columns;
    QStringList m_autoUpdateValues;
};

} // namespace brimvale::configuration
