#include "configuration/FieldsPage.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QMainWindow>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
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

    auto* editTag = new QWidget;
    m_vgrValidate = new QComboBox(editTag);
    m_vgrValidate->setObjectName("vgrValidate");
    auto* editTagLayout = new QFormLayout(editTag);
    editTagLayout->addRow(tr("Validate"), m_vgrValidate);

    m_dpViewTag = addPanel("dpViewTag", tr("View Tag"), new QWidget);
    m_dpEditTag = addPanel("dpEditTag", tr("Edit Tag"), editTag);
    m_dpUserValues = addPanel("dpUserValues", tr("User Values"), new QWidget);
    m_dpLookupTable = addPanel("dpLookupTable", tr("Lookup Table"), new QWidget);
    m_dockSite->splitDockWidget(m_dpViewTag, m_dpEditTag, Qt::Horizontal);
    m_dockSite->splitDockWidget(m_dpEditTag, m_dpUserValues, Qt::Horizontal);
    m_dockSite->tabifyDockWidget(m_dpUserValues, m_dpLookupTable);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("splFieldSetup");
    splitter->addWidget(m_fieldGrid);
    splitter->addWidget(m_dockSite);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    UpdateFGridIdx();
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

void FieldsPage::SetValidateList(const QStringList& entries)
{
    const QSignalBlocker blocker(m_vgrValidate);
    m_vgrValidate->clear();
    m_vgrValidate->addItems(entries);
}

} // namespace brimvale::configuration
