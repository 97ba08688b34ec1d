/*
 * Edits a menu held in a MenuTable that the caller owns. The table has the rows, m_menuTree their
 * nesting and order, and the tree widget is only a picture of both: Rebuild throws the picture
 * away and draws it again. Cell edits flow back through ItemChanged, while structural commands
 * first end an open edit, then change the table or m_menuTree, renumber where needed and rebuild
 * with the same row focused. Execute runs the dialog and numbers the whole menu on acceptance. The
 * import commands work on the engine's menus instead and then reload the table from them.
 */
#include "appearance/MenuEditorDialog.h"

#include "engine/BVP.h"
#include "engine/RelatedProject.h"
#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"
#include "platform/gui/FlowLayout.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/ProgramWindows.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace brimvale::appearance
{

namespace
{

// The row id sits under this role on the first column and is the link from an item back to its
// MenuRow. Items die with each rebuild, so code that outlives one keeps the id and not the item.
constexpr int IdRole = Qt::UserRole + 1;

// Cells that take no text (the check columns, the id) open no editor, nor the link of a row
// whose link is not its own; the editor that opens is handed to the tree for PostEdit.
class MenuItemDelegate : public QStyledItemDelegate
{
public:
    // The tree is passed as QObject parent because setItemDelegate takes no ownership; the tree
    // then deletes the delegate.
    MenuItemDelegate(TMenuTreeList* tree, std::function<bool(const QModelIndex&)> editable)
        : QStyledItemDelegate(tree), m_tree(tree), m_editable(std::move(editable))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // A null editor tells the view not to start an edit, even though the item itself is
        // flagged editable.
        if (!m_editable(index))
            return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_tree->SetEditor(editor);
        return editor;
    }

private:
    TMenuTreeList* m_tree;
    std::function<bool(const QModelIndex&)> m_editable;
};

} // namespace

// ---- Tree ------------------------------------------------------------------------------------

TMenuTreeList::TMenuTreeList(QWidget* parent) : QTreeWidget(parent)
{
    setDragDropMode(QAbstractItemView::InternalMove);
    // A drag inside the tree moves the item rather than copying it, so no two items carry the same
    // id.
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
}

// Ends an open cell edit and keeps its text: commitData writes it into the item, which raises
// itemChanged and so reaches the table through ItemChanged. Commands that rebuild call this first,
// since clearing the tree would discard the text still in the editor.
void TMenuTreeList::PostEdit()
{
    // m_editor is set when an editor opens, so the view's state has to confirm that an edit is
    // still running.
    if (!m_editor || state() != QAbstractItemView::EditingState)
        return;
    QWidget* editor = m_editor;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TMenuTreeList::dropEvent(QDropEvent* event)
{
    // With single selection the current item is the dragged one. Its id is read before the base
    // class moves anything, so the queued signal needs no item pointer.
    QTreeWidgetItem* item = currentItem();
    const qint64 id = item ? item->data(0, IdRole).toLongLong() : -1;
    QTreeWidget::dropEvent(event);
    // The tree is rebuilt after the drop: once the view has finished with its items.
    if (item)
        QMetaObject::invokeMethod(
            this, [this, id] { emit dropped(id); }, Qt::QueuedConnection);
}

// ---- Dialog ----------------------------------------------------------------------------------

TfrmDbTree::TfrmDbTree(MenuTable& table, MenuEditorServices services, QWidget* parent)
    : QDialog(parent), m_table(table), m_services(std::move(services)), m_tree(new TMenuTreeList),
      m_toolBar(new QWidget), m_buttons(new QWidget),
      m_ok(new QPushButton(QStringLiteral("Close"))),
      m_cancel(new QPushButton(QStringLiteral("Cancel")))
{
    setObjectName("frmDbTree");
    setWindowTitle(QStringLiteral("Menu Editor"));
    resize(800, 600);

    // The bar is one row of groups that continues on a second row where the dialog is too
    // narrow for all of them, so no command is ever hidden behind an overflow arrow; a group
    // is never split between rows.
    m_toolBar->setObjectName("ToolBar");
    auto* bar = new platform::FlowLayout(m_toolBar);
    // Starts a new group and closes the previous one with a separator, so the first group has none
    // before it. AddCommand adds to the group opened last, which is why a group has to exist
    // before the first command.
    const auto group = [this, bar] {
        if (m_group)
            m_group->addSeparator();
        m_group = new QToolBar(m_toolBar);
        m_group->setFloatable(false);
        m_group->setMovable(false);
        bar->addWidget(m_group);
    };
    group();
    AddCommand("miAdd", QStringLiteral("Add"), QStringLiteral("Add item"),
               [this] { miAddClick(); });
    AddCommand("miAddChild", QStringLiteral("Add Child"), QStringLiteral("Add child item"),
               [this] { miAddChildClick(); });
    AddCommand("miDelete", QStringLiteral("Delete"), QStringLiteral("Delete"),
               [this] { miDeleteClick(); });
    group();
    AddCommand("miEdit", QStringLiteral("Edit"), QStringLiteral("Edit item"),
               [this] { miEditClick(); });
    group();
    AddCommand("miMoveUpLevel", QStringLiteral("Move Up One Level"),
               QStringLiteral("Move up one level"), [this] { miMoveUpLevelClick(); });
    AddCommand("miMoveDownLevel", QStringLiteral("Move Down One Level"),
               QStringLiteral("Move down one level"), [this] { miMoveDownLevelClick(); });
    group();
    AddCommand("miMoveUp", QStringLiteral("Move Up"), QStringLiteral("Move up"),
               [this] { miMoveUpClick(); });
    AddCommand("miMoveDown", QStringLiteral("Move Down"), QStringLiteral("Move down"),
               [this] { miMoveDownClick(); });
    group();
    AddCommand("miFullExpand", QStringLiteral("Full Expand"), QStringLiteral("Expand all items"),
               [this] { m_tree->expandAll(); });
    AddCommand("miFullCollapse", QStringLiteral("Full Collapse"),
               QStringLiteral("Collapse all items"), [this] { m_tree->collapseAll(); });
    group();
    // A checkable action flips its state before it emits triggered, so miShowCheckedClick already
    // reads the new value.
    QAction* filter =
        AddCommand("miShowChecked", QStringLiteral("Show checked items only"),
                   QStringLiteral("Show checked items only"), [this] { miShowCheckedClick(); });
    filter->setCheckable(true);
    group();
    AddCommand("miImport", QStringLiteral("Import"),
               QStringLiteral("Import menu items from ") + FRelatedProgram +
                   QStringLiteral(" project"),
               [this] { miImportClick(); });
    AddCommand("miDeleteImport", QStringLiteral("Delete Imported Items "),
               QStringLiteral("Delete imported menu items"), [this] { miDeleteImportClick(); });
    group();
    // The service is tested on each click, so the command does nothing when none was given.
    AddCommand("miMultiLanguage", QStringLiteral("Multi-Language"),
               QStringLiteral("Multi-Language"), [this] {
                   if (m_services.showPropertyEditor)
                       m_services.showPropertyEditor();
               });
    // Kept for the charts of the report product; this program has none to offer.
    QAction* charts = new QAction(QStringLiteral("Menu items for charts"), this);
    charts->setObjectName("miCharts");
    charts->setVisible(false);

    m_tree->setObjectName("tlMain");
    m_tree->setColumnCount(ColumnCount);
    m_tree->setHeaderLabels({QStringLiteral("Menu Item"), QStringLiteral("URL"),
                             QStringLiteral("Allow Anonymous User"), QStringLiteral("Group Title"),
                             QStringLiteral("Icon Class Name"), QStringLiteral("Id")});
    m_tree->setColumnHidden(ColId, true);
    m_tree->header()->setSectionsClickable(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The call above without a column sets all sections, so these two exceptions must come after
    // it. They share the width the other columns leave over.
    m_tree->header()->setSectionResizeMode(ColText, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(ColUrl, QHeaderView::Stretch);
    // Decides per cell: caption and icon class can be edited on any row, the URL only where the
    // row has CustomUrl, the check columns and the id nowhere. The id is stored on the first
    // column, hence the step to that sibling.
    m_tree->setItemDelegate(new MenuItemDelegate(m_tree, [this](const QModelIndex& index) {
        if (index.column() == ColText || index.column() == ColIconClass)
            return true;
        if (index.column() != ColUrl)
            return false;
        const MenuRow* row = m_table.Find(index.siblingAtColumn(ColText).data(IdRole).toLongLong());
        return row && row->CustomUrl;
    }));
    connect(m_tree, &QTreeWidget::itemChanged, this,
            platform::Guarded<QTreeWidgetItem*, int>(
                [this](QTreeWidgetItem* item, int column) { ItemChanged(item, column); }));
    // Which commands apply depends on the focused row. Rebuild blocks this signal and updates the
    // buttons itself.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { UpdateMenuEditorButtons(); });
    connect(m_tree, &TMenuTreeList::dropped, this,
            platform::Guarded<qint64>([this](qint64 id) { Dropped(id); }));

    m_ok->setObjectName("btnOK");
    m_cancel->setObjectName("btnCancel");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would press one
    // of them.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    // Stays hidden until SetShowCancelButton(true) brings it back.
    m_cancel->hide();
    // A panel of its own rather than a button box, which would make OK the default button:
    // Enter ends a cell edit and never closes the editor.
    m_buttons->setObjectName("ButtonPanel");
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_buttons);
}

// Adds a command to the current group. The name becomes the object name, the key by which Command
// finds the action later, so it must be unique within the dialog.
QAction* TfrmDbTree::AddCommand(const char* name, const QString& caption, const QString& hint,
                                std::function<void()> handler)
{
    QAction* action = m_group->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    connect(action, &QAction::triggered, this,
            platform::Guarded([handler = std::move(handler)] { handler(); }));
    return action;
}

// Searches all descendants, as the actions belong to the group tool bars and not to the dialog
// itself. An unknown name gives null, and callers use the result unchecked, so a renamed command
// must be renamed at its callers too.
QAction* TfrmDbTree::Command(const char* name) const
{
    return findChild<QAction*>(QString::fromLatin1(name));
}

// With Cancel beside it the accepting button reads "OK"; alone it reads "Close". Both captions
// lead to accept.
void TfrmDbTree::SetShowCancelButton(bool show)
{
    m_cancel->setVisible(show);
    m_ok->setText(show ? QStringLiteral("OK") : QStringLiteral("Close"));
}

// ---- Showing and closing ---------------------------------------------------------------------

void TfrmDbTree::FormShow()
{
    // The menu is first built unfiltered, so that the columns are sized for all rows and the
    // numbering done in miShowCheckedClick covers the whole menu before the stored filter takes
    // effect.
    m_filter = false;
    Rebuild(std::nullopt);
    for (int c = 0; c < ColumnCount; ++c)
        m_tree->resizeColumnToContents(c);
    UpdateMenuEditorButtons();
    QAction* filter = Command("miShowChecked");
    // setChecked emits toggled but not triggered, and the command listens to triggered; the
    // handler is therefore called by hand below.
    filter->setChecked(m_services.store &&
                       m_services.store->ReadBool(QStringLiteral("Settings\\General"),
                                                  QStringLiteral("FilterMenuItems"), false));
    miShowCheckedClick();
}

// Fills the dialog, shows it and returns whether it was accepted. A runner replaces exec() and
// must return a QDialog result code. Cell edits and commands have changed the table by then, so a
// rejection only skips the final numbering and does not restore the rows.
bool TfrmDbTree::Execute(const std::function<int(QDialog&)>& runner)
{
    FormShow();
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        // Centres the dialog on the owner's window. An owner frame of 1000 by 800 at (100, 100)
        // has its centre at (599, 499), a dialog of 800 by 600 its own at (399, 299), so the
        // dialog moves to (200, 200).
        move(area.center() - rect().center());
    }
    const bool ok = (runner ? runner(*this) : exec()) == QDialog::Accepted;
    if (ok) {
        // The dialog can be accepted with a cell still open; its text has to reach the table
        // before the rebuild below clears the items.
        m_tree->PostEdit();
        // The whole menu is numbered, items the filter hid included.
        const std::optional<qint64> focus = FocusedId();
        m_filter = false;
        // Besides redrawing, this makes m_menuTree complete again, and SaveNodeLevels numbers what
        // m_menuTree holds.
        Rebuild(focus);
        SaveNodeLevels();
    }
    m_filter = false;
    return ok;
}

void TfrmDbTree::SaveNodeLevels()
{
    platform::WaitCursor wait;
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function.
    appearance::SaveNodeLevels(m_table, m_menuTree);
}

// ---- Filling ---------------------------------------------------------------------------------

void TfrmDbTree::FillRow(QTreeWidgetItem* item, const MenuRow& row)
{
    // Each setter here would raise itemChanged and write back into the table, so rows are filled
    // only while Rebuild blocks the tree's signals.
    item->setData(ColText, IdRole, row.Id);
    item->setText(ColText, row.Text);
    item->setText(ColUrl, row.Url);
    item->setText(ColIconClass, row.IconClass);
    item->setText(ColId, QString::number(row.Id));
    if (m_checkBox)
        item->setCheckState(ColText, row.Show ? Qt::Checked : Qt::Unchecked);
    // The box is ticked when Anonymous equals AnonymousListBit exactly; ItemChanged writes back
    // that value or 0.
    item->setCheckState(ColAnonymous,
                        row.Anonymous == AnonymousListBit ? Qt::Checked : Qt::Unchecked);
    item->setCheckState(ColGroup, row.Group ? Qt::Checked : Qt::Unchecked);
    // Rows with a Source, the mark of an imported item, get the link icon.
    item->setIcon(ColText, style()->standardIcon(row.Source.isEmpty() ? QStyle::SP_FileIcon
                                                                      : QStyle::SP_FileLinkIcon));
    // The darker colour marks a URL that the delegate will not open for editing.
    item->setForeground(ColUrl, row.CustomUrl ? palette().text() : palette().dark());
    // Flags hold for the whole row and not for single columns, so every row is editable here and
    // the delegate narrows that down by cell.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                   Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

// Draws the tree anew from the table and focuses the given row, if any. m_menuTree is derived from
// the table again as well, so a move made only in m_menuTree is lost unless RenumberSiblings has
// carried it into the table first. Item pointers from before the call are no longer valid.
void TfrmDbTree::Rebuild(std::optional<qint64> focus)
{
    m_filling = true;
    // Lasts until the function returns, so focusing a row below raises no currentItemChanged
    // either; that is why the buttons are updated explicitly at the end.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    if (m_filter)
        m_menuTree = MenuTree(m_table, [](const MenuRow& row) { return row.Show; });
    else
        m_menuTree = MenuTree(m_table);
    // A std::function, because a plain lambda cannot name itself to recurse. The parent id -1
    // stands for the top level: with row 2 under row 1, add(-1) creates the item for 1, whose own
    // call add(1) then creates 2 beneath it.
    std::function<void(qint64, QTreeWidgetItem*)> add = [&](qint64 parent, QTreeWidgetItem* under) {
        for (const qint64 id : m_menuTree.Children(parent)) {
            const MenuRow* row = m_table.Find(id);
            // An id without a row is left out together with everything under it.
            if (!row)
                continue;
            auto* item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(m_tree);
            FillRow(item, *row);
            add(id, item);
        }
    };
    add(-1, nullptr);
    m_tree->expandAll();
    m_filling = false;
    if (focus)
        FocusItem(*focus);
    UpdateMenuEditorButtons();
}

// Walks all items and gives null when the row is not drawn, for instance because the filter hides
// it.
QTreeWidgetItem* TfrmDbTree::ItemOf(qint64 id) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(ColText, IdRole).toLongLong() == id)
            return *it;
    return nullptr;
}

// Does nothing for a row that is not drawn, which after a rebuild leaves no row focused.
void TfrmDbTree::FocusItem(qint64 id)
{
    if (QTreeWidgetItem* item = ItemOf(id))
        m_tree->setCurrentItem(item, ColText);
}

// Empty when no row is current, which is different from -1, the id used for the top level.
std::optional<qint64> TfrmDbTree::FocusedId() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return std::nullopt;
    return item->data(ColText, IdRole).toLongLong();
}

// Carries one changed cell back into the table, whether typed, ticked or committed by PostEdit. It
// does not rebuild, so the item being edited stays alive.
void TfrmDbTree::ItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_filling)
        return;
    MenuRow* row = m_table.Find(item->data(ColText, IdRole).toLongLong());
    if (!row)
        return;
    switch (column) {
    case ColText:
        row->Text = item->text(ColText);
        row->Show = item->checkState(ColText) == Qt::Checked;
        break;
    case ColUrl:
        // The link of a row without CustomUrl is left alone here too, independent of the
        // delegate's refusal to open it.
        if (row->CustomUrl)
            row->Url = item->text(ColUrl);
        break;
    case ColAnonymous:
        row->Anonymous = item->checkState(ColAnonymous) == Qt::Checked ? AnonymousListBit : 0;
        break;
    case ColGroup:
        row->Group = item->checkState(ColGroup) == Qt::Checked;
        break;
    case ColIconClass:
        row->IconClass = item->text(ColIconClass);
        break;
    default:
        break;
    }
}

// ---- Commands --------------------------------------------------------------------------------

void TfrmDbTree::UpdateMenuEditorButtons()
{
    // The states come from the table, the current nesting and the focused row, so this has to run
    // after a change to any of them.
    const MenuCommandStates s = ComputeMenuCommands(m_table, m_menuTree, FocusedId());
    Command("miAdd")->setEnabled(s.add);
    Command("miAddChild")->setEnabled(s.addChild);
    Command("miDelete")->setEnabled(s.remove);
    Command("miEdit")->setEnabled(s.edit);
    Command("miMoveUpLevel")->setEnabled(s.moveUpOneLevel);
    Command("miMoveDownLevel")->setEnabled(s.moveDownOneLevel);
    Command("miMoveUp")->setEnabled(s.moveUp);
    Command("miMoveDown")->setEnabled(s.moveDown);
}

// Adds a row relative to the focused one, as its child if asked, and opens its caption for typing.
// The open edit is posted first, while its item still exists.
void TfrmDbTree::Add(bool child)
{
    m_tree->PostEdit();
    const qint64 id = AddMenuItem(m_table, m_menuTree, FocusedId(), child, FItemDescription);
    Rebuild(id);
    // The new row has no item if the filter leaves it out; it is in the table all the same.
    if (QTreeWidgetItem* item = ItemOf(id)) {
        m_tree->setCurrentItem(item, ColText);
        m_tree->setFocus();
        // Ready for typing the caption.
        if (m_tree->isVisible())
            m_tree->editItem(item, ColText);
    }
}

void TfrmDbTree::miAddClick()
{
    Add(false);
}

void TfrmDbTree::miAddChildClick()
{
    Add(true);
}

// Deletes the focused row, provided it has CustomUrl; other rows are left without a message.
// Afterwards no row is focused.
void TfrmDbTree::miDeleteClick()
{
    const std::optional<qint64> id = FocusedId();
    const MenuRow* row = id ? m_table.Find(*id) : nullptr;
    if (!row || !row->CustomUrl)
        return;
    // PostEdit may write to the table, so from here on only the id is used and not the row
    // pointer.
    m_tree->PostEdit();
    m_table.Remove(*id);
    Rebuild(std::nullopt);
}

void TfrmDbTree::miEditClick()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    // Without a current column the caption is edited. On a check column the delegate returns no
    // editor and nothing opens.
    const int column = m_tree->currentColumn() < 0 ? int(ColText) : m_tree->currentColumn();
    m_tree->editItem(item, column);
}

// Shared body of the four move commands, which pass the MenuTree step to take. The order matters:
// the step changes only m_menuTree, RenumberSiblings writes the new places to the table, and
// Rebuild then reads them from there.
void TfrmDbTree::Move(bool (MenuTree::*move)(qint64))
{
    const std::optional<qint64> id = FocusedId();
    if (!id)
        return;
    m_tree->PostEdit();
    // False means the step was not made, so numbers and tree stay untouched.
    if (!(m_menuTree.*move)(*id))
        return;
    RenumberSiblings(m_table, m_menuTree, *id);
    Rebuild(id);
}

void TfrmDbTree::miMoveUpLevelClick()
{
    Move(&MenuTree::MoveUpOneLevel);
}

void TfrmDbTree::miMoveDownLevelClick()
{
    Move(&MenuTree::MoveDownOneLevel);
}

void TfrmDbTree::miMoveUpClick()
{
    Move(&MenuTree::MoveUp);
}

void TfrmDbTree::miMoveDownClick()
{
    Move(&MenuTree::MoveDown);
}

// Runs after the widget has moved the item, so the new parent and position are read from the
// widget and handed to m_menuTree. An item dropped as third child of row 7 gives Place(id, 7, 2);
// at the top level the parent is -1.
void TfrmDbTree::Dropped(qint64 id)
{
    QTreeWidgetItem* item = ItemOf(id);
    if (!item)
        return;
    QTreeWidgetItem* parent = item->parent();
    const qint64 parentId = parent ? parent->data(ColText, IdRole).toLongLong() : -1;
    const int index = parent ? parent->indexOfChild(item) : m_tree->indexOfTopLevelItem(item);
    if (m_menuTree.Place(id, parentId, index))
        RenumberSiblings(m_table, m_menuTree, id);
    // Runs even when Place returns false: the widget has already moved the item, and the rebuild
    // draws it back where the table has it.
    Rebuild(id);
}

void TfrmDbTree::miShowCheckedClick()
{
    m_tree->PostEdit();
    // Numbers the nesting still in use before Rebuild replaces m_menuTree with one for the new
    // filter state.
    SaveNodeLevels();
    QAction* filter = Command("miShowChecked");
    m_filter = filter->isChecked();
    // FormShow reads this value the next time the dialog opens.
    if (m_services.store)
        m_services.store->WriteBool(QStringLiteral("Settings\\General"),
                                    QStringLiteral("FilterMenuItems"), m_filter);
    // The focus survives only if the row is still drawn under the new filter.
    Rebuild(FocusedId());
}

// ---- Import from the related report project --------------------------------------------------

QString TfrmDbTree::ChooseRelatedFile(const QString& start, const QString& filter) const
{
    // An empty result means that no file was chosen, or that there is no service to choose one;
    // callers then stop.
    return m_services.chooseFile ? m_services.chooseFile(start, filter) : QString();
}

// Returns true once the user has agreed and no window of the related program shows the file. The
// titles function, if given, replaces the query for the program's window titles.
bool RelatedFileGuard(const QString& file, const std::function<QStringList(const QString&)>& titles)
{
    const QString program = QString::fromLatin1(engine::RelatedProgramName);
    if (AskOKCancel(QStringLiteral("Note that this action may modify the security settings and "
                                   "compatibility properties of the %1 project. Continue?")
                        .arg(program)) != mrOk)
        return false;
    const QString exe =
        QString::fromLatin1(engine::DefaultRelatedProjectId) + QStringLiteral(".exe");
    auto openElsewhere = [&] {
        const QStringList shown = titles ? titles(exe) : platform::ProgramMainWindowTitles(exe);
        for (const QString& title : shown)
            if (TitleShowsFile(title, file))
                return true;
        return false;
    };
    // The titles are asked for anew on each round, so closing the file and pressing Retry gets
    // through. Any other answer gives up.
    while (openElsewhere()) {
        const int answer = ShowMessageDialog(
            QStringLiteral("The file is currently opened by ") + program +
                QStringLiteral(". Please close it first."),
            MsgDlgType::Error, MsgDlgButtons(MsgDlgButton::Cancel) | MsgDlgButton::Retry);
        if (answer != mrRetry)
            return false;
    }
    return true;
}

void TfrmDbTree::miImportClick()
{
    const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
    if (!engine || !engine->Project())
        return;
    // 1. The file.
    if (QFileInfo(FRelatedProject).isFile()) {
        // Yes keeps the known file, No picks another one starting from it, and Cancel ends the
        // import.
        const int answer =
            AskYesNoCancel(QStringLiteral("Import from ") + FRelatedProject + QStringLiteral("?"));
        if (answer == mrCancel)
            return;
        if (answer == mrNo) {
            const QString chosen = ChooseRelatedFile(FRelatedProject, FRelatedProjectExt);
            if (chosen.isEmpty())
                return;
            FRelatedProject = chosen.trimmed();
        }
    } else {
        // The parts are joined without a separator, so documentsFolder has to end with one.
        const QString chosen = ChooseRelatedFile(
            m_services.documentsFolder + FRelatedProgramShortName + QStringLiteral("/Projects"),
            QString());
        if (chosen.isEmpty())
            return;
        FRelatedProject = chosen.trimmed();
    }
    // 2. and 3. It must be a report project of a recent version.
    if (!QFileInfo(FRelatedProject).isFile()) {
        ShowError(QStringLiteral("File ") + FRelatedProject + QStringLiteral(" does not exists."));
        return;
    }
    {
        // The file is read here just to judge it; the engine gets the path later and loads it by
        // itself.
        engine::RelatedProjectFile file;
        QString error;
        // A file that cannot be read leaves as an exception to the Guarded wrapper that AddCommand
        // put around the handler, while a readable but unsuitable one is refused with a message
        // below.
        if (!engine::ReadRelatedProject(FRelatedProject, file, error))
            throw platform::PlatformError(error);
        const QString refusal = engine::RelatedProjectRefusal(file, FRelatedProgram);
        if (!refusal.isEmpty()) {
            ShowError(refusal);
            return;
        }
    }
    // 4. and 5. The developer agrees, and the report product does not hold the file open.
    if (!RelatedFileGuard(FRelatedProject, m_services.programTitles))
        return;
    // 6. to 8. The edits so far reach the engine, which merges the file's menu.
    m_tree->PostEdit();
    // ReloadMenuItems replaces the rows with the engine's, so edits not handed over before that
    // would be lost.
    if (m_services.saveMenuItems)
        m_services.saveMenuItems();
    bool loaded = false;
    {
        // The block ends the wait cursor before a message can appear.
        platform::WaitCursor wait;
        loaded = engine->LoadRelatedProject(FRelatedProject);
    }
    if (!loaded)
        ShowError(engine->LastError());
    // Runs after a failed load as well, so the table shows whatever menu the engine now has.
    ReloadMenuItems();
}

// Removes the items that came from the related project. They are found by its id, taken from the
// project file if that exists and otherwise from the first menu item that names a source.
void TfrmDbTree::miDeleteImportClick()
{
    const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
    if (!engine || !engine->Project())
        return;
    QString id;
    if (QFileInfo(FRelatedProject).isFile()) {
        engine::RelatedProjectFile file;
        QString error;
        if (!engine::ReadRelatedProject(FRelatedProject, file, error))
            throw platform::PlatformError(error);
        // With another root element the id stays empty and the command ends below without asking.
        if (file.rootName == QLatin1String("Project"))
            id = engine::RelatedProjectId(file);
    } else {
        ShowWarning(FRelatedProject.isEmpty()
                        ? QStringLiteral("Related project file does not exists.")
                        : QStringLiteral("Related project file ") + FRelatedProject +
                              QStringLiteral(" does not exists."));
        const BVPMenusPtr menus = engine->Menus();
        // Items are counted from 1, and the loop stops at the first source that is not empty:
        // sources "", "A", "B" give "A".
        for (int i = 1; menus && i <= menus->Count() && id.isEmpty(); ++i)
            id = menus->ItemAt(i)->Source();
    }
    if (id.isEmpty())
        return;
    if (AskYesNo(QStringLiteral("Delete imported menu items?")) != mrYes)
        return;
    m_tree->PostEdit();
    if (m_services.saveMenuItems)
        m_services.saveMenuItems();
    // The link to the file is cleared in the project and in the dialog alike, so a later import
    // asks for a file again.
    engine->Project()->SetRelatedProject(QString());
    FRelatedProject.clear();
    engine->Menus()->DeleteImported(id);
    ReloadMenuItems();
}

void TfrmDbTree::ReloadMenuItems()
{
    platform::WaitCursor wait;
    QAction* import = Command("miImport");
    QAction* remove = Command("miDeleteImport");
    import->setEnabled(false);
    remove->setEnabled(false);
    // Enables both commands again on every way out, an exception included.
    const auto enableAgain = qScopeGuard([&] {
        import->setEnabled(true);
        remove->setEnabled(true);
    });
    const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
    const BVPMenusPtr menus = engine ? engine->Menus() : nullptr;
    // Taken before the rows are replaced; the id is looked up again afterwards and finds nothing
    // if its row is gone.
    const std::optional<qint64> focus = FocusedId();
    // Without an engine or its menus the table is emptied, so no stale rows remain on screen.
    if (menus)
        ReloadMenuRows(m_table, *menus);
    else
        m_table.Clear();
    Rebuild(focus);
}

} // namespace brimvale::appearance
