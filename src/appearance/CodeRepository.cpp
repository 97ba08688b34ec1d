/*
 * Shows the code items of one event kind in a grouped tree and passes the chosen one to the host.
 * LoadCode reads the items into tblExt and builds the tree from it; rows and items are tied
 * together by item ID, because sorting can change the row order. A change of the current row runs
 * CurrentChanged, which fills the text panes and decides whether the global code tab is visible.
 * Each non-spontaneous show reloads the list, and each such hide saves the window placement when
 * there is a settings store. The host's callbacks are optional and are tested before use.
 */
#include "appearance/CodeRepository.h"

#include "platform/Paths.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/WindowPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace brimvale::appearance
{

namespace
{

// The header labels in the constructor are listed in this same order; a new column needs an entry
// in both places, before colCount.
enum Column {
    colName,
    colVersion,
    colEnabled,
    colType,
    colAuthor,
    colFile,
    colDescription,
    colID,
    colCode,
    colCount
};

// The numeric item ID is kept under this role in the name column of item rows. Headings carry
// none, so code must tell them apart by their missing parent, not by the ID.
constexpr int IdRole = Qt::UserRole + 1;
constexpr const char* PlacementKey = "CodeRepositoryForm";

// Created without a parent; the layout in Page() gives it one.
QPlainTextEdit* Memo(const char* name)
{
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

QWidget* Page(const char* name, QWidget* content)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content);
    return page;
}

} // namespace

TfrmCodeRepository::TfrmCodeRepository(CodeRepositoryHost host, QWidget* parent)
    : QDialog(parent), m_host(std::move(host)), m_splitter(new QSplitter(Qt::Vertical)),
      m_grid(new QTreeWidget), m_pages(new QTabWidget), m_description(Memo("mmDescription")),
      m_code(Memo("mmCode")), m_globalCode(Memo("mmGlobalCode")), m_buttons(new QDialogButtonBox),
      m_add(new QPushButton(tr("Add to Editor"))), m_close(new QPushButton(tr("Close")))
{
    setObjectName("frmCodeRepository");
    setWindowTitle(tr("Code Repository"));
    setModal(false);
    setSizeGripEnabled(true);

    m_grid->setObjectName("dgExt");
    m_grid->setColumnCount(colCount);
    m_grid->setHeaderLabels({tr("Name"), tr("Version"), tr("Enabled"), tr("Type"), tr("Author"),
                             tr("File"), tr("Description"), tr("ID"), tr("Code")});
    // Hidden columns are still filled by LoadCode, and SetItemEnabled keeps the check mark in
    // colEnabled up to date.
    for (int column : {colEnabled, colDescription, colID, colCode})
        m_grid->setColumnHidden(column, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAllColumnsShowFocus(true);
    m_grid->setUniformRowHeights(true);
    // Rows stay in the order of the filling until the developer sorts by a column.
    m_grid->header()->setSectionsClickable(true);
    m_grid->header()->setSortIndicatorShown(true);
    m_grid->header()->setSortIndicator(-1, Qt::AscendingOrder);

    m_tsDescription = Page("tsDescription", m_description);
    m_tsCode = Page("tsCode", m_code);
    m_tsGlobalCode = Page("tsGlobalCode", m_globalCode);
    m_pages->setObjectName("PageControl1");
    m_pages->addTab(m_tsDescription, tr("Description"));
    m_pages->addTab(m_tsCode, tr("Code"));
    m_pages->addTab(m_tsGlobalCode, tr("Global Code"));

    m_splitter->setObjectName("Splitter1");
    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_pages);
    m_splitter->setStretchFactor(0, 65);
    m_splitter->setStretchFactor(1, 35);
    m_splitter->setSizes({650, 350});

    // Neither button is the default one, so Enter in the list does not add an item.
    m_add->setObjectName("btnAddToEditor");
    m_add->setMinimumWidth(100);
    m_add->setAutoDefault(false);
    m_add->setDefault(false);
    m_close->setObjectName("btnClose");
    m_close->setAutoDefault(false);
    m_buttons->setObjectName("DialogButtons");
    m_buttons->addButton(m_add, QDialogButtonBox::ActionRole);
    m_buttons->addButton(m_close, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_buttons);

    connect(m_add, &QPushButton::clicked, this,
            platform::Guarded<>([this] { DialogButtonsClickOk(); }));
    connect(m_close, &QPushButton::clicked, this,
            platform::Guarded<>([this] { DialogButtonsClickCancel(); }));
    connect(m_grid, &QTreeWidget::itemDoubleClicked, this,
            platform::Guarded<QTreeWidgetItem*, int>([this](QTreeWidgetItem* item, int) {
                // Top-level items are the type headings, so a double click on one adds nothing.
                if (item && item->parent())
                    DialogButtonsClickOk();
            }));
    // Sorting is off until the first header click; switching it on sorts by the column the
    // header's indicator points to. Later clicks find it already on.
    connect(m_grid->header(), &QHeaderView::sectionClicked, this,
            [this] { m_grid->setSortingEnabled(true); });
    connect(m_grid, &QTreeWidget::currentItemChanged, this,
            platform::Guarded<>([this] { CurrentChanged(); }));

    // The size used when no stored placement is applied below.
    resize(640, 520);
    if (m_host.settings)
        m_restored = platform::RestoreWindowPlacement(*m_host.settings, PlacementKey, this,
                                                      platform::PlacementScope::PositionAndSize);
    m_pages->setCurrentWidget(m_tsDescription);
}

TfrmCodeRepository::~TfrmCodeRepository() = default;

void TfrmCodeRepository::WMSetKind(int kind)
{
    if (kind == FType)
        return;
    // Set before the reload, because LoadCode reads the kind from FType.
    FType = kind;
    LoadCode();
}

void TfrmCodeRepository::LoadCode()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_add->setEnabled(false);
    m_close->setEnabled(false);
    m_grid->setUpdatesEnabled(false);
    // Whatever happens while the list is filled, the window is usable again afterwards.
    const auto done = qScopeGuard([this] {
        m_grid->setUpdatesEnabled(true);
        for (int column = 0; column < colCount; ++column)
            m_grid->resizeColumnToContents(column);
        m_grid->expandAll();
        m_add->setEnabled(true);
        m_close->setEnabled(true);
        QApplication::restoreOverrideCursor();
    });

    // Keeps clear() and setCurrentItem() from running CurrentChanged on a half-built list. That is
    // why it is called by hand at the end.
    const QSignalBlocker blocker(m_grid);
    m_grid->clear();
    tblExt.clear();
    FNewID = -1;
    // Without a callback, or with an empty folder, the list simply stays empty.
    const QString folder = m_host.baseFolder ? m_host.baseFolder() : QString();
    if (!folder.isEmpty())
        tblExt = LoadCodeItems(platform::JoinPath(folder, QStringLiteral("code")), FType);
    FNewID = int(tblExt.size()) - 1;

    // Grouped by type: one heading per type in the order of the types, the items of that type
    // below it in the order of the filling.
    const bool sorted = m_grid->isSortingEnabled();
    // With sorting on, rows could move while they are being filled. The former state is put back
    // after the last row, which also sorts the new rows if sorting was on.
    m_grid->setSortingEnabled(false);
    // The first loop collects the distinct types and the second creates their headings in map
    // order. For example, items of types "B", "A", "B" give heading A with one row, then heading B
    // with two.
    std::map<QString, QTreeWidgetItem*> groups;
    for (const CodeRepositoryItem& item : tblExt)
        groups[item.Type] = nullptr;
    for (auto& [type, group] : groups) {
        group = new QTreeWidgetItem(m_grid);
        group->setText(colName, tr("Type: %1").arg(type));
        group->setText(colType, type);
        // Leaves out the selectable flag, so a heading cannot be selected like an item.
        group->setFlags(Qt::ItemIsEnabled);
        // Works only on an item already in a tree, which the constructor call above ensures.
        group->setFirstColumnSpanned(true);
    }
    for (const CodeRepositoryItem& item : tblExt) {
        auto* row = new QTreeWidgetItem(groups[item.Type]);
        row->setText(colName, item.Name);
        row->setText(colVersion, item.Version);
        row->setCheckState(colEnabled, item.Enabled ? Qt::Checked : Qt::Unchecked);
        row->setText(colType, item.Type);
        row->setText(colAuthor, item.Author);
        row->setText(colFile, item.File);
        row->setText(colDescription, item.Description);
        row->setText(colID, QString::number(item.ID));
        row->setText(colCode, item.Code);
        row->setData(colName, IdRole, item.ID);
    }
    m_grid->setSortingEnabled(sorted);
    // Taken after sorting is restored, so it is the first row as displayed. With no items it is
    // null, and the panes are cleared.
    QTreeWidgetItem* first =
        m_grid->topLevelItemCount() > 0 && m_grid->topLevelItem(0)->childCount()
            ? m_grid->topLevelItem(0)->child(0)
            : nullptr;
    m_grid->setCurrentItem(first);
    CurrentChanged();
}

// Walks the tree instead of using the ID as a position, since the rows are grouped and may be
// sorted. An ID without a row, such as -1, gives null.
QTreeWidgetItem* TfrmCodeRepository::RowOf(int id) const
{
    for (int i = 0; i < m_grid->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = m_grid->topLevelItem(i);
        for (int j = 0; j < group->childCount(); ++j)
            if (group->child(j)->data(colName, IdRole).toInt() == id)
                return group->child(j);
    }
    return nullptr;
}

// The pointer refers into tblExt and becomes invalid with the next LoadCode.
const CodeRepositoryItem* TfrmCodeRepository::CurrentItem() const
{
    const QTreeWidgetItem* row = m_grid->currentItem();
    if (!row || !row->parent())
        return nullptr;
    const int id = row->data(colName, IdRole).toInt();
    for (const CodeRepositoryItem& item : tblExt)
        if (item.ID == id)
            return &item;
    return nullptr;
}

void TfrmCodeRepository::SelectItem(int id)
{
    if (QTreeWidgetItem* row = RowOf(id))
        m_grid->setCurrentItem(row);
}

void TfrmCodeRepository::SetItemEnabled(int id, bool enabled)
{
    // Remembered so that clearing an item's mark leaves the current row where it was. Setting a
    // mark makes that item current instead.
    const CodeRepositoryItem* current = CurrentItem();
    const int currentId = current ? current->ID : -1;
    QString type;
    for (CodeRepositoryItem& item : tblExt) {
        if (item.ID == id) {
            item.Enabled = enabled;
            type = item.Type;
        }
    }
    // With items 1 and 2 of type "A" and 1 enabled, enabling 2 clears 1 and leaves other types
    // alone. Disabling 2 changes only item 2. The marks live in tblExt and the tree, and LoadCode
    // replaces both.
    for (CodeRepositoryItem& item : tblExt) {
        if (enabled && item.ID != id && item.Type == type)
            item.Enabled = false;
        if (QTreeWidgetItem* row = RowOf(item.ID))
            row->setCheckState(colEnabled, item.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    SelectItem(enabled ? id : currentId);
}

void TfrmCodeRepository::CurrentChanged()
{
    const CodeRepositoryItem* item = CurrentItem();
    m_description->setPlainText(item ? item->Description : QString());
    m_code->setPlainText(item ? item->Code : QString());
    m_globalCode->setPlainText(item ? item->GlobalCode : QString());
    ApplyTabRule();
}

void TfrmCodeRepository::ApplyTabRule()
{
    const CodeRepositoryItem* item = CurrentItem();
    const bool visible = item && HasGlobalCode(item->GlobalCode);
    const int index = m_pages->indexOf(m_tsGlobalCode);
    // Moves to the Code tab before hiding the current one; otherwise the tab widget would pick the
    // next page itself.
    if (!visible && m_pages->currentWidget() == m_tsGlobalCode)
        m_pages->setCurrentWidget(m_tsCode);
    m_pages->setTabVisible(index, visible);
}

void TfrmCodeRepository::DialogButtonsClickOk()
{
    const CodeRepositoryItem* item = CurrentItem();
    if (!item)
        return;
    // Copied because the callbacks run host code: if that led to a reload, a pointer into tblExt
    // would no longer be valid.
    const CodeRepositoryItem chosen = *item;
    if (m_host.showEventsPage)
        m_host.showEventsPage();
    // pasteIntoEditor takes no text, so the code has to be on the clipboard first. This replaces
    // what the user had copied before.
    QGuiApplication::clipboard()->setText(chosen.Code);
    if (m_host.pasteIntoEditor)
        m_host.pasteIntoEditor();
    if (m_host.addGlobalCode)
        m_host.addGlobalCode(chosen.GlobalCode);
}

void TfrmCodeRepository::DialogButtonsClickCancel()
{
    // Closing hides the window, so the placement is saved by hideEvent and needs no code here.
    close();
}

void TfrmCodeRepository::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimized window, and do
    // not reload the list.
    if (event->spontaneous())
        return;
    // Since showing loads the list, SetKind is enough to set the kind of a hidden window.
    platform::RunGuarded([this] { LoadCode(); });
    if (m_firstShow) {
        m_firstShow = false;
        m_pages->setCurrentWidget(m_tsDescription);
    }
    // Repeated here because a load that fails midway never reaches CurrentChanged, and the tab
    // must still match the current item.
    ApplyTabRule();
}

void TfrmCodeRepository::hideEvent(QHideEvent* event)
{
    // Minimizing is a spontaneous hide and saves nothing.
    if (!event->spontaneous() && m_host.settings)
        platform::RunGuarded(
            [this] { platform::SaveWindowPlacement(*m_host.settings, PlacementKey, this); },
            platform::HandlerErrors::Silent);
    QDialog::hideEvent(event);
}

} // namespace brimvale::appearance
