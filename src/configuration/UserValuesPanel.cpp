/*
 * Edits a field's value/label pairs as rows of a two-column tree and stores them back as one text.
 * LoadUserValues parses the field's text into rows. After that a change reaches UpdateUserValues,
 * which rewrites the whole list from Values, taking the open editor's text for its cell. The
 * delegate reports the editor through EditorOpened and clears it in destroyEditor, so Values knows
 * which cell is unfinished. The row buttons first close that editor, then change the rows with the
 * list's signals blocked, and write once in Finish.
 */
#include "configuration/UserValuesPanel.h"

#include "engine/BVP.h"
#include "engine/BVPField.h"
#include "platform/gui/HandlerGuard.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::configuration
{

// The cell editor of the list: every keystroke writes the list through; Enter moves on to the
// next cell like Tab.
class UserValuesDelegate : public QStyledItemDelegate
{
public:
    explicit UserValuesDelegate(UserValuesPanel* panel)
        : QStyledItemDelegate(panel->m_list), m_panel(panel)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // textEdited fires for typing but not for setText, so filling the editor from the model
        // does not write to the field.
        connect(editor, &QLineEdit::textEdited, m_panel,
                platform::Guarded<>([panel = m_panel] { panel->dxTLUserValuesEditChange(); }));
        editor->installEventFilter(const_cast<UserValuesDelegate*>(this));
        m_panel->EditorOpened(editor, index);
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // Only the registered editor is forgotten: if another cell's editor has been registered
        // since, it must stay known to Values.
        if (m_panel->m_editor == editor)
            m_panel->m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // Ends the edit, keeping what was typed.
    void Close(QLineEdit* editor)
    {
        // The commit comes first because closing releases the editor. Changed text raises
        // itemChanged, which writes the list.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool back = key == Qt::Key_Backtab;
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || back) {
                Close(editor);
                m_panel->EditNextCell(back);
                // The key is consumed here. The base class also handles Tab and Enter and would
                // close the editor a second time.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    UserValuesPanel* m_panel;
};

UserValuesPanel::UserValuesPanel(QWidget* parent)
    : QWidget(parent), m_list(new QTreeWidget), m_toolbar(new QToolBar(tr("Value")))
{
    setObjectName("UserValuesPanel");
    m_toolbar->setObjectName("tbUserValues");
    m_list->setObjectName("dxTLUserValues");
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("Value"), tr("Label")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Created in the body because the delegate's constructor takes m_list as its parent, so the
    // list must exist by then.
    m_delegate = new UserValuesDelegate(this);
    m_list->setItemDelegate(m_delegate);
    // A cell edit that ended (Enter, Tab, the focus leaving) is written too.
    connect(m_list, &QTreeWidget::itemChanged, this,
            platform::Guarded<>([this] { UpdateUserValues(); }));

    auto add = [this](const char* name, const QString& caption, void (UserValuesPanel::*slot)()) {
        QAction* action = m_toolbar->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this,
                platform::Guarded<>([this, slot] { (this->*slot)(); }));
        return action;
    };
    add("dxBarBtnAdd", tr("Add"), &UserValuesPanel::Button1Click);
    add("dxBarBtnRemove", tr("Remove"), &UserValuesPanel::Button4Click);
    add("dxBarBtnUp", tr("Up"), &UserValuesPanel::Button2Click);
    add("dxBarDown", tr("Down"), &UserValuesPanel::Button3Click);
    m_toolbar->addSeparator();
    m_translate =
        add("dxBarBtnTranslate", tr("Translate"), &UserValuesPanel::dxBarBtnTranslateClick);
    m_translate->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_list);
}

void UserValuesPanel::SetTranslateHandler(std::function<void()> handler)
{
    m_translateHandler = std::move(handler);
    m_translate->setEnabled(bool(m_translateHandler));
}

void UserValuesPanel::LoadUserValues(const BVPFieldPtr& field)
{
    if (!field)
        return;
    // Closing commits the typed text through m_field, so it must happen before the field is
    // switched; otherwise the old rows would be written to the new field.
    CloseEditor();
    m_field = field;
    // setFlags on a row already in the list raises itemChanged. Unblocked, that would write the
    // half-filled list back to the field.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const UserValue& pair : ParseUserValues(field->FldUserValues())) {
        auto* row = new QTreeWidgetItem(m_list, {pair.value, pair.label});
        row->setFlags(row->flags() | Qt::ItemIsEditable);
    }
    updateGeometry();
}

QList<UserValue> UserValuesPanel::Values() const
{
    QList<UserValue> values;
    values.reserve(m_list->topLevelItemCount());
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        UserValue pair{row->text(0), row->text(1)};
        // For a row holding A and Alpha with Alp typed in column 1, the pair becomes A and Alp
        // although the model still says Alpha.
        if (m_editor && m_editIndex.isValid() && m_editIndex.row() == i) {
            if (m_editIndex.column() == 0)
                pair.value = m_editor->text();
            else
                pair.label = m_editor->text();
        }
        values.append(pair);
    }
    return values;
}

void UserValuesPanel::UpdateUserValues()
{
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    if (!engine || engine->DatabaseCount() <= 0 || !m_field)
        return;
    // The text is replaced as a whole. Rows 1/Yes and 2/No become "1","Yes"|"2","No", and a blank
    // row becomes "","".
    m_field->SetFldUserValues(FormatUserValues(Values()));
}

void UserValuesPanel::dxTLUserValuesEditChange()
{
    UpdateUserValues();
}

void UserValuesPanel::EditorOpened(QLineEdit* editor, const QModelIndex& index)
{
    m_editor = editor;
    m_editIndex = index;
}

void UserValuesPanel::CloseEditor()
{
    if (m_editor)
        m_delegate->Close(m_editor);
    m_editor = nullptr;
    // Without the reset, Values could go on matching a cell that is no longer being edited.
    m_editIndex = QPersistentModelIndex();
}

void UserValuesPanel::EditNextCell(bool backwards)
{
    QTreeWidgetItem* row = m_list->currentItem();
    if (!row)
        return;
    int index = m_list->indexOfTopLevelItem(row);
    // Going forward from row 0, column 1 gives column 2, which wraps to row 1, column 0; going
    // back from there gives -1 and returns to row 0, column 1. Beyond the first or last cell
    // topLevelItem gives null and editing ends.
    int column = m_list->currentColumn() + (backwards ? -1 : 1);
    if (column > 1) {
        column = 0;
        ++index;
    } else if (column < 0) {
        column = 1;
        --index;
    }
    QTreeWidgetItem* next = m_list->topLevelItem(index);
    if (!next)
        return;
    m_list->setCurrentItem(next, column);
    m_list->editItem(next, column);
}

void UserValuesPanel::Finish()
{
    UpdateUserValues();
    if (m_list->focusPolicy() != Qt::NoFocus && m_list->isVisible())
        m_list->setFocus();
}

void UserValuesPanel::Button1Click()
{
    CloseEditor();
    auto* row = new QTreeWidgetItem;
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    {
        const QSignalBlocker blocker(m_list);
        m_list->addTopLevelItem(row);
    }
    m_list->setCurrentItem(row, 0);
    Finish();
    // Editing starts last because Finish can move the focus to the list, away from a cell editor.
    m_list->editItem(row, 0);
}

void UserValuesPanel::Button4Click()
{
    CloseEditor();
    if (QTreeWidgetItem* row = m_list->currentItem()) {
        const QSignalBlocker blocker(m_list);
        // Deleting the item also takes it out of the tree. Removing the last one makes Finish
        // store the empty text.
        delete row;
    }
    Finish();
}

void UserValuesPanel::Button2Click()
{
    CloseEditor();
    QTreeWidgetItem* row = m_list->currentItem();
    const int index = row ? m_list->indexOfTopLevelItem(row) : -1;
    if (index > 0) {
        const QSignalBlocker blocker(m_list);
        m_list->takeTopLevelItem(index);
        m_list->insertTopLevelItem(index - 1, row);
        // Taking the row out moves the current item elsewhere, so it is made current again and a
        // repeated Up moves the same row.
        m_list->setCurrentItem(row);
    }
    Finish();
}

void UserValuesPanel::Button3Click()
{
    CloseEditor();
    QTreeWidgetItem* row = m_list->currentItem();
    const int index = row ? m_list->indexOfTopLevelItem(row) : -1;
    if (index >= 0 && index < m_list->topLevelItemCount() - 1) {
        const QSignalBlocker blocker(m_list);
        m_list->takeTopLevelItem(index);
        // Once the row is out, its lower neighbour has moved up to index, so index + 1 lies just
        // below it. With three rows, rows 0 and 1 can move and row 2 stays.
        m_list->insertTopLevelItem(index + 1, row);
        m_list->setCurrentItem(row);
    }
    Finish();
}

void UserValuesPanel::dxBarBtnTranslateClick()
{
    if (!m_translateHandler)
        return;
    CloseEditor();
    // Closing the editor raises no itemChanged when the text is unchanged, so the list is written
    // explicitly before the handler runs.
    UpdateUserValues();
    m_translateHandler();
}

} // namespace brimvale::configuration
