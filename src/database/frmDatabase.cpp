/*
 * Lets the user describe a database connection, checks it and hands it to the engine as a new or
 * updated linked database. The chosen type decides which form rows are visible; texts in hidden
 * rows stay in their widgets. Fields() takes a snapshot of the inputs, and validation, saving,
 * history and the server lookups work from it. The suggestion lists are filled when a drop-down
 * opens, some from saved history and others by asking a server. OK runs validation,
 * SaveLinkDatabase and rememberHistory in that order, and m_db records which link a repeated save
 * updates.
 */
#include "database/frmDatabase.h"

#include "database/DatabaseLookups.h"
#include "database/DatabaseLookupsBox.h"
#include "database/LinkDatabaseRules.h"
#include "database/udmdac.h"
#include "engine/BVP.h"
#include "platform/ConnectionString.h"
#include "platform/MruList.h"
#include "platform/OdbcInventory.h"
#include "platform/PlatformError.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace brimvale::database
{

namespace
{

// The handlers compare these with the type list's text by ==, so the kinds supplied by the host
// have to be spelled exactly the same; another spelling matches no branch.
const QString& kAccess = dbtype::ListAccess;
const QString& kSqlServer = dbtype::ListSqlServer;
const QString& kMySql = dbtype::ListMySql;
const QString& kOracle = dbtype::ListOracle;
const QString& kOdbc = dbtype::ListOdbc;
const QString& kConnStr = dbtype::ListConnStr;

// Upper limits for the saved lists. historyItems and rememberHistory have to pass the same limit
// for the same section.
constexpr int kFileListCapacity = 4;
constexpr int kConnStrListCapacity = 4;
constexpr int kServerListCapacity = 10;

// Returns the widget with its own type, so creating and naming fit in one expression. The names
// matter at run time: control() finds fields by them, including the names that come back from
// LinkFillFrom and CheckLinkInput.
template <typename W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

DatabaseLookupsBox* NewLookup(const char* name)
{
    auto* box = Named(new DatabaseLookupsBox, name);
    box->setEditable(true);
    // Pressing Enter must not add the typed text as an entry; the entries come from the drop-down
    // handlers.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// Puts a field and its companion into one widget, because a form row takes a single field widget.
// The field gets the spare width. rowOf() leads from the field back to this holder.
QWidget* Row(QWidget* field, QWidget* extra)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(extra);
    return row;
}

QToolButton* NewButton(const char* name)
{
    auto* button = Named(new QToolButton, name);
    button->setText(QStringLiteral("..."));
    return button;
}

// A null widget fails both casts and gives an empty string, so FieldText can pass on control()'s
// answer unchecked.
QString Text(const QWidget* w)
{
    if (const auto* box = qobject_cast<const QComboBox*>(w))
        return box->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    return QString();
}

// The user's own ODBC data-source file.
QString UserOdbcIni()
{
    // unixODBC takes the user's data sources from the path in ODBCINI when it is set and from
    // ~/.odbc.ini otherwise; the same order is kept here.
    const QString fromEnvironment = qEnvironmentVariable("ODBCINI");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir::home().filePath(QStringLiteral(".odbc.ini"));
}

} // namespace

// Creates the widgets, lays them out and connects them last, so filling the type list runs no
// handler on a half-built form. The widgets start without a parent and get one when the layouts
// take them in.
TfrmDatabase::TfrmDatabase(LinkDialogHost host, QWidget* parent)
    : QDialog(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("frmDatabase"));
    setWindowTitle(tr("Database Connection"));

    m_cbDbType = Named(new QComboBox, "cbDbType");
    m_cbDbType->addItems(m_host.kinds);
    m_fileOpenEdit = NewLookup("FileOpenEdit");
    m_fileOpenButton = NewButton("FileOpenEditButton");
    m_edMappath = Named(new QLineEdit, "edMappath");
    m_cbDbServer = NewLookup("cbDbServer");
    m_edDbPort = Named(new QLineEdit, "edDbPort");
    m_edDSN = NewLookup("edDSN");
    m_dsnButton = NewButton("edDSNButton");
    m_edOracleServiceName = Named(new QLineEdit, "edOracleServiceName");
    m_edUID = Named(new QLineEdit, "edUID");
    m_edPWD = Named(new QLineEdit, "edPWD");
    m_edPWD->setEchoMode(QLineEdit::Password);
    m_cbDbName = NewLookup("cbDbName");
    m_cbSchema = NewLookup("cbSchema");
    m_edConnStr = NewLookup("edConnStr");
    m_connStrButton = NewButton("edConnStrButton");
    m_dlgBtns =
        Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "DlgBtns");
    OkButton()->setText(tr("Connect"));

    m_fileRow = Row(m_fileOpenEdit, m_fileOpenButton);
    m_mappathRow = Row(m_edMappath, new QLabel(tr("(relative to application root)")));
    m_dsnRow = Row(m_edDSN, m_dsnButton);
    m_connStrRow = Row(m_edConnStr, m_connStrButton);

    auto* outer = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_form->addRow(tr("Database type"), m_cbDbType);
    m_form->addRow(tr("Database file"), m_fileRow);
    m_form->addRow(tr("Database path"), m_mappathRow);
    m_form->addRow(tr("Server"), m_cbDbServer);
    m_form->addRow(tr("Port (if not default)"), m_edDbPort);
    m_form->addRow(tr("System DSN"), m_dsnRow);
    m_form->addRow(tr("Service name"), m_edOracleServiceName);
    m_form->addRow(tr("Username"), m_edUID);
    m_form->addRow(tr("Password"), m_edPWD);
    m_form->addRow(tr("Database"), m_cbDbName);
    m_form->addRow(tr("Schema"), m_cbSchema);
    m_form->addRow(tr("Connection string"), m_connStrRow);
    outer->addLayout(m_form);
    outer->addWidget(m_dlgBtns);
    setMinimumWidth(480);

    using platform::Guarded;
    connect(m_cbDbType, &QComboBox::currentIndexChanged, this,
            Guarded([this] { cbDbTypeChange(); }));
    connect(m_fileOpenEdit, &DatabaseLookupsBox::dropDown, this,
            Guarded([this] { FileOpenEditDropDown(); }));
    connect(m_fileOpenButton, &QToolButton::clicked, this,
            Guarded([this] { FileOpenEditButtonClick(); }));
    connect(m_cbDbServer, &DatabaseLookupsBox::dropDown, this,
            Guarded([this] { cbDbServerDropDown(); }));
    connect(m_edDSN, &DatabaseLookupsBox::dropDown, this, Guarded([this] { edDSNDropDown(); }));
    connect(m_dsnButton, &QToolButton::clicked, this, Guarded([this] { edDSNButtonClick(); }));
    connect(m_cbDbName, &DatabaseLookupsBox::dropDown, this,
            Guarded([this] { cbDbNameDropDown(); }));
    connect(m_cbSchema, &DatabaseLookupsBox::dropDown, this,
            Guarded([this] { cbSchemaDropDown(); }));
    connect(m_edConnStr, &DatabaseLookupsBox::dropDown, this,
            Guarded([this] { edConnStrDropDown(); }));
    connect(m_connStrButton, &QToolButton::clicked, this,
            Guarded([this] { edConnStrButtonClick(); }));
    connect(m_edDbPort, &QLineEdit::textChanged, this, Guarded([this] { edDbPortChange(); }));
    connect(m_dlgBtns, &QDialogButtonBox::accepted, this, Guarded([this] { DlgBtnsClickOk(); }));
    connect(m_dlgBtns, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (m_cbDbType->count() > 0)
        m_cbDbType->setCurrentIndex(0);
    // Adding the kinds has already selected the first one, so setCurrentIndex(0) changes nothing
    // and emits no signal. The first layout therefore needs this direct call.
    cbDbTypeChange();
}

TfrmDatabase::~TfrmDatabase() = default;

// The button is still the standard Ok button although its text reads Connect, so it can be looked
// up by that role.
QPushButton* TfrmDatabase::OkButton() const
{
    return m_dlgBtns->button(QDialogButtonBox::Ok);
}

// Asked anew on each call instead of being cached. The result is null when the host set no
// callback, so callers have to check it.
BVPPtr TfrmDatabase::engine() const
{
    return m_host.engine ? m_host.engine() : nullptr;
}

// The host's module comes first. Without one, a module is created on first use and kept; the
// dialog is its parent and destroys it.
TdmUniDac& TfrmDatabase::dataModule()
{
    if (m_host.dataModule)
        return *m_host.dataModule;
    if (!m_ownDataModule)
        m_ownDataModule = new TdmUniDac(this);
    return *m_ownDataModule;
}

// ---- Fields --------------------------------------------------------------------------------

ConnectionFields TfrmDatabase::Fields() const
{
    // The texts are copied untrimmed, and hidden rows are read too, so a value typed under another
    // kind can still be in the snapshot. Code that uses it has to choose by dbType and trim where
    // that matters.
    ConnectionFields f;
    f.dbType = m_cbDbType->currentText();
    f.file = m_fileOpenEdit->currentText();
    f.mapPath = m_edMappath->text();
    f.server = m_cbDbServer->currentText();
    f.port = m_edDbPort->text();
    f.database = m_cbDbName->currentText();
    f.schema = m_cbSchema->currentText();
    f.oracleServiceName = m_edOracleServiceName->text();
    f.dsn = m_edDSN->currentText();
    f.uid = m_edUID->text();
    f.pwd = m_edPWD->text();
    f.connStr = m_edConnStr->currentText();
    return f;
}

// Finds input fields only, not the buttons beside them; an unknown name gives null.
QWidget* TfrmDatabase::control(const QString& objectName) const
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_cbDbType, m_fileOpenEdit, m_edMappath, m_cbDbServer, m_edDbPort, m_edDSN,
             m_edOracleServiceName, m_edUID, m_edPWD, m_cbDbName, m_cbSchema, m_edConnStr})
        if (w->objectName() == objectName)
            return w;
    return nullptr;
}

// For a field with a companion, the form layout knows the holder and not the field inside it, so
// questions about the row have to be asked with the holder.
QWidget* TfrmDatabase::rowOf(QWidget* field) const
{
    if (field == m_fileOpenEdit)
        return m_fileRow;
    if (field == m_edMappath)
        return m_mappathRow;
    if (field == m_edDSN)
        return m_dsnRow;
    if (field == m_edConnStr)
        return m_connStrRow;
    return field;
}

// Sets a field without its change signal; otherwise a port set from code would run edDbPortChange
// and a new type would lay out the form again. After setting cbDbType this way, the caller has to
// run cbDbTypeChange itself. An unknown name does nothing, since QSignalBlocker and the casts
// accept null.
void TfrmDatabase::SetFieldText(const QString& objectName, const QString& text)
{
    QWidget* w = control(objectName);
    const QSignalBlocker blocker(w);
    if (auto* box = qobject_cast<QComboBox*>(w)) {
        if (box->isEditable())
            box->setEditText(text);
        else
            box->setCurrentIndex(box->findText(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    }
}

QString TfrmDatabase::FieldText(const QString& objectName) const
{
    return Text(control(objectName));
}

bool TfrmDatabase::IsItemShown(const QString& objectName) const
{
    QWidget* w = control(objectName);
    return w && m_form->isRowVisible(rowOf(w));
}

// A line edit or an unknown name gives an empty list.
QStringList TfrmDatabase::Items(const QString& objectName) const
{
    QStringList items;
    if (const auto* box = qobject_cast<const QComboBox*>(control(objectName)))
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
    return items;
}

void TfrmDatabase::focusControl(const QString& objectName, bool selectAll)
{
    QWidget* w = control(objectName);
    if (!w)
        return;
    w->setFocus();
    if (!selectAll)
        return;
    // The type list has no line edit, so there is no text to select and it only gets the focus.
    if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit())
        box->lineEdit()->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
}

// clear() wipes the text of an editable combo and addItems() then selects the first entry, so what
// the user typed is saved first and put back last. The blocker hides these intermediate changes
// from listeners.
void TfrmDatabase::replaceItems(QComboBox* box, const QStringList& items)
{
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

// Suggestions are optional here: a missing or unreadable settings store gives an empty list, not
// an error. rememberHistory, in contrast, lets a PlatformError through to its caller.
QStringList TfrmDatabase::historyItems(const char* section, int capacity) const
{
    if (!m_host.settings)
        return {};
    platform::MruList list(QLatin1String(section), capacity);
    try {
        list.Load(*m_host.settings);
    } catch (const platform::PlatformError&) {
        return {};
    }
    return list.Items();
}

// ---- Layout --------------------------------------------------------------------------------

void TfrmDatabase::cbDbTypeChange()
{
    const QString type = m_cbDbType->currentText();
    const bool access = type == kAccess;
    const bool server = type == kSqlServer || type == kMySql;
    const bool oracle = type == kOracle;
    const bool odbc = type == kOdbc;
    const bool connStr = type == kConnStr;
    // Access shows file, path and password. SQL Server shows server, port, username, password,
    // database and schema, and MySQL the same without the schema. A text that matches no kind
    // leaves just username and password.
    m_form->setRowVisible(m_fileRow, access);
    m_form->setRowVisible(m_mappathRow, access);
    m_form->setRowVisible(m_cbDbServer, server);
    m_form->setRowVisible(m_edDbPort, server);
    m_form->setRowVisible(m_dsnRow, odbc);
    m_form->setRowVisible(m_edOracleServiceName, oracle);
    m_form->setRowVisible(m_edUID, !access && !connStr);
    m_form->setRowVisible(m_edPWD, !connStr);
    m_form->setRowVisible(m_cbDbName, server);
    m_form->setRowVisible(m_cbSchema, type == kSqlServer || oracle);
    m_form->setRowVisible(m_connStrRow, connStr);
    // Hidden rows give up their height, so the dialog is fitted to the rows that remain.
    adjustSize();
    // The focus moves only while the dialog is the active window, so calls made before it is shown
    // leave the focus alone.
    if (!isActiveWindow())
        return;
    if (access)
        m_fileOpenEdit->setFocus();
    else if (server)
        m_cbDbServer->setFocus();
    else if (oracle)
        m_edOracleServiceName->setFocus();
    else if (odbc)
        m_edDSN->setFocus();
    else if (connStr)
        m_edConnStr->setFocus();
}

// ---- Filling and collecting ----------------------------------------------------------------

void TfrmDatabase::SetConnectionInfo(const BVPLinkDatabasePtr& db)
{
    // A null link leaves the fields and m_db as they are. A given link is remembered in m_db,
    // which makes the later save an update.
    if (db) {
        m_db = db;
        const LinkFill fill = LinkFillFrom(StoredLinkOf(*db), m_host.kinds, m_host.clients);
        {
            const QSignalBlocker blocker(m_cbDbType);
            // findText answers -1 for a kind the host does not offer, and the fallback below then
            // selects the first one. The signal is blocked because the layout runs once at the
            // end, after the fields are filled.
            m_cbDbType->setCurrentIndex(m_cbDbType->findText(fill.kind));
        }
        for (const auto& [name, value] : fill.fields)
            SetFieldText(name, value);
    }
    if (m_cbDbType->currentIndex() < 0 && m_cbDbType->count() > 0) {
        const QSignalBlocker blocker(m_cbDbType);
        m_cbDbType->setCurrentIndex(0);
    }
    cbDbTypeChange();
}

// Converts whatever is in the fields without checking it, so ValidateInput has to come first.
void TfrmDatabase::GetConnectionInfo(TConnectionInfo& info) const
{
    info = LinkConnectionInfo(Fields(), m_host.clients);
}

// On failure this shows the message and moves the focus to the field at fault, so callers just
// return. checkDatabase is false when the server is to be asked for its database names, because
// that name is what the user still has to choose.
bool TfrmDatabase::ValidateInput(bool checkDatabase)
{
    const ConnectionFields f = Fields();
    // The disk is looked at only for Access; for the other kinds the flag is simply false.
    const bool exists = f.dbType == kAccess && QFileInfo(f.file.trimmed()).isFile();
    const ConnectionCheck check = CheckLinkInput(f, checkDatabase, exists);
    if (check.ok())
        return true;
    ShowMessageDialog(check.message, check.type, mbOK);
    focusControl(check.focus, check.selectAll);
    return false;
}

// ---- Connect -------------------------------------------------------------------------------

void TfrmDatabase::DlgBtnsClickOk()
{
    if (!ValidateInput(true))
        return;
    const BVPPtr e = engine();
    // With an empty LinkDatabaseName both the save and the history are skipped, and the dialog
    // closes unless the engine holds an error.
    if (LinkDatabaseName(Fields()).isEmpty()) {
        if (!e || e->LastError().isEmpty())
            accept();
        return;
    }
    try {
        if (!SaveLinkDatabase()) {
            const QString error = e ? e->LastError() : QString();
            if (!error.isEmpty())
                ShowError(error);
            return;
        }
        // The link is already stored here. If this throws, the dialog stays open, but m_db is set
        // by then, so another OK updates the link instead of adding a second one.
        rememberHistory();
    } catch (const EngineError& error) {
        ShowError(error.message());
        return;
    } catch (const platform::PlatformError& error) {
        ShowError(error.message());
        return;
    }
    // accept() still passes through done(), which can refuse to close.
    accept();
}

// m_db decides the route: a known link is updated, otherwise a new one is made. Success needs both
// a good answer from the engine and an empty LastError.
bool TfrmDatabase::SaveLinkDatabase()
{
    const BVPPtr e = engine();
    if (!e)
        return false;
    const platform::WaitCursor wait;
    // Keeps a second click on OK from starting another save while this one runs.
    const platform::DisabledDuringRun okDisabled(OkButton());
    TConnectionInfo info;
    GetConnectionInfo(info);
    if (m_db)
        return e->UpdateLinkDatabase(m_db->Id(), info) && e->LastError().isEmpty();
    const QString id = e->NewLinkDatabase(info);
    if (!e->LastError().isEmpty() || id.isEmpty())
        return false;
    // Fetching the new link back turns the next save into an update. An id that the project does
    // not list counts as a failure.
    m_db = e->Project()->LinkDatabases()->ItemById(id);
    return m_db != nullptr;
}

void TfrmDatabase::rememberHistory()
{
    const HistoryEntry entry = LinkHistoryEntry(Fields());
    if (!m_host.settings || entry.section.isEmpty() || entry.value.isEmpty())
        return;
    const int capacity =
        entry.section == QLatin1String(platform::mru::ServerList)          ? kServerListCapacity
        : entry.section == QLatin1String(platform::mru::DialogConnStrList) ? kConnStrListCapacity
                                                                           : kFileListCapacity;
    platform::MruList list(entry.section, capacity);
    list.Load(*m_host.settings);
    QStringList items = list.Items();
    // A connection-string list never keeps a password: compare what it would store.
    const QString stored = platform::MruSectionHoldsConnectionStrings(entry.section)
                               ? platform::StripConnectionStringPassword(entry.value)
                               : entry.value;
    // A known entry keeps its place, so the list is ordered by first use and not by latest use.
    if (items.contains(stored))
        return;
    items.append(stored);
    // New entries go to the end and the oldest fall off the front: with a capacity of 4 and 5
    // items, mid(1) drops the first. With fewer items qMax holds the start at 0.
    list.SetItems(items.mid(qMax(0, int(items.size()) - capacity)));
    list.Save(*m_host.settings);
}

void TfrmDatabase::done(int result)
{
    // Closing with OK is refused while the engine reports an error.
    if (result == QDialog::Accepted) {
        const BVPPtr e = engine();
        if (e && !e->LastError().isEmpty())
            return;
    }
    // Cancel gets here without the check, so an engine error does not keep the user from leaving
    // the dialog.
    QDialog::done(result);
}

// ---- Drop-downs and buttons ----------------------------------------------------------------

void TfrmDatabase::cbDbServerDropDown()
{
    replaceItems(m_cbDbServer,
                 ServerHistoryItems(historyItems(platform::mru::ServerList, kServerListCapacity)));
}

void TfrmDatabase::cbDbNameDropDown()
{
    // A failed check returns before anything is cleared, so the present choice survives it.
    if (!ValidateInput(false))
        return;
    {
        // The old choice is emptied before the server is asked, so a failure leaves no names from
        // another server behind. It also gives replaceItems an empty text to put back, and no
        // database appears preselected.
        const QSignalBlocker blocker(m_cbDbName);
        m_cbDbName->clear();
        m_cbDbName->setEditText(QString());
    }
    const ConnectionFields f = Fields();
    QString kind, port;
    if (!DatabaseListKind(f.dbType, f.port, kind, port))
        return;
    const BVPPtr e = engine();
    if (!e)
        return;
    QString names;
    {
        // The block ends the wait cursor before an error message can open.
        const platform::WaitCursor wait;
        names = e->GetDatabaseNames(kind, f.server.trimmed(), port, f.uid.trimmed(),
                                    f.pwd.trimmed(), QString(), QString(), QString(), QString());
    }
    if (!e->LastError().isEmpty()) {
        ShowError(e->LastError());
        return;
    }
    // The answer holds one name per line; empty lines are dropped, so an empty answer gives an
    // empty list.
    replaceItems(m_cbDbName, names.split(u'\n', Qt::SkipEmptyParts));
}

void TfrmDatabase::cbSchemaDropDown()
{
    const ConnectionFields f = Fields();
    // SQL Server schemas belong to one database, so its name has to be filled in first. For Oracle
    // the database row is hidden and the check is left out.
    if (!ValidateInput(f.dbType == kSqlServer))
        return;
    {
        const QSignalBlocker blocker(m_cbSchema);
        m_cbSchema->clear();
        m_cbSchema->setEditText(QString());
    }
    TdmUniDac& dm = dataModule();
    QStringList names;
    QString error;
    {
        const platform::WaitCursor wait;
        bool ok = false;
        if (f.dbType == kSqlServer) {
            // The && skips the query when Open fails. In LIKE an underscore stands for any one
            // character, so db__% needs at least four characters: dbo stays in the list while
            // db_owner drops out.
            ok = dm.Open(QStringLiteral("SQL Server"), f.server, QString(), f.database, f.pwd,
                         f.uid, f.port) &&
                 dm.QueryColumn(QStringLiteral("SELECT name FROM sys.schemas WHERE name NOT IN "
                                               "('INFORMATION_SCHEMA', 'sys') AND name NOT LIKE "
                                               "'db__%' ORDER BY name"),
                                {}, names);
        } else if (f.dbType == kOracle) {
            // In Oracle a schema carries the name of the user who owns it, so the list of users
            // serves as the list of schemas. ORDER BY 1 sorts by the only column.
            ok = dm.Open(QStringLiteral("Oracle"), f.oracleServiceName, QString(), QString(), f.pwd,
                         f.uid, QString()) &&
                 dm.QueryColumn(
                     QStringLiteral("SELECT USERNAME FROM SYS.ALL_USERS WHERE USERNAME "
                                    "NOT IN ('SYS','SYSTEM','DBSNMP','OUTLN') ORDER BY 1"),
                     {}, names);
        } else {
            // No connection was opened for the other kinds, so there is nothing to close.
            return;
        }
        if (!ok) {
            // The message is taken before Close(), so closing cannot replace it.
            error = dm.ErrorText();
            names.clear();
        }
        dm.Close();
    }
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    replaceItems(m_cbSchema, names);
}

void TfrmDatabase::edDSNDropDown()
{
    const QStringList names =
        m_host.dataSourceNames ? m_host.dataSourceNames() : platform::OdbcDataSourceNames();
    const QSignalBlocker blocker(m_edDSN);
    m_edDSN->clear();
    m_edDSN->addItems(names);
    // Unlike replaceItems, this does not put the typed text back; it also hides the first entry,
    // which addItems() has just selected.
    m_edDSN->setEditText(QString());
}

void TfrmDatabase::FileOpenEditDropDown()
{
    replaceItems(m_fileOpenEdit, historyItems(platform::mru::DialogDbList, kFileListCapacity));
}

void TfrmDatabase::edConnStrDropDown()
{
    replaceItems(m_edConnStr, historyItems(platform::mru::DialogConnStrList, kConnStrListCapacity));
}

void TfrmDatabase::FileOpenEditButtonClick()
{
    const QString file = m_fileOpenEdit->currentText().trimmed();
    QString folder;
    // The chooser starts in the folder of the typed file, /data for /data/shop.mdb, but only if
    // that folder exists; otherwise folder stays empty.
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        if (info.absoluteDir().exists())
            folder = info.absolutePath();
    }
    const QString chosen =
        m_host.chooseAccessFile
            ? m_host.chooseAccessFile(folder, QString::fromLatin1(linktexts::AccessFilter))
            : QString();
    // An empty answer means that nothing was chosen or the host has no chooser; the field then
    // keeps its text.
    if (!chosen.isEmpty())
        SetFieldText(QStringLiteral("FileOpenEdit"), chosen);
}

void TfrmDatabase::edDSNButtonClick()
{
    platform::OpenLocalDocument(UserOdbcIni());
}

void TfrmDatabase::edConnStrButtonClick()
{
    // The optional keeps a cancelled input apart from an accepted empty one: the first leaves the
    // field alone, the second clears it.
    std::optional<QString> result;
    if (m_host.buildConnectionString) {
        result = m_host.buildConnectionString();
    } else {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, tr("Connection string"), tr("Connection string"),
                                  QLineEdit::Normal, QString(), &ok);
        if (ok)
            result = text;
    }
    if (result)
        SetFieldText(QStringLiteral("edConnStr"), *result);
}

void TfrmDatabase::edDbPortChange()
{
    // Runs on each change of the port text, while the user types. SetFieldText blocks the signal,
    // so a stored port filled in from code raises no message here.
    const QString error = PortError(m_edDbPort->text());
    if (error.isEmpty())
        return;
    ShowError(error);
    m_edDbPort->setFocus();
}

} // namespace brimvale::database
