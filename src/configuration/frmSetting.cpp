/*
 * Two modal dialogs: one picks a source and a target table in a property grid, the other lists
 * pages with captions to edit. The constructors build only the frame, so the caller fills the rows
 * through the accessors, calls Execute and reads the same widgets back when it returns true. In
 * the table dialog OK goes through accept, which closes only when CanClose agrees; the page dialog
 * closes without checks.
 */
#include "configuration/frmSetting.h"

#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::configuration
{

using platform::PropertyGrid;
using platform::PropertyKind;

TfrmSetting::TfrmSetting(QWidget* parent) : QDialog(parent), m_grid(new PropertyGrid)
{
    FHelp = QStringLiteral("tools.htm#copy");
    setObjectName("frmSetting");
    m_grid->setObjectName("vgSetting");
    m_source = m_grid->AddRow(nullptr, "rSourceTable", PropertyKind::FixedList, tr("Source table"));
    m_target = m_grid->AddRow(nullptr, "rTargetTable", PropertyKind::FixedList, tr("Target table"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons);
    resize(420, 200);
}

bool TfrmSetting::Execute(const std::function<int(QDialog&)>& runner)
{
    return (runner ? runner(*this) : exec()) == QDialog::Accepted;
}

// The window title switches the checks on, compared as exact untranslated text; the constructor
// sets no title, so the caller must do it before OK is pressed.
bool TfrmSetting::CanClose()
{
    if (windowTitle() != QLatin1String("Copy Field Settings"))
        return true;
    // Returning false from here lets each check focus its row, show its message and refuse in one
    // statement.
    auto refuse = [this](platform::PropertyGridRow* row, const QString& text) {
        m_grid->SetFocusedRow(row);
        ShowError(text);
        return false;
    };
    if (m_source->Text().isEmpty())
        return refuse(m_source, QStringLiteral("Missing source table."));
    if (m_target->Text().isEmpty())
        return refuse(m_target, QStringLiteral("Missing target table."));
    // The comparison is exact: "Orders" against "Orders" is refused, while "Orders" against
    // "orders" passes.
    if (m_source->Text() == m_target->Text())
        return refuse(m_source, QStringLiteral(
                                    "Source table and target table should not be the same table."));
    return true;
}

void TfrmSetting::accept()
{
    if (CanClose())
        QDialog::accept();
}

TfrmMultiPage::TfrmMultiPage(QWidget* parent) : QDialog(parent), m_list(new QTreeWidget)
{
    setObjectName("frmMultiPage");
    setWindowTitle(tr("Multi-Page"));
    m_list->setObjectName("tlCaption");
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("Page"), tr("Caption")});
    m_list->setRootIsDecorated(false);
    m_list->header()->setStretchLastSection(true);
    // Only the captions are edited; the page numbers stay as they are.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With the edit triggers off, this click is what opens an editor; editItem still needs the
    // item itself to be flagged editable.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 1)
            m_list->editItem(item, 1);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
}

bool TfrmMultiPage::Execute(const std::function<int(QDialog&)>& runner)
{
    return (runner ? runner(*this) : exec()) == QDialog::Accepted;
}

} // namespace brimvale::configuration
