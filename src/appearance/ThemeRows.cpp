/*
 * Turns theme definitions into editor rows, converts row values between colour integers and text,
 * and fills stylesheet templates. BuildThemeRows picks each row's editor, and SetThemeRowText
 * later switches a colour row between its colour and text editors as the value demands.
 * ReplaceThemeVariables finds a row by name but takes the value from the source's setting
 * function, using the row only to decide how that value is written.
 */
#include "appearance/ThemeRows.h"

#include "platform/CommaText.h"
#include "platform/Numbers.h"
#include "platform/gui/Colors.h"

#include <QRegularExpression>

namespace brimvale::appearance
{

// Takes red from the lowest byte, then green, then blue: 33023 is 0x0080ff, which gives "#ff8000".
// Bits above the lowest 24 are ignored, so -1 gives "#ffffff".
QString ThemeColorText(qint64 color)
{
    const auto channel = [color](int shift) { return static_cast<int>((color >> shift) & 0xFF); };
    return QStringLiteral("#%1%2%3")
        .arg(channel(0), 2, 16, QLatin1Char('0'))
        .arg(channel(8), 2, 16, QLatin1Char('0'))
        .arg(channel(16), 2, 16, QLatin1Char('0'));
}

// On failure the output argument keeps its old value.
bool ThemeColorFromText(const QString& text, int& color)
{
    const QColor parsed = platform::HtmlToColor(text);
    if (!parsed.isValid())
        return false;
    color = platform::ColorToNumber(parsed);
    return true;
}

// Options win over the type: a COLOR entry with options becomes a List row and is not marked as a
// colour row. A type that matches no branch keeps the Text editor, as categories do, and the
// values are left unset.
std::vector<ThemeRow> BuildThemeRows(const std::vector<ThemeEditorRow>& definition)
{
    std::vector<ThemeRow> rows;
    for (const ThemeEditorRow& entry : definition) {
        ThemeRow row;
        row.category = entry.category;
        row.caption = entry.caption;
        row.id = entry.id;
        row.hasMin = entry.hasMin;
        row.min = entry.min;
        row.hasMax = entry.hasMax;
        row.max = entry.max;
        if (!entry.category) {
            if (!entry.options.isEmpty()) {
                row.editor = ThemeRowEditor::List;
                row.items = platform::ParseCommaText(entry.options);
            } else if (entry.type == QLatin1String("BOOLEAN")) {
                row.editor = ThemeRowEditor::Boolean;
            } else if (entry.type == QLatin1String("INTEGER")) {
                row.editor = ThemeRowEditor::Integer;
            } else if (entry.type == QLatin1String("DOUBLE") ||
                       entry.type == QLatin1String("FLOAT")) {
                row.editor = ThemeRowEditor::Float;
            } else if (entry.type == QLatin1String("COLOR")) {
                row.editor = ThemeRowEditor::Color;
                row.colorRow = true;
            } else if (entry.type == QLatin1String("FONT")) {
                row.editor = ThemeRowEditor::Font;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The first match wins. The pointer goes into m_rows, so adding or removing rows makes it invalid.
ThemeRow* ThemeRows::Find(const QString& name)
{
    for (ThemeRow& row : m_rows)
        if (!row.category && row.id.compare(name, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

const ThemeRow* ThemeRows::Find(const QString& name) const
{
    // The cast is sound because the other overload changes nothing, and the result is const again.
    return const_cast<ThemeRows*>(this)->Find(name);
}

QString ThemeRowValueText(const ThemeRow& row, const QVariant& value)
{
    const QString text = value.isValid() ? value.toString() : QString();
    // Plain text in a colour row fails the integer test and passes through unchanged.
    if (row.colorRow && platform::IsInteger(text))
        return ThemeColorText(text.toLongLong());
    return text;
}

QString GetThemeRowValue(const ThemeRow* row)
{
    return row ? ThemeRowValueText(*row, row->value) : QString();
}

// Sets editor and value together so that they always agree. With isColor set, a text that cannot
// be converted clears the value just as an empty one does.
void SetThemeColorRow(ThemeRow& row, bool isColor, const QString& value)
{
    if (isColor) {
        row.editor = ThemeRowEditor::Color;
        int color = 0;
        if (value.isEmpty() || !ThemeColorFromText(value, color))
            row.value = QVariant();
        else
            row.value = color;
        return;
    }
    row.editor = ThemeRowEditor::Text;
    row.value = value;
}

void SetThemeRowText(ThemeRow* row, const QString& text)
{
    if (!row)
        return;
    const QString trimmed = text.trimmed();
    if (!row->colorRow) {
        row->value = trimmed;
        return;
    }
    if (trimmed.isEmpty()) {
        SetThemeColorRow(*row, true, QString());
        return;
    }
    // Only a real colour text becomes a colour; "#abz" and the like stay as typed.
    static const QRegularExpression pattern(QStringLiteral("^#(\\w{3}|\\w{6})$"));
    int color = 0;
    // Both tests are needed: the pattern turns away other forms such as "red", but its \w also
    // admits letters beyond f, which the conversion has to reject.
    const bool isColor = pattern.match(trimmed).hasMatch() && ThemeColorFromText(trimmed, color);
    SetThemeColorRow(*row, isColor, trimmed);
}

namespace
{
// A text inside a double-quoted stylesheet string: quotes and backslashes escaped, "#{" kept
// from starting an interpolation, control characters dropped.
QString QuotedStylesheetText(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        // A lone "#" stays as it is; only "#{" becomes "\#{".
        if (c == '"' || c == '\\' || (c == '#' && i + 1 < text.size() && text.at(i + 1) == '{'))
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}
} // namespace

QString ReplaceThemeVariables(const QString& templateText, const ThemeVariableSource& source)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\w+)\\}"));
    QString text = templateText;
    const auto setting = [&source](const QString& name) {
        return source.setting ? source.setting(name) : QVariant();
    };
    // The matches come from the unchanged template, so edits to the copy cannot disturb the
    // iteration.
    QRegularExpressionMatchIterator matches = placeholder.globalMatch(templateText);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1);
        QString value;
        if (name.startsWith(QLatin1String("Theme"))) {
            // A "Theme" name without a row stays empty, unless it is one of the two base font
            // names handled below.
            const ThemeRow* row = source.rows ? source.rows->Find(name) : nullptr;
            if (row) {
                value = ThemeRowValueText(*row, setting(name));
                // This goes by the name containing "Color", not by the row's colorRow mark.
                if (name.contains(QLatin1String("Color")) && value.isEmpty())
                    value = QStringLiteral("inherit");
            }
            if (name == QLatin1String("ThemeBaseFontFamily")) {
                const QString font = source.fontName;
                if (font.trimmed().isEmpty()) {
                    // The stylesheet's own variable, left unquoted so that it stays a variable.
                    value = QStringLiteral("$font-family-sans-serif");
                } else {
                    QStringList parts = font.split(',');
                    // The empty part after a closing comma is dropped, so "Arial,Verdana," gives
                    // "Arial", "Verdana", each in its own quotes.
                    if (font.endsWith(','))
                        parts.removeLast();
                    for (QString& part : parts)
                        part = '"' + QuotedStylesheetText(part) + '"';
                    value = parts.join(QStringLiteral(", "));
                }
            } else if (name == QLatin1String("ThemeBaseFontSize")) {
                // A size that is not a whole number falls back to 14; no unit is added in either
                // case.
                value =
                    platform::IsInteger(source.fontSize) ? source.fontSize : QStringLiteral("14");
            }
        } else {
            const QVariant stored = setting(name);
            value = stored.isValid() ? stored.toString() : QString();
        }
        // Replaces all occurrences at once, so a later match of the same name finds nothing left
        // to do.
        text.replace(match.captured(0), value);
    }
    return text;
}

} // namespace brimvale::appearance
