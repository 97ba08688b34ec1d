/*
 * Builds a two-column property editor on a QTreeWidget, with captions in the first column and live
 * editor widgets in the second. A row holds its value, tree item and editor; the grid keeps the
 * rows and emits the signals on their behalf. Input by the user runs through UserEdited, which
 * asks by Editing, stores the value and emits ValueChanged, while SetValue only stores and shows.
 * ShowValue leads back from value to editor with signals blocked, so that showing is not taken for
 * typing. The grid's event filter adds focus tracking, arrow keys, typing into the focused row and
 * the wheel.
 */
#include "platform/gui/PropertyGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace brimvale::platform
{

namespace
{

constexpr int CaptionColumn = 0;
constexpr int ValueColumn = 1;

// Surrounding blanks are allowed. Empty text, "12x" or a number too large for int gives no value,
// which callers can tell apart from a real 0.
std::optional<int> ParseWhole(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool IsCheckKind(PropertyKind kind)
{
    return kind == PropertyKind::Check || kind == PropertyKind::Check3;
}

} // namespace

// The button count is forced into what the kind allows: a ButtonText row asked for 0 gets 1, a
// check row asked for 5 gets 2, and other kinds get none. The later index checks rely on this
// count.
PropertyGridRow::PropertyGridRow(PropertyGrid* grid, PropertyGridRow* category, const QString& name,
                                 PropertyKind kind, int buttonCount)
    : QObject(grid), m_grid(grid), m_category(category), m_kind(kind),
      m_buttonCount(kind == PropertyKind::ButtonText ? std::clamp(buttonCount, 1, 2)
                    : IsCheckKind(kind)              ? std::clamp(buttonCount, 0, 2)
                                                     : 0)
{
    // The object name is the key for PropertyGrid::Row, and the names of the editor and its
    // buttons are built from it.
    setObjectName(name);
}

void PropertyGridRow::SetCaption(const QString& caption)
{
    m_caption = caption;
    if (m_item)
        m_item->setText(CaptionColumn, caption);
}

void PropertyGridRow::SetHint(const QString& hint)
{
    m_hint = hint;
    if (m_item)
        m_item->setToolTip(CaptionColumn, hint);
    if (m_editor)
        m_editor->setToolTip(hint);
}

// Setting a value from code neither asks through Editing nor emits ValueChanged, so handlers can
// call it without setting off another round of edits.
void PropertyGridRow::SetValue(const QVariant& value)
{
    switch (m_kind) {
    case PropertyKind::Check:
    case PropertyKind::Check3:
        // Null and empty text both mean unset. Of the other texts only "True", in any case, ticks
        // the box, so the text "1" is false although the number 1 is true.
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            m_value = QVariant();
        else if (value.typeId() == QMetaType::QString)
            m_value = value.toString().compare("True", Qt::CaseInsensitive) == 0;
        else
            m_value = value.toBool();
        break;
    case PropertyKind::Spin:
        // The range is not applied here; it is checked for typed and stepped values. Text that is
        // no number becomes 0.
        m_value = value.isNull() ? QVariant() : QVariant(value.toInt());
        break;
    case PropertyKind::Category:
        return;
    default:
        m_value = value.toString();
        break;
    }
    ShowValue();
}

QString PropertyGridRow::Text() const
{
    if (IsCheckKind(m_kind)) {
        if (m_value.isNull())
            return QString();
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return m_value.toString();
}

// Gives what stands in the editor, which can differ from m_value during an edit. The search for a
// child comes first because the line edit may sit inside a combo box or a holder with buttons; a
// row without a text editor falls back to its value.
QString PropertyGridRow::EditText() const
{
    if (auto* edit = m_editor ? m_editor->findChild<QLineEdit*>() : nullptr)
        return edit->text();
    if (auto* edit = qobject_cast<QLineEdit*>(m_editor))
        return edit->text();
    if (auto* box = qobject_cast<QComboBox*>(m_editor))
        return box->currentText();
    return Text();
}

void PropertyGridRow::SetItems(const QStringList& items)
{
    // Lists are filled again whenever their row takes the focus, which is also when a click
    // opens the drop-down: refilling it with the same items would reset the open list, and
    // the user's pick would be lost.
    if (items == m_items)
        return;
    m_items = items;
    // A font list keeps the fonts that QFontComboBox supplies itself; the items are only
    // remembered.
    if (m_kind == PropertyKind::FontList)
        return;
    if (auto* box = qobject_cast<QComboBox*>(m_editor)) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(items);
        // Clearing the box also dropped the entry it showed, so the value has to be shown again.
        ShowValue();
    }
}

void PropertyGridRow::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it: 5 and 2 give the range 5 to 5. A value already
    // stored is left alone.
    m_maximum = std::max(minimum, maximum);
}

void PropertyGridRow::SetButtonEnabled(int index, bool enabled)
{
    if (index < 0 || index >= m_buttonCount)
        return;
    // One bit per button: index 0 uses 1 and index 1 uses 2. The mask is kept apart from the
    // widget, so WithButtons can apply it again when the editor is rebuilt.
    if (enabled)
        m_disabledButtons &= ~(1u << index);
    else
        m_disabledButtons |= 1u << index;
    if (QToolButton* button = ShownButton(index))
        button->setEnabled(enabled);
}

void PropertyGridRow::SetButtonText(int index, const QString& text, const QString& hint)
{
    if (index < 0 || index >= m_buttonCount)
        return;
    m_buttonTexts[index] = text;
    m_buttonHints[index] = hint;
    if (QToolButton* button = ShownButton(index)) {
        button->setText(text);
        button->setToolTip(hint);
    }
}

QString PropertyGridRow::ButtonName(int index) const
{
    return objectName() + QStringLiteral("Button%1").arg(index);
}

// Buttons are looked up by name each time instead of being kept as pointers, because CreateEditor
// can replace them.
QToolButton* PropertyGridRow::ShownButton(int index) const
{
    return m_editor ? m_editor->findChild<QToolButton*>(ButtonName(index)) : nullptr;
}

QString PropertyGridRow::ButtonText(int index) const
{
    return index >= 0 && index < m_buttonCount ? m_buttonTexts[index] : QString();
}

bool PropertyGridRow::IsButtonEnabled(int index) const
{
    return index >= 0 && index < m_buttonCount && !(m_disabledButtons & (1u << index));
}

void PropertyGridRow::SetImageIndex(int index)
{
    // Remembered even when no picture exists for it yet: SetImages applies the index again. Until
    // then the item has an empty icon.
    m_imageIndex = index;
    if (!m_item)
        return;
    const QList<QIcon>& images = m_grid->Images();
    m_item->setIcon(CaptionColumn,
                    index >= 0 && index < images.size() ? images.at(index) : QIcon());
}

void PropertyGridRow::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_item)
        m_item->setHidden(!visible);
}

void PropertyGridRow::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    UpdateItem();
}

void PropertyGridRow::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    UpdateItem();
}

void PropertyGridRow::SetDimmed(bool dimmed)
{
    // Undimming must reset the palette here, because UpdateItem only puts the dimmed colour on and
    // does not take it off.
    if (m_dimmed && !dimmed && m_editor) {
        for (QLineEdit* edit : m_editor->findChildren<QLineEdit*>())
            edit->setPalette(QPalette());
        if (auto* edit = qobject_cast<QLineEdit*>(m_editor))
            edit->setPalette(QPalette());
    }
    m_dimmed = dimmed;
    UpdateItem();
}

bool PropertyGridRow::IsExpanded() const
{
    return m_item && m_item->isExpanded();
}

void PropertyGridRow::SetExpanded(bool expanded)
{
    if (m_item)
        m_item->setExpanded(expanded);
}

void PropertyGridRow::UpdateItem()
{
    if (!m_item)
        return;
    m_item->setDisabled(!m_enabled);
    if (!m_editor)
        return;
    m_editor->setEnabled(m_enabled);
    // findChildren does not return the widget itself, so an editor that is a bare line edit is
    // added separately.
    QList<QLineEdit*> edits = m_editor->findChildren<QLineEdit*>();
    if (auto* edit = qobject_cast<QLineEdit*>(m_editor))
        edits << edit;
    for (QLineEdit* edit : edits) {
        // Read-only reaches the widgets only for line edits. Check boxes and drop-down lists still
        // react to a click, and their handlers show the old value again.
        edit->setReadOnly(m_readOnly || m_kind == PropertyKind::ReadOnlyText);
        if (m_dimmed) {
            QPalette palette = edit->palette();
            // Takes the text colour of the disabled state while the edit itself stays enabled, so
            // a dimmed row can still be edited.
            palette.setColor(QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
            edit->setPalette(palette);
        }
    }
}

// Needs the tree item, so AddRow creates that first; MoveRow calls this again because the editor
// does not survive the move. The row's value, hint, items and button states live in the row, from
// where the new editor is filled.
void PropertyGridRow::CreateEditor()
{
    m_editor = nullptr;
    if (m_kind == PropertyKind::Category || !m_item)
        return;
    QTreeWidget* tree = m_grid->Tree();
    QWidget* editor = nullptr;
    // The grid has to watch the inner widgets as well as the outer one, since key and focus events
    // go to the widget that has the focus.
    auto watch = [this](QObject* object) { object->installEventFilter(m_grid); };
    switch (m_kind) {
    case PropertyKind::Check:
    case PropertyKind::Check3: {
        auto* box = new QCheckBox;
        connect(box, &QCheckBox::clicked, this, [this] {
            // The box changed itself already: the rules decide, the value is shown again. A
            // three-state box goes from unticked to ticked to grayed (unset) and back.
            QVariant next = !(m_value.isValid() && m_value.toBool());
            // Without m_unsetByClick a three-state row clicks like a two-state one: unset or false
            // becomes true, and true becomes false.
            if (m_kind == PropertyKind::Check3 && m_unsetByClick)
                next = m_value.isNull()   ? QVariant(false)
                       : m_value.toBool() ? QVariant()
                                          : QVariant(true);
            // Puts the box back to the stored value before anything is decided, so it is right
            // even if the row is read-only or Editing refuses.
            ShowValue();
            if (m_readOnly)
                return;
            UserEdited(next);
        });
        if (m_buttonCount)
            watch(box);
        editor = m_buttonCount ? WithButtons(box) : box;
        break;
    }
    case PropertyKind::FixedList:
    case PropertyKind::FontList:
    case PropertyKind::EditableList: {
        QComboBox* box = nullptr;
        if (m_kind == PropertyKind::FontList) {
            box = new QFontComboBox;
            box->setEditable(false);
        } else {
            box = new QComboBox;
            box->setEditable(m_kind == PropertyKind::EditableList);
            box->addItems(m_items);
        }
        // A list takes the focus from a click or a key, never from the wheel, so that
        // scrolling the grid past it leaves its value alone.
        box->setFocusPolicy(Qt::StrongFocus);
        // Qt emits activated for a choice by the user and not for setCurrentIndex, so showing a
        // value does not come back here as an edit.
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            if (m_readOnly) {
                ShowValue();
                return;
            }
            UserEdited(box->itemText(index));
        });
        if (QLineEdit* edit = box->lineEdit()) {
            connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
                if (!m_readOnly)
                    UserEdited(text);
            });
            connect(edit, &QLineEdit::editingFinished, this, [this] { CommitEdit(); });
            watch(edit);
        }
        editor = box;
        break;
    }
    case PropertyKind::CompletingList: {
        auto* box = new QComboBox;
        box->setFocusPolicy(Qt::StrongFocus);
        box->setEditable(true);
        // Keeps Enter from adding the typed text to the list, which would make any text look like
        // a valid item.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(m_items);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        box->completer()->setCompletionMode(QCompleter::InlineCompletion);
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            if (m_readOnly) {
                ShowValue();
                return;
            }
            UserEdited(box->itemText(index));
        });
        QLineEdit* edit = box->lineEdit();
        connect(edit, &QLineEdit::textEdited, this,
                [this](const QString& text) { CompletingTyped(text); });
        connect(edit, &QLineEdit::editingFinished, this, [this] { CommitEdit(); });
        watch(edit);
        editor = box;
        break;
    }
    default: {
        auto* edit = new QLineEdit;
        edit->setFrame(false);
        // Textual kinds post each keystroke. A spin row first goes through SpinTyped, so
        // half-typed numbers are not stored.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (m_kind == PropertyKind::Spin)
                SpinTyped(text);
            else
                UserEdited(text);
        });
        connect(edit, &QLineEdit::editingFinished, this, [this] { CommitEdit(); });
        watch(edit);
        if (m_buttonCount == 0) {
            editor = edit;
            break;
        }
        editor = WithButtons(edit);
        break;
    }
    }
    editor->setObjectName(objectName() + QStringLiteral("Editor"));
    editor->setToolTip(m_hint);
    watch(editor);
    // The tree takes ownership of the editor, so the editor goes away with its item.
    tree->setItemWidget(m_item, ValueColumn, editor);
    // Must be set before the two calls below, which return at once while there is no editor.
    m_editor = editor;
    UpdateItem();
    ShowValue();
}

// The holder becomes the row's editor, so the real edit or check box is one level down; code that
// needs it has to search the children as well.
QWidget* PropertyGridRow::WithButtons(QWidget* editor)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(editor, 1);
    for (int i = 0; i < m_buttonCount; ++i) {
        auto* button = new QToolButton;
        button->setObjectName(ButtonName(i));
        button->setText(m_buttonTexts[i]);
        button->setToolTip(m_buttonHints[i]);
        button->setEnabled(IsButtonEnabled(i));
        connect(button, &QToolButton::clicked, this, [this, i] { ClickButton(i); });
        layout->addWidget(button);
    }
    return holder;
}

QCheckBox* PropertyGridRow::CheckBox() const
{
    if (!m_editor || !IsCheckKind(m_kind))
        return nullptr;
    if (auto* box = qobject_cast<QCheckBox*>(m_editor))
        return box;
    return m_editor->findChild<QCheckBox*>();
}

void PropertyGridRow::ShowValue()
{
    if (!m_editor)
        return;
    // A blocker silences one object and not its children, so the inner check box or line edit gets
    // its own below.
    const QSignalBlocker block(m_editor);
    if (auto* box = CheckBox()) {
        const QSignalBlocker blockBox(box);
        if (m_value.isNull())
            box->setCheckState(m_kind == PropertyKind::Check3 ? Qt::PartiallyChecked
                                                              : Qt::Unchecked);
        else
            box->setCheckState(m_value.toBool() ? Qt::Checked : Qt::Unchecked);
        return;
    }
    if (auto* box = qobject_cast<QComboBox*>(m_editor)) {
        const int index = box->findText(m_value.toString());
        if (box->isEditable()) {
            // Choosing the index also changes the edit text, so the text is set afterwards; that
            // way a value that is not in the list is shown too.
            if (index >= 0)
                box->setCurrentIndex(index);
            const QSignalBlocker blockEdit(box->lineEdit());
            box->setEditText(m_value.toString());
        } else {
            // An unknown value has index -1, which leaves a fixed list with nothing selected.
            box->setCurrentIndex(index);
        }
        return;
    }
    QLineEdit* edit = qobject_cast<QLineEdit*>(m_editor);
    if (!edit)
        edit = m_editor->findChild<QLineEdit*>();
    if (edit) {
        const QSignalBlocker blockEdit(edit);
        edit->setText(m_value.toString());
    }
}

// Where typed, clicked and picked values are stored. The handler of Editing gets allow by
// reference and can veto the change; the editor then goes back to the old value.
void PropertyGridRow::UserEdited(const QVariant& value)
{
    if (!m_enabled || m_readOnly || m_kind == PropertyKind::ReadOnlyText)
        return;
    bool allow = true;
    emit m_grid->Editing(this, allow);
    if (!allow) {
        ShowValue();
        return;
    }
    if (IsCheckKind(m_kind)) {
        m_value = value.isNull() && m_kind == PropertyKind::Check3 ? QVariant()
                                                                   : QVariant(value.toBool());
        ShowValue();
    } else if (m_kind == PropertyKind::Spin) {
        m_value = value.toInt();
    } else {
        // The editor is not refreshed here, because it already shows the typed text and setting it
        // again would move the cursor.
        m_value = value.toString();
    }
    // Emitted after the value is stored, so a handler that reads the row gets the new one.
    emit m_grid->ValueChanged(this);
}

void PropertyGridRow::SpinTyped(const QString& text)
{
    // Posted while typing only when the text is already a whole number in range; anything
    // else waits for the end of the edit.
    const std::optional<int> number = ParseWhole(text);
    // With a range of 10 to 99, typing "57" stores nothing at "5" and 57 at the second digit. The
    // comparison with m_value avoids a second signal for the same number.
    if (number && *number >= m_minimum && *number <= m_maximum && QVariant(*number) != m_value)
        UserEdited(*number);
}

void PropertyGridRow::CompletingTyped(const QString& text)
{
    if (m_readOnly)
        return;
    // Posted when the text names an item (in the item's spelling), or is cleared.
    if (text.isEmpty()) {
        if (!m_value.toString().isEmpty())
            UserEdited(QString());
        return;
    }
    for (const QString& item : std::as_const(m_items)) {
        // With "Arial" among the items, "ari" stores nothing and "arial" stores "Arial".
        if (item.compare(text, Qt::CaseInsensitive) == 0) {
            if (item != m_value.toString())
                UserEdited(item);
            return;
        }
    }
}

// Does not go through UserEdited, which would turn the unset value into false, 0 or empty text for
// most kinds. ValueChanged is emitted even if the row was unset before.
void PropertyGridRow::PressDelete()
{
    if (!m_clearOnDelete || !m_enabled || m_readOnly || m_kind == PropertyKind::ReadOnlyText ||
        m_kind == PropertyKind::Category)
        return;
    bool allow = true;
    emit m_grid->Editing(this, allow);
    if (!allow)
        return;
    m_value = QVariant();
    ShowValue();
    emit m_grid->ValueChanged(this);
}

void PropertyGridRow::ClickImage()
{
    emit m_grid->ImageClicked(this);
}

void PropertyGridRow::TypeText(const QString& text)
{
    QLineEdit* edit = qobject_cast<QLineEdit*>(m_editor);
    if (!edit && m_editor)
        edit = m_editor->findChild<QLineEdit*>();
    if (!edit)
        return;
    edit->setText(text);
    // setText does not emit textEdited, so it is emitted by hand to send the text down the same
    // path as real typing. The KeyUp that follows carries 0, as no real key was pressed.
    emit edit->textEdited(text);
    emit m_grid->KeyUp(this, 0);
}

void PropertyGridRow::CommitEdit()
{
    // A completing list takes only an item: anything else typed shows the value again.
    if (m_kind == PropertyKind::CompletingList && EditText() != m_value.toString())
        ShowValue();
    if (m_kind == PropertyKind::Spin && m_enabled && !m_readOnly) {
        const QString text = EditText();
        const std::optional<int> number = ParseWhole(text);
        // The range result is only a proposal: with a range of 1 to 10 the text "12" starts as
        // refused, and a handler of Validate may turn that round in either direction. A refused
        // text gives way to the stored value.
        bool accept = number && *number >= m_minimum && *number <= m_maximum;
        emit m_grid->Validate(this, text, accept);
        if (!accept)
            ShowValue();
        else if (number && QVariant(*number) != m_value)
            UserEdited(*number);
    }
    // Emitted at the end of an edit even if nothing changed or the text was refused.
    emit m_grid->EditEnded(this);
}

void PropertyGridRow::ClickCheck()
{
    if (auto* box = CheckBox())
        box->click();
}

void PropertyGridRow::PickItem(const QString& item)
{
    auto* box = qobject_cast<QComboBox*>(m_editor);
    if (!box)
        return;
    const int index = box->findText(item);
    if (index < 0)
        return;
    box->setCurrentIndex(index);
    // Changing the index from code does not emit activated, so it is sent by hand to reach the
    // same handler as a pick by the user.
    emit box->activated(index);
}

void PropertyGridRow::ClickButton(int index)
{
    // Read-only is not checked, so the buttons of a read-only row still report their clicks.
    if (!m_enabled || !IsButtonEnabled(index))
        return;
    emit m_grid->ButtonClicked(this, index);
}

PropertyGrid::PropertyGrid(QWidget* parent) : QWidget(parent), m_tree(new QTreeWidget(this))
{
    m_tree->setObjectName("PropertyGridTree");
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setIndentation(12);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->header()->setSectionResizeMode(CaptionColumn, QHeaderView::Interactive);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(CaptionColumn, m_captionWidth);
    connect(m_tree->header(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                // Widths set by FitCaptionColumn are ignored here. Otherwise the narrowed width
                // would replace the wanted one, and the column could not grow back when the grid
                // gets wider.
                if (section != CaptionColumn || m_fittingCaption)
                    return;
                m_captionWidth = size;
                FitCaptionColumn();
            });
    m_tree->setIconSize(QSize(16, 16));
    // Both objects are watched because mouse, resize and show events arrive at the viewport, while
    // key events arrive at the tree itself.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // There is no current item once the tree is emptied; RowOfItem then gives null and no
        // signal is sent.
        if (PropertyGridRow* row = RowOfItem(current))
            emit RowFocused(row);
    });
}

PropertyGridRow* PropertyGrid::AddCategory(const QString& name, const QString& caption,
                                           PropertyGridRow* parentCategory)
{
    auto* row = new PropertyGridRow(this, parentCategory, name, PropertyKind::Category, 0);
    row->m_item =
        parentCategory ? new QTreeWidgetItem(parentCategory->m_item) : new QTreeWidgetItem(m_tree);
    // Spanning and expanding are states of the view, so they can be set only once the item is in
    // the tree.
    row->m_item->setFirstColumnSpanned(true);
    QFont font = row->m_item->font(CaptionColumn);
    font.setBold(true);
    row->m_item->setFont(CaptionColumn, font);
    row->m_item->setExpanded(true);
    row->SetCaption(caption);
    m_rows.push_back(row);
    return row;
}

PropertyGridRow* PropertyGrid::AddRow(PropertyGridRow* category, const QString& name,
                                      PropertyKind kind, const QString& caption, int buttonCount)
{
    auto* row = new PropertyGridRow(this, category, name, kind, buttonCount);
    row->m_item = category ? new QTreeWidgetItem(category->m_item) : new QTreeWidgetItem(m_tree);
    row->SetCaption(caption);
    row->CreateEditor();
    // Rows are appended in order of creation, so a row added to an earlier category still comes
    // last here until MoveRow rebuilds the list.
    m_rows.push_back(row);
    return row;
}

// The position counts among the siblings that remain after the row is taken out: with A, B and C,
// moving A to 1 gives B, A, C. Positions out of range are clamped to the ends.
void PropertyGrid::MoveRow(PropertyGridRow* row, int position)
{
    if (!row || !row->m_item)
        return;
    QTreeWidgetItem* item = row->m_item;
    QTreeWidgetItem* parent = item->parent();
    const bool expanded = item->isExpanded();
    // Taking the item drops its editor widget: the row makes a new one.
    if (parent) {
        parent->takeChild(parent->indexOfChild(item));
        parent->insertChild(std::clamp(position, 0, parent->childCount()), item);
    } else {
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(item));
        m_tree->insertTopLevelItem(std::clamp(position, 0, m_tree->topLevelItemCount()), item);
    }
    // Expanded and hidden are lost when an item leaves the tree, so both are set again after the
    // insertion.
    item->setExpanded(expanded);
    item->setHidden(!row->m_visible);
    row->CreateEditor();
    // The display order of the rows follows the tree.
    std::vector<PropertyGridRow*> ordered;
    ordered.reserve(m_rows.size());
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (PropertyGridRow* found = RowOfItem(*it))
            ordered.push_back(found);
    }
    // Replaced only after the walk, because RowOfItem searches the old list while the new one is
    // built.
    m_rows = std::move(ordered);
}

void PropertyGrid::Clear()
{
    // The tree deletes its items and their editors but knows nothing of the rows, so those are
    // deleted one by one afterwards.
    m_tree->clear();
    for (PropertyGridRow* row : m_rows)
        delete row;
    m_rows.clear();
}

void PropertyGrid::RemoveRow(PropertyGridRow* row)
{
    if (!row)
        return;
    // Children go first: deleting an item also deletes the items below it, which would leave their
    // rows with dangling pointers. ChildRows returns its own list, so the recursion may change the
    // tree.
    for (PropertyGridRow* child : ChildRows(row))
        RemoveRow(child);
    // Taken out of the list before the item is deleted, so signals sent during the deletion cannot
    // find this row any more.
    m_rows.erase(std::remove(m_rows.begin(), m_rows.end(), row), m_rows.end());
    delete row->m_item;
    row->m_item = nullptr;
    delete row;
}

std::vector<PropertyGridRow*> PropertyGrid::ChildRows(const PropertyGridRow* row) const
{
    std::vector<PropertyGridRow*> children;
    if (!row || !row->m_item)
        return children;
    for (int i = 0; i < row->m_item->childCount(); ++i) {
        if (PropertyGridRow* child = RowOfItem(row->m_item->child(i)))
            children.push_back(child);
    }
    return children;
}

void PropertyGrid::SetImages(const QList<QIcon>& images)
{
    m_images = images;
    for (PropertyGridRow* row : m_rows) {
        if (row->m_imageIndex >= 0)
            row->SetImageIndex(row->m_imageIndex);
    }
}

PropertyGridRow* PropertyGrid::Row(const QString& name) const
{
    // With duplicate names the first row in the list wins.
    for (PropertyGridRow* row : m_rows) {
        if (row->objectName() == name)
            return row;
    }
    return nullptr;
}

PropertyGridRow* PropertyGrid::FocusedRow() const
{
    return RowOfItem(m_tree->currentItem());
}

void PropertyGrid::SetFocusedRow(PropertyGridRow* row)
{
    if (row && row->m_item)
        m_tree->setCurrentItem(row->m_item);
}

void PropertyGrid::FitCaptionColumn()
{
    // (the least room the values keep: a check box, or the start of a text and its button)
    constexpr int ValueRoom = 80;
    // (a grid not on the screen yet has no room of its own to go by)
    const int room = m_tree->viewport()->isVisible() ? m_tree->viewport()->width() : 0;
    // Gives the wanted width unless the values would get less than ValueRoom, but at least half
    // the room: a wanted 200 becomes 160 in a room of 240, and 50 in a room of 100.
    const int width =
        room <= 0 ? m_captionWidth : std::min(m_captionWidth, std::max(room - ValueRoom, room / 2));
    if (width == m_tree->columnWidth(CaptionColumn))
        return;
    m_fittingCaption = true;
    m_tree->setColumnWidth(CaptionColumn, width);
    m_fittingCaption = false;
}

int PropertyGrid::WidthForValues(int valueWidth) const
{
    // Counts the wanted caption width, not the narrowed one, and leaves room for the scroll bar
    // whether or not it is shown.
    return m_captionWidth + valueWidth + m_tree->verticalScrollBar()->sizeHint().width() +
           2 * m_tree->frameWidth() + contentsMargins().left() + contentsMargins().right();
}

void PropertyGrid::BeginUpdate()
{
    // Calls nest: only the outermost pair switches repainting, and an EndUpdate without its
    // BeginUpdate does nothing.
    if (m_updateDepth++ == 0)
        m_tree->setUpdatesEnabled(false);
}

void PropertyGrid::EndUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        m_tree->setUpdatesEnabled(true);
}

bool PropertyGrid::TypeIntoFocusedRow(const QKeyEvent& key)
{
    // Only text: navigation keys and shortcuts stay with the tree.
    const QString text = key.text();
    if (text.isEmpty() || !text.at(0).isPrint() ||
        (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    PropertyGridRow* row = FocusedRow();
    if (!row || !row->m_editor || !row->m_enabled || row->m_readOnly ||
        row->m_kind == PropertyKind::ReadOnlyText)
        return false;
    QLineEdit* edit = qobject_cast<QLineEdit*>(row->m_editor);
    if (!edit)
        edit = row->m_editor->findChild<QLineEdit*>();
    if (!edit || edit->isReadOnly())
        return false;
    // The typed key starts the text anew, as in a cell of a grid.
    edit->setFocus(Qt::OtherFocusReason);
    // Selects the old text so that the forwarded key replaces it.
    edit->selectAll();
    QKeyEvent forwarded(QEvent::KeyPress, key.key(), key.modifiers(), text);
    QCoreApplication::sendEvent(edit, &forwarded);
    return true;
}

PropertyGridRow* PropertyGrid::RowOfItem(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    for (PropertyGridRow* row : m_rows) {
        if (row->m_item == item)
            return row;
    }
    return nullptr;
}

PropertyGridRow* PropertyGrid::RowOfEditor(const QObject* editor) const
{
    // Climbs the parents because an event may come from a line edit inside a combo box or a
    // holder, while the row knows only the outermost widget.
    for (const QObject* object = editor; object; object = object->parent()) {
        for (PropertyGridRow* row : m_rows) {
            if (row->m_editor && row->m_editor == object)
                return row;
        }
    }
    return nullptr;
}

bool PropertyGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        FitCaptionColumn();
    if (watched == m_tree->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            QTreeWidgetItem* item = m_tree->itemAt(mouse->position().toPoint());
            PropertyGridRow* row = RowOfItem(item);
            if (mouse->button() == Qt::LeftButton && row && item == m_tree->currentItem() &&
                row->m_imageIndex >= 0) {
                // The picture sits at the start of the caption cell.
                const QRect cell = m_tree->visualItemRect(item);
                // Computes where the picture starts: one indentation for the root decoration plus
                // one per level. With an indentation of 12, an item one level down starts at 24,
                // and with 16-pixel icons x from 24 to 43 counts as a hit.
                const int left = m_tree->header()->sectionViewportPosition(CaptionColumn) +
                                 m_tree->indentation() * (1 + [item] {
                                     int depth = 0;
                                     for (auto* p = item->parent(); p; p = p->parent())
                                         ++depth;
                                     return depth;
                                 }());
                const int x = mouse->position().toPoint().x();
                if (x >= left && x < left + m_tree->iconSize().width() + 4 &&
                    cell.contains(mouse->position().toPoint()))
                    emit ImageClicked(row);
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_tree) {
        if (event->type() == QEvent::KeyPress &&
            TypeIntoFocusedRow(*static_cast<QKeyEvent*>(event)))
            return true;
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        // Makes the row of the focused editor current, which in turn emits RowFocused if the row
        // changed.
        if (PropertyGridRow* row = RowOfEditor(watched))
            SetFocusedRow(row);
    } else if (event->type() == QEvent::KeyRelease) {
        if (PropertyGridRow* row = RowOfEditor(watched))
            emit KeyUp(row, static_cast<QKeyEvent*>(event)->key());
    } else if (event->type() == QEvent::KeyPress) {
        PropertyGridRow* row = RowOfEditor(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is consumed even if PressDelete refuses, so on such rows it does not delete
        // single characters in the edit.
        if (row && key == Qt::Key_Delete && row->ClearsOnDelete()) {
            row->PressDelete();
            return true;
        }
        if (row && row->Kind() == PropertyKind::Spin &&
            (key == Qt::Key_Up || key == Qt::Key_Down)) {
            // An unset value counts from the minimum: with a minimum of 5, Up gives 6 and Down
            // gives 5.
            const int current = row->Value().isValid() ? row->Value().toInt() : row->Minimum();
            const int next =
                std::clamp(current + (key == Qt::Key_Up ? 1 : -1), row->Minimum(), row->Maximum());
            if (QVariant(next) != row->Value()) {
                row->UserEdited(next);
                // UserEdited does not refresh the text of a spin row, and here the number came
                // from a key and not from typing.
                row->ShowValue();
            }
            return true;
        }
        const auto modifiers = static_cast<QKeyEvent*>(event)->modifiers();
        // With Alt, Ctrl or Meta the key stays with the editor, so Alt+Down can still open a
        // drop-down list.
        if (row && (key == Qt::Key_Up || key == Qt::Key_Down) &&
            !(modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
            MoveEditor(row, key == Qt::Key_Up ? -1 : 1);
            return true;
        }
    } else if (event->type() == QEvent::Wheel) {
        // The wheel scrolls the grid; only the editor being edited takes it.
        PropertyGridRow* row = RowOfEditor(watched);
        QWidget* focus = QApplication::focusWidget();
        // The focus may be on a widget inside the editor, such as the edit of a row with buttons,
        // so descendants count as well.
        if (row && row->m_editor &&
            !(focus && (focus == row->m_editor || row->m_editor->isAncestorOf(focus)))) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            QWidget* viewport = m_tree->viewport();
            // The position is worked out again for the viewport, because the original event holds
            // it relative to the editor.
            QWheelEvent forwarded(viewport->mapFromGlobal(wheel->globalPosition()),
                                  wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                  wheel->buttons(), wheel->modifiers(), wheel->phase(),
                                  wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(viewport, &forwarded);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PropertyGrid::MoveEditor(PropertyGridRow* from, int step)
{
    // CommitEdit emits signals whose handlers may remove the row, so the pointer is checked before
    // the row is used again.
    const QPointer<PropertyGridRow> left(from);
    from->CommitEdit();
    if (!left || !from->m_item)
        return;
    QTreeWidgetItem* item = from->m_item;
    // Steps over disabled items; hidden rows and those in collapsed categories are not visited at
    // all. At either end of the grid the focus stays where it is, though the edit has been
    // committed.
    do
        item = step > 0 ? m_tree->itemBelow(item) : m_tree->itemAbove(item);
    while (item && item->isDisabled());
    if (!item)
        return;
    PropertyGridRow* to = RowOfItem(item);
    // The edit just ended is not ended again when its editor loses the focus.
    std::vector<QObject*> blocked{from->m_editor};
    if (from->m_editor) {
        for (QLineEdit* edit : from->m_editor->findChildren<QLineEdit*>())
            blocked.push_back(edit);
    }
    for (QObject* object : blocked) {
        if (object)
            object->blockSignals(true);
    }
    m_tree->setCurrentItem(item, ValueColumn);
    m_tree->scrollToItem(item);
    QWidget* target = to && to->m_editor && to->m_enabled ? to->m_editor : nullptr;
    // A holder with buttons is no place to type, so the focus goes to the line edit or check box
    // inside it.
    if (target && !qobject_cast<QComboBox*>(target) && !qobject_cast<QLineEdit*>(target)) {
        if (auto* edit = target->findChild<QLineEdit*>())
            target = edit;
        else if (auto* box = target->findChild<QCheckBox*>())
            target = box;
    }
    if (target) {
        target->setFocus(Qt::TabFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(target))
            edit->selectAll();
    } else {
        // A category or disabled row has no editor to enter; the tree takes the focus, and its own
        // arrow keys work from there.
        m_tree->setFocus(Qt::TabFocusReason);
    }
    for (QObject* object : blocked) {
        // If a handler removed the row in the meantime, its editors may be gone with it, so they
        // are not touched.
        if (object && left)
            object->blockSignals(false);
    }
}

} // namespace brimvale::platform
