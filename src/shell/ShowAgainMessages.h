#pragma once

#include "platform/gui/MessageService.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class ThvMessageBoxDlg;

// Ids of the messages the developer may silence with "Don't show again" for the rest of the run.
// A new silenceable message takes a free id (1, 5, 8, 15-17, 20, 21, 26, 30, 31 and 46 are free).
namespace ShowAgainId
{
inline constexpr int First = 1;
inline constexpr int Last = 49;

inline constexpr int PrimaryKeyUnique = 2;
inline constexpr int NotPrimaryKeyType = 3;
inline constexpr int FieldNotUpdatable = 4;
inline constexpr int ViewPageOptions = 6;
inline constexpr int NoPrimaryKey = 7;
inline constexpr int LinkFieldTypeMismatch = 9;
inline constexpr int DefaultValueExpression = 10;
inline constexpr int CustomValueExpression = 11;
inline constexpr int ParentFieldNotSetUp = 12;
inline constexpr int UploadFolderNeeded = 13;
inline constexpr int NoTablesToGenerate = 14;
inline constexpr int NotForReports = 18;
inline constexpr int FilterExpression = 19;
inline constexpr int DestinationNotUnderRoot = 22;
inline constexpr int EmailAddressesNeeded = 23;
inline constexpr int AuditTrailFolderNeeded = 24;
inline constexpr int LookupFilterExcludesNew = 25;
inline constexpr int ParentUserIdTypeMismatch = 27;
inline constexpr int ResizeImage = 28;
inline constexpr int MultiUpdateNeedsField = 29;
inline constexpr int CaptchaExtensionNeeded = 32;
inline constexpr int MultiLanguageUnicode = 33;
inline constexpr int UploadFolderExpression = 34;
inline constexpr int EditCustomAttributesExpression = 35;
inline constexpr int ViewCustomAttributesExpression = 36;
inline constexpr int SearchNoLookupFilter = 37;
inline constexpr int ServerArgumentsExpression = 38;
inline constexpr int ClientArgumentsExpression = 39;
inline constexpr int SelectedRecordsNeedsKey = 40;
inline constexpr int PdfExtensionNeeded = 41;
inline constexpr int PreferDatabaseView = 42;
inline constexpr int QuickSearchDefaultExpression = 43;
inline constexpr int SearchDefaultExpression = 44;
inline constexpr int SearchDefault2Expression = 45;
inline constexpr int EditTagSearchOnly = 47;
inline constexpr int UploadFolderUnspecified = 48;
inline constexpr int NotForCustomFiles = 49;
} // namespace ShowAgainId

// One text of a silenceable message. Lines are joined by CR LF; "%s" marks a value the caller
// fills in with showAgainMessageText(). Id 40 has two texts (variant 0: the field's export
// row, variant 1: the global export option).
struct ShowAgainText {
    int id = 0;
    int variant = 0;
    MsgDlgType type = MsgDlgType::Information;
    MsgDlgButtons buttons = MsgDlgButton::OK;
    QString text;
};

// Every text, ordered by id and variant.
const std::vector<ShowAgainText>& showAgainTexts();
// True for the ids that have a text.
bool isShowAgainIdUsed(int id);
// The entry of an id (nullopt for an unused id or variant).
std::optional<ShowAgainText> showAgainEntry(int id, int variant = 0);
// The raw text of an id ("%s" left in), empty for an unused id.
QString showAgainText(int id, int variant = 0);
// The text with the arguments substituted for its placeholders.
QString showAgainMessageText(int id, const QStringList& args = {}, int variant = 0);
// The property name the expression hint of an id names (empty for other ids), and the hint's
// full text for that id (TMainForm.ShowExpressionHint shows it).
QString expressionHintPropertyName(int id);
QString expressionHintText(int id);

// The 49 show-again flags of the run (memory only, all true at start) and the two ways a
// silenceable message is shown through the shared message box.
class ShowAgainFlags
{
public:
    explicit ShowAgainFlags(ThvMessageBoxDlg& box);

    // True for ids outside 1..49 (they are never silenced).
    bool flag(int id) const;
    void setFlag(int id, bool value);
    void reset(); // all true again

    // Shows the message with an OK button and the "Don't show again" box unless the id is
    // silenced; the flag takes the box's outcome.
    void ShowAgainMessage(int id, MsgDlgType type, const QString& text);
    // A question through the shared box with the check box: nullopt (nothing shown) when the
    // id is silenced, else the modal result. The flag takes the box's ShowAgain afterwards,
    // also when the call throws.
    std::optional<int> AskShowAgain(int id, MsgDlgType type, const QString& text,
                                    MsgDlgButtons buttons = mbYesNo);

    ThvMessageBoxDlg& box() { return m_box; }

private:
    ThvMessageBoxDlg& m_box;
    std::array<bool, ShowAgainId::Last + 1> m_flags;
};
