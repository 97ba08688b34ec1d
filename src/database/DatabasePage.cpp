/*
 * Runs the settings page on which a user picks a database type, fills in its connection fields and
 * connects. Edits flow through ConnectionFieldsEditor into UpdateConnString, which keeps the plain
 * site string in m_siteConnStr and shows a masked one. BtnConnectClick checks the fields, starts a
 * project if none is open, removes the database in use after a confirmation, and lets
 * CheckConnection hand the values to the engine. The engine and the main window are reached
 * through the optional callbacks in m_host, so the code tests for them before use. The drop-down
 * handlers fill their lists at the moment a box opens.
 */
#include "database/DatabasePage.h"

#include "database/ConnectionFieldsEditor.h"
#include "database/ConnectionStringBox.h"
#include "database/DataModule.h"
#include "database/DatabaseLookups.h"
#include "database/DatabaseLookupsBox.h"
#include "database/DbKinds.h"
#include "engine/BVP.h"
#include "engine/DbConnection.h"
#include "platform/MruList.h"
#include "platform/Numbers.h"
#include "platform/OdbcInventory.h"
#include "platform/PlatformError.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/OdbcAdministrator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace brimvale::database
{

namespace
{

const QString& kAccess = dbtype::ListAccess;
const QString& kOracle = dbtype::ListOracle;

// Shared by the drop-down handlers and rememberHistory, so that a list is shown with the same
// limit it is saved with.
constexpr int kDbListCapacity = 4;
constexpr int kConnStrListCapacity = 10;
constexpr int kServerListCapacity = 10;

} // namespace

// The three widgets start without a parent; adding them to the form in buildLayout gives them to
// the page. buildLayout has to run before wireSignals, which reads the controls of the m_fields
// object created there.
DatabasePage::DatabasePage(QWidget* parent)
    : QWidget(parent), m_mmConnStr(new QPlainTextEdit),
      m_chkDynamicLoad(new QCheckBox(tr("Load tables dynamically"))),
      m_btnConnect(new QPushButton(tr("Connect")))
{
    setObjectName("TabDatabase");
    m_mmConnStr->setObjectName("mmConnStr");
    m_chkDynamicLoad->setObjectName("chkDynamicLoad");
    m_btnConnect->setObjectName("BtnConnect");
    m_mmConnStr->setReadOnly(true);
    m_mmConnStr->setMaximumHeight(80);
    buildLayout();
    wireSignals();
}

DatabasePage::~DatabasePage() = default;

void DatabasePage::buildLayout()
{
    // The rows stay together at the top; the page's spare height goes below them.
    auto* page = new QVBoxLayout(this);
    m_form = new QFormLayout;
    page->addLayout(m_form);
    page->addStretch(1);
    ConnectionEditorSetup setup;
    setup.dsnButtonName = "BtnODBC";
    setup.oracleDirectSwitch = true;
    // Receives m_form before the page adds its own rows, so the memo, the check box and the button
    // are appended after whatever the editor has placed there.
    m_fields = new ConnectionFieldsEditor(setup, this, m_form);
    m_form->addRow(m_mmConnStr);
    m_form->addRow(QString(), m_chkDynamicLoad);
    m_form->addRow(QString(), m_btnConnect);
}

void DatabasePage::wireSignals()
{
    const ConnectionFieldsEditor& f = *m_fields;
    connect(f.cbDbType(), &QComboBox::currentIndexChanged, this,
            platform::Guarded([this] { cbDbTypeChange(); }));
    // These edits only affect the connection string. The mapped path and the port get handlers of
    // their own below, because one also writes to the open database and the other is checked
    // first.
    for (QLineEdit* edit : {f.edUID(), f.edPWD(), f.edOracleServiceName()}) {
        connect(edit, &QLineEdit::textChanged, this,
                platform::Guarded([this] { UpdateConnString(); }));
    }
    connect(f.edMappath(), &QLineEdit::textChanged, this,
            platform::Guarded([this] { edMappathChange(); }));
    connect(f.edDbPort(), &QLineEdit::textChanged, this,
            platform::Guarded([this] { edDbPortChange(); }));
    // The casts bring the boxes to one pointer type, which the braced list needs for its elements.
    // editTextChanged covers both typing and choosing an entry.
    for (QComboBox* box :
         {static_cast<QComboBox*>(f.FileOpenEdit()), static_cast<QComboBox*>(f.edDSN()),
          static_cast<QComboBox*>(f.cbDbServer()), static_cast<QComboBox*>(f.cbDbName()),
          static_cast<QComboBox*>(f.edConnStr())}) {
        connect(box, &QComboBox::editTextChanged, this,
                platform::Guarded([this] { UpdateConnString(); }));
    }
    connect(f.FileOpenEdit(), &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { FileOpenEditDropDown(); }));
    connect(f.cbDbServer(), &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { cbDbServerDropDown(); }));
    connect(f.cbDbName(), &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { cbDbNameDropDown(); }));
    connect(f.cbSchema(), &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { cbSchemaDropDown(); }));
    connect(f.edDSN(), &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { edDSNDropDown(); }));
    connect(f.edConnStr(), &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { edConnStrDropDown(); }));
    connect(f.FileOpenButton(), &QToolButton::clicked, this,
            platform::Guarded([this] { FileOpenEditButtonClick(); }));
    connect(f.DsnButton(), &QToolButton::clicked, this,
            platform::Guarded([this] { BtnODBCClick(); }));
    connect(f.ConnStrButton(), &QToolButton::clicked, this,
            platform::Guarded([this] { edConnStrButtonClick(); }));
    connect(f.chkOracleDirect(), &QCheckBox::toggled, this,
            platform::Guarded([this] { chkOracleDirectChange(); }));
    connect(m_chkDynamicLoad, &QCheckBox::toggled, this,
            platform::Guarded([this] { chkDynamicLoadChange(); }));
    connect(m_btnConnect, &QPushButton::clicked, this,
            platform::Guarded([this] { BtnConnectClick(); }));
}

QComboBox* DatabasePage::cbDbType() const
{
    return m_fields->cbDbType();
}

QCheckBox* DatabasePage::chkOracleDirect() const
{
    return m_fields->chkOracleDirect();
}

// Meant to be called once: each call creates another SynchronizeCommands object, and m_synchronize
// keeps only the latest.
void DatabasePage::RegisterCommands(platform::CommandRegistry& registry, SynchronizeHost host)
{
    m_synchronize = new SynchronizeCommands(*this, std::move(host), this);
    m_synchronize->RegisterCommands(registry);
}

// Replaces the whole host without refreshing anything on the page. The settings and dataModule
// entries are plain pointers that the page does not own, so they must stay valid as long as the
// page may use them.
void DatabasePage::SetHost(DatabasePageHost host)
{
    m_host = std::move(host);
}

// Asks the host afresh on each call and gives null without one. Handlers therefore take one local
// copy and test it before use.
BVPPtr DatabasePage::engine() const
{
    return m_host.engine ? m_host.engine() : BVPPtr();
}

BVPProjectPtr DatabasePage::project() const
{
    const BVPPtr e = engine();
    return e ? e->Project() : BVPProjectPtr();
}

// The host's module wins whenever it is set. Otherwise the page creates its own on first use and
// returns that same one on later calls.
TdmUniDac& DatabasePage::dataModule()
{
    if (m_host.dataModule)
        return *m_host.dataModule;
    if (!m_ownDataModule)
        m_ownDataModule = new TdmUniDac(this);
    return *m_ownDataModule;
}

QString DatabasePage::DatabaseLabel() const
{
    return m_host.databaseLabel ? m_host.databaseLabel() : m_ownLabel;
}

// Writes to the host or to m_ownLabel, and DatabaseLabel makes the same choice when reading. A
// host should supply both label callbacks or neither, or a label would be written in one place and
// read from another.
void DatabasePage::setDatabaseLabel(const QString& label)
{
    if (m_host.setDatabaseLabel)
        m_host.setDatabaseLabel(label);
    else
        m_ownLabel = label;
}

void DatabasePage::setStatusPanel(int panel, const QString& text)
{
    if (m_host.setStatusPanel)
        m_host.setStatusPanel(panel, text);
}

// ---- Type list and fields ------------------------------------------------------------------

void DatabasePage::LoadDbTypes(const InstalledClients& clients)
{
    m_clients = clients;
    {
        // Clearing and refilling the box would emit currentIndexChanged for passing states. The
        // signal is held back here, and the type change is applied once after the block, when the
        // list is complete.
        const QSignalBlocker blocker(cbDbType());
        cbDbType()->clear();
        cbDbType()->addItems(DatabaseTypeList(clients));
        cbDbType()->setCurrentIndex(0);
    }
    cbDbTypeChange();
}

QStringList DatabasePage::TypeList() const
{
    return m_fields->TypeList();
}

ConnectionFields DatabasePage::Fields() const
{
    return m_fields->Fields();
}

void DatabasePage::SetFieldText(const QString& objectName, const QString& text)
{
    m_fields->SetFieldText(objectName, text);
}

QString DatabasePage::FieldText(const QString& objectName) const
{
    return m_fields->FieldText(objectName);
}

bool DatabasePage::IsItemShown(const QString& objectName) const
{
    return m_fields->IsItemShown(objectName);
}

QString DatabasePage::ServiceNameCaption() const
{
    return m_fields->ServiceNameCaption();
}

// ---- Layout and the site connection string -------------------------------------------------

void DatabasePage::cbDbTypeChange()
{
    m_fields->ArrangeRows();
    m_fields->FocusFirstField();
    UpdateConnString();
}

// Builds the string twice from one reading of the fields: the plain form for m_siteConnStr, which
// ReadConnectionInfo passes on, and the masked form for display. Code that changes fields while
// their signals are blocked must call this itself, or m_siteConnStr stays out of date.
void DatabasePage::UpdateConnString()
{
    const ConnectionFields fields = Fields();
    m_siteConnStr = SiteConnectionString(fields, Names());
    m_mmConnStr->setPlainText(MaskedSiteConnectionString(fields, Names()));
}

// Built from the fields on each call, so unlike the site string it does not depend on an earlier
// UpdateConnString.
QString DatabasePage::GetConnStr(bool withDatabase) const
{
    return WorkbenchConnectionString(Fields(), Names(), withDatabase);
}

QString DatabasePage::GetDatabaseName() const
{
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function.
    return database::GetDatabaseName(Fields());
}

// ---- Showing the page ----------------------------------------------------------------------

void DatabasePage::TabDatabaseShow()
{
    const BVPPtr e = engine();
    const BVPProjectPtr p = project();
    // The blockers live until the method returns. Without them, filling the page would run the
    // change handlers on half-filled fields and could write values straight back to the project,
    // as edMappathChange and chkDynamicLoadChange do.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    QList<QWidget*> quiet = m_fields->FieldWidgets();
    quiet << m_chkDynamicLoad;
    for (QWidget* w : quiet)
        blockers.push_back(std::make_unique<QSignalBlocker>(w));
    QComboBox* types = cbDbType();

    if (e && p && e->DatabaseCount() > 0 && p->Database()) {
        const BVPDatabasePtr db = p->Database();
        StoredConnection stored;
        stored.databaseType = db->DatabaseType();
        stored.connectionString = db->ConnectionString();
        stored.databaseName = db->DatabaseName();
        stored.userId = db->UserId();
        stored.password = db->Password();
        stored.databasePath = db->DatabasePath();
        stored.physicalPath = db->PhysicalPath();
        stored.schema = db->Schema();
        stored.oracleDirect = e->GetSetting(QStringLiteral("OracleDirect")).toString();
        const PageFill fill = ReverseMapConnection(stored, TypeList(), Names());
        // findText gives -1 for a type that is not in the list, the same as for an empty
        // selectType; the check further down then falls back to the first entry.
        types->setCurrentIndex(fill.selectType.isEmpty() ? -1 : types->findText(fill.selectType));
        for (const auto& [name, text] : fill.fields)
            SetFieldText(name, text);
        // An empty optional leaves the switch alone. The type has to be selected before this
        // point, since chkOracleDirectChange returns at once for other types, and it is called
        // directly because the signals are blocked.
        if (fill.oracleDirect) {
            chkOracleDirect()->setChecked(*fill.oracleDirect);
            chkOracleDirectChange();
        }
        UpdateConnString();
    }
    if (types->currentIndex() < 0 && types->count() > 0)
        types->setCurrentIndex(0);
    // The selection was changed with signals blocked, so the type's layout has to be applied by
    // hand.
    cbDbTypeChange();
    if (e && e->ProjectOpen() && p)
        m_chkDynamicLoad->setChecked(p->LoadTablesDynamically());
}

// BtnConnectClick sets m_startingProject while it starts a project, so a call arriving during that
// time leaves the values about to be connected in place.
void DatabasePage::ProjectChanged()
{
    if (!m_startingProject)
        ClearFields();
}

void DatabasePage::ClearFields()
{
    m_fields->ClearFields();
    {
        // Blocked so that cbDbTypeChange runs exactly once, below, even when the index was already
        // 0 and no signal would have come. An empty list gets index -1.
        const QSignalBlocker blocker(cbDbType());
        cbDbType()->setCurrentIndex(cbDbType()->count() > 0 ? 0 : -1);
    }
    cbDbTypeChange();
}

// ---- Checks --------------------------------------------------------------------------------

void DatabasePage::showCheck(const ConnectionCheck& check)
{
    ShowMessageDialog(check.message, check.type, mbOK);
    m_fields->FocusControl(check.focus, check.selectAll);
}

// Collects what the free function needs besides the fields: whether the server is MSSQL, the
// current caption and whether the Access file exists on disk. Without an engine, project or
// database the MSSQL test gets a count of 0, false and an empty type.
bool DatabasePage::CheckConnectionInfo(bool checkDb)
{
    const ConnectionFields fields = Fields();
    CheckContext context;
    const BVPPtr e = engine();
    const BVPProjectPtr p = project();
    const BVPDatabasePtr db = p ? p->Database() : BVPDatabasePtr();
    context.isMSSQL = IsMSSQL(fields.dbType, e ? e->DatabaseCount() : 0, db != nullptr,
                              db ? db->DatabaseType() : QString());
    context.serviceNameCaption = ServiceNameCaption();
    context.accessFileExists = QFileInfo(fields.file.trimmed()).isFile();
    const ConnectionCheck check = database::CheckConnectionInfo(fields, checkDb, context);
    if (!check.ok()) {
        showCheck(check);
        return false;
    }
    return true;
}

// Takes the site string from m_siteConnStr instead of building it, so UpdateConnString has to run
// first, as CheckConnection makes sure.
TConnectionInfo DatabasePage::ReadConnectionInfo() const
{
    return database::ReadConnectionInfo(Fields(), m_siteConnStr);
}

// Does nothing when there is no project or the project has no database.
void DatabasePage::StoreConnectionInfo(const TConnectionInfo& info)
{
    const BVPProjectPtr p = project();
    if (p && p->Database())
        database::StoreConnectionInfo(*p->Database(), info);
}

// ---- Connecting ----------------------------------------------------------------------------

bool DatabasePage::CheckConnection(bool closeFirst)
{
    const BVPPtr e = engine();
    if (!e)
        return true;
    if (!closeFirst && e->DatabaseCount() > 0)
        return true;
    const platform::WaitCursor wait;
    const platform::DisabledDuringRun connectDisabled(m_btnConnect);
    // Clears panel 3 on every way out from here, exceptions included, and so removes the
    // connecting text that BtnConnectClick put there.
    const auto clearStatus = qScopeGuard([this] { setStatusPanel(3, QString()); });
    e->CloseDatabase();
    // Refreshes m_siteConnStr just before ReadConnectionInfo copies it into the values for the
    // engine.
    UpdateConnString();
    const TConnectionInfo info = ReadConnectionInfo();
    e->ConnectDatabase(info);
    // Only a successful connect is stored in the project and named in panel 0, which takes its
    // text from the label the caller has already set.
    if (e->LastError().isEmpty()) {
        StoreConnectionInfo(info);
        setStatusPanel(0, DisplayName(DatabaseLabel()) + QStringLiteral("  "));
    }
    return true;
}

void DatabasePage::BtnConnectClick()
{
    const BVPPtr e = engine();
    if (!e) {
        ShowError(tr("The project engine is not available."));
        return;
    }
    // Tells the handler at the end how far the attempt got. An error raised before this turns true
    // is only shown; a later one also resets the workbench.
    bool connecting = false;
    try {
        if (!CheckConnectionInfo(true))
            return;
        // Nothing is removed for a connection that cannot start.
        const ConnectionCheck nameCheck = CheckDatabaseName(Fields());
        if (!nameCheck.ok()) {
            showCheck(nameCheck);
            return;
        }
        // An empty name stands for no open project, whether it comes from the host or from a
        // missing project.
        const QString projectName = m_host.projectName
                                        ? m_host.projectName()
                                        : (project() ? project()->ProjectName() : QString());
        if (projectName.isEmpty()) {
            // The project is started for what the page shows: its fields stay.
            m_startingProject = true;
            // The guard resets the flag even if starting the project throws; otherwise later
            // project changes would no longer clear the fields.
            const auto done = qScopeGuard([this] { m_startingProject = false; });
            if (m_host.newProject)
                m_host.newProject();
            else
                e->NewProject(QStringLiteral("project1"));
        }
        // Fetched only now, because the step above may just have created the project.
        const BVPProjectPtr p = project();
        if (!p) {
            ShowError(tr("No project is open."));
            return;
        }
        // Needed even though the check box has its own handler: that one stores nothing while no
        // project is open, so a box ticked earlier reaches a new project here.
        p->SetLoadTablesDynamically(m_chkDynamicLoad->isChecked());

        const QString name = GetDatabaseName();
        const QString label = DatabaseLabel();
        // A label means a database is in use. Cancelling the question returns before anything is
        // removed, so that database stays connected.
        if (!label.isEmpty()) {
            if (AskOKCancel(ReplaceDatabaseQuestion(label, name), 0, MsgDlgType::Warning) != mrOk)
                return;
            RemoveDB(false);
        }
        // Has to follow RemoveDB, which empties the label, and come before CheckConnection, which
        // shows it in the status bar.
        setDatabaseLabel(name);
        setStatusPanel(3, QString::fromLatin1(texts::ConnectingStatus));

        connecting = true;
        CheckConnection(true);
        const QString error = e->LastError();
        // Turns an error the engine only recorded into an exception, so that it gets the same
        // clean-up as one that was thrown.
        if (!error.isEmpty())
            throw EngineError(error);
        if (m_host.browseData)
            m_host.browseData();
        if (m_host.setGenerateEnabled)
            m_host.setGenerateEnabled(e->DatabaseCount() > 0);
        try {
            rememberHistory();
        } catch (const platform::PlatformError& error) {
            // The connection stands; only the history list could not be written.
            ShowError(error.message());
        }
        if (m_host.setAutoSynchronizeDown)
            m_host.setAutoSynchronizeDown(p->AutoSynchronize());
        emit connected();
    } catch (const EngineError& error) {
        ShowError(error.message());
        if (!connecting)
            return;
        // The previous connection was closed before connecting: nothing is connected now, so
        // the workbench shows no database and nothing that needs one can start.
        setDatabaseLabel(QString());
        if (m_host.clearWorkbench)
            m_host.clearWorkbench();
        if (m_host.setGenerateEnabled)
            m_host.setGenerateEnabled(e->DatabaseCount() > 0);
        if (m_host.updateStatusBar)
            m_host.updateStatusBar();
    }
}

// With closeApp true only the database is closed; the label, the workbench and the databaseRemoved
// signal are left out.
void DatabasePage::RemoveDB(bool closeApp)
{
    const BVPPtr e = engine();
    // Runs on every return, also without an engine, and reads the count at that moment, so the
    // Generate state reflects the database after it was closed.
    const auto generate = qScopeGuard([this, e] {
        if (m_host.setGenerateEnabled)
            m_host.setGenerateEnabled(e && e->DatabaseCount() > 0);
    });
    if (!e)
        return;
    if (e->DatabaseCount() > 0) {
        const platform::WaitCursor wait;
        if (m_host.setTreeEnabled)
            m_host.setTreeEnabled(false);
        // Belongs to the inner block, so the tree is enabled again before the workbench is
        // cleared, and also if CloseDatabase throws.
        const auto enable = qScopeGuard([this] {
            if (m_host.setTreeEnabled)
                m_host.setTreeEnabled(true);
        });
        e->CloseDatabase();
    }
    if (closeApp)
        return;
    if (const BVPProjectPtr p = project())
        p->SetSecurityType(m_host.securityType ? m_host.securityType() : QString());
    setDatabaseLabel(QString());
    if (m_host.clearWorkbench)
        m_host.clearWorkbench();
    if (m_host.updateStatusBar)
        m_host.updateStatusBar();
    emit databaseRemoved();
}

// name and sql are passed on by reference, so the routine can change the caller's strings. A
// missing engine, or a failure without error text, gives false with no message.
bool DatabasePage::DoView(const QString& action, QString& name, QString& sql)
{
    const BVPPtr e = engine();
    if (!e)
        return false;
    QString error;
    const bool ok = database::DoView(dataModule(),
                                     ViewSourceOf(*e, cbDbType()->currentText(), GetConnStr(true)),
                                     action, name, sql, error);
    if (!ok && !error.isEmpty())
        ShowError(error);
    return ok;
}

QString DatabasePage::ViewDefinition(const QString& view)
{
    const BVPPtr e = engine();
    if (!e)
        return {};
    // A local copy, because DoView takes the name as a changeable reference and view is const.
    QString name = view;
    QString sql;
    QString error;
    if (!database::DoView(dataModule(),
                          ViewSourceOf(*e, cbDbType()->currentText(), GetConnStr(true)),
                          QStringLiteral("SHOW"), name, sql, error))
        return {};
    return sql;
}

QueryBuilderSetup DatabasePage::PrepareQueryBuilder() const
{
    const BVPPtr e = engine();
    if (!e)
        return {};
    return database::PrepareQueryBuilder(
        ViewSourceOf(*e, cbDbType()->currentText(), GetConnStr(true)));
}

// Besides rebuilding the string, writes the cleaned path to the project's database at once, so a
// path edited while connected needs no new connect.
void DatabasePage::edMappathChange()
{
    UpdateConnString();
    const BVPPtr e = engine();
    const BVPProjectPtr p = project();
    if (e && p && e->DatabaseCount() > 0 && p->Database())
        p->Database()->SetDatabasePath(
            CleanPath(m_fields->edMappath()->text(), QStringLiteral("\\")));
}

// Stores the choice only in an open project; without one, the box keeps it until BtnConnectClick
// reads it.
void DatabasePage::chkDynamicLoadChange()
{
    const BVPPtr e = engine();
    const BVPProjectPtr p = project();
    if (e && e->ProjectOpen() && p)
        p->SetLoadTablesDynamically(m_chkDynamicLoad->isChecked());
}

bool DatabasePage::LoadTable(const QString& name)
{
    const BVPPtr e = engine();
    if (!e)
        return false;
    const platform::WaitCursor wait;
    return e->LoadTable(name);
}

// ---- History lists -------------------------------------------------------------------------

QStringList DatabasePage::historyItems(const char* section, int capacity) const
{
    return ConnectionFieldsEditor::HistoryItems(m_host.settings, section, capacity);
}

// Skips the save when there is no settings store or when the entry has no section or value.
// Sections other than the file and connection-string lists get the server capacity.
void DatabasePage::rememberHistory()
{
    const HistoryEntry entry = ConnectHistoryEntry(Fields());
    if (!m_host.settings || entry.section.isEmpty() || entry.value.isEmpty())
        return;
    const int capacity = entry.section == QLatin1String(platform::mru::DbList) ? kDbListCapacity
                         : entry.section == QLatin1String(platform::mru::ConnStrList)
                             ? kConnStrListCapacity
                             : kServerListCapacity;
    platform::MruList list(entry.section, capacity);
    list.Load(*m_host.settings);
    // A value already in the list returns here, so it is not moved and the settings are not
    // written.
    if (list.Items().contains(entry.value))
        return;
    list.Add(entry.value);
    list.Save(*m_host.settings);
}

void DatabasePage::FileOpenEditDropDown()
{
    ConnectionFieldsEditor::ReplaceItems(
        m_fields->FileOpenEdit(), historyItems(platform::mru::DbList, kDbListCapacity), true);
}

void DatabasePage::edConnStrDropDown()
{
    ConnectionFieldsEditor::ReplaceItems(
        m_fields->edConnStr(), historyItems(platform::mru::ConnStrList, kConnStrListCapacity),
        true);
}

void DatabasePage::cbDbServerDropDown()
{
    m_fields->ListServers(m_host.settings, kServerListCapacity);
}

// ---- Database, schema and data-source lists ------------------------------------------------

void DatabasePage::cbDbNameDropDown()
{
    // The false argument asks for a check made before a database is chosen, since this list is
    // what supplies its name.
    if (!CheckConnectionInfo(false))
        return;
    // Emptied before the query, so a failed lookup does not leave the names of another server on
    // offer. DatabaseLookupsBox opens its popup only when it has items.
    ConnectionFieldsEditor::ClearList(m_fields->cbDbName());
    UpdateConnString();
    const ConnectionFields f = Fields();
    brimvale::engine::TConnectionInfo values;
    // Types without a database list end here with no message. For the others this also fills in
    // the port, such as "3306" for MySQL with a blank port.
    if (!DatabaseListKind(f.dbType, f.port, values.dbType, values.dbPort))
        return;
    values.dbHost = f.server.trimmed();
    values.dbUID = f.uid.trimmed();
    values.dbPWD = f.pwd.trimmed();
    QString error;
    QStringList names;
    {
        // The inner block ends the wait cursor before an error box can open.
        const platform::WaitCursor wait;
        names = brimvale::engine::listDatabaseNames(values, error);
    }
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    ConnectionFieldsEditor::ReplaceItems(m_fields->cbDbName(), names, false);
}

void DatabasePage::cbSchemaDropDown()
{
    if (!CheckConnectionInfo(false))
        return;
    ConnectionFieldsEditor::ClearList(m_fields->cbSchema());
    QStringList names;
    QString error;
    if (!ListSchemas(dataModule(), Fields(), names, error))
        return;
    // Names and error are tested separately: when ListSchemas returns true, the names found are
    // listed even if an error is shown as well.
    if (!names.isEmpty())
        ConnectionFieldsEditor::ReplaceItems(m_fields->cbSchema(), names, false);
    if (!error.isEmpty())
        ShowError(error);
}

void DatabasePage::edDSNDropDown()
{
    ConnectionFieldsEditor::ReplaceItems(m_fields->edDSN(), platform::OdbcDataSourceNames(), false);
    UpdateConnString();
}

void DatabasePage::BtnODBCClick()
{
    platform::OpenOdbcAdministrator();
}

void DatabasePage::FileOpenEditButtonClick()
{
    if (cbDbType()->currentText() != kAccess)
        return;
    const QString folder = m_fields->AccessFolder();
    const QString chosen =
        m_host.chooseAccessFile
            ? m_host.chooseAccessFile(folder, AccessFileFilter())
            : QFileDialog::getOpenFileName(this, QString(), folder, AccessFileFilter());
    // An empty result means the dialog was cancelled, and the old path stays. Setting the text
    // emits editTextChanged, which rebuilds the connection string.
    if (!chosen.isEmpty())
        m_fields->FileOpenEdit()->setEditText(chosen);
}

void DatabasePage::edConnStrButtonClick()
{
    // A cancelled builder empties the field.
    const std::optional<QString> result =
        m_fields->AskConnectionString(m_host.buildConnectionString);
    m_fields->edConnStr()->SetText(result.value_or(QString()));
    UpdateConnString();
}

// While CheckPort refuses the text, the connection string keeps its last value.
void DatabasePage::edDbPortChange()
{
    if (m_fields->CheckPort())
        UpdateConnString();
}

void DatabasePage::chkOracleDirectChange()
{
    if (cbDbType()->currentText() != kOracle)
        return;
    const bool direct = chkOracleDirect()->isChecked();
    const BVPPtr e = engine();
    if (e && e->ProjectOpen()) {
        const QVariant stored = e->GetSetting(QStringLiteral("OracleDirect"));
        // Written only when nothing is stored or the stored value differs, so showing a page that
        // already matches the project does not change its settings.
        if (stored.isNull() || platform::TextToBool(stored.toString()) != direct)
            e->SetSetting(QStringLiteral("OracleDirect"), direct ? 1 : 0);
    }
    // Direct mode adds the server and port rows and leaving it hides them, so the layout is
    // renewed even without an open project.
    m_fields->ArrangeRows();
}

} // namespace brimvale::database
