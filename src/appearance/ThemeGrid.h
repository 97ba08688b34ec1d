#pragma once

#include "appearance/ThemeRows.h"

#include <QTreeWidget>

#include <functional>

namespace brimvale::appearance
{

class TWebColordlg;

// The theme settings editor: one category row per group and one editor row per setting, each
// with the editor its kind asks for. Every editor posts its value to the row at once.
class ThemeGrid : public QTreeWidget
{
    Q_OBJECT

public:
    explicit ThemeGrid(QWidget* parent = nullptr);

    // Builds the rows from the definition (replacing all rows).
    void Build(const std::vector<ThemeEditorRow>& definition);
    ThemeRows& Values() { return m_rows; }
    const ThemeRows& Values() const { return m_rows; }
    // The tree item of an editor row; null for none.
    QTreeWidgetItem* Item(const QString& name) const;
    // The editor widget of a row (for tests and the colour picker's placement).
    QWidget* Editor(const QString& name) const;

    // Gives a row a value from text (see SetThemeRowText) and shows it.
    void SetThemeRowText(const QString& name, const QString& text);
    QString GetThemeRowValue(const QString& name) const;

    // The picker the custom-colour entry opens.
    void SetColorPicker(TWebColordlg* picker) { m_picker = picker; }
    // Called after every value change made in an editor.
    std::function<void()> valueChanged;

    // Custom colour of a colour row: opens the picker under the row and takes its colour.
    void vgThemeEditorRowEditPropertiesSelectCustomColor(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateEditor(size_t index);
    void ShowValue(size_t index);
    void Post(size_t index, const QVariant& value);
    size_t IndexOf(const QString& name) const;

    ThemeRows m_rows;
    std::vector<QTreeWidgetItem*> m_items;
    std::vector<QWidget*> m_editors;
    TWebColordlg* m_picker = nullptr;
    bool m_showing = false;
};

} // namespace brimvale::appearance
