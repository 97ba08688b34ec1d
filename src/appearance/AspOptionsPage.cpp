/*
 * Builds the tabbed form for the ASP settings and carries values between its controls and the open
 * project. Showing the widget runs TabASPShow, which copies the project into the controls with
 * their signals blocked. An edit goes the other way, through a handler that asks project() for the
 * open project and calls its setter, or does nothing without one. Plain boxes share two setter
 * tables in the constructor; values that need parsing or cleaning have their own handlers. Boxes
 * made by AddEdit and AddCheck are found again by object name, so those names matter.
 */
#include "appearance/AspOptionsPage.h"

#include "appearance/AuditTrailPage.h"
#include "appearance/CodePageBox.h"
#include "appearance/CodePageList.h"
#include "appearance/GlobalPageOptionsPage.h"
#include "appearance/LanguageOptions.h"
#include "engine/BVP.h"
#include "platform/DbKinds.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <deque>

namespace brimvale::appearance
{

namespace
{

// The page is made without a parent; the tab widget it is added to takes ownership.
QWidget* NamedPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

// A box with a note to its right.
QLayout* WithNote(QWidget* box, const QString& note)
{
    // The box takes the stretch, so the note keeps its natural width at the right edge.
    auto* row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addWidget(new QLabel(note));
    return row;
}

} // namespace

// Controls are created and laid out first and connected last, so setting ranges and adding items
// here runs no handler. Controls made without a parent get one when their layout or tab page is
// installed.
AspOptionsPage::AspOptionsPage(QWidget* parent)
    : QWidget(parent), m_pcOptions(new QTabWidget(this)),
      m_tabGeneral(NamedPage("TabASPGeneralOptions")), m_global(new GlobalPageOptionsPage),
      m_tabEmail(NamedPage("TabEmailSettings")), m_pcGeneral(new QTabWidget),
      m_cbCodePage(new CodePageBox(CodePageBox::CodePageColumn, QStringLiteral("LMDListBox1"))),
      m_chkNoCache(new QCheckBox(tr("No cache"))),
      m_chkOptionExplicit(new QCheckBox(tr("Option Explicit"))), m_cbSMTPSecure(new QComboBox),
      m_edScriptTimeout(new QSpinBox), m_languageOptions(new appearance::LanguageOptions),
      m_auditTrailPage(new AuditTrailPage)
{
    setObjectName("TabASP");
    m_pcOptions->setObjectName("pcOptions");
    m_global->setObjectName("TabListPageGlobalOptions");
    // The global page reaches the project through the same lookup as this page, so both edit the
    // same one.
    m_global->project = [this] { return project(); };
    // Reads the callback at the time of the call, so it may be set after construction; until then
    // the message is dropped.
    m_global->showAgainMessage = [this](int id, int variant) {
        if (showAgainMessage)
            showAgainMessage(id, variant);
    };
    m_pcOptions->addTab(m_tabGeneral, tr("General Options"));
    m_pcOptions->addTab(m_global, tr("Page Options (Global)"));
    m_pcOptions->addTab(m_tabEmail, tr("Email Settings"));
    m_pcOptions->setCurrentWidget(m_tabGeneral);

    m_cbCodePage->setObjectName("CbBxCodePage");
    m_chkNoCache->setObjectName("ChkBxNoCache");
    m_chkOptionExplicit->setObjectName("chkOptionExplicit");
    m_cbSMTPSecure->setObjectName("cbSMTPSecure");
    // Editable, so the change handler hears typed text as well as a choice from the list.
    m_cbSMTPSecure->setEditable(true);
    m_cbSMTPSecure->addItems({QString(), QStringLiteral("SSL")});
    m_edScriptTimeout->setObjectName("edScriptTimeout");
    m_edScriptTimeout->setRange(0, 99999);

    // General options.
    auto* general = new QFormLayout;
    general->addRow(tr("Codepage"), m_cbCodePage);
    general->addRow(m_chkNoCache);
    general->addRow(m_chkOptionExplicit);
    auto* timeout = new QHBoxLayout;
    timeout->addWidget(m_edScriptTimeout);
    timeout->addWidget(new QLabel(tr("seconds (default = 90)")));
    timeout->addStretch(1);
    general->addRow(tr("Script timeout"), timeout);
    general->addRow(m_languageOptions);

    QWidget* upload = NamedPage("tsFileUpload");
    auto* uploadForm = new QFormLayout(upload);
    uploadForm->addRow(tr("Max file size (bytes)"), AddEdit("edMaxFileSize"));
    uploadForm->addRow(tr("Upload folder"),
                       WithNote(AddEdit("edUploadPath"), tr("(relative to application root)")));
    uploadForm->addRow(tr("Allowed file types"),
                       WithNote(AddEdit("edAllowedFileType"), tr("(e.g. gif,jpg,png)")));
    uploadForm->addRow(AddCheck("chkDeleteUploadedFile", tr("Delete file on update/delete")));
    QWidget* validation = NamedPage("tsValidation");
    auto* validationForm = new QVBoxLayout(validation);
    validationForm->addWidget(AddCheck("chkClientSideValidate", tr("Client-side (JavaScript)")));
    validationForm->addWidget(AddCheck("chkServerSideValidate", tr("Server-side")));
    validationForm->addStretch(1);
    m_pcGeneral->setObjectName("pcGeneral");
    m_pcGeneral->addTab(upload, tr("File Upload"));
    m_pcGeneral->addTab(validation, tr("Validation"));
    m_pcGeneral->addTab(m_auditTrailPage, tr("Audit Trail"));
    auto* generalLayout = new QVBoxLayout(m_tabGeneral);
    generalLayout->addLayout(general);
    generalLayout->addWidget(m_pcGeneral, 1);

    // E-mail settings.
    auto* email = new QFormLayout(m_tabEmail);
    email->addRow(tr("Sender (email address)"), AddEdit("edFromEmail"));
    email->addRow(tr("SMTP server"),
                  WithNote(AddEdit("edSMTPServer"), tr("(Default = the local machine)")));
    email->addRow(tr("SMTP server port"),
                  WithNote(AddEdit("edSMTPServerPort"), tr("(Default = 25)")));
    email->addRow(tr("SMTP server username"), AddEdit("edSMTPServerUsername"));
    email->addRow(tr("SMTP server password"), AddEdit("edSMTPServerPassword"));
    // Edit() finds the box only because AddEdit registered it on the line before.
    Edit("edSMTPServerPassword")->setEchoMode(QLineEdit::Password);
    email->addRow(tr("Recipient (email address)"), AddEdit("edToEmail"));
    email->addRow(tr("Security"), m_cbSMTPSecure);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pcOptions);
    // The options do not widen the window: in a narrow one they are cut rather than squeezing
    // the docks beside the pages.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    using platform::Guarded;
    connect(m_edScriptTimeout, &QSpinBox::valueChanged, this,
            Guarded<>([this] { edScriptTimeoutChange(); }));
    connect(m_cbSMTPSecure, &QComboBox::currentTextChanged, this,
            Guarded<>([this] { cbSMTPSecureChange(); }));
    // The check boxes here use clicked, which setChecked does not emit: only a user's action
    // writes to the project.
    connect(m_chkOptionExplicit, &QCheckBox::clicked, this,
            Guarded<>([this] { chkOptionExplicitClick(); }));
    connect(m_cbCodePage, &QComboBox::editTextChanged, this,
            Guarded<>([this] { CbBxCodePageChange(); }));
    // A chosen row can set the charset along with the code page, which typed text cannot, hence a
    // second handler for the same box.
    connect(m_cbCodePage, &CodePageBox::RowChosen, this,
            Guarded<int>([this](int row) { CbBxCodePageCloseUp(row); }));
    connect(m_chkNoCache, &QCheckBox::clicked, this, Guarded<>([this] { ChkBxNoCacheChange(); }));
    connect(Edit("edMaxFileSize"), &QLineEdit::textChanged, this,
            Guarded<>([this] { edMaxFileSizeChange(); }));
    connect(Edit("edUploadPath"), &QLineEdit::textChanged, this,
            Guarded<>([this] { edUploadPathChange(); }));
    connect(Edit("edUploadPath"), &QLineEdit::editingFinished, this,
            Guarded<>([this] { edUploadPathExit(); }));
    connect(Edit("edSMTPServerPort"), &QLineEdit::textChanged, this,
            Guarded<>([this] { edSMTPServerPortChange(); }));
    // Without tracking, Qt sends mouse moves only while a button is held, and the hint in
    // eventFilter would not appear on hovering.
    Edit("edUploadPath")->setMouseTracking(true);
    Edit("edUploadPath")->installEventFilter(this);

    // The boxes written as they are typed or ticked.
    using Text = void (BVPProject::*)(const QString&);
    // Each pair ties a box to the project setter that takes its text unchanged, with no trimming
    // or checking. A name listed here must already have been made with AddEdit, because Edit()
    // returns null for an unknown one and connect needs a real sender. The project is looked up at
    // each change, not when the connection is made.
    for (auto [name, write] :
         {std::pair<const char*, Text>{"edAllowedFileType", &BVPProject::SetAllowedFileTypes},
          {"edFromEmail", &BVPProject::SetSenderEmail},
          {"edSMTPServer", &BVPProject::SetSmtpServer},
          {"edSMTPServerUsername", &BVPProject::SetSmtpUserName},
          {"edSMTPServerPassword", &BVPProject::SetSmtpPassword},
          {"edToEmail", &BVPProject::SetRecipientEmail}}) {
        QLineEdit* edit = Edit(QLatin1String(name));
        connect(edit, &QLineEdit::textChanged, this,
                Guarded<const QString&>([this, write](const QString& text) {
                    if (const BVPProjectPtr p = project())
                        ((*p).*write)(text);
                }));
    }
    using Flag = void (BVPProject::*)(bool);
    // The same scheme for the flags. These names must come from AddCheck; otherwise Check() goes
    // on to search the global page.
    for (auto [name, write] : {std::pair<const char*, Flag>{"chkDeleteUploadedFile",
                                                            &BVPProject::SetDeleteUploadedFiles},
                               {"chkClientSideValidate", &BVPProject::SetClientSideValidation},
                               {"chkServerSideValidate", &BVPProject::SetServerSideValidation}}) {
        QCheckBox* box = Check(QLatin1String(name));
        connect(box, &QCheckBox::clicked, this, Guarded<bool>([this, write](bool ticked) {
                    if (const BVPProjectPtr p = project())
                        ((*p).*write)(ticked);
                }));
    }
}

// Registering the box in m_edits does two jobs: Edit() can find it by name, and TabASPShow blocks
// its signals while filling. A box added in another way would miss both.
QLineEdit* AspOptionsPage::AddEdit(const char* name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    m_edits.append(edit);
    return edit;
}

// The counterpart of AddEdit for check boxes, with m_checks as the list that Check() and
// TabASPShow go through.
QCheckBox* AspOptionsPage::AddCheck(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    m_checks.append(box);
    return box;
}

// Compares object names one by one and returns null when none matches. The callers in this class
// use the result unchecked, so renaming a box means changing each lookup of it too.
QLineEdit* AspOptionsPage::Edit(const QString& name) const
{
    for (QLineEdit* edit : m_edits) {
        if (edit->objectName() == name)
            return edit;
    }
    return nullptr;
}

QCheckBox* AspOptionsPage::Check(const QString& name) const
{
    for (QCheckBox* box : m_checks) {
        if (box->objectName() == name)
            return box;
    }
    // Names not made on this page are looked up on the global page, so callers can use one method
    // for both.
    return m_global->Check(name);
}

QWidget* AspOptionsPage::TabListPageGlobalOptions() const
{
    return m_global;
}

QComboBox* AspOptionsPage::cbSortTypeGlobal() const
{
    return m_global->cbSortTypeGlobal();
}

// Asks the engine afresh at each call, so a project opened or closed later needs no reconnecting.
// The result is null without an engine callback, an engine or an open project, and callers must
// test it.
BVPProjectPtr AspOptionsPage::project() const
{
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    return engine ? engine->Project() : nullptr;
}

void AspOptionsPage::RegisterCommands(platform::CommandRegistry& registry)
{
    // The command name, its caption and its click method go together; all three commands end in
    // ShowOptionsPage with a different tab.
    registry.AddCommand({.name = "dxBarBtnCodeGeneral",
                         .caption = tr("ASP General Options"),
                         .menu = "ViewMenu",
                         .group = "Options"},
                        this, [this] { dxBarBtnCodeGeneralClick(); });
    registry.AddCommand({.name = "dxBarBtnScriptListOption",
                         .caption = tr("Page Options (Global)"),
                         .menu = "ViewMenu",
                         .group = "Options"},
                        this, [this] { dxBarBtnScriptListOptionClick(); });
    registry.AddCommand({.name = "dxBarBtnEmailSettings",
                         .caption = tr("Email Settings"),
                         .menu = "ViewMenu",
                         .group = "Options"},
                        this, [this] { dxBarBtnEmailSettingsClick(); });
}

void AspOptionsPage::ShowOptionsPage(QWidget* page)
{
    // The settings page is brought forward only when this one is hidden. The tab is chosen
    // afterwards in either case, so the command also works as a switch between tabs already on
    // view.
    if (!isVisible() && showPage)
        showPage();
    m_pcOptions->setCurrentWidget(page);
}

void AspOptionsPage::dxBarBtnCodeGeneralClick()
{
    ShowOptionsPage(m_tabGeneral);
}

void AspOptionsPage::dxBarBtnScriptListOptionClick()
{
    ShowOptionsPage(m_global);
}

void AspOptionsPage::dxBarBtnEmailSettingsClick()
{
    ShowOptionsPage(m_tabEmail);
}

// The spin box keeps the value between 0 and 99999, so it needs no check here.
void AspOptionsPage::edScriptTimeoutChange()
{
    if (const BVPProjectPtr p = project())
        p->SetScriptTimeout(m_edScriptTimeout->value());
}

// Fills in a fixed order: enable state, audit trail folder, blocked controls, then the values.
// Without a project it disables the timeout box and leaves the other controls as they were.
void AspOptionsPage::TabASPShow()
{
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    const BVPProjectPtr p = engine ? engine->Project() : nullptr;
    m_edScriptTimeout->setEnabled(p != nullptr);
    if (!p)
        return;
    // The audit-trail folder is filled with the first controls, its handler normalising it.
    m_auditTrailPage->FillFolder();
    // Filling runs no handler: showing the tab writes nothing back.
    std::deque<QSignalBlocker> blockers;
    // The blockers last until the method returns. They cover this page's own controls, not those
    // of the audit trail page, whose handlers do run while it is being filled.
    for (QObject* control : std::initializer_list<QObject*>{
             m_cbCodePage, m_chkNoCache, m_chkOptionExplicit, m_cbSMTPSecure, m_edScriptTimeout})
        blockers.emplace_back(control);
    for (QLineEdit* edit : m_edits)
        blockers.emplace_back(edit);
    for (QCheckBox* box : m_checks)
        blockers.emplace_back(box);

    // Drops the chosen row first, so that the text set next is not tied to a list entry left from
    // the previous fill.
    m_cbCodePage->setCurrentIndex(-1);
    m_cbCodePage->setEditText(CodePageText(p->CodePage()));
    // The box shows the opposite of the project's flag, and ChkBxNoCacheChange inverts it again
    // when writing. The two must change together: a flag of true gives an unticked box, and
    // ticking it writes false.
    m_chkNoCache->setChecked(!p->NoCache());
    m_edScriptTimeout->setValue(int(p->ScriptTimeout()));
    Check("chkServerSideValidate")->setChecked(p->ServerSideValidation());
    Check("chkClientSideValidate")->setChecked(p->ClientSideValidation());
    m_chkOptionExplicit->setChecked(p->OptionExplicit());
    m_languageOptions->Load();

    // The size belongs to the database, not to the project, so it can be read only when there is
    // one. The engine is known to be non-null here, since the project came from it.
    if (engine->DatabaseCount() > 0 && p->Database())
        Edit("edMaxFileSize")->setText(QString::number(p->Database()->MaxFileSize()));
    Edit("edUploadPath")->setText(p->UploadFolder());
    Edit("edAllowedFileType")->setText(p->AllowedFileTypes());
    Check("chkDeleteUploadedFile")->setChecked(p->DeleteUploadedFiles());

    m_global->Fill(*p);

    Edit("edSMTPServer")->setText(p->SmtpServer());
    Edit("edSMTPServerPort")->setText(QString::number(p->SmtpServerPort()));
    Edit("edSMTPServerUsername")->setText(p->SmtpUserName());
    Edit("edSMTPServerPassword")->setText(p->SmtpPassword());
    Edit("edFromEmail")->setText(p->SenderEmail());
    Edit("edToEmail")->setText(p->RecipientEmail());
    // The handler stores lower case and the list holds upper case, and findText is case-sensitive
    // by default: a stored "ssl" becomes "SSL" and selects row 1.
    m_cbSMTPSecure->setCurrentIndex(m_cbSMTPSecure->findText(p->SmtpSecure().toUpper()));
    m_auditTrailPage->FillOptions();
}

void AspOptionsPage::cbSMTPSecureChange()
{
    if (const BVPProjectPtr p = project())
        p->SetSmtpSecure(m_cbSMTPSecure->currentText().toLower());
}

void AspOptionsPage::cbSortTypeGlobalChange()
{
    m_global->cbSortTypeGlobalChange();
}

void AspOptionsPage::chkOptionExplicitClick()
{
    if (const BVPProjectPtr p = project())
        p->SetOptionExplicit(m_chkOptionExplicit->isChecked());
}

// Runs at each keystroke, so typing 1252 writes 1, 12, 125 and then 1252. Empty text is stored as
// 0. Text that is not a whole number, such as "12a", shows the error and leaves the project's last
// value in place.
void AspOptionsPage::CbBxCodePageChange()
{
    const BVPProjectPtr p = project();
    if (!p)
        return;
    const QString text = m_cbCodePage->currentText();
    if (text.isEmpty()) {
        p->SetCodePage(0);
        return;
    }
    bool ok = false;
    const int codePage = text.toInt(&ok);
    if (!ok) {
        ShowError(QStringLiteral("Codepage is not a valid number."));
        return;
    }
    p->SetCodePage(codePage);
}

// The row indexes CodePageEntries(), so the box must list its rows in that same order. A row
// outside the table is ignored.
void AspOptionsPage::CbBxCodePageCloseUp(int row)
{
    const BVPProjectPtr p = project();
    if (!p || row < 0 || row >= int(CodePageEntries().size()))
        return;
    const CodePageEntry& entry = CodePageEntries()[row];
    const QString codePage = QString::fromLatin1(entry.codePage);
    // The entry without a code page stores 0 and leaves the charset alone.
    if (codePage.isEmpty()) {
        p->SetCodePage(0);
        return;
    }
    p->SetCodePage(codePage.toInt());
    // Tests the first character, so entry.charset must point to a string, if only an empty one.
    // With an empty one the project's charset stays as it is.
    if (*entry.charset)
        p->SetCharset(QString::fromLatin1(entry.charset));
}

void AspOptionsPage::ChkBxNoCacheChange()
{
    if (const BVPProjectPtr p = project())
        p->SetNoCache(!m_chkNoCache->isChecked());
}

void AspOptionsPage::edMaxFileSizeChange()
{
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    const BVPProjectPtr p = engine ? engine->Project() : nullptr;
    // The value is stored in the database, so without one there is nowhere to write it, and the
    // text is not even checked.
    if (!p || engine->DatabaseCount() <= 0 || !p->Database())
        return;
    bool ok = false;
    const qint64 size = Edit("edMaxFileSize")->text().trimmed().toLongLong(&ok);
    // An empty box fails here as well, unlike the port box, where empty means 0. The stored size
    // stays unchanged.
    if (!ok) {
        ShowError(QStringLiteral("Max file size is not a valid integer"));
        return;
    }
    p->Database()->SetMaxFileSize(size);
}

// Stores the trimmed and cleaned path but leaves the box alone, so the text does not change under
// the user's cursor. edUploadPathExit shows the cleaned form once editing ends.
void AspOptionsPage::edUploadPathChange()
{
    if (const BVPProjectPtr p = project())
        p->SetUploadFolder(
            platform::CleanPath(Edit("edUploadPath")->text().trimmed(), QStringLiteral("/")));
}

void AspOptionsPage::edUploadPathExit()
{
    const BVPProjectPtr p = project();
    if (!p)
        return;
    QLineEdit* edit = Edit("edUploadPath");
    // Putting the stored path back would otherwise emit textChanged and write it to the project a
    // second time.
    const QSignalBlocker blocker(edit);
    edit->setText(p->UploadFolder());
}

void AspOptionsPage::edSMTPServerPortChange()
{
    const BVPProjectPtr p = project();
    if (!p)
        return;
    const QString text = Edit("edSMTPServerPort")->text().trimmed();
    // An emptied box is stored as 0 instead of being reported as an error.
    if (text.isEmpty()) {
        p->SetSmtpServerPort(0);
        return;
    }
    bool ok = false;
    const qint64 port = text.toLongLong(&ok);
    if (!ok) {
        ShowError(QStringLiteral("Port is not a valid integer."));
        return;
    }
    p->SetSmtpServerPort(port);
}

// Refills at each show, so project changes made while the page was hidden appear when it comes
// back.
void AspOptionsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    platform::RunGuarded([this] { TabASPShow(); });
}

// Sends the hint and then passes the event on, so the edit box still handles its own mouse moves.
bool AspOptionsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && watched == Edit("edUploadPath") && showStatusHint)
        showStatusHint(watched, QStringLiteral("This path should be relative to application root, "
                                               "e.g. \"uploads/\""));
    return QWidget::eventFilter(watched, event);
}

} // namespace brimvale::appearance
