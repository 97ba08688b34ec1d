#pragma once

#include "engine/BVPFwd.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace brimvale::configuration
{

// The rules of the View Tag and Edit Tag panels that need no window: which tag a field may
// take, which rows each tag page shows, and the conversions between the rows and the field.
namespace fieldtags
{

// The edit tags and the view tags in toolbar order, upper case as stored.
const QStringList& EditTags();
const QStringList& ViewTags();
// The toolbar captions in the same order ("Text" ... "Hidden"; "Formatted Text", "Image").
const QStringList& EditTagCaptions();
const QStringList& ViewTagCaptions();

// 1 for an edit tag or the empty name, 0 for a view tag, 2 for any other name (letter case
// ignored).
int GetTagKind(const QString& name);

// What the toolbars read from a field row's "Data Type" text: binary when it holds "BLOB",
// "BINARY" or "BYTEA"; file-capable when binary or when it holds "TEXT" or "CHAR".
struct TypeFlags {
    bool binary = false;
    bool fileCapable = false;
};
TypeFlags TypeFlagsOfText(const QString& dataTypeText);

// Pressed and enabled state of one toolbar button.
struct ButtonState {
    bool pressed = false;
    bool enabled = false;
};
// The states of a toolbar's buttons by their captions: pressed exactly when the caption equals
// the tag (letter case ignored); with the file rule the "File" button is enabled exactly when
// enableFile and the others when not disableAll; without it all follow disableAll.
std::vector<ButtonState> TagButtonStates(const QStringList& captions, const QString& tag,
                                         bool disableAll, bool enableFile, bool useFileRule);

// Whether a field counts as updatable for the tag choice (not filled by the database and its
// attribute bits say updatable).
bool IsFieldUpdatable(const BVPField& field);
// Whether the field grid leaves the row's "Edit" cell empty.
bool IsEditCellEmpty(const BVPField& field);

// Acceptance of an edit tag chosen on the toolbar: "FILE" for a binary or text type, any other
// tag for a type that is not binary.
bool AcceptsToolbarEditTag(const QString& tag, qint64 type);
// Acceptance of a value chosen in the field grid's "Edit Tag" column (empty: cleared).
bool AcceptsColumnEditTag(const QString& value, bool updatable, bool onEditPage, qint64 type);
// Whether choosing "FILE" makes the field its own file name field (a text type).
bool FileTagUsesOwnName(qint64 type);

// The rows of vgEditTag a page shows, in grid order, without the validation section.
QStringList EditPageRows(const QString& tag, qint64 type);
// The category row a page focuses.
QString EditPageCategory(const QString& tag);
// Whether a page adds the validation section (all but HIDDEN).
bool EditPageHasValidation(const QString& tag);
// The tags whose pages use the side panels: TEXT, HIDDEN (lookup table only) and RADIO,
// CHECKBOX, SELECT (user values or lookup table).
bool UsesLookupTable(const QString& tag);
bool UsesUserValues(const QString& tag);

// The rows of the validation section shown for a tag and a field.
QStringList ValidationRows(const QString& tag, const BVPField& field);
// The text the Validate row shows for a stored code: the built-in name, else the code itself.
QString ValidationText(const QString& code);
// The built-in index (0 to 14) of a Validate text, -1 for a custom function.
int ValidationIndexOfText(const QString& text);
// The code stored for a Validate text: the built-in code, else the text itself.
QString ValidationCodeOfText(const QString& text);
// Whether the stored code shows the argument rows (regular expression or a custom function).
bool ShowsValidationArguments(const QString& code);

// The Validate follow-up: Min and Max for "Range"; the argument rows unless the text is a
// built-in kind other than "Regular Expression".
struct ValidateFollowUp {
    bool minMax = false;
    bool arguments = false;
};
ValidateFollowUp ValidateRowsFor(const QString& text, bool builtIn);

// Whether the "Use date/time picker" option applies: validated as date or time, a date/time
// type (time with fraction included), or the view format "Date/Time".
bool ShowDateTimePicker(const BVPField& field);

// A whole number as the platform's strict conversion reads it (TryTextToInt; 64-bit when
// wide); none for a partial or other text.
std::optional<qint64> ParseWholeNumber(const QString& text, bool wide = false);
// The conversion error for a text that is no whole number.
QString WholeNumberError(const QString& text);

// A whole-number row writes through while it is typed in; the value the field held when the
// typing began is kept, so that an edit refused at its end (or abandoned with Esc) puts it back.
class TypedEdit
{
public:
    // The first change of an edit of `row` over `field` keeps `before`; later ones keep it.
    void Begin(const void* row, const void* field, const QVariant& before)
    {
        if (m_row == row && m_field == field)
            return;
        m_row = row;
        m_field = field;
        m_before = before;
    }
    // Ends the edit of `row` over `field`: the kept value, none when that edit changed nothing.
    std::optional<QVariant> End(const void* row, const void* field)
    {
        const bool ours = m_row == row && m_field == field;
        m_row = m_field = nullptr;
        return ours ? std::optional<QVariant>(m_before) : std::nullopt;
    }

private:
    const void* m_row = nullptr;
    const void* m_field = nullptr;
    QVariant m_before;
};
// The Repeat columns value of a text: the number, or 5 when it is none.
int RepeatColumnsValue(const QString& text);

// Three-state number options: -2 default (null), -1 on (true), 0 off (false). Another stored
// number gives no value (the row stays as it was).
std::optional<QVariant> ThreeStateValue(qint64 stored);
qint64 ThreeStateStored(const QVariant& value);

// The View Tag's format list and the rows each format shows.
const QStringList& FormatNames();
// The format shown for a stored one: the list's entry (letter case ignored), else "None".
QString FormatText(const QString& stored);
struct FormatRows {
    bool stringFunction = false;
    bool dateFormat = false;
    bool numberRows = false;
};
FormatRows FormatRowsFor(const QString& format);
// The rows of vgViewTag the FORMATTED TEXT page shows for a field.
QStringList FormattedTextRows(const QString& format, qint64 type);
// The rows of the IMAGE page.
const QStringList& ImagePageRows();

// The date-format name of a stored code; empty outside 0 to 17.
QString DateFormatText(qint64 code);
// The Date/Time named format list: the non-empty names in order.
QStringList DateFormatList();
// The String function list.
const QStringList& StringFunctions();

// The text of the hidden-value refusal.
QString HiddenValueRefusal();
// Whether a custom value may be written: not read-only and not the table's user-ID field.
bool AcceptsHiddenValue(const BVPField& field, const QString& userIdField);
// The file name field check: refused text, empty when accepted.
QString FileNameFieldError(const BVPField& field, const QString& value);

// The code a field's client-side events start from: one handler of "click" for RADIO and
// CHECKBOX, of "change" for any other tag, lines joined by CR LF.
QString ClientEventsSkeleton(const QString& editTag);
// The events code to store after an edit: the trimmed text, or empty when it is blank or the
// skeleton once all white space is removed from both.
QString ClientEventsToStore(const QString& text, const QString& skeleton);

// The settings text that marks a custom tag written by hand in the HTML editor.
QString HandMadeTemplateMarker();

} // namespace fieldtags

} // namespace brimvale::configuration
