#pragma once

#include "appearance/ThemeEditorDefinition.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace brimvale::appearance
{

// The editor of a theme row, chosen from the definition's type and options.
enum class ThemeRowEditor { List, Boolean, Integer, Float, Color, Font, Text };

// One row of the theme editor with its value. Colour rows (colorRow, the Tag 1 of the grid)
// hold a colour as an integer (red in the low byte, then green, then blue) or no value; a
// colour row may also hold plain text, and then its editor is a text edit.
struct ThemeRow {
    bool category = false;
    QString caption;
    QString id;
    ThemeRowEditor editor = ThemeRowEditor::Text;
    bool colorRow = false;
    QStringList items; // the fixed list of a List row
    bool hasMin = false;
    bool hasMax = false;
    int min = 0;
    int max = 0;
    QVariant value;
};

// "#" and six lower-case hexadecimal digits of a colour integer.
QString ThemeColorText(qint64 color);
// The colour integer of a colour text ("#rgb" widened); false when the text is no colour.
bool ThemeColorFromText(const QString& text, int& color);

// The rows of the grid built from the definition rows: editors by type and options.
std::vector<ThemeRow> BuildThemeRows(const std::vector<ThemeEditorRow>& definition);

// The editor rows and their values, found by name without regard to letter case.
class ThemeRows
{
public:
    ThemeRows() = default;
    explicit ThemeRows(std::vector<ThemeRow> rows) : m_rows(std::move(rows)) {}

    std::vector<ThemeRow>& Rows() { return m_rows; }
    const std::vector<ThemeRow>& Rows() const { return m_rows; }
    // The editor row of that name; null for none (category rows are never found).
    ThemeRow* Find(const QString& name);
    const ThemeRow* Find(const QString& name) const;

private:
    std::vector<ThemeRow> m_rows;
};

// A value of a row as text: for a colour row an integer value gives its colour text; any other
// value is its text unchanged (empty for no value).
QString ThemeRowValueText(const ThemeRow& row, const QVariant& value);
// The row's own value as text.
QString GetThemeRowValue(const ThemeRow* row);
// Gives a row a value from text, blanks around removed. A colour row takes a colour text as a
// colour, any other text as plain text (its editor becomes a text edit) and the empty text as
// no value. Nothing happens for a null row.
void SetThemeRowText(ThemeRow* row, const QString& text);
// A colour row gets a colour (isColor; an empty value clears it) or a plain text.
void SetThemeColorRow(ThemeRow& row, bool isColor, const QString& value);

// What the placeholders of a stylesheet template are filled from.
struct ThemeVariableSource {
    const ThemeRows* rows = nullptr;
    std::function<QVariant(const QString&)> setting; // the project's named settings
    QString fontName;                                // the project's font name and size
    QString fontSize;
};

// The template with every placeholder "{Name}" (letters, digits, underscores) filled: "Theme"
// names from the rows' settings ("inherit" for an empty colour), the base font family and size
// from the project, any other name from the named setting.
QString ReplaceThemeVariables(const QString& templateText, const ThemeVariableSource& source);

} // namespace brimvale::appearance
