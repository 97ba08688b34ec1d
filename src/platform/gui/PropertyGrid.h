#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <vector>

class QCheckBox;
class QKeyEvent;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::platform
{

class PropertyGrid;

// How a row of a property grid shows and edits its value.
enum class PropertyKind {
    Category,     // a collapsible caption that holds rows
    ReadOnlyText, // text that cannot be edited
    Text,         // plain text
    ButtonText,   // text with one or two buttons (ButtonCount)
    Check,        // two-state check box: "True" / "False" (a null value shows unchecked)
    Check3,       // three-state check box: a null value shows grayed (unset)
    Spin,         // whole number within Minimum..Maximum
    FixedList,    // drop-down list of Items only
    EditableList, // drop-down list of Items or free text
    // A drop-down list whose typing completes to one of Items; nothing else posts.
    CompletingList,
    // A drop-down list of the installed font families.
    FontList,
};

// One row of a property grid: a named child object of the grid (findChild by its name), with
// caption, hint, tag and value. Setting the value never emits a signal; only the user's edits
// do (through the grid's signals).
class PropertyGridRow : public QObject
{
    Q_OBJECT

public:
    PropertyKind Kind() const { return m_kind; }
    bool IsCategory() const { return m_kind == PropertyKind::Category; }
    PropertyGrid* Grid() const { return m_grid; }
    // The category row that holds this row; null for a top-level row.
    PropertyGridRow* Category() const { return m_category; }

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    QString Hint() const { return m_hint; }
    void SetHint(const QString& hint);
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // The value: a Boolean for check rows (null when unset), an integer for spin rows, the
    // text otherwise.
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant& value);
    // The value as text ("True"/"False" for check rows, empty when unset).
    QString Text() const;
    // The text the editor shows now (for a spin row, what is typed, parsed or not).
    QString EditText() const;

    QStringList Items() const { return m_items; }
    void SetItems(const QStringList& items);
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    void SetRange(int minimum, int maximum);
    int ButtonCount() const { return m_buttonCount; }
    // A button that is not enabled is shown greyed and does nothing.
    void SetButtonEnabled(int index, bool enabled);
    bool IsButtonEnabled(int index) const;
    // A button's caption and hint; by default "..." for the first and "A" for the second.
    void SetButtonText(int index, const QString& text, const QString& hint = QString());
    QString ButtonText(int index) const;

    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible);
    // A disabled row is shown greyed and cannot be edited.
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // A dimmed row draws its value in grey text (a value shown for information).
    bool IsDimmed() const { return m_dimmed; }
    void SetDimmed(bool dimmed);
    // A three-state row goes from unticked to ticked to grayed (unset) when clicked; a row that
    // only shows the grayed state (an option overridden elsewhere) toggles ticked and unticked,
    // a grayed box becoming ticked.
    void SetUnsetByClick(bool unsetByClick) { m_unsetByClick = unsetByClick; }
    // Category rows: whether their rows are shown.
    bool IsExpanded() const;
    void SetExpanded(bool expanded);

    // The picture at the caption: an index into the grid's images; -1 for none.
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    // Whether the Del key in the editor clears the value (posted as a user edit).
    bool ClearsOnDelete() const { return m_clearOnDelete; }
    void SetClearOnDelete(bool clear) { m_clearOnDelete = clear; }

    // The in-place editor widget of the value (null for categories).
    QWidget* Editor() const { return m_editor; }

    // What a user does, for code and tests that act as the user: type a text (posted as
    // typed, as a key release would), end the edit (Enter or leaving the cell), click the
    // check box, pick a list item, press a button.
    void TypeText(const QString& text);
    void CommitEdit();
    void ClickCheck();
    void PickItem(const QString& item);
    void ClickButton(int index);
    // Del in the editor (clears the value when ClearsOnDelete); a click on the picture.
    void PressDelete();
    void ClickImage();

private:
    friend class PropertyGrid;
    PropertyGridRow(PropertyGrid* grid, PropertyGridRow* category, const QString& name,
                    PropertyKind kind, int buttonCount);
    void CreateEditor();
    // The editor with the row's buttons to its right.
    QWidget* WithButtons(QWidget* editor);
    // A button's object name: the row's name + "Button" + its index.
    QString ButtonName(int index) const;
    // The button in the open editor; null while no editor is open.
    QToolButton* ShownButton(int index) const;
    // The box of a check row; null for other rows.
    QCheckBox* CheckBox() const;
    void ShowValue();
    void UpdateItem();
    void UserEdited(const QVariant& value);
    void SpinTyped(const QString& text);
    void CompletingTyped(const QString& text);

    PropertyGrid* m_grid;
    PropertyGridRow* m_category;
    QTreeWidgetItem* m_item = nullptr;
    QWidget* m_editor = nullptr;
    PropertyKind m_kind;
    QString m_caption;
    QString m_hint;
    int m_tag = 0;
    QVariant m_value;
    QStringList m_items;
    int m_minimum = 0;
    int m_maximum = 2147483647;
    int m_buttonCount = 0;
    QString m_buttonTexts[2] = {QStringLiteral("..."), QStringLiteral("A")};
    QString m_buttonHints[2];
    bool m_visible = true;
    bool m_enabled = true;
    bool m_readOnly = false;
    bool m_dimmed = false;
    bool m_unsetByClick = true;
    unsigned m_disabledButtons = 0;
    int m_imageIndex = -1;
    bool m_clearOnDelete = false;
};

// A vertical property grid: categories that collapse, and rows of a caption and an editable
// value. Rows are created in order with AddCategory and AddRow and found by name (Row). Typing
// while a row is selected (the grid, not its editor, having the focus) starts an edit of the
// row's text with the key typed.
class PropertyGrid : public QWidget
{
    Q_OBJECT

public:
    explicit PropertyGrid(QWidget* parent = nullptr);

    // Adds a category row (under another category when given) or a row; buttonCount applies to
    // ButtonText rows (1 or 2) and check rows (0 to 2, beside the box).
    PropertyGridRow* AddCategory(const QString& name, const QString& caption,
                                 PropertyGridRow* parentCategory = nullptr);
    PropertyGridRow* AddRow(PropertyGridRow* category, const QString& name, PropertyKind kind,
                            const QString& caption, int buttonCount = 0);
    // Moves a row to a position among its category's rows (or the top-level rows).
    void MoveRow(PropertyGridRow* row, int position);
    void Clear();
    // Removes a row with every row under it.
    void RemoveRow(PropertyGridRow* row);
    // The rows directly under a row (a category, or any row that holds rows), in order.
    std::vector<PropertyGridRow*> ChildRows(const PropertyGridRow* row) const;
    // The pictures rows show by ImageIndex.
    void SetImages(const QList<QIcon>& images);
    const QList<QIcon>& Images() const { return m_images; }

    // The row of that name; null when none.
    PropertyGridRow* Row(const QString& name) const;
    // Every row in display order, categories included.
    const std::vector<PropertyGridRow*>& Rows() const { return m_rows; }
    PropertyGridRow* FocusedRow() const;
    void SetFocusedRow(PropertyGridRow* row);

    // Repainting is suspended between BeginUpdate and EndUpdate (nesting counts).
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updateDepth > 0; }

    QTreeWidget* Tree() const { return m_tree; }
    // The width that shows the caption column and `valueWidth` pixels of the values.
    int WidthForValues(int valueWidth) const;

signals:
    // The user changed a row's value (the row's Value is the new one).
    void ValueChanged(PropertyGridRow* row);
    // Asked before the user may change a row; a handler sets allow false to refuse.
    void Editing(PropertyGridRow* row, bool& allow);
    void RowFocused(PropertyGridRow* row);
    // A key was released in a row's editor.
    void KeyUp(PropertyGridRow* row, int key);
    // The user ended an edit (Enter, or the editor lost the focus).
    void EditEnded(PropertyGridRow* row);
    // On ending an edit of a spin row: the typed text; a handler sets accept false when it
    // does not take it (the row then shows its value again).
    void Validate(PropertyGridRow* row, const QString& text, bool& accept);
    void ButtonClicked(PropertyGridRow* row, int index);
    // The left mouse button was released over the picture of the focused row.
    void ImageClicked(PropertyGridRow* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PropertyGridRow;
    PropertyGridRow* RowOfItem(const QTreeWidgetItem* item) const;
    PropertyGridRow* RowOfEditor(const QObject* editor) const;
    // A printable key typed while the tree has the focus goes to the focused row's text.
    bool TypeIntoFocusedRow(const QKeyEvent& key);
    // Up or Down in a row's editor: the edit ends and the editor of the row above or below
    // takes the focus with the highlight.
    void MoveEditor(PropertyGridRow* from, int step);
    // The caption column takes its width (set by the program or dragged by the user) where the
    // grid has room, and gives way to the values where it has not, so that they stay in sight.
    void FitCaptionColumn();

    QTreeWidget* m_tree;
    int m_captionWidth = 200;
    bool m_fittingCaption = false;
    std::vector<PropertyGridRow*> m_rows;
    QList<QIcon> m_images;
    int m_updateDepth = 0;
};

} // namespace brimvale::platform
