/*
 * Edits where the generated site logs its audit trail: a folder or a database table. Controls
 * write to the open project through their change handlers, and the fill methods rely on those same
 * handlers running, unlike a fill with blocked signals. The table list is refreshed just before it
 * drops down. Two buttons go further: one edits the table's field names as engine settings, the
 * other creates the table in the database, synchronizes the project and then records the new
 * names. Host functions come from m_services, and most are tested before use because they may be
 * unset.
 */
#include "appearance/AuditTrailPage.h"

#include "appearance/AuditTrailRules.h"
#include "database/CreateTable.h"
#include "database/ViewSqlRoutes.h"
#include "engine/BVP.h"
#include "platform/DbKinds.h"
#include "platform/Paths.h"
#include "platform/PlatformError.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <pugixml.hpp>

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

namespace brimvale::appearance
{

// The callback runs before the base class opens the list, so the popup already shows the refilled
// items.
void AuditTrailTableBox::showPopup()
{
    if (onDropDown)
        platform::RunGuarded(onDropDown);
    QComboBox::showPopup();
}

// Connects the handlers once the controls are set up and finishes by applying the enabled state by
// hand.
AuditTrailPage::AuditTrailPage(QWidget* parent)
    : QWidget(parent), m_lblFolder(new QLabel(tr("Log file folder"))), m_edFolder(new QLineEdit),
      m_lblFolderNote(new QLabel(tr("(relative to application root)"))),
      m_chkLogInOut(new QCheckBox(tr("Track login/logout activities"))),
      m_chkToDb(new QCheckBox(tr("Use database table"))), m_cbTable(new AuditTrailTableBox),
      m_tableButton(new QToolButton), m_btnCreate(new QPushButton(tr("Create &Table")))
{
    setObjectName("tsAuditTrail");
    m_lblFolder->setObjectName("lblAuditTrailFolder");
    m_edFolder->setObjectName("edAuditTrailFolder");
    m_lblFolderNote->setObjectName("lblAuditTrailFolderNote");
    m_lblFolder->setBuddy(m_edFolder);
    m_chkLogInOut->setObjectName("chkLogInOutAuditTrail");
    m_chkToDb->setObjectName("chkAuditTrailToDb");
    m_cbTable->setObjectName("cbAuditTrailTable");
    m_cbTable->setEditable(false);
    // The page leaves the width to the docks beside the settings pages.
    m_cbTable->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cbTable->setMinimumContentsLength(8);
    m_lblFolderNote->setWordWrap(true);
    m_tableButton->setObjectName("cbAuditTrailTableButton");
    m_tableButton->setText(QStringLiteral("..."));
    m_tableButton->setToolTip(tr("Field Names (Audit Trail Table)"));
    m_btnCreate->setObjectName("btnCreateAuditTrailTable");
    // Needed for the folder hint: without tracking, mouse moves arrive only while a button is
    // held.
    m_edFolder->setMouseTracking(true);
    m_edFolder->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_lblFolder, 0, 0);
    grid->addWidget(m_edFolder, 0, 1);
    grid->addWidget(m_lblFolderNote, 0, 2);
    grid->addWidget(m_chkLogInOut, 1, 0, 1, 3);
    grid->addWidget(m_chkToDb, 2, 0, 1, 3);
    auto* table = new QHBoxLayout;
    table->addWidget(m_cbTable, 1);
    table->addWidget(m_tableButton);
    table->addWidget(m_btnCreate);
    grid->addLayout(table, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);

    m_cbTable->onDropDown = [this] { cbAuditTrailTableDropDown(); };
    connect(m_edFolder, &QLineEdit::textChanged, this,
            platform::Guarded<>([this] { edAuditTrailFolderChange(); }));
    connect(m_edFolder, &QLineEdit::editingFinished, this,
            platform::Guarded<>([this] { edAuditTrailFolderExit(); }));
    // toggled also fires for setChecked, so FillOptions runs these two handlers when it changes a
    // box.
    connect(m_chkLogInOut, &QCheckBox::toggled, this,
            platform::Guarded<>([this] { chkLogInOutAuditTrailChange(); }));
    connect(m_chkToDb, &QCheckBox::toggled, this,
            platform::Guarded<>([this] { chkAuditTrailToDbChange(); }));
    connect(m_cbTable, &QComboBox::currentTextChanged, this,
            platform::Guarded<>([this] { cbAuditTrailTableChange(); }));
    connect(m_tableButton, &QToolButton::clicked, this,
            platform::Guarded<>([this] { cbAuditTrailTableButtonClick(); }));
    connect(m_btnCreate, &QPushButton::clicked, this,
            platform::Guarded<>([this] { btnCreateAuditTrailTableClick(); }));
    // The box starts unticked and has emitted nothing yet, so this call is what disables the table
    // controls at first.
    chkAuditTrailToDbChange();
}

// Null without an engine callback, an engine or a project; looked up again at each call instead of
// being stored.
BVPProjectPtr AuditTrailPage::project() const
{
    const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
    return engine ? engine->Project() : nullptr;
}

// When the text changes, setText runs edAuditTrailFolderChange, which writes the cleaned path back
// to the project.
void AuditTrailPage::FillFolder()
{
    if (const BVPProjectPtr p = project())
        m_edFolder->setText(p->AuditTrailFolder());
}

void AuditTrailPage::FillOptions()
{
    const BVPProjectPtr p = project();
    if (!p)
        return;
    m_chkLogInOut->setChecked(p->AuditTrailLoginLogout());
    m_chkToDb->setChecked(p->AuditTrailToDatabase());
    SetTableText(p->AuditTrailTable());
    // setChecked emits nothing when the state stays the same, so the enabled states are brought up
    // to date explicitly.
    chkAuditTrailToDbChange();
}

// Selects the name, adding it when the list lacks it, and makes sure the project receives it. The
// comparison respects case, so "Audit" and "audit" are separate entries. In an empty list, "audit"
// gives a blank row 0 and the name in row 1, which is then selected.
void AuditTrailPage::SetTableText(const QString& name)
{
    int index = m_cbTable->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        // The first item put into an empty box becomes current at once; blocked signals keep that
        // blank row from reaching the project.
        const QSignalBlocker blocker(m_cbTable);
        if (m_cbTable->findText(QString()) < 0)
            m_cbTable->insertItem(0, QString());
        if (!name.isEmpty())
            m_cbTable->addItem(name);
        index = m_cbTable->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    }
    // Selecting the row that is already current emits no signal, so the handler is called
    // directly. An empty name in a newly filled list is such a case: row 0 is both wanted and
    // current.
    if (m_cbTable->currentIndex() == index)
        cbAuditTrailTableChange();
    else
        m_cbTable->setCurrentIndex(index);
}

// Stores the cleaned path while the box keeps the text as typed; edAuditTrailFolderExit aligns the
// two later.
void AuditTrailPage::edAuditTrailFolderChange()
{
    if (const BVPProjectPtr p = project())
        p->SetAuditTrailFolder(platform::CleanPath(m_edFolder->text().trimmed(), "/"));
}

void AuditTrailPage::edAuditTrailFolderExit()
{
    const BVPProjectPtr p = project();
    // Signals are not blocked here, so a replaced text passes through the change handler once
    // more; the comparison avoids that when nothing differs.
    if (p && m_edFolder->text() != p->AuditTrailFolder())
        m_edFolder->setText(p->AuditTrailFolder());
}

void AuditTrailPage::edAuditTrailFolderMouseMove()
{
    if (m_services.showStatusHint)
        m_services.showStatusHint(m_edFolder, AuditTrailFolderHint());
}

void AuditTrailPage::chkLogInOutAuditTrailChange()
{
    if (const BVPProjectPtr p = project())
        p->SetAuditTrailLoginLogout(m_chkLogInOut->isChecked());
}

// The folder controls and the table controls exclude each other: exactly one group is enabled. It
// also writes the choice to the project, so calling it merely to refresh the controls is a write
// too.
void AuditTrailPage::chkAuditTrailToDbChange()
{
    const bool toDb = m_chkToDb->isChecked();
    m_lblFolder->setEnabled(!toDb);
    m_edFolder->setEnabled(!toDb);
    m_lblFolderNote->setEnabled(!toDb);
    m_cbTable->setEnabled(toDb);
    m_tableButton->setEnabled(toDb);
    m_btnCreate->setEnabled(toDb);
    if (const BVPProjectPtr p = project())
        p->SetAuditTrailToDatabase(toDb);
}

void AuditTrailPage::cbAuditTrailTableDropDown()
{
    if (!m_services.tableChoices)
        return;
    const std::optional<QStringList> choices = m_services.tableChoices();
    // No value means the choices could not be had, and the old list stays. An empty list is
    // different: it does replace the items.
    if (!choices)
        return;
    // Refilling the list keeps the chosen table; nothing is written by it.
    const QString current = m_cbTable->currentText();
    {
        const QSignalBlocker blocker(m_cbTable);
        m_cbTable->clear();
        m_cbTable->addItem(QString());
        m_cbTable->addItems(*choices);
        int index = m_cbTable->findText(current, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        // A chosen table missing from the new choices is appended, so it is not lost. With "log"
        // chosen and choices a and b, the rows become blank, a, b, log, and row 3 is selected.
        if (index < 0 && !current.isEmpty()) {
            m_cbTable->addItem(current);
            index = m_cbTable->count() - 1;
        }
        m_cbTable->setCurrentIndex(qMax(0, index));
    }
}

void AuditTrailPage::cbAuditTrailTableChange()
{
    if (const BVPProjectPtr p = project())
        p->SetAuditTrailTable(m_cbTable->currentText());
}

// The fields offered come from the AuditTrail statement in src/sql.xml below the base folder. Each
// failed check reports its own message and stops before the dialog is made.
void AuditTrailPage::cbAuditTrailTableButtonClick()
{
    const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
    if (!engine || !engine->Project())
        return;
    if (m_cbTable->currentText().trimmed().isEmpty()) {
        ShowError(QStringLiteral("Please select the Audit Trail Table first."));
        // Focus is moved only when the box can take it.
        if (m_cbTable->isVisible() && m_cbTable->isEnabled())
            m_cbTable->setFocus();
        return;
    }
    const QString base = m_services.baseFolder ? m_services.baseFolder() : QString();
    const QString file = platform::JoinPath(base, QStringLiteral("src/sql.xml"));
    if (!QFileInfo(file).isFile()) {
        ShowError(QStringLiteral("File ") + file + QStringLiteral(" not found."));
        return;
    }
    pugi::xml_document document;
    // pugixml takes a narrow path here, so the name is converted to the encoding Qt uses for file
    // names.
    const QByteArray path = QFile::encodeName(file);
    if (!document.load_file(path.constData())) {
        ShowError(QStringLiteral("Failed to load ") + file + QStringLiteral("."));
        return;
    }
    configuration::TfrmSetting dialog(window(), m_services.settingServices
                                                    ? m_services.settingServices()
                                                    : configuration::SettingDialogServices{});
    dialog.setWindowTitle(QStringLiteral("Field Names (Audit Trail Table)"));
    // The path is relative to the root element, so "statements" must be its direct child.
    dialog.LoadFromNodes(
        document.document_element().select_nodes("statements/statement[@id='AuditTrail']/field"));
    if (!dialog.Execute(m_services.runDialog))
        return;
    // Once accepted, each row that is not a category is written, changed or not, with the row's
    // object name as the setting's key.
    for (const platform::PropertyGridRow* row : dialog.vgSetting()->Rows()) {
        if (!row->IsCategory())
            engine->SetSetting(row->objectName(), row->Text());
    }
}

// Works in stages: check the database type, let the user edit the statement, run it, synchronize,
// and record the names last. A stop at any stage before the last leaves the project's table name
// and the field settings untouched.
void AuditTrailPage::btnCreateAuditTrailTableClick()
{
    const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
    const BVPProjectPtr p = engine ? engine->Project() : nullptr;
    const BVPDatabasePtr db = p ? p->Database() : nullptr;
    const platform::TdbType kind =
        db ? platform::GetDbType(engine->DatabaseCount(), db->DatabaseVersion(), db->DatabaseType())
           : platform::dbOther;
    // Without a database the kind is dbOther. The code below uses db without testing it again, so
    // AuditTrailTableSupported must turn dbOther down.
    if (!AuditTrailTableSupported(kind)) {
        ShowInformation(QStringLiteral("Database type not supported."));
        return;
    }

    QString sql;
    QString name;
    std::vector<std::pair<QString, QString>> fields; // field id, column name
    {
        // The dialog lives only in this block; the statement, table name and field names are
        // copied out before it closes.
        database::CreateTableContext context;
        context.kind = kind;
        context.quoteStart = db->QuoteStart();
        context.quoteEnd = db->QuoteEnd();
        context.schema = db->Schema();
        context.programFolder = m_services.programFolder ? m_services.programFolder() : QString();
        database::TfrmCreateTable dialog(context, window());
        const int index = dialog.AddStatement(QStringLiteral("AuditTrail"));
        const bool ok =
            m_services.runCreateTable ? m_services.runCreateTable(dialog) : dialog.Execute();
        if (!ok)
            return;
        sql = dialog.GetSQL(index);
        name = dialog.GetName(index);
        QTreeWidget* names = dialog.tlNames();
        int idColumn = -1;
        int nameColumn = -1;
        // Columns are found by their header text, so the two captions must match the dialog's. If
        // either is missing, no field names are collected.
        for (int c = 0; c < names->columnCount(); ++c) {
            if (names->headerItem()->text(c) == QLatin1String("Id"))
                idColumn = c;
            else if (names->headerItem()->text(c) == QLatin1String("Table/Field Name"))
                nameColumn = c;
        }
        // One statement was added, so only the first top-level row is read; its children are the
        // fields.
        if (QTreeWidgetItem* row = names->topLevelItem(0); row && idColumn >= 0 && nameColumn >= 0)
            for (int j = 0; j < row->childCount(); ++j)
                fields.emplace_back(row->child(j)->text(idColumn), row->child(j)->text(nameColumn));
    }

    // Without a statement nothing would be created: nothing is written either.
    if (AuditTrailCreateSql(sql, db->DatabaseVersion()).trimmed().isEmpty()) {
        ShowError(QStringLiteral("No table has been created: the SQL statement is empty."));
        return;
    }

    // Tables are loaded whole while the new table is taken over.
    const bool dynamic = p->LoadTablesDynamically();
    p->SetLoadTablesDynamically(false);
    // Puts the setting back on each way out, including the exception thrown when the statement
    // fails.
    const auto restore = qScopeGuard([p, dynamic] { p->SetLoadTablesDynamically(dynamic); });

    sql = AuditTrailCreateSql(sql, db->DatabaseVersion());
    {
        database::ViewDatabase target = database::ViewDatabaseOf(*db, p->SqlQuote());
        target.kind = kind;
        // A project that has a file name supplies its own folder as the base folder; otherwise the
        // value from ViewDatabaseOf stands.
        if (!p->FileName().isEmpty())
            target.baseFolder = QFileInfo(p->FileName()).absolutePath();
        const QString connStr =
            m_services.connectionString ? m_services.connectionString() : QString();
        QString error;
        if (!database::ExecuteOnConnectionString(connStr, target, sql, error))
            throw platform::PlatformError(error);
    }

    // An unset callback counts as a failure. The table already exists in the database by now, but
    // the project does not refer to it yet.
    if (!(m_services.synchronize ? m_services.synchronize() : false)) {
        ShowError(p->LastError());
        return;
    }
    p->SetAuditTrailTable(AuditTrailNameCase(name, kind));
    // Field ids serve as the setting keys, and column names get the same case rule for this
    // database kind as the table name above.
    for (const auto& [id, column] : fields)
        engine->SetSetting(id, AuditTrailNameCase(column, kind));
    SetTableText(name);
    ShowInformation(QStringLiteral("Table has been created successfully."));
}

// Shows the hint without consuming the event, so the folder box still receives it.
bool AuditTrailPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edFolder && event->type() == QEvent::MouseMove)
        platform::RunGuarded([this] { edAuditTrailFolderMouseMove(); });
    return QWidget::eventFilter(watched, event);
}

} // namespace brimvale::appearance
