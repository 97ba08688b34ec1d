// The User Login Options page of the Advanced Security dialog: the registration-field picker
// and the checks that run when the dialog is closed with OK.

#include "configuration/AdvancedSecurityDialog.h"
#include "configuration/DynamicUserLevels.h"
#include "configuration/DynamicUserLevelsPage.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>

namespace brimvale::configuration
{

namespace
{

// A null row counts as off, so a row name the grid does not know reads as unticked. The comparison
// ignores case: "True" and "true" are on, while "1" or an empty value is off.
bool IsTrue(const platform::PropertyGridRow* row)
{
    return row && row->Value().toString().compare(u"true", Qt::CaseInsensitive) == 0;
}

} // namespace

// Takes a fresh snapshot of the dialog and the project's user table for NextClosingCheck.
// RunClosingChecks calls it again on each pass, so a field flag changed between two steps is seen
// by the later one.
ClosingCheckInput TfrmAdvSecu::ClosingInput() const
{
    ClosingCheckInput in;
    auto on = [this](const char* name) { return IsTrue(LoginRow(name)); };
    auto text = [this](const char* name) {
        const platform::PropertyGridRow* row = LoginRow(name);
        // A missing row reads as an empty field name.
        return row ? row->Value().toString() : QString();
    };
    in.dynamicLevels = chkUseDynamicUserLevel()->isChecked();
    in.dynamicValues = m_dynamicPage->Names().values();
    in.registerPage = on("chkRegPage");
    in.registerPageEmail = on("chkRegPageEmail");
    in.registerPageActivate = on("chkRegPageActivate");
    in.changePasswordPage = on("chkChgPwdPage");
    in.changePasswordEmail = on("chkChgPwdEmail");
    in.passwordRecoveryPage = on("chkPwdRecoveryPage");
    in.checkLoginRetry = on("chkCheckLoginRetry");
    in.noConcurrentLogin = on("chkNoConcurrentLogin");
    in.passwordExpiry = on("chkPwdExpiry");
    in.resetConcurrentUser = on("ResetConcurrentUser");
    in.resetLoginRetry = on("ResetLoginRetry");
    in.setPasswordExpired = on("SetPasswordExpired");
    in.resendRegisterEmail = on("ResendRegisterEmail");
    in.emailField = text("cbEmailField");
    in.activatedField = text("cbActivatedField");
    in.profileField = text("cbProfileField");
    in.userIdField = UserIDField();
    in.parentUserIdField = ParentUserIDField();
    in.userLevelField = UserLevelField();
    ContextBookmark bookmark(m_context.tables);
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    // Without an engine, a project or a matching object the block is skipped, and no field names
    // are added.
    if (const BVPTablePtr table = project ? FindObject(project->SecurityTable()) : nullptr) {
        in.userTableExists = true;
        for (const BVPFieldPtr& field : table->Fields()->items()) {
            in.userTableFields << field->FldName();
            // The registration fields are thus a subset of the user table's fields, in the same
            // order.
            if (field->FldRegister())
                in.registerFields << field->FldName();
        }
    }
    return in;
}

void TfrmAdvSecu::ShowOnLoginRow(const QString& row, const QString& message)
{
    m_tree->setCurrentItem(LoginOptionsNode());
    m_vgLogin->SetFocusedRow(LoginRow(row));
    ShowError(message);
    m_vgLogin->setFocus();
}

// Runs the checks one step at a time. Pass accepts the set-up; an error or Cancel returns false
// and keeps it from being accepted. After Yes or No the loop resumes one step further on: a
// question from step 5 continues at 6, so it is not asked twice.
bool TfrmAdvSecu::RunClosingChecks()
{
    // The user ID drop-downs have their own check in CheckParentUserIDField, so the loop begins at
    // step 2.
    int from = 2;
    for (;;) {
        const ClosingCheckResult check = NextClosingCheck(ClosingInput(), from);
        switch (check.kind) {
        case ClosingCheckResult::Pass:
            return true;
        case ClosingCheckResult::AskAddEmail: {
            const int answer = AskYesNoCancel(check.message);
            if (answer == mrCancel)
                return false;
            if (answer == mrYes) {
                ContextBookmark bookmark(m_context.tables);
                const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
                const BVPProjectPtr project = engine ? engine->Project() : nullptr;
                const BVPTablePtr table = project ? FindObject(project->SecurityTable()) : nullptr;
                const BVPFieldPtr field =
                    table ? table->Fields()->Item(LoginRow("cbEmailField")->Value().toString())
                          : nullptr;
                // The flag is set on the project's field at once, so the next ClosingInput already
                // lists it for registration. It stays set even if a later step ends the run with
                // false.
                if (field)
                    field->SetFldRegister(true);
            }
            from = check.step + 1;
            continue;
        }
        case ClosingCheckResult::Error:
            // This leaves only the switch. The other cases return or continue the loop, so just
            // errors reach the code below.
            break;
        }
        // The step decides how the target is read: for step 2 it names a drop-down of the dynamic
        // levels page, for the others a row of the login options grid.
        if (check.step == 2) {
            m_tree->setCurrentItem(UserLevelsNode());
            m_pcUserLevels->setCurrentWidget(m_tsDynamic);
            if (QComboBox* box = Combo(check.target))
                box->setFocus();
            ShowError(check.message);
        } else if (check.step == 3) {
            m_vgLogin->SetFocusedRow(LoginRow(check.target));
            ShowError(check.message);
            m_vgLogin->setFocus();
        } else {
            ShowOnLoginRow(check.target, check.message);
        }
        return false;
    }
}

// Lets the user pick the registration fields, then stores the choice twice: as a flag on each
// field of the user table and as text in the edFields row.
void TfrmAdvSecu::edFieldsButtonClick()
{
    ContextBookmark bookmark(m_context.tables);
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project || !m_context.checkList)
        return;
    const BVPTablePtr table = FindObject(project->SecurityTable());
    std::vector<BVPFieldPtr> fields;
    if (table)
        fields = table->Fields()->items();
    QStringList names;
    std::vector<RegistrationField> candidates;
    // Names, candidates and fields share one order, because the ticks come back by position and
    // not by name.
    for (const BVPFieldPtr& f : fields) {
        names << f->FldName();
        candidates.push_back({f->FldName(), f->FldRegister(), f->FldNotNull(), f->FldRequired(),
                              f->FldAutoIncrement()});
    }
    const QList<bool> proposed =
        ProposedRegistrationFields(candidates, project->PasswordField(), project->LoginNameField(),
                                   LoginRow("cbEmailField")->Value().toString());
    const std::optional<QList<bool>> ticks =
        m_context.checkList(tr("Select Fields for Registration Page"), names, proposed);
    // No answer from the picker leaves the flags and the row as they were.
    if (!ticks || !table)
        return;
    QStringList chosen;
    for (size_t i = 0; i < fields.size(); ++i) {
        // A position past the end of the answer reads as false: with three fields and two ticks,
        // the third field is taken off the registration page.
        const bool on = ticks->value(qsizetype(i));
        fields[i]->SetFldRegister(on);
        if (on)
            chosen << fields[i]->FldName();
    }
    // The names keep the table's order and are joined without spaces: Name and Email ticked, with
    // Phone between them unticked, give "Name,Email". With nothing ticked the row becomes empty.
    LoginRow("edFields")->SetValue(chosen.join(u','));
}

} // namespace brimvale::configuration
