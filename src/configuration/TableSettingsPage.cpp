#include "configuration/TableSettingsPage.h"

#include "platform/gui/CommandRegistry.h"
#include "platform/gui/LayoutStore.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace brimvale::configuration
{

QStringList ReturnPageChoices()
{
    QStringList choices{"List Page", "View Page", "Add Page", "Delete Page", "Edit Page"};
    choices.sort();
    return choices;
}

TableSettingsPage::TableSettingsPage(QWidget* parent)
    : QWidget(parent), m_splitPanel(new QSplitter(Qt::Horizontal, this)),
      m_vgrReturnOnAdd(new QComboBox), m_vgrReturnOnEdit(new QComboBox),
      m_vgrReturnOnRegister(new QComboBox)
{
    setObjectName("TabTable");
    m_vgrReturnOnAdd->setObjectName("vgrReturnOnAdd");
    m_vgrReturnOnEdit->setObjectName("vgrReturnOnEdit");
    m_vgrReturnOnRegister->setObjectName("vgrReturnOnRegister");

    auto* settings = new QWidget;
    settings->setObjectName("vgTableSettings");
    auto* rows = new QFormLayout(settings);
    rows->addRow(tr("Return page after add"), m_vgrReturnOnAdd);
    rows->addRow(tr("Return page after edit"), m_vgrReturnOnEdit);
    rows->addRow(tr("Return page after register"), m_vgrReturnOnRegister);
    auto* options = new QWidget;
    options->setObjectName("plTableOptions");

    m_splitPanel->setObjectName("SplitPanel");
    m_splitPanel->addWidget(settings);
    m_splitPanel->addWidget(options);
    m_splitPanel->setStretchFactor(0, 1);
    m_splitPanel->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitPanel);
    LoadReturnPages(ReturnPageChoices());
}

void TableSettingsPage::RegisterCommands(platform::CommandRegistry& registry)
{
    registry.AddLayout(
        [this](const platform::SettingsStore& store) {
            platform::RestoreSplitterLayout(store, QStringLiteral("SplitPanel"), m_splitPanel);
        },
        [this](platform::SettingsStore& store) {
            platform::SaveSplitterLayout(store, QStringLiteral("SplitPanel"), m_splitPanel);
        });
}

void TableSettingsPage::LoadReturnPages(const QStringList& choices)
{
    for (QComboBox* row : {m_vgrReturnOnAdd, m_vgrReturnOnEdit, m_vgrReturnOnRegister}) {
        const QSignalBlocker blocker(row);
        row->clear();
        row->addItems(choices);
    }
}

} // namespace brimvale::configuration
