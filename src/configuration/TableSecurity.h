#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace brimvale::configuration
{

// The permission bits of a user level on one object.
namespace Permit
{
inline constexpr int Add = 1;
inline constexpr int Delete = 2;
inline constexpr int Edit = 4;
inline constexpr int List = 8;
inline constexpr int View = 32;
inline constexpr int Search = 64;
inline constexpr int All = Add | Delete | Edit | List | View | Search;
} // namespace Permit

// The built-in user levels and their IDs; custom levels follow with 1, 2, ...
inline constexpr int AnonymousLevelId = -2;
inline constexpr int AdministratorLevelId = -1;
inline constexpr int DefaultLevelId = 0;
QString AnonymousLevelName();
QString AdministratorLevelName();
QString DefaultLevelName();

// One level's permission mask.
class TUserPermit
{
public:
    explicit TUserPermit(int permit = 0) : Permit(permit) {}
    int Permit;
};

// A list of level names, each with its mask, in the order of the permission text.
struct LevelPermit {
    QString name;
    int permit = 0;
};
using LevelPermitList = std::vector<LevelPermit>;

// Splits a delimited text into items: blanks at an item's start are skipped, CR and LF also
// end an item, text between double or single quotes is never split, empty items are dropped.
QStringList SplitPermissionItems(const QString& text, QChar delimiter);
// Reads a permission text; throws PlatformError for an item without three parts or whose mask
// is not an integer. An empty text gives an empty list.
LevelPermitList ReadPermissionText(const QString& text);
// Writes a list as a permission text, numbering the items from 0.
QString WritePermissionText(const LevelPermitList& list);
// The text stored in place of an empty one: Default with no permission.
QString DefaultPermissionText();

// The permission text of one object or of the project's level list, with its parsed form.
class TTableSecurity
{
public:
    TTableSecurity() = default;

    QString SecurityAsString() const { return m_security; }
    // An empty value stores the default text.
    void SetSecurityAsString(const QString& value);
    // Parses the stored text.
    LevelPermitList SecurityAsStringList() const { return ReadPermissionText(m_security); }
    void SetSecurityAsStringList(const LevelPermitList& list)
    {
        m_security = WritePermissionText(list);
    }

private:
    QString m_security;
};
using TTableSecurityPtr = std::shared_ptr<TTableSecurity>;

// Per object: its permission holder (owned by the caller) and its anonymous mask.
using TableSecurityList = std::vector<std::pair<QString, TTableSecurityPtr>>;
using AnonymousList = std::vector<std::pair<QString, int>>;

// The options of the login, registration and password pages, copied as a whole.
class TUserLoginOptions
{
public:
    bool GenRegPage = false;
    bool RegPageSendMail = false;
    bool GenChgPwdPage = false;
    bool ChgPwdPageSendMail = false;
    bool GenPwdRecoveryPage = false;
    QString UserEmailFld;
    QString SenderEmail;
    QString EmailFormat;
    QString SmtpServer;
    int SmtpServerPort = 0;
    QString SmtpServerUsername;
    QString SmtpServerPassword;
    QString UserActivatedFld;
    bool RegPageConfirm = false;
    bool RegPageCaptcha = false;
    bool RegPageActivation = false;
    bool MD5Password = false;
    bool CaseSensitivePassword = false;

    void Assign(const TUserLoginOptions& source) { *this = source; }
};

// The level list as the dialog's tree shows it: "Administrator" and "Anonymous" removed,
// "Default" first (inserted with no permission when missing, its name made exact).
LevelPermitList NormaliseLevelList(LevelPermitList list);
// Brings a list into line with the level names in tree order ("Default" first): the built-in
// Anonymous and Administrator entries go, missing levels come in with no permission at their
// position, the others move there, and entries past the last level are dropped.
LevelPermitList ReconcileLevels(const LevelPermitList& list, const QStringList& levels);
// The mask of a level in a list (0 when the list lacks it), compared exactly.
int LevelPermission(const LevelPermitList& list, const QString& level);
// The static user values of a user-level field: one line per level, Anonymous (-2) and
// Administrator (-1) first, then the levels from Default (0) on; each line is the ID and the
// name, both in double quotes (inner ones doubled), separated by a comma and ended by CR LF.
QString StaticUserValues(const QStringList& levels);

// The refusals of a user-level name; empty when the name passes. others: the names it must
// differ from (ignoring case); Administrator is refused too while others is not empty.
QString UserLevelNameError(const QString& name, const QStringList& others, bool checkExist);
// Renaming a level in the tree also refuses the double quote.
QString RenameLevelError(const QString& name, const QStringList& others);

// Whether a user ID field and a parent user ID field of these ADO types can be compared: both
// text or both numeric.
bool UserIdTypesMatch(int userIdType, int parentType);
QString UserIdTypeMismatchText(const QString& userIdType, const QString& parentType);

} // namespace brimvale::configuration
