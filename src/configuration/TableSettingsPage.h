#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;

namespace brimvale::configuration
{

// The page kinds a table may return to after Add, Edit and Register, sorted by name.
QStringList ReturnPageChoices();

// The Table tab of the grids page: the settings of the current object.
class TableSettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TableSettingsPage(QWidget* parent = nullptr);

    QComboBox* vgrReturnOnAdd() const { return m_vgrReturnOnAdd; }
    QComboBox* vgrReturnOnEdit() const { return m_vgrReturnOnEdit; }
    QComboBox* vgrReturnOnRegister() const { return m_vgrReturnOnRegister; }

    // Gives the three return-page rows their choices.
    void LoadReturnPages(const QStringList& choices);

private:
    QComboBox* m_vgrReturnOnAdd;
    QComboBox* m_vgrReturnOnEdit;
    QComboBox* m_vgrReturnOnRegister;
};

} // namespace brimvale::configuration
