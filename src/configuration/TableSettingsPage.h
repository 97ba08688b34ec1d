#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QSplitter;

namespace brimvale::platform
{
class CommandRegistry;
class SettingsStore;
} // namespace brimvale::platform

namespace brimvale::configuration
{

// The page kinds a table may return to after Add, Edit and Register, sorted by name.
QStringList ReturnPageChoices();

// The Table tab of the grids page: the settings of the current object on the left of the
// splitter SplitPanel, the object's options on its right.
class TableSettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TableSettingsPage(QWidget* parent = nullptr);

    QComboBox* vgrReturnOnAdd() const { return m_vgrReturnOnAdd; }
    QComboBox* vgrReturnOnEdit() const { return m_vgrReturnOnEdit; }
    QComboBox* vgrReturnOnRegister() const { return m_vgrReturnOnRegister; }

    QSplitter* SplitPanel() const { return m_splitPanel; }

    // Gives the three return-page rows their choices.
    void LoadReturnPages(const QStringList& choices);

    // Registers the page's layout (the splitter bars).
    void RegisterCommands(platform::CommandRegistry& registry);

private:
    QSplitter* m_splitPanel;
    QComboBox* m_vgrReturnOnAdd;
    QComboBox* m_vgrReturnOnEdit;
    QComboBox* m_vgrReturnOnRegister;
};

} // namespace brimvale::configuration
