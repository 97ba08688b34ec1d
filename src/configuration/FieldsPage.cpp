#include "configuration/FieldsPage.h"

#include "configuration/EditTagPanel.h"
#include "configuration/FieldTables.h"
#include "configuration/FieldTagPanels.h"
#include "configuration/LookupTablePanel.h"
#include "configuration/UserValuesPanel.h"
#include "configuration/ViewTagPanel.h"
#include "platform/CommaText.h"
#include "platform/SettingsStore.h"

#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/LayoutStore.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace brimvale::configuration
{

FieldsPage::FieldsPage(QWidget* parent)
    : QWidget(parent), m_fieldGrid(new QTreeWidget), m_dockSite(new QMainWindow)
{
    setObjectName("TabFields");
    m_fieldGrid->setObjectName("FieldGrid");
    SetupGridColumns(m_fieldGrid, FieldGridColumns());
    m_fieldGrid->setRootIsDecorated(false);
    m_fieldGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_dockSite->setObjectName("spFieldDockSite");
    m_dockSite->setWindowFlags(Qt::Widget);
    m_dockSite->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    m_viewTagPanel = new ViewTagPanel;
    m_editTagPanel = new EditTagPanel;
    m_userValues = new UserValuesPanel;
    m_lookupTable = new LookupTablePanel;
    m_dpViewTag = addPanel("dpViewTag", tr("View Tag"), m_viewTagPanel);
    m_dpEditTag = addPanel("dpEditTag", tr("Edit Tag"), m_editTagPanel);
    m_dpUserValues = addPanel("dpUserValues", tr("User Values"), m_userValues);
    m_dpLookupTable = addPanel("dpLookupTable", tr("Lookup Table"), m_lookupTable);
    m_dockSite->splitDockWidget(m_dpViewTag, m_dpEditTag, Qt::Horizontal);
    m_dockSite->splitDockWidget(m_dpEditTag, m_dpUserValues, Qt::Horizontal);
    m_dockSite->tabifyDockWidget(m_dpUserValues, m_dpLookupTable);

    // At start the User Values and Lookup Table panels are closed.
    m_dpUserValues->setVisible(false);
    m_dpLookupTable->setVisible(false);
    m_tagPanels =
        new FieldTagPanels(m_editTagPanel, m_viewTagPanel, m_dpUserValues, m_dpLookupTable, this);
    m_dpViewTag->installEventFilter(this);
    m_dpEditTag->installEventFilter(this);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName("splFieldSetup");
    m_splitter->addWidget(m_fieldGrid);
    m_splitter->addWidget(m_dockSite);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    UpdateFGridIdx();
}

void FieldsPage::RegisterCommands(platform::CommandRegistry& registry)
{
    m_viewTag = registry.AddCommand({.name = "dxBarBtnViewTag",
                                     .caption = tr("&View Tag"),
                                     .menu = "ViewMenu",
                                     .group = "FieldOptions",
                                     .toolbar = "tbViewAs",
                                     .toggle = true},
                                    this, [this](bool down) { dxBarBtnViewTagClick(down); });
    m_editTag = registry.AddCommand({.name = "dxBarBtnEditTag",
                                     .caption = tr("&Edit Tag"),
                                     .menu = "ViewMenu",
                                     .group = "FieldOptions",
                                     .toolbar = "tbEditTag",
                                     .toggle = true},
                                    this, [this](bool down) { dxBarBtnEditTagClick(down); });
    QAction* reportFields = registry.AddCommand({.name = "dxBarBtnRptFldSettings",
                                                 .caption = tr("Report &Field Settings"),
                                                 .menu = "ViewMenu",
                                                 .group = "FieldOptions"});
    QAction* xml = registry.AddCommand({.name = "dxBarBtnXMLSettings",
                                        .caption = tr("&XML Settings"),
                                        .menu = "ViewMenu",
                                        .group = "FieldOptions"});
    // They apply to the Fields tab only, which is not showing at start.
    for (QAction* action : {m_viewTag, m_editTag, reportFields, xml})
        action->setEnabled(false);
    reportFields->setVisible(false);

    registry.AddLayout([this](const platform::SettingsStore& store) { LoadLayout(store); },
                       [this](platform::SettingsStore& store) { SaveLayout(store); });
}

void FieldsPage::LoadLayout(const platform::SettingsStore& store)
{
    platform::RestoreHeaderLayout(store, platform::layout::FieldsKey, m_fieldGrid->header());
    UpdateFGridIdx();
    platform::RestoreSplitterLayout(store, QStringLiteral("splFieldSetup"), m_splitter);
}

void FieldsPage::SaveLayout(platform::SettingsStore& store) const
{
    platform::SaveHeaderLayout(store, platform::layout::FieldsKey, m_fieldGrid->header());
    platform::SaveSplitterLayout(store, QStringLiteral("splFieldSetup"), m_splitter);
}

void FieldsPage::updateDockSite()
{
    m_dockSite->setVisible(!m_dpViewTag->isHidden() || !m_dpEditTag->isHidden());
}

void FieldsPage::dxBarBtnViewTagClick(bool down)
{
    m_dpViewTag->setVisible(down);
    updateDockSite();
}

void FieldsPage::dxBarBtnEditTagClick(bool down)
{
    m_dpEditTag->setVisible(down);
    m_tagPanels->dxBarBtnEditTagClick(down);
    updateDockSite();
}

void FieldsPage::dpViewTagClose()
{
    if (m_viewTag)
        m_viewTag->setChecked(false);
    m_dockSite->setVisible(!m_dpEditTag->isHidden());
}

void FieldsPage::dpEditTagClose()
{
    if (m_editTag)
        m_editTag->setChecked(false);
    m_dpUserValues->close();
    m_dpLookupTable->close();
    m_dockSite->setVisible(!m_dpViewTag->isHidden());
}

bool FieldsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        if (watched == m_dpViewTag)
            platform::RunGuarded([this] { dpViewTagClose(); });
        else if (watched == m_dpEditTag)
            platform::RunGuarded([this] { dpEditTagClose(); });
    }
    return QWidget::eventFilter(watched, event);
}

QDockWidget* FieldsPage::addPanel(const QString& name, const QString& caption, QWidget* content)
{
    auto* panel = new QDockWidget(caption, m_dockSite);
    panel->setObjectName(name);
    panel->setWidget(content);
    m_dockSite->addDockWidget(Qt::TopDockWidgetArea, panel);
    return panel;
}

void FieldsPage::UpdateFGridIdx()
{
    m_columns.Update(m_fieldGrid);
}

void FieldsPage::SetAutoUpdateValues(const QStringList& values)
{
    m_autoUpdateValues = QStringList{QString()} + values;
}

void FieldsPage::LoadAutoUpdateValues(const platform::SettingsStore& store)
{
    SetAutoUpdateValues(platform::ParseCommaText(
        store.ReadString(QStringLiteral("Settings\\General"), QStringLiteral("AutoUpdateValues"))));
}

void FieldsPage::LoadValidateList(const platform::SettingsStore& store)
{
    SetValidateList(ValidateListEntries(platform::ParseCommaText(store.ReadString(
        QStringLiteral("Settings\\General"), QStringLiteral("CustomValidationFunctions")))));
}

void FieldsPage::SetValidateList(const QStringList& entries)
{
    m_editTagPanel->SetValidateList(entries);
}

platform::PropertyGridRow* FieldsPage::vgrValidate() const
{
    return m_editTagPanel->Row(QStringLiteral("vgrValidate"));
}

} // namespace brimvale::configuration

namespace brimvale::configuration
{

QStringList FieldsPage::SelectedFieldNames() const
{
    QStringList names;
    GridColumnMap columns;
    columns.Update(m_fieldGrid);
    const int column = columns.Column(QStringLiteral("FieldNameColumn"));
    if (column < 0)
        return names;
    for (QTreeWidgetItemIterator it(m_fieldGrid, QTreeWidgetItemIterator::Selected); *it; ++it)
        names << (*it)->text(column);
    return names;
}

} // namespace brimvale::configuration
