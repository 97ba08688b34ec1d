/*
 * Shows the theme rows as a tree and puts an input widget beside each setting. Rows, tree items
 * and widgets lie in three lists of equal length, with a null widget for a category, so one index
 * names the same row in all of them until Build starts anew. User input runs from a widget's
 * signal through Post into the row and on to valueChanged. ShowValue carries a value the other
 * way, and m_showing keeps that from being taken for input. SetThemeRowText can change the kind of
 * a row, in which case the widget is replaced.
 */
#include "appearance/ThemeGrid.h"

#include "appearance/WebColorForm.h"
#include "appearance/WebColors.h"
#include "platform/gui/Colors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>

#include <climits>

namespace brimvale::appearance
{

namespace
{

constexpr size_t NoRow = static_cast<size_t>(-1);
// Item data that marks the "Custom..." entry, where the other entries hold a colour or, for
// "inherit", no value.
constexpr int CustomColor = -2;

} // namespace

ThemeGrid::ThemeGrid(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName("vgTheme");
    setColumnCount(2);
    setHeaderLabels({tr("Setting"), tr("Value")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
}

void ThemeGrid::Build(const std::vector<ThemeEditorRow>& definition)
{
    clear();
    m_items.clear();
    m_editors.clear();
    m_rows = ThemeRows(BuildThemeRows(definition));
    setUpdatesEnabled(false);
    QTreeWidgetItem* category = nullptr;
    for (size_t i = 0; i < m_rows.Rows().size(); ++i) {
        const ThemeRow& row = m_rows.Rows()[i];
        QTreeWidgetItem* item = nullptr;
        // An editor row that comes before any category has no parent to go under and becomes a
        // top-level item.
        if (row.category || !category) {
            item = new QTreeWidgetItem(this, {row.caption});
            if (row.category)
                category = item;
        } else {
            item = new QTreeWidgetItem(category, {row.caption});
        }
        // Both lists grow for category rows too, which keeps the indexes in step, and they must
        // grow before CreateEditor, which uses their entries at index i.
        m_items.push_back(item);
        m_editors.push_back(nullptr);
        if (!row.category) {
            item->setData(0, Qt::UserRole, row.id);
            CreateEditor(i);
        }
    }
    expandAll();
    setUpdatesEnabled(true);
}

size_t ThemeGrid::IndexOf(const QString& name) const
{
    const ThemeRow* row = m_rows.Find(name);
    return row ? static_cast<size_t>(row - m_rows.Rows().data()) : NoRow;
}

QTreeWidgetItem* ThemeGrid::Item(const QString& name) const
{
    const size_t index = IndexOf(name);
    return index == NoRow ? nullptr : m_items[index];
}

QWidget* ThemeGrid::Editor(const QString& name) const
{
    const size_t index = IndexOf(name);
    return index == NoRow ? nullptr : m_editors[index];
}

void ThemeGrid::Post(size_t index, const QVariant& value)
{
    if (m_showing)
        return;
    m_rows.Rows()[index].value = value;
    if (valueChanged)
        valueChanged();
}

void ThemeGrid::CreateEditor(size_t index)
{
    const ThemeRow& row = m_rows.Rows()[index];
    QWidget* editor = nullptr;
    switch (row.editor) {
    case ThemeRowEditor::List: {
        auto* box = new QComboBox;
        // Filled before the signal is connected: the first item added to an empty box becomes
        // current, which would otherwise be posted as the row's value.
        box->addItems(row.items);
        connect(box, &QComboBox::currentIndexChanged, this, [this, index, box](int item) {
            Post(index, item < 0 ? QVariant() : QVariant(box->itemText(item)));
        });
        editor = box;
        break;
    }
    case ThemeRowEditor::Boolean: {
        auto* box = new QCheckBox;
        connect(box, &QCheckBox::toggled, this, [this, index](bool on) {
            Post(index, on ? QStringLiteral("1") : QStringLiteral("0"));
        });
        editor = box;
        break;
    }
    case ThemeRowEditor::Integer: {
        auto* box = new QSpinBox;
        // Qt's default range is 0 to 99, so a side without a limit is opened to the full int
        // range. This is done before connecting, since a minimum of 5 moves the box from 0 to 5
        // and that is no user input.
        box->setRange(row.hasMin ? row.min : INT_MIN, row.hasMax ? row.max : INT_MAX);
        connect(box, &QSpinBox::valueChanged, this, [this, index](int v) { Post(index, v); });
        editor = box;
        break;
    }
    case ThemeRowEditor::Float: {
        auto* box = new QDoubleSpinBox;
        box->setDecimals(3);
        box->setRange(row.hasMin ? row.min : -1e9, row.hasMax ? row.max : 1e9);
        connect(box, &QDoubleSpinBox::valueChanged, this,
                [this, index](double v) { Post(index, v); });
        editor = box;
        break;
    }
    case ThemeRowEditor::Color: {
        auto* box = new QComboBox;
        // ShowValue relies on this entry being first; its invalid data, once posted, leaves the
        // row without a value.
        box->addItem(QStringLiteral("inherit"), QVariant());
        for (const NamedColor& named : NamedColors())
            box->addItem(platform::ColorSwatch(named.color), WebColorToText(named.color),
                         named.color);
        box->addItem(tr("Custom..."), CustomColor);
        // The activated signal comes on a user's choice even when the entry is already current,
        // and not when code sets the index.
        connect(box, &QComboBox::activated, this, [this, index, box](int item) {
            if (box->itemData(item).toInt() == CustomColor && box->itemData(item).isValid()) {
                vgThemeEditorRowEditPropertiesSelectCustomColor(m_rows.Rows()[index].id);
                return;
            }
            Post(index, box->itemData(item));
        });
        editor = box;
        break;
    }
    case ThemeRowEditor::Font: {
        auto* box = new QFontComboBox;
        box->setEditable(false);
        connect(box, &QFontComboBox::currentFontChanged, this,
                [this, index](const QFont& font) { Post(index, font.family()); });
        editor = box;
        break;
    }
    case ThemeRowEditor::Text: {
        auto* edit = new QLineEdit;
        connect(edit, &QLineEdit::textEdited, this,
                [this, index](const QString& text) { Post(index, text); });
        // A colour row that holds text becomes a colour again when a colour is typed.
        if (row.colorRow) {
            connect(edit, &QLineEdit::editingFinished, this, [this, index, edit] {
                const QString id = m_rows.Rows()[index].id;
                if (m_rows.Rows()[index].editor == ThemeRowEditor::Text)
                    QMetaObject::invokeMethod(
                        this,
                        [this, id, text = edit->text()] {
                            SetThemeRowText(id, text);
                            if (valueChanged)
                                valueChanged();
                        },
                        Qt::QueuedConnection);
            });
        }
        editor = edit;
        break;
    }
    }
    editor->setObjectName(row.id);
    editor->installEventFilter(this);
    // Records the kind the widget was built for; SetThemeRowText compares it with the row's kind
    // after the change.
    editor->setProperty("themeEditor", static_cast<int>(row.editor));
    m_editors[index] = editor;
    setItemWidget(m_items[index], 1, editor);
    ShowValue(index);
}

void ThemeGrid::ShowValue(size_t index)
{
    const ThemeRow& row = m_rows.Rows()[index];
    QWidget* editor = m_editors[index];
    if (!editor)
        return;
    // Showing does not write back: an Integer row without a value and with a minimum of 1 shows 1,
    // because 0 is clamped, yet its value stays unset. The widget's signals are blocked and Post
    // ignores calls while m_showing is set.
    m_showing = true;
    const QSignalBlocker blocker(editor);
    const QString text = row.value.isValid() ? row.value.toString() : QString();
    switch (row.editor) {
    case ThemeRowEditor::List: {
        auto* box = static_cast<QComboBox*>(editor);
        box->setCurrentIndex(box->findText(text));
        break;
    }
    case ThemeRowEditor::Boolean:
        static_cast<QCheckBox*>(editor)->setChecked(text == QLatin1String("1"));
        break;
    case ThemeRowEditor::Integer:
        static_cast<QSpinBox*>(editor)->setValue(text.toInt());
        break;
    case ThemeRowEditor::Float:
        static_cast<QDoubleSpinBox*>(editor)->setValue(text.toDouble());
        break;
    case ThemeRowEditor::Color: {
        auto* box = static_cast<QComboBox*>(editor);
        if (!row.value.isValid()) {
            box->setCurrentIndex(0);
            break;
        }
        const int color = row.value.toInt();
        int item = box->findData(color);
        // A colour without an entry gets one at position 1, behind "inherit"; later calls find it
        // by its data.
        if (item < 0) {
            box->insertItem(1, platform::ColorSwatch(color), WebColorToText(color), color);
            item = 1;
        }
        box->setCurrentIndex(item);
        break;
    }
    case ThemeRowEditor::Font:
        if (!text.isEmpty())
            static_cast<QFontComboBox*>(editor)->setCurrentFont(QFont(text));
        else
            static_cast<QFontComboBox*>(editor)->setCurrentIndex(-1);
        break;
    case ThemeRowEditor::Text:
        static_cast<QLineEdit*>(editor)->setText(text);
        break;
    }
    m_showing = false;
}

// Unlike input in a widget, this does not call valueChanged; a caller that wants the notice has to
// give it, as the queued call in CreateEditor does.
void ThemeGrid::SetThemeRowText(const QString& name, const QString& text)
{
    const size_t index = IndexOf(name);
    if (index == NoRow)
        return;
    ThemeRow& row = m_rows.Rows()[index];
    const int before = m_editors[index] ? m_editors[index]->property("themeEditor").toInt() : -1;
    appearance::SetThemeRowText(&row, text);
    if (before != static_cast<int>(row.editor)) {
        removeItemWidget(m_items[index], 1);
        CreateEditor(index);
    } else {
        ShowValue(index);
    }
}

QString ThemeGrid::GetThemeRowValue(const QString& name) const
{
    return appearance::GetThemeRowValue(m_rows.Find(name));
}

void ThemeGrid::vgThemeEditorRowEditPropertiesSelectCustomColor(const QString& name)
{
    const size_t index = IndexOf(name);
    if (index == NoRow || !m_picker)
        return;
    QTreeWidgetItem* item = m_items[index];
    const QRect rowRect = visualItemRect(item);
    int x = viewport()->width() - 207 - 2;
    if (verticalScrollBar()->isVisible())
        x -= 19;
    const QPoint screen = viewport()->mapToGlobal(QPoint(x, rowRect.bottom() + 1));
    m_picker->ScreenLeft = screen.x();
    m_picker->ScreenTop = screen.y();
    m_picker->OffsetY = rowRect.height();
    const QString chosen = m_picker->Execute();
    int color = 0;
    // An empty answer or text that is no colour keeps the old value. ShowValue is still needed
    // then, because the box stands on "Custom..." and must return to the row's colour.
    if (!chosen.isEmpty() && ThemeColorFromText(chosen, color))
        m_rows.Rows()[index].value = color;
    ShowValue(index);
    if (valueChanged)
        valueChanged();
}

bool ThemeGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        for (size_t i = 0; i < m_editors.size(); ++i) {
            if (m_editors[i] != watched)
                continue;
            const ThemeRowEditor kind = m_rows.Rows()[i].editor;
            // Delete clears only the rows whose value is picked from a list. For the other kinds
            // the key goes on to the widget, since text and number fields need it to erase
            // characters.
            if (kind == ThemeRowEditor::List || kind == ThemeRowEditor::Color ||
                kind == ThemeRowEditor::Font) {
                m_rows.Rows()[i].value = QVariant();
                ShowValue(i);
                if (valueChanged)
                    valueChanged();
                return true;
            }
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

} // namespace brimvale::appearance
