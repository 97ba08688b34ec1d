/*
 * Edits the login settings of the open project: a fixed administrator login, a login against a
 * user table, or both. TabSecurityShow loads the page from the project, and from then on each
 * control writes its own value back at once, so there is no save step. The table and field lists
 * are filled when they drop down, and m_filling keeps the field boxes from storing passing values
 * meanwhile. The button opens the advanced dialog, which works the other way: RunAdvanced copies
 * project and database settings in and writes them back only after OK. Without an engine or
 * project, the writes are skipped.
 */
#include "configuration/SecurityPage.h"

#include "configuration/AdvancedSecurityDialog.h"
#include "configuration/FillingComboBox.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/Numbers.h"
#include "platform/PlatformError.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brimvale::configuration
{

// C++ initialises members in the order the class declares them, not in the order of this list.
// Each group box must therefore be declared before the controls that take it as their parent.
SecurityPage::SecurityPage(QWidget* parent)
    : QWidget(parent),
      m_chkSecuHardCode(new QCheckBox(tr("Administrator Login (Hard-coded)"), this)),
      m_gpBxHdCode(new QGroupBox(this)), m_editSecuUserName(new QLineEdit(m_gpBxHdCode)),
      m_editSecuPwd(new QLineEdit(m_gpBxHdCode)),
      m_chkSecuUseTbl(new QCheckBox(tr("Use Existing Table"), this)),
      m_gpBxUseTbl(new QGroupBox(this)), m_cbBxSecuTbl(new FillingComboBox(m_gpBxUseTbl)),
      m_cbBxSecuUNameFd(new FillingComboBox(m_gpBxUseTbl)),
      m_cbBxSecuPwdFd(new FillingComboBox(m_gpBxUseTbl)),
      m_btnUserLevel(new QPushButton(tr("&Advanced"), this)),
      m_gbLoginOptions(new QGroupBox(tr("Login Option"), this)),
      m_chkAutoLogin(new QCheckBox(tr("Remember me (Auto-login)"), m_gbLoginOptions))
{
    setObjectName("TabSecurity");
    m_chkSecuHardCode->setObjectName("chkSecuHardCode");
    m_gpBxHdCode->setObjectName("GpBxHdCode");
    m_editSecuUserName->setObjectName("EditSecuUserName");
    m_editSecuPwd->setObjectName("EditSecuPwd");
    m_editSecuPwd->setEchoMode(QLineEdit::Password);
    m_chkSecuUseTbl->setObjectName("chkSecuUseTbl");
    m_gpBxUseTbl->setObjectName("GpBxUseTbl");
    m_cbBxSecuTbl->setObjectName("CbBxSecuTbl");
    m_cbBxSecuUNameFd->setObjectName("CbBxSecuUNameFd");
    m_cbBxSecuPwdFd->setObjectName("CbBxSecuPwdFd");
    m_btnUserLevel->setObjectName("btnUserLevel");
    m_gbLoginOptions->setObjectName("gbLoginOptions");
    m_chkAutoLogin->setObjectName("chkAutoLogin");

    auto* hardCode = new QFormLayout(m_gpBxHdCode);
    hardCode->addRow(tr("Login Name "), m_editSecuUserName);
    hardCode->addRow(tr("Password "), m_editSecuPwd);
    auto* useTable = new QFormLayout(m_gpBxUseTbl);
    useTable->addRow(tr("Table"), m_cbBxSecuTbl);
    useTable->addRow(tr("Login Name Field "), m_cbBxSecuUNameFd);
    useTable->addRow(tr("Password Field "), m_cbBxSecuPwdFd);
    useTable->addRow(QString(), m_btnUserLevel);
    auto* options = new QVBoxLayout(m_gbLoginOptions);
    options->addWidget(m_chkAutoLogin);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_chkSecuHardCode);
    layout->addWidget(m_gpBxHdCode);
    layout->addWidget(m_chkSecuUseTbl);
    layout->addWidget(m_gpBxUseTbl);
    layout->addWidget(m_gbLoginOptions);
    layout->addStretch();

    // The lists are filled through these hooks and not here, so they reflect the tables and fields
    // at the time the user opens them.
    static_cast<FillingComboBox*>(m_cbBxSecuTbl)->beforePopup = [this] { CbBxSecuTblDropDown(); };
    static_cast<FillingComboBox*>(m_cbBxSecuUNameFd)->beforePopup = [this] {
        CbBxSecuUNameFdDropDown();
    };
    static_cast<FillingComboBox*>(m_cbBxSecuPwdFd)->beforePopup = [this] {
        CbBxSecuPwdFdDropDown();
    };

    // clicked reports user clicks and not setChecked, so code that ticks these boxes has to call
    // the handlers itself, as TabSecurityShow does.
    connect(m_chkSecuHardCode, &QCheckBox::clicked, this,
            platform::Guarded([this] { chkSecuHardCodeClick(); }));
    connect(m_chkSecuUseTbl, &QCheckBox::clicked, this,
            platform::Guarded([this] { chkSecuUseTblClick(); }));
    // Each keystroke is stored. Loading the page also raises this signal, which then writes back
    // the value just read.
    connect(m_editSecuUserName, &QLineEdit::textChanged, this, platform::Guarded([this] {
                if (const BVPProjectPtr project = Project())
                    project->SetAdminUserName(m_editSecuUserName->text());
            }));
    connect(m_editSecuPwd, &QLineEdit::textChanged, this, platform::Guarded([this] {
                if (const BVPProjectPtr project = Project())
                    project->SetAdminPassword(m_editSecuPwd->text());
            }));
    // activated is raised by the user's choice only, so filling or preselecting the list never
    // counts as picking a new table, which would clear the two field names.
    connect(m_cbBxSecuTbl, &QComboBox::activated, this, [this](int index) {
        const QString value = m_cbBxSecuTbl->itemText(index);
        platform::RunGuarded([&] { CbBxSecuTblCloseUp(value); });
    });
    connect(m_cbBxSecuTbl, &QComboBox::currentTextChanged, this,
            platform::Guarded([this] { UpdateUserLevelButton(); }));
    // The project is written only outside a refill, but the button is brought up to date in either
    // case, since it depends on the text shown.
    connect(m_cbBxSecuUNameFd, &QComboBox::currentTextChanged, this, platform::Guarded([this] {
                if (const BVPProjectPtr project = Project(); project && !m_filling)
                    project->SetLoginNameField(m_cbBxSecuUNameFd->currentText());
                UpdateUserLevelButton();
            }));
    connect(m_cbBxSecuPwdFd, &QComboBox::currentTextChanged, this, platform::Guarded([this] {
                if (const BVPProjectPtr project = Project(); project && !m_filling)
                    project->SetPasswordField(m_cbBxSecuPwdFd->currentText());
                UpdateUserLevelButton();
            }));
    connect(m_chkAutoLogin, &QCheckBox::toggled, this,
            platform::Guarded([this] { chkAutoLoginChange(); }));
    connect(m_btnUserLevel, &QPushButton::clicked, this,
            platform::Guarded([this] { btnUserLevelClick(); }));
    // Both boxes start unticked, so these two calls grey out the two groups, the login options and
    // the advanced button.
    chkSecuHardCodeClick();
    chkSecuUseTblClick();
}

// The engine is asked for afresh on each call, so the page follows a change of project. Callers
// have to expect null.
BVPProjectPtr SecurityPage::Project() const
{
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    return engine ? engine->Project() : nullptr;
}

// TabSecurityShow compares against these exact words when it loads the page; the texts must change
// in both places or not at all. Both ticks are tested first, as either single test would match
// that case too.
QString SecurityPage::SecurityTypeText(bool hardCode, bool useTable)
{
    if (hardCode && useTable)
        return QStringLiteral("Both");
    if (hardCode)
        return QStringLiteral("Hard Code");
    if (useTable)
        return QStringLiteral("Use Table");
    return QStringLiteral("None");
}

// Four conditions hold together: the table login is ticked, and table, login name field and
// password field all show a text. It runs after each change to one of them.
void SecurityPage::UpdateUserLevelButton()
{
    m_btnUserLevel->setEnabled(
        m_chkSecuUseTbl->isChecked() && !m_cbBxSecuTbl->currentText().isEmpty() &&
        !m_cbBxSecuUNameFd->currentText().isEmpty() && !m_cbBxSecuPwdFd->currentText().isEmpty());
}

// The login options apply to either kind of login and are greyed out when neither is ticked. The
// type is written from both boxes at once, so both must have their final state before this is
// called.
void SecurityPage::WriteMode()
{
    const bool any = m_chkSecuHardCode->isChecked() || m_chkSecuUseTbl->isChecked();
    m_gbLoginOptions->setEnabled(any);
    m_chkAutoLogin->setEnabled(any);
    if (const BVPProjectPtr project = Project())
        project->SetSecurityType(
            SecurityTypeText(m_chkSecuHardCode->isChecked(), m_chkSecuUseTbl->isChecked()));
}

void SecurityPage::chkSecuHardCodeClick()
{
    m_gpBxHdCode->setEnabled(m_chkSecuHardCode->isChecked());
    WriteMode();
}

// Also called from code. It reads the box's state and does not toggle it, so extra calls do no
// harm.
void SecurityPage::chkSecuUseTblClick()
{
    m_gpBxUseTbl->setEnabled(m_chkSecuUseTbl->isChecked());
    UpdateUserLevelButton();
    WriteMode();
}

// A text the list already holds is just selected. Otherwise the list is cut down to that single
// entry, which shows the value without loading tables or fields; the full list comes when the box
// drops down.
void SecurityPage::ShowBoxText(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    if (index >= 0) {
        box->setCurrentIndex(index);
        return;
    }
    // Clearing a field box can report an empty text, which its handler stores in the project;
    // adding the text then stores the right value again. The caller must pass a copy read before
    // this point.
    box->clear();
    box->addItem(text);
    box->setCurrentIndex(0);
}

void SecurityPage::TabSecurityShow()
{
    const BVPProjectPtr project = Project();
    if (!project)
        return;
    const QString mode = project->SecurityType();
    // Both ticks are set before either handler runs, because each handler stores the mode from the
    // two boxes. If the first ran in between, a project set to Both could be stored as Hard Code
    // for a moment.
    m_chkSecuHardCode->setChecked(mode == u"Hard Code" || mode == u"Both");
    m_chkSecuUseTbl->setChecked(mode == u"Use Table" || mode == u"Both");
    chkSecuHardCodeClick();
    chkSecuUseTblClick();
    m_editSecuUserName->setText(project->AdminUserName());
    m_editSecuPwd->setText(project->AdminPassword());
    // Both names are read before any box changes, since changing a field box writes to the
    // project.
    const QString loginName = project->LoginNameField();
    const QString password = project->PasswordField();
    ShowBoxText(m_cbBxSecuTbl, project->SecurityTable());
    ShowBoxText(m_cbBxSecuUNameFd, loginName);
    ShowBoxText(m_cbBxSecuPwdFd, password);
    // The options are a comma list in which AUTO may stand anywhere and in any case; empty parts
    // are dropped.
    m_chkAutoLogin->setChecked(project->LoginOptions()
                                   .split(u',', Qt::SkipEmptyParts)
                                   .contains(QStringLiteral("AUTO"), Qt::CaseInsensitive));
    UpdateUserLevelButton();
}

void SecurityPage::CbBxSecuTblDropDown()
{
    // The list is filled anew; the box keeps showing its table until another one is chosen, so
    // closing the list without a choice leaves box and project as they were.
    const QString current = m_cbBxSecuTbl->currentText();
    // The blocker covers the whole refill, so no change of text is reported while the list is
    // empty. The button is updated by hand at the end for the same reason.
    const QSignalBlocker blocker(m_cbBxSecuTbl);
    m_cbBxSecuTbl->clear();
    // The blank first entry lets the user choose no table.
    m_cbBxSecuTbl->addItem(QString());
    if (m_context.tables.loadedTables)
        m_cbBxSecuTbl->addItems(
            m_context.tables.loadedTables().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // The whole text has to match, case included, so that tables whose names differ only in case
    // are not mixed up.
    int index = m_cbBxSecuTbl->findText(current, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0 && !current.isEmpty()) {
        m_cbBxSecuTbl->addItem(current); // a table that is not loaded
        index = m_cbBxSecuTbl->count() - 1;
    }
    // Without a match the blank entry is selected, so the box never ends up with no current entry.
    m_cbBxSecuTbl->setCurrentIndex(std::max(0, index));
    UpdateUserLevelButton();
}

// Serves both field boxes. With no table chosen or no way to list fields, the box is left alone.
// Otherwise all fields of the chosen table are listed and the former text is selected again if it
// is among them; if not, the first entry is.
void SecurityPage::FillFieldList(QComboBox* box)
{
    const QString table = m_cbBxSecuTbl->currentText();
    if (table.isEmpty() || !m_context.fields)
        return;
    const QString current = box->currentText();
    // Raised before the box is cleared, because clearing and refilling change the current text and
    // would each be stored as the user's choice. It must be lowered again after the selection is
    // restored, or later choices would not reach the project.
    m_filling = true;
    box->clear();
    box->addItems(m_context.fields(table, SecurityFieldKind::All).names);
    box->setCurrentIndex(std::max(0, box->findText(current)));
    m_filling = false;
}

void SecurityPage::CbBxSecuUNameFdDropDown()
{
    FillFieldList(m_cbBxSecuUNameFd);
}

void SecurityPage::CbBxSecuPwdFdDropDown()
{
    FillFieldList(m_cbBxSecuPwdFd);
}

// Runs after the user picks an entry, even the one already set. Only a different table drops the
// login name and password fields, since they belong to the old one; picking the same table again
// keeps them.
void SecurityPage::CbBxSecuTblCloseUp(const QString& value)
{
    const BVPProjectPtr project = Project();
    if (!project)
        return;
    if (value != project->SecurityTable()) {
        for (QComboBox* box : {m_cbBxSecuUNameFd, m_cbBxSecuPwdFd}) {
            m_filling = true;
            box->clear();
            m_filling = false;
        }
        // The boxes were cleared with m_filling raised, which held back their own writes, so the
        // project's field names are emptied here.
        project->SetLoginNameField(QString());
        project->SetPasswordField(QString());
        project->SetSecurityTable(value);
    }
    const BVPDatabasePtr database = project->Database();
    // If the database has a user ID field and the chosen table contains a field of that name, the
    // table takes it as its own user ID field. A table without it is left unchanged.
    if (database && !database->UserIdField().isEmpty()) {
        const BVPTablePtr table = database->Tables()->Find(value);
        if (table && table->Fields()->Exists(database->UserIdField()))
            table->SetTblUserIDFld(database->UserIdField());
    }
    UpdateUserLevelButton();
}

void SecurityPage::chkAutoLoginChange()
{
    if (const BVPProjectPtr project = Project())
        project->SetLoginOptions(m_chkAutoLogin->isChecked() ? QStringLiteral("AUTO") : QString());
}

// Only ever turns the mark on: a field that is already required is not written again, and one that
// is no longer chosen keeps its mark. Missing names, tables or fields are skipped, so callers can
// pass dialog values as they come.
void SecurityPage::MarkFieldRequired(const QString& tableName, const QString& fieldName)
{
    const BVPProjectPtr project = Project();
    if (!project || !project->Database() || tableName.isEmpty() || fieldName.isEmpty())
        return;
    const BVPTablePtr table = project->Database()->Tables()->Find(tableName);
    const BVPFieldPtr field = table ? table->Fields()->Item(fieldName) : nullptr;
    if (field && !field->FldRequired())
        field->SetFldRequired(true);
}

// The checks run in the order the user fills the page and stop at the first gap, with the focus
// put on the box to complete. They read the project and not the boxes, so they judge what is
// stored.
void SecurityPage::btnUserLevelClick()
{
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project || engine->DatabaseCount() == 0 || !project->Database()) {
        ShowInformation(tr("Please select a database first."));
        return;
    }
    const struct {
        QString value;
        const char* text;
        QComboBox* box;
    } checks[] = {
        {project->SecurityTable(), "Please select the User Table first.", m_cbBxSecuTbl},
        {project->LoginNameField(), "Please select the Login Name Field first.", m_cbBxSecuUNameFd},
        {project->PasswordField(), "Please select the Password Field first.", m_cbBxSecuPwdFd}};
    for (const auto& check : checks) {
        if (check.value.isEmpty()) {
            ShowInformation(tr(check.text));
            check.box->setFocus();
            return;
        }
    }
    // RunAdvanced uses the project and its database without testing them; the checks above are its
    // precondition.
    RunAdvanced(project);
    // Runs after Cancel as well, since RunAdvanced does not tell how it ended. Registration mail,
    // password change mail or the recovery page each need a sender, and a blank one counts as
    // missing.
    if ((project->RegisterPageEmail() || project->ChangePasswordEmail() ||
         project->PasswordRecoveryPage()) &&
        project->SenderEmail().trimmed().isEmpty()) {
        // The settings are brought up first, so the warning appears over the place where the
        // address is entered.
        if (m_context.showSenderEmail)
            m_context.showSenderEmail();
        ShowWarning(tr("Please enter sender email address."));
    }
}

// Works in three steps: collect the values, fill and run the dialog, write the results back. The
// dialog's rows and boxes are addressed by name, and the same names are used to fill and to read
// them, so a new setting needs a line in both halves.
void SecurityPage::RunAdvanced(const BVPProjectPtr& project)
{
    ContextBookmark bookmark(m_context.tables);
    const BVPDatabasePtr database = project->Database();
    TableSecurityList levels;
    AnonymousList anonymous;
    {
        // The inner block ends the wait cursor's life before the dialog opens.
        platform::WaitCursor wait;
        const BVPTablesPtr tables = database->Tables();
        for (int i = 0; i < tables->Count(); ++i) {
            const BVPTablePtr table = tables->Item(i);
            // Each table gets a fresh object built from its stored string. The dialog thus edits
            // copies, and the tables change only in the last step after OK.
            auto security = std::make_shared<TTableSecurity>();
            security->SetSecurityAsString(table->TblSecurity());
            levels.emplace_back(table->TblName(), security);
            anonymous.emplace_back(table->TblName(), int(table->TblAnonymousPermission()));
        }
    }
    TfrmAdvSecu dialog(m_context, window());
    if (m_runner)
        dialog.SetRunner(m_runner);
    dialog.SetRelatedProject(project->RelatedProject());
    dialog.SetDefaultUserLevels(database->UserLevels());
    dialog.SetUserLevels(levels);
    dialog.AnonymousUser() = anonymous;
    dialog.SetUserIDField(database->UserIdField());
    dialog.SetParentUserIDField(database->ParentUserIdField());
    dialog.SetUserLevelField(database->UserLevelField());
    dialog.chkUseDynamicUserLevel()->setChecked(database->DynamicUserLevel());
    // The two arrays run in parallel: value i goes into box i, so index 3, the permission table,
    // lands in cbUserLevelPrivTable. An entry added to one has to be added to the other at the
    // same place, and the loop's limit of 7 raised.
    const QString dynamicValues[] = {
        database->UserLevelTable(),           database->UserLevelIdField(),
        database->UserLevelNameField(),       database->PermissionTable(),
        database->PermissionTableNameField(), database->PermissionUserLevelField(),
        database->PermissionField()};
    const char* dynamicNames[] = {"cbUserLevelTable",     "cbUserLevelIDFld", "cbUserLevelNameFld",
                                  "cbUserLevelPrivTable", "cbTableNameFld",   "cbUserLevelFld",
                                  "cbUserLevelPrivFld"};
    for (int i = 0; i < 7; ++i)
        dialog.Combo(dynamicNames[i])->setEditText(dynamicValues[i]);

    using Row = platform::PropertyGridRow;
    // The row is used without a null test, so each name below must exist in the dialog's login
    // grid.
    auto row = [&dialog](const char* name) -> Row* { return dialog.LoginRow(name); };
    // The grid holds ticks as the texts True and False; checked below reads them back without
    // regard to case, and any other text counts as false.
    auto check = [&](const char* name, bool value) {
        row(name)->SetValue(value ? QStringLiteral("True") : QStringLiteral("False"));
    };
    auto number = [&](const char* name, qint64 value) {
        row(name)->SetValue(QString::number(value));
    };
    auto checked = [&](const char* name) {
        return row(name)->Value().toString().compare(u"true", Qt::CaseInsensitive) == 0;
    };
    auto text = [&](const char* name) { return row(name)->Value().toString(); };

    check("chkRegPage", project->RegisterPage());
    check("chkRegPageEmail", project->RegisterPageEmail());
    check("chkChgPwdPage", project->ChangePasswordPage());
    check("chkChgPwdEmail", project->ChangePasswordEmail());
    check("chkPwdRecoveryPage", project->PasswordRecoveryPage());
    check("chkRegPageCaptcha", project->RegisterPageCaptcha());
    check("chkRegPageConfirm", project->RegisterPageConfirm());
    check("chkRegPageActivate", project->RegisterPageActivate());
    check("chkMd5", project->PasswordEncryption());
    check("chkCaseSensitive", project->PasswordCaseSensitive());
    check("chkPwdExpiry", project->PasswordExpiry());
    number("edPwdExpiryDays", project->PasswordExpiryDays());
    check("chkCheckLoginRetry", project->CheckLoginRetry());
    number("edMaxLoginRetry", project->MaxLoginRetry());
    number("edTimeWindow", project->LoginRetryTimeWindow());
    check("chkNoConcurrentLogin", project->NoConcurrentLogin());
    number("edConcurrentUserTimeout", project->ConcurrentUserTimeout());
    number("edConcurrentUserSessionCount", project->ConcurrentUserSessionCount());
    check("chkLoginAfterRegister", project->LoginAfterRegister());
    row("cbEmailField")->SetValue(project->EmailField());
    row("cbActivatedField")->SetValue(project->ActivatedField());
    row("cbProfileField")->SetValue(database->ProfileField());
    check("chkLoginPageCaptcha", project->LoginPageCaptcha());
    check("chkForgotPwdCaptcha", project->ForgotPasswordCaptcha());
    check("chkChangePwdCaptcha", project->ChangePasswordCaptcha());
    check("ResetConcurrentUser", project->ResetConcurrentUser());
    check("ResetLoginRetry", project->ResetLoginRetry());
    check("SetPasswordExpired", project->SetPasswordExpired());
    check("ResendRegisterEmail", project->ResendRegisterEmail());
    {
        ContextBookmark registration(m_context.tables);
        QStringList fields;
        // Gathers the fields of the user table that are marked for registration, joined by commas,
        // for example Name,Email. An unknown table gives an empty text. No write-back below reads
        // this row.
        if (const BVPTablePtr userTable = database->Tables()->Find(project->SecurityTable())) {
            for (const BVPFieldPtr& field : userTable->Fields()->items()) {
                if (field->FldRegister())
                    fields << field->FldName();
            }
        }
        row("edFields")->SetValue(fields.join(u','));
    }

    // Cancel leaves here before the first write-back.
    if (!dialog.Execute())
        return;

    project->SetPasswordEncryption(checked("chkMd5"));
    project->SetPasswordCaseSensitive(checked("chkCaseSensitive"));
    project->SetRegisterPage(checked("chkRegPage"));
    project->SetRegisterPageCaptcha(checked("chkRegPageCaptcha"));
    project->SetRegisterPageConfirm(checked("chkRegPageConfirm"));
    project->SetRegisterPageEmail(checked("chkRegPageEmail"));
    project->SetRegisterPageActivate(checked("chkRegPageActivate"));
    project->SetChangePasswordPage(checked("chkChgPwdPage"));
    project->SetChangePasswordEmail(checked("chkChgPwdEmail"));
    project->SetPasswordRecoveryPage(checked("chkPwdRecoveryPage"));
    project->SetPasswordExpiry(checked("chkPwdExpiry"));
    // The expiry days are read strictly: " 30 " gives 30, while an empty text or "abc" throws with
    // the text quoted in the message, and none of the settings below are written.
    bool ok = false;
    const int days = text("edPwdExpiryDays").trimmed().toInt(&ok);
    if (!ok)
        throw platform::PlatformError(
            tr("'%1' is not a valid integer value.").arg(text("edPwdExpiryDays")));
    project->SetPasswordExpiryDays(days);
    project->SetCheckLoginRetry(checked("chkCheckLoginRetry"));
    project->SetNoConcurrentLogin(checked("chkNoConcurrentLogin"));
    project->SetLoginAfterRegister(checked("chkLoginAfterRegister"));
    // More lenient than the expiry days: a text that is not a whole number is passed over, and the
    // project keeps its former value for that setting.
    auto whole = [&](const char* name, const auto& setter) {
        if (platform::IsInteger(text(name)))
            setter(text(name).trimmed().toInt());
    };
    whole("edMaxLoginRetry", [&](int v) { project->SetMaxLoginRetry(v); });
    whole("edTimeWindow", [&](int v) { project->SetLoginRetryTimeWindow(v); });
    whole("edConcurrentUserTimeout", [&](int v) { project->SetConcurrentUserTimeout(v); });
    whole("edConcurrentUserSessionCount",
          [&](int v) { project->SetConcurrentUserSessionCount(v); });
    project->SetEmailField(text("cbEmailField"));
    project->SetActivatedField(text("cbActivatedField"));
    // The profile field belongs to the database, unlike the e-mail and activated fields beside it,
    // which the project holds.
    database->SetProfileField(text("cbProfileField"));
    project->SetLoginPageCaptcha(checked("chkLoginPageCaptcha"));
    project->SetForgotPasswordCaptcha(checked("chkForgotPwdCaptcha"));
    project->SetChangePasswordCaptcha(checked("chkChangePwdCaptcha"));
    project->SetResetConcurrentUser(checked("ResetConcurrentUser"));
    project->SetResetLoginRetry(checked("ResetLoginRetry"));
    project->SetSetPasswordExpired(checked("SetPasswordExpired"));
    project->SetResendRegisterEmail(checked("ResendRegisterEmail"));
    database->SetUserLevelField(dialog.UserLevelField());
    database->SetUserIdField(dialog.UserIDField());
    database->SetParentUserIdField(dialog.ParentUserIDField());
    database->SetDynamicUserLevel(dialog.chkUseDynamicUserLevel()->isChecked());
    // Reads the text shown in the box, the counterpart of setEditText above.
    auto box = [&dialog](const char* name) { return dialog.Combo(name)->currentText(); };
    database->SetUserLevelTable(box("cbUserLevelTable"));
    database->SetUserLevelIdField(box("cbUserLevelIDFld"));
    // Each mark reads table and field back from the database object, so both have to be stored
    // first. Moving this call above the setters would mark the field of the previous choice.
    MarkFieldRequired(database->UserLevelTable(), database->UserLevelIdField());
    database->SetUserLevelNameField(box("cbUserLevelNameFld"));
    MarkFieldRequired(database->UserLevelTable(), database->UserLevelNameField());
    database->SetPermissionTable(box("cbUserLevelPrivTable"));
    database->SetPermissionTableNameField(box("cbTableNameFld"));
    // From here on the fields are sought in the permission table, whose name was stored just
    // before.
    MarkFieldRequired(database->PermissionTable(), database->PermissionTableNameField());
    database->SetPermissionUserLevelField(box("cbUserLevelFld"));
    MarkFieldRequired(database->PermissionTable(), database->PermissionUserLevelField());
    database->SetPermissionField(box("cbUserLevelPrivFld"));
    MarkFieldRequired(database->PermissionTable(), database->PermissionField());

    // Stays in force until the method returns and so covers both loops.
    platform::WaitCursor wait;
    // Tables are found again by name, and a name that no longer resolves is passed over.
    for (const auto& [name, security] : dialog.UserLevels()) {
        if (const BVPTablePtr table = database->Tables()->Find(name))
            table->SetTblSecurity(security->SecurityAsString());
    }
    database->SetUserLevels(dialog.DefaultUserLevels());
    // The masks come back as numbers under the table names they were collected with and are stored
    // for each table, changed or not.
    for (const auto& [name, mask] : dialog.AnonymousUser()) {
        if (const BVPTablePtr table = database->Tables()->Find(name))
            table->SetTblAnonymousPermission(mask);
    }
}

} // namespace brimvale::configuration
