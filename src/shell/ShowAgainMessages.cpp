/*
 * Holds a table of message texts keyed by id and variant, and remembers for each id whether its
 * message should still appear. The table is built on first use, and the text lookups go through a
 * linear search in showAgainEntry. ShowAgainFlags takes a finished text, shows it in a message box
 * it does not own unless the id's flag is off, and then stores the box's tick as the new flag. The
 * flags start switched on, and reset switches them on again.
 */
#include "shell/ShowAgainMessages.h"

#include "shell/MessageBox.h"

#include <QDebug>

#include <algorithm>

namespace
{

const QString kCrLf = QStringLiteral("\r\n");

// Puts a break between the parts and none at the end. An empty part gives a blank line, as in the
// text of id 33.
QString lines(std::initializer_list<QString> parts)
{
    QStringList list;
    for (const QString& part : parts)
        list << part;
    return list.join(kCrLf);
}

// The placeholder takes the property's name, so the hint for id 10 speaks of 'Default value'.
const QString kVBScriptHint = QStringLiteral(
    "Make sure that '%s' is a valid VBScript expression. If it is a string, it must be "
    "double-quoted.");
// Unlike VBScript, JavaScript also takes single-quoted strings, so the wording differs from the
// hint above.
const QString kJavaScriptHint = QStringLiteral(
    "Make sure that '%s' is a valid JavaScript expression. If it is a string, it must be "
    "single-quoted or double-quoted.");
const QString kArgumentsHint = QStringLiteral(
    "The arguments are used for %s-side validation function and are applicable to Regular "
    "Expression or custom validation functions only.");
// Has no placeholder, so expressionHintText joins it as it stands.
const QString kPatternHint =
    QStringLiteral("If validating by Regular Expression, the argument must be the pattern to "
                   "match.");

// Ids whose text is made by expressionHintText instead of being written out in buildTexts. Each
// needs a case in expressionHintPropertyName, or its hint would quote an empty name. Do not also
// add one by hand as variant 0: the search stops at the first match, so the second entry would
// never be found.
constexpr int kExpressionIds[] = {10, 11, 19, 34, 35, 36, 38, 39, 43, 44, 45};

std::vector<ShowAgainText> buildTexts()
{
    using T = MsgDlgType;
    // The ids have gaps: 5 and 8, for instance, get no entry, so looking them up yields nothing.
    std::vector<ShowAgainText> t;
    // An entry is variant 0 with a lone OK button unless told otherwise. As buttons come last, a
    // question has to pass its variant too, as id 14 does with 0 and mbYesNo.
    auto add = [&t](int id, T type, const QString& text, int variant = 0,
                    MsgDlgButtons buttons = mbOK) {
        // The order inside the braces is that of ShowAgainText, not that of the lambda's
        // parameters.
        t.push_back({id, variant, type, buttons, text});
    };

    add(2, T::Warning, QStringLiteral("Please make sure the primary key is unique."));
    add(3, T::Error, QStringLiteral("This field should not be used as primary key."));
    add(4, T::Error, QStringLiteral("This field is not updatable."));
    add(6, T::Information,
        lines({QStringLiteral("Databases usually do not allow updates to a view, you need to "
                              "perform updates on the individual tables."),
               QStringLiteral("Although selecting this checkbox will force generation of the "
                              "Add/Copy/Delete/Edit/Multi-Update pages,"),
               QStringLiteral("these pages will not work if the view is not updatable or cannot "
                              "be updated like a regular table.")}));
    add(7, T::Warning,
        QStringLiteral("If no primary key is defined, only add/list/search page will be "
                       "generated."));
    // %s: type names of the current field and of the link field.
    add(9, T::Warning,
        lines({QStringLiteral("Data types not matching. Data type of current field is %s but "
                              "that of the selected \"link field\""),
               QStringLiteral("is %s. Lookup may not work properly.")}));
    // %s: the chosen parent field.
    add(12, T::Warning,
        lines({QStringLiteral("The selected parent field '%s' has not been properly setup. "
                              "Please make sure that the parent field uses"),
               QStringLiteral("lookup table. If it uses 'TEXT' Edit Tag, also make sure that "
                              "'Force selection' is enabled.")}));
    add(13, T::Warning,
        lines({QStringLiteral("Make sure you have entered the \"Upload folder\" setting in the "
                              "ASP -> General Options tab (global)"),
               QStringLiteral("or the \"Upload folder\" setting in the Edit Tag panel "
                              "(field-specific). This path should be a subfolder"),
               QStringLiteral("relative to application root, e.g. \"uploads/\". The Web server "
                              "user must have read/write permission"),
               QStringLiteral("to the folder.")}));
    // A question needs AskShowAgain, which passes the buttons on and returns the answer;
    // ShowAgainMessage does neither.
    add(14, T::Warning,
        lines({QStringLiteral("No tables are selected to generate. The default page will have "
                              "no table to display."),
               QStringLiteral("Do you want to continue?")}),
        0, mbYesNo);
    add(18, T::Information, QStringLiteral("The setting is not applicable to reports."));
    add(22, T::Warning,
        QStringLiteral("Destination folder is not under application root. Do you want to "
                       "continue?"),
        0, mbYesNo);
    add(23, T::Warning,
        QStringLiteral("Make sure you have enter both sender and recipient email addresses in "
                       "the ASP -> Email Settings tab."));
    add(24, T::Warning,
        lines({QStringLiteral("By default the Audit Trail feature writes audit record to a file, "
                              "make sure you have entered the \"Audit trail folder\""),
               QStringLiteral("setting in the ASP -> General Options tab. This path should be a "
                              "subfolder relative to application root,"),
               QStringLiteral("e.g. \"logs/\". The Web server user must have read/write "
                              "permission to the folder.")}));
    add(25, T::Information,
        QStringLiteral("If you use filter for the lookup table, make sure the new option added "
                       "by user will not be excluded by the filter."));
    // %s: type names of the User ID field and of the Parent User ID field.
    add(27, T::Warning,
        lines({QStringLiteral("Data types not matching. The data type of User ID field is %s but "
                              "that of Parent User ID field"),
               QStringLiteral("is %s. Please make sure they are both string or both numeric.")}));
    // Worded by us: only the subject of this note is fixed.
    add(28, T::Warning,
        lines({QStringLiteral("Note that image resizing supports GIF, JPEG and PNG images only."),
               QStringLiteral("It requires the AspJpeg component, or ASP.NET 2.0 or later with "
                              "an image resize extension, on the server.")}));
    add(29, T::Information,
        lines({QStringLiteral("Please select at least one field for Multi-Update in Field Setup "
                              "page or "),
               QStringLiteral("this page will not be generated.")}));
    add(32, T::Warning,
        lines({QStringLiteral("This feature requires CAPTCHA extension, click Tools -> "
                              "Extensions from the main menu to enable."),
               QStringLiteral("Also see 'Third-party Tools' in the help file.")}));
    add(33, T::Information,
        lines({QStringLiteral("Note that data stored in your database must be in unicode or "
                              "utf-8 for multi-language to work properly."),
               QStringLiteral("Project charset must be 'utf-8' and code page must be '65001'."),
               QString(), QStringLiteral("To select languages, click Tools->Languages.")}));
    add(37, T::Warning, QStringLiteral("Allow Search/Sort does not support lookup table filter."));
    add(40, T::Warning,
        QStringLiteral("This table has no primary key, 'Selected records' export type is not "
                       "applicable. Export type will be changed to 'Current page'."));
    // A second wording of id 40, for several tables where variant 0 speaks of one. Flags are kept
    // by id alone, so switching off either wording silences both.
    add(40, T::Warning,
        lines({QStringLiteral("Note that 'Selected records' export type is not applicable to "
                              "tables without primary key. Export type for those tables"),
               QStringLiteral("will be changed to 'Current page' automatically.")}),
        1);
    add(41, T::Warning,
        QStringLiteral("Note that this feature requires PDF Export extension, click "
                       "Tools->Extensions from the main menu to enable."));
    add(42, T::Confirmation,
        lines({QStringLiteral("The database supports views. It is recommended that you always "
                              "use database views whenever possible."),
               QStringLiteral("Do you want to create a database view instead of Custom View?")}),
        0, mbYesNo);
    add(47, T::Warning,
        QStringLiteral("This field is not updatable. Edit Tag will be used in search forms "
                       "only."));
    add(48, T::Information,
        QStringLiteral("Upload folder is unspecified. If you use file upload, please specify an "
                       "upload folder and setup write permission."));
    add(49, T::Information, QStringLiteral("The setting is not applicable to Custom Files."));

    // These hints are stored with the property name already filled in, so they need no arguments
    // later. expressionHintText must not look anything up through showAgainTexts, whose static
    // table is still being initialised at this point.
    for (int id : kExpressionIds)
        add(id, T::Information, expressionHintText(id));

    // Moves the hints appended last to their places: 10 and 11 end up between 9 and 12. Within an
    // id the variants ascend, so 40 has variant 0 before variant 1.
    std::stable_sort(t.begin(), t.end(), [](const ShowAgainText& a, const ShowAgainText& b) {
        return a.id != b.id ? a.id < b.id : a.variant < b.variant;
    });
    return t;
}

// Guards the array index in flag and setFlag. Both bounds are included, and only the range is
// tested, not whether the id has a text.
bool validId(int id)
{
    return id >= ShowAgainId::First && id <= ShowAgainId::Last;
}

} // namespace

const std::vector<ShowAgainText>& showAgainTexts()
{
    // Built once, at the first call, and the language makes that initialisation thread-safe. The
    // hint strings above must exist by then, so do not call this from a static initialiser in
    // another source file.
    static const std::vector<ShowAgainText> texts = buildTexts();
    return texts;
}

std::optional<ShowAgainText> showAgainEntry(int id, int variant)
{
    for (const ShowAgainText& entry : showAgainTexts()) {
        // Both keys must match and there is no fall-back to variant 0: id 40 with variant 2 gives
        // nullopt. The caller receives a copy of the entry.
        if (entry.id == id && entry.variant == variant)
            return entry;
    }
    return std::nullopt;
}

bool isShowAgainIdUsed(int id)
{
    return showAgainEntry(id).has_value();
}

// An unknown pair gives an empty string; use showAgainEntry where a missing entry must be told
// from an empty text.
QString showAgainText(int id, int variant)
{
    const std::optional<ShowAgainText> entry = showAgainEntry(id, variant);
    return entry ? entry->text : QString();
}

// Looks up the raw text and fills its placeholders from args: id 12 takes one argument, the parent
// field, while id 9 takes two type names.
QString showAgainMessageText(int id, const QStringList& args, int variant)
{
    return formatMessageText(showAgainText(id, variant), args);
}

// Names are not unique: 10 and 43 share one, as do 35 and 36, so a name cannot be turned back into
// an id. Other ids give an empty string.
QString expressionHintPropertyName(int id)
{
    switch (id) {
    case 10:
    case 43:
        return QStringLiteral("Default value");
    case 11:
        return QStringLiteral("Custom value");
    case 19:
        return QStringLiteral("Filter");
    case 34:
        return QStringLiteral("Upload folder");
    case 35:
    case 36:
        return QStringLiteral("Custom attributes");
    case 38:
        return QStringLiteral("Arguments (server-side)");
    case 39:
        return QStringLiteral("Arguments (client-side)");
    case 44:
        return QStringLiteral("Search default value");
    case 45:
        return QStringLiteral("Search default value 2");
    default:
        return {};
    }
}

// The two argument ids get three lines: the quoting rule of their language, what the arguments are
// for, and the note on patterns. Client-side arguments are described as JavaScript, everything
// else as VBScript.
QString expressionHintText(int id)
{
    const QString name = expressionHintPropertyName(id);
    if (id == ShowAgainId::ClientArgumentsExpression) {
        return lines({formatMessageText(kJavaScriptHint, {name}),
                      formatMessageText(kArgumentsHint, {QStringLiteral("client")}), kPatternHint});
    }
    if (id == ShowAgainId::ServerArgumentsExpression) {
        return lines({formatMessageText(kVBScriptHint, {name}),
                      formatMessageText(kArgumentsHint, {QStringLiteral("server")}), kPatternHint});
    }
    return formatMessageText(kVBScriptHint, {name});
}

// Keeps a reference to the box, which must therefore outlive this object.
ShowAgainFlags::ShowAgainFlags(ThvMessageBoxDlg& box) : m_box(box)
{
    reset();
}

bool ShowAgainFlags::flag(int id) const
{
    // An id out of range counts as switched on, so its message is shown rather than lost; setFlag
    // cannot store a choice for it and only logs a warning.
    return validId(id) ? m_flags[size_t(id)] : true;
}

void ShowAgainFlags::setFlag(int id, bool value)
{
    if (validId(id))
        m_flags[size_t(id)] = value;
    else
        qWarning() << "show-again id out of range:" << id;
}

void ShowAgainFlags::reset()
{
    m_flags.fill(true);
}

void ShowAgainFlags::ShowAgainMessage(int id, MsgDlgType type, const QString& text)
{
    if (!flag(id))
        return;
    m_box.setShowAgainBox(true);
    // The box is reused and may still hold the choice made for an earlier message. The flag is
    // known to be on here, so the tick starts as set.
    m_box.setShowAgain(true);
    m_box.setDlgType(type);
    // The destructor runs on leaving the method, after ShowMessage has returned or thrown, and
    // copies the tick into the flag. If the user clears the tick, the next call for this id
    // returns at once.
    struct Store {
        ShowAgainFlags* flags;
        int id;
        ~Store() { flags->setFlag(id, flags->m_box.ShowAgain()); }
    } store{this, id};
    m_box.ShowMessage(text);
}

std::optional<int> ShowAgainFlags::AskShowAgain(int id, MsgDlgType type, const QString& text,
                                                MsgDlgButtons buttons)
{
    // No value means that the question was not put, so the caller has to decide what to do without
    // an answer.
    if (!flag(id))
        return std::nullopt;
    m_box.setShowAgainBox(true);
    m_box.setShowAgain(true);
    struct Store {
        ShowAgainFlags* flags;
        int id;
        ~Store() { flags->setFlag(id, flags->m_box.ShowAgain()); }
    } store{this, id};
    // The result is computed before store is destroyed, so the tick is read after the dialog has
    // ended.
    return m_box.MessageDlg(text, type, 0, buttons);
}
