#include "database/DatabasePage.h"

#include "database/DatabaseLookups.h"
#include "database/DatabaseLookupsBox.h"
#include "database/DbKinds.h"
#include "database/udmdac.h"
#include "engine/BVP.h"
#include "engine/DbConnection.h"
#include "platform/MruList.h"
#include "platform/Numbers.h"
#include "platform/OdbcInventory.h"
#include "platform/PlatformError.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace brimvale::database
{

namespace
{

const QString& kAccess = dbtype::ListAccess;
const QString& kSqlServer = dbtype::ListSqlServer;
const QString& kMySql = dbtype::ListMySql;
const QString& kOracle = dbtype::ListOracle;
const QString& kOdbc = dbtype::ListOdbc;
const QString& kConnStr = dbtype::ListConnStr;

constexpr int kDbListCapacity = 4;
constexpr int kConnStrListCapacity = 10;
constexpr int kServerListCapacity = 10;

bool IsSqlServer(const QString& type)
{
    return type.contains(kSqlServer, Qt::CaseInsensitive);
}

QWidget* Row(QWidget* field, QWidget* extra)
{
    auto* row = new QWidget;
    // As high as its box: the form gives no row more, so a label stays beside its field.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(extra);
    return row;
}

QToolButton* EllipsisButton(const char* name)
{
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("..."));
    return button;
}

} // namespace

DatabasePage::DatabasePage(QWidget* parent)
    : QWidget(parent), m_cbDbType(new QComboBox), m_fileOpenEdit(new DatabaseLookupsBox),
      m_fileOpenButton(EllipsisButton("FileOpenEditButton")), m_fileRow(nullptr),
      m_edMappath(new QLineEdit), m_mappathRow(nullptr), m_cbDbServer(new DatabaseLookupsBox),
      m_edDbPort(new QLineEdit), m_edDSN(new DatabaseLookupsBox),
      m_btnODBC(EllipsisButton("BtnODBC")), m_dsnRow(nullptr), m_edOracleServiceName(new QLineEdit),
      m_edUID(new QLineEdit), m_edPWD(new QLineEdit), m_cbDbName(new DatabaseLookupsBox),
      m_cbSchema(new DatabaseLookupsBox), m_edConnStr(new DatabaseLookupsBox),
      m_connStrButton(EllipsisButton("edConnStrButton")), m_connStrRow(nullptr),
      m_mmConnStr(new QPlainTextEdit), m_chkOracleDirect(new QCheckBox(tr("Direct"))),
      m_chkDynamicLoad(new QCheckBox(tr("Load tables dynamically"))),
      m_btnConnect(new QPushButton(tr("Connect")))
{
    setObjectName("TabDatabase");
    m_cbDbType->setObjectName("cbDbType");
    m_fileOpenEdit->setObjectName("FileOpenEdit");
    m_edMappath->setObjectName("edMappath");
    m_cbDbServer->setObjectName("cbDbServer");
    m_edDbPort->setObjectName("edDbPort");
    m_edDSN->setObjectName("edDSN");
    m_edOracleServiceName->setObjectName("edOracleServiceName");
    m_edUID->setObjectName("edUID");
    m_edPWD->setObjectName("edPWD");
    m_cbDbName->setObjectName("cbDbName");
    m_cbSchema->setObjectName("cbSchema");
    m_edConnStr->setObjectName("edConnStr");
    m_mmConnStr->setObjectName("mmConnStr");
    m_chkOracleDirect->setObjectName("chkOracleDirect");
    m_chkDynamicLoad->setObjectName("chkDynamicLoad");
    m_btnConnect->setObjectName("BtnConnect");

    m_edPWD->setEchoMode(QLineEdit::Password);
    m_mmConnStr->setReadOnly(true);
    m_mmConnStr->setMaximumHeight(80);
    buildLayout();
    wireSignals();
}

DatabasePage::~DatabasePage() = default;

void DatabasePage::buildLayout()
{
    m_fileRow = Row(m_fileOpenEdit, m_fileOpenButton);
    auto* note = new QLabel(tr("(relative to application root)"));
    m_mappathRow = Row(m_edMappath, note);
    m_dsnRow = Row(m_edDSN, m_btnODBC);
    m_connStrRow = Row(m_edConnStr, m_connStrButton);

    // The rows stay together at the top; the page's spare height goes below them.
    auto* page = new QVBoxLayout(this);
    m_form = new QFormLayout;
    page->addLayout(m_form);
    page->addStretch(1);
    m_form->addRow(tr("Database type"), m_cbDbType);
    m_form->addRow(tr("Database file"), m_fileRow);
    m_form->addRow(tr("Database path"), m_mappathRow);
    m_form->addRow(tr("Server"), m_cbDbServer);
    m_form->addRow(tr("Port (if not default)"), m_edDbPort);
    m_form->addRow(tr("System DSN"), m_dsnRow);
    m_form->addRow(QString::fromLatin1(texts::TnsName), m_edOracleServiceName);
    m_form->addRow(QString(), m_chkOracleDirect);
    m_form->addRow(tr("Username"), m_edUID);
    m_form->addRow(tr("Password"), m_edPWD);
    m_form->addRow(tr("Database"), m_cbDbName);
    m_form->addRow(tr("Schema"), m_cbSchema);
    m_form->addRow(tr("Connection string"), m_connStrRow);
    m_form->addRow(m_mmConnStr);
    m_form->addRow(QString(), m_chkDynamicLoad);
    m_form->addRow(QString(), m_btnConnect);
    m_form->setRowVisible(m_chkOracleDirect, false);
}

void DatabasePage::wireSignals()
{
    connect(m_cbDbType, &QComboBox::currentIndexChanged, this,
            platform::Guarded([this] { cbDbTypeChange(); }));
    for (QLineEdit* edit : {m_edUID, m_edPWD, m_edOracleServiceName}) {
        connect(edit, &QLineEdit::textChanged, this,
                platform::Guarded([this] { UpdateConnString(); }));
    }
    connect(m_edMappath, &QLineEdit::textChanged, this,
            platform::Guarded([this] { edMappathChange(); }));
    connect(m_edDbPort, &QLineEdit::textChanged, this,
            platform::Guarded([this] { edDbPortChange(); }));
    for (QComboBox* box :
         {static_cast<QComboBox*>(m_fileOpenEdit), static_cast<QComboBox*>(m_edDSN),
          static_cast<QComboBox*>(m_cbDbServer), static_cast<QComboBox*>(m_cbDbName),
          static_cast<QComboBox*>(m_edConnStr)}) {
        connect(box, &QComboBox::editTextChanged, this,
                platform::Guarded([this] { UpdateConnString(); }));
    }
    connect(m_fileOpenEdit, &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { FileOpenEditDropDown(); }));
    connect(m_cbDbServer, &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { cbDbServerDropDown(); }));
    connect(m_cbDbName, &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { cbDbNameDropDown(); }));
    connect(m_cbSchema, &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { cbSchemaDropDown(); }));
    connect(m_edDSN, &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { edDSNDropDown(); }));
    connect(m_edConnStr, &DatabaseLookupsBox::dropDown, this,
            platform::Guarded([this] { edConnStrDropDown(); }));
    connect(m_fileOpenButton, &QToolButton::clicked, this,
            platform::Guarded([this] { FileOpenEditButtonClick(); }));
    connect(m_btnODBC, &QToolButton::clicked, this, platform::Guarded([this] { BtnODBCClick(); }));
    connect(m_connStrButton, &QToolButton::clicked, this,
            platform::Guarded([this] { edConnStrButtonClick(); }));
    connect(m_chkOracleDirect, &QCheckBox::toggled, this,
            platform::Guarded([this] { chkOracleDirectChange(); }));
    connect(m_chkDynamicLoad, &QCheckBox::toggled, this,
            platform::Guarded([this] { chkDynamicLoadChange(); }));
    connect(m_btnConnect, &QPushButton::clicked, this,
            platform::Guarded([this] { BtnConnectClick(); }));
}

void DatabasePage::RegisterCommands(platform::CommandRegistry& registry, SynchronizeHost host)
{
    m_synchronize = new SynchronizeCommands(*this, std::move(host), this);
    m_synchronize->RegisterCommands(registry);
}

void DatabasePage::SetHost(DatabasePageHost host)
{
    m_host = std::move(host);
}

BVPPtr DatabasePage::engine() const
{
    return m_host.engine ? m_host.engine() : BVPPtr();
}

BVPProjectPtr DatabasePage::project() const
{
    const BVPPtr e = engine();
    return e ? e->Project() : BVPProjectPtr();
}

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
        const QSignalBlocker blocker(m_cbDbType);
        m_cbDbType->clear();
        m_cbDbType->addItems(DatabaseTypeList(clients));
        m_cbDbType->setCurrentIndex(0);
    }
    cbDbTypeChange();
}

QStringList DatabasePage::TypeList() const
{
    QStringList list;
    for (int i = 0; i < m_cbDbType->count(); ++i)
        list << m_cbDbType->itemText(i);
    return list;
}

ConnectionFields DatabasePage::Fields() const
{
    ConnectionFields f;
    f.dbType = m_cbDbType->currentText();
    f.file = m_fileOpenEdit->currentText();
    f.mapPath = m_edMappath->text();
    f.server = m_cbDbServer->currentText();
    f.port = m_edDbPort->text();
    f.database = m_cbDbName->currentText();
    f.schema = m_cbSchema->currentText();
    f.oracleServiceName = m_edOracleServiceName->text();
    f.oracleDirect = m_chkOracleDirect->isChecked();
    f.dsn = m_edDSN->currentText();
    f.uid = m_edUID->text();
    f.pwd = m_edPWD->text();
    f.connStr = m_edConnStr->currentText();
    return f;
}

void DatabasePage::SetFieldText(const QString& objectName, const QString& text)
{
    QWidget* w = findChild<QWidget*>(objectName);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* box = qobject_cast<QComboBox*>(w))
        box->setEditText(text);
}

QString DatabasePage::FieldText(const QString& objectName) const
{
    QWidget* w = findChild<QWidget*>(objectName);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* box = qobject_cast<QComboBox*>(w))
        return box->currentText();
    return QString();
}

bool DatabasePage::IsItemShown(const QString& objectName) const
{
    QWidget* w = findChild<QWidget*>(objectName);
    if (!w)
        return false;
    if (w == m_fileOpenEdit)
        w = m_fileRow;
    else if (w == m_edMappath)
        w = m_mappathRow;
    else if (w == m_edDSN)
        w = m_dsnRow;
    else if (w == m_edConnStr)
        w = m_connStrRow;
    return m_form->isRowVisible(w);
}

QString DatabasePage::ServiceNameCaption() const
{
    auto* label = qobject_cast<QLabel*>(m_form->labelForField(m_edOracleServiceName));
    return label ? label->text() : QString();
}

void DatabasePage::setRowShown(QWidget* field, bool shown)
{
    m_form->setRowVisible(field, shown);
}

// ---- Layout and the site connection string -------------------------------------------------

void DatabasePage::cbDbTypeChange()
{
    const QString type = m_cbDbType->currentText();
    const bool access = type == kAccess;
    const bool sqlServer = IsSqlServer(type);
    const bool mySql = type == kMySql;
    const bool oracle = type == kOracle;
    const bool odbc = type == kOdbc;
    const bool connStr = type == kConnStr;
    const bool direct = oracle && m_chkOracleDirect->isChecked();

    setRowShown(m_fileRow, access);
    setRowShown(m_mappathRow, access);
    setRowShown(m_cbDbServer, sqlServer || mySql || direct);
    setRowShown(m_edDbPort, sqlServer || mySql || direct);
    setRowShown(m_dsnRow, odbc);
    setRowShown(m_edOracleServiceName, oracle);
    setRowShown(m_chkOracleDirect, false);
    setRowShown(m_edUID, odbc || mySql || sqlServer || oracle);
    setRowShown(m_edPWD, !connStr);
    setRowShown(m_cbDbName, sqlServer || mySql);
    setRowShown(m_cbSchema, sqlServer || oracle);
    setRowShown(m_connStrRow, connStr);
    if (auto* label = qobject_cast<QLabel*>(m_form->labelForField(m_edOracleServiceName))) {
        label->setText(QString::fromLatin1(m_chkOracleDirect->isChecked() ? texts::ServiceName
                                                                          : texts::TnsName));
    }

    if (window() && window()->isActiveWindow()) {
        QWidget* first = nullptr;
        if (access)
            first = m_fileOpenEdit;
        else if (sqlServer || mySql)
            first = m_cbDbServer;
        else if (oracle)
            first = m_edOracleServiceName;
        else if (odbc)
            first = m_edDSN;
        else if (connStr)
            first = m_edConnStr;
        if (first && first->isVisible() && first->isEnabled())
            first->setFocus();
    }
    UpdateConnString();
}

void DatabasePage::UpdateConnString()
{
    const ConnectionFields fields = Fields();
    m_siteConnStr = SiteConnectionString(fields, Names());
    m_mmConnStr->setPlainText(MaskedSiteConnectionString(fields, Names()));
}

QString DatabasePage::GetConnStr(bool withDatabase) const
{
    return WorkbenchConnectionString(Fields(), Names(), withDatabase);
}

QString DatabasePage::GetDatabaseName() const
{
    return database::GetDatabaseName(Fields());
}

// ---- Showing the page ----------------------------------------------------------------------

void DatabasePage::TabDatabaseShow()
{
    const BVPPtr e = engine();
    const BVPProjectPtr p = project();
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject* o : std::initializer_list<QObject*>{
             m_cbDbType, m_fileOpenEdit, m_edMappath, m_cbDbServer, m_edDbPort, m_edDSN,
             m_edOracleServiceName, m_edUID, m_edPWD, m_cbDbName, m_cbSchema, m_edConnStr,
             m_chkOracleDirect, m_chkDynamicLoad})
        blockers.push_back(std::make_unique<QSignalBlocker>(o));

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
        m_cbDbType->setCurrentIndex(
            fill.selectType.isEmpty() ? -1 : m_cbDbType->findText(fill.selectType));
        for (const auto& [name, text] : fill.fields)
            SetFieldText(name, text);
        if (fill.oracleDirect) {
            m_chkOracleDirect->setChecked(*fill.oracleDirect);
            chkOracleDirectChange();
        }
        UpdateConnString();
    }
    if (m_cbDbType->currentIndex() < 0 && m_cbDbType->count() > 0)
        m_cbDbType->setCurrentIndex(0);
    cbDbTypeChange();
    if (e && e->ProjectOpen() && p)
        m_chkDynamicLoad->setChecked(p->LoadTablesDynamically());
}

void DatabasePage::ProjectChanged()
{
    if (!m_startingProject)
        ClearFields();
}

void DatabasePage::ClearFields()
{
    for (QObject* o : std::initializer_list<QObject*>{
             m_fileOpenEdit, m_edMappath, m_cbDbServer, m_edDbPort, m_edDSN, m_edOracleServiceName,
             m_edUID, m_edPWD, m_cbDbName, m_cbSchema, m_edConnStr}) {
        const QSignalBlocker blocker(o);
        if (auto* edit = qobject_cast<QLineEdit*>(o))
            edit->clear();
        else if (auto* box = qobject_cast<QComboBox*>(o))
            box->setEditText(QString());
    }
    {
        const QSignalBlocker blocker(m_chkOracleDirect);
        m_chkOracleDirect->setChecked(false);
    }
    {
        const QSignalBlocker blocker(m_cbDbType);
        m_cbDbType->setCurrentIndex(m_cbDbType->count() > 0 ? 0 : -1);
    }
    cbDbTypeChange();
}

// ---- Checks --------------------------------------------------------------------------------

void DatabasePage::focusControl(const QString& objectName, bool selectAll)
{
    QWidget* w = findChild<QWidget*>(objectName);
    if (!w)
        return;
    if (selectAll) {
        if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit())
            box->lineEdit()->selectAll();
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->selectAll();
    }
    if (w->isVisible() && w->isEnabled())
        w->setFocus();
}

void DatabasePage::showCheck(const ConnectionCheck& check)
{
    ShowMessageDialog(check.message, check.type, mbOK);
    focusControl(check.focus, check.selectAll);
}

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

TConnectionInfo DatabasePage::ReadConnectionInfo() const
{
    return database::ReadConnectionInfo(Fields(), m_siteConnStr);
}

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
    const auto clearStatus = qScopeGuard([this] { setStatusPanel(3, QString()); });
    e->CloseDatabase();
    UpdateConnString();
    const TConnectionInfo info = ReadConnectionInfo();
    e->ConnectDatabase(info);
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
        const QString projectName = m_host.projectName
                                        ? m_host.projectName()
                                        : (project() ? project()->ProjectName() : QString());
        if (projectName.isEmpty()) {
            // The project is started for what the page shows: its fields stay.
            m_startingProject = true;
            const auto done = qScopeGuard([this] { m_startingProject = false; });
            if (m_host.newProject)
                m_host.newProject();
            else
                e->NewProject(QStringLiteral("project1"));
        }
        const BVPProjectPtr p = project();
        if (!p) {
            ShowError(tr("No project is open."));
            return;
        }
        p->SetLoadTablesDynamically(m_chkDynamicLoad->isChecked());

        const QString name = GetDatabaseName();
        const QString label = DatabaseLabel();
        if (!label.isEmpty()) {
            if (AskOKCancel(ReplaceDatabaseQuestion(label, name), 0, MsgDlgType::Warning) != mrOk)
                return;
            RemoveDB(false);
        }
        setDatabaseLabel(name);
        setStatusPanel(3, QString::fromLatin1(texts::ConnectingStatus));

        connecting = true;
        CheckConnection(true);
        const QString error = e->LastError();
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

void DatabasePage::RemoveDB(bool closeApp)
{
    const BVPPtr e = engine();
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

bool DatabasePage::DoView(const QString& action, QString& name, QString& sql)
{
    const BVPPtr e = engine();
    if (!e)
        return false;
    QString error;
    const bool ok = database::DoView(dataModule(),
                                     ViewSourceOf(*e, m_cbDbType->currentText(), GetConnStr(true)),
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
    QString name = view;
    QString sql;
    QString error;
    if (!database::DoView(dataModule(),
                          ViewSourceOf(*e, m_cbDbType->currentText(), GetConnStr(true)),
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
        ViewSourceOf(*e, m_cbDbType->currentText(), GetConnStr(true)));
}

void DatabasePage::edMappathChange()
{
    UpdateConnString();
    const BVPPtr e = engine();
    const BVPProjectPtr p = project();
    if (e && p && e->DatabaseCount() > 0 && p->Database())
        p->Database()->SetDatabasePath(CleanPath(m_edMappath->text(), QStringLiteral("\\")));
}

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
    if (!m_host.settings)
        return {};
    platform::MruList list(QLatin1String(section), capacity);
    try {
        list.Load(*m_host.settings);
    } catch (const platform::PlatformError&) {
        return {}; // an unreadable list offers nothing
    }
    return list.Items();
}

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
    if (list.Items().contains(entry.value))
        return;
    list.Add(entry.value);
    list.Save(*m_host.settings);
}

void DatabasePage::replaceItems(QComboBox* box, const QStringList& items, bool keepText)
{
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(keepText ? text : QString());
}

void DatabasePage::FileOpenEditDropDown()
{
    replaceItems(m_fileOpenEdit, historyItems(platform::mru::DbList, kDbListCapacity), true);
}

void DatabasePage::edConnStrDropDown()
{
    replaceItems(m_edConnStr, historyItems(platform::mru::ConnStrList, kConnStrListCapacity), true);
}

void DatabasePage::cbDbServerDropDown()
{
    replaceItems(m_cbDbServer,
                 ServerHistoryItems(historyItems(platform::mru::ServerList, kServerListCapacity)),
                 true);
}

// ---- Database, schema and data-source lists ------------------------------------------------

void DatabasePage::cbDbNameDropDown()
{
    if (!CheckConnectionInfo(false))
        return;
    m_cbDbName->clear();
    m_cbDbName->setEditText(QString());
    const ConnectionFields f = Fields();
    brimvale::engine::TConnectionInfo values;
    if (!DatabaseListKind(f.dbType, f.port, values.dbType, values.dbPort))
        return;
    values.dbHost = f.server.trimmed();
    values.dbUID = f.uid.trimmed();
    values.dbPWD = f.pwd.trimmed();
    QString error;
    QStringList names;
    {
        const platform::WaitCursor wait;
        names = brimvale::engine::listDatabaseNames(values, error);
    }
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    replaceItems(m_cbDbName, names, false);
}

void DatabasePage::cbSchemaDropDown()
{
    if (!CheckConnectionInfo(false))
        return;
    m_cbSchema->clear();
    m_cbSchema->setEditText(QString());
    const ConnectionFields f = Fields();
    TdmUniDac& dm = dataModule();
    QString error;
    QStringList names;
    {
        const platform::WaitCursor wait;
        bool opened = false;
        if (IsSqlServer(f.dbType)) {
            opened = dm.Open(QStringLiteral("SQL Server"), f.server, QString(), f.database, f.pwd,
                             f.uid, f.port);
        } else if (f.dbType == kOracle) {
            opened =
                dm.Open(QStringLiteral("Oracle"),
                        OracleServerArgument(f.server, f.port, f.oracleServiceName, f.oracleDirect),
                        QString(), QString(), f.pwd, f.uid, QString());
        } else {
            return;
        }
        if (!opened || !dm.SchemaNames(names))
            error = dm.ErrorText();
        dm.Close();
    }
    if (!names.isEmpty())
        replaceItems(m_cbSchema, names, false);
    if (!error.isEmpty())
        ShowError(error);
}

void DatabasePage::edDSNDropDown()
{
    replaceItems(m_edDSN, platform::OdbcDataSourceNames(), false);
    UpdateConnString();
}

void DatabasePage::BtnODBCClick()
{
    // unixODBC's data-source administrators; a machine without one simply gets nothing.
    for (const char* program : {"ODBCManageDataSourcesQ5", "ODBCManageDataSourcesQ4"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (!path.isEmpty()) {
            QProcess::startDetached(path, {}, QDir::homePath());
            return;
        }
    }
}

void DatabasePage::FileOpenEditButtonClick()
{
    if (m_cbDbType->currentText() != kAccess)
        return;
    const QString file = m_fileOpenEdit->currentText().trimmed();
    QString folder;
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        if (info.absoluteDir().exists())
            folder = info.absolutePath();
    }
    const QString chosen =
        m_host.chooseAccessFile
            ? m_host.chooseAccessFile(folder, AccessFileFilter())
            : QFileDialog::getOpenFileName(this, QString(), folder, AccessFileFilter());
    if (!chosen.isEmpty())
        m_fileOpenEdit->setEditText(chosen);
}

void DatabasePage::edConnStrButtonClick()
{
    std::optional<QString> result;
    if (m_host.buildConnectionString) {
        result = m_host.buildConnectionString();
    } else {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, tr("Connection string"), tr("Connection string:"),
                                  QLineEdit::Normal, QString(), &ok);
        if (ok)
            result = text;
    }
    m_edConnStr->setEditText(result.value_or(QString()));
    UpdateConnString();
}

void DatabasePage::edDbPortChange()
{
    const QString error = PortError(m_edDbPort->text());
    if (error.isEmpty()) {
        UpdateConnString();
        return;
    }
    ShowError(error);
    focusControl(QStringLiteral("edDbPort"), false);
}

void DatabasePage::chkOracleDirectChange()
{
    if (m_cbDbType->currentText() != kOracle)
        return;
    const bool direct = m_chkOracleDirect->isChecked();
    const BVPPtr e = engine();
    if (e && e->ProjectOpen()) {
        const QVariant stored = e->GetSetting(QStringLiteral("OracleDirect"));
        if (stored.isNull() || platform::TextToBool(stored.toString()) != direct)
            e->SetSetting(QStringLiteral("OracleDirect"), direct ? 1 : 0);
    }
    setRowShown(m_cbDbServer, direct);
    setRowShown(m_edDbPort, direct);
    if (auto* label = qobject_cast<QLabel*>(m_form->labelForField(m_edOracleServiceName)))
        label->setText(QString::fromLatin1(direct ? texts::ServiceName : texts::TnsName));
}

} // namespace brimvale::database
