/*
 * Runs the dialog that enters a linked database and registers it with the engine. Widget signals
 * reach handlers that mostly delegate to the shared fields editor, which owns the controls, while
 * pure helper functions turn the entered fields into checks, link data and history entries.
 * Connect goes through ValidateInput, SaveLinkDatabase, rememberHistory and accept, and done has
 * the last word on closing. The member m_db is the state that matters between these steps: when it
 * is set, saving updates that link, otherwise it adds a new one and keeps it.
 */
#include "database/DatabaseConnectionDialog.h"

#include "database/ConnectionFieldsEditor.h"
#include "database/ConnectionStringBox.h"
#include "database/DataModule.h"
#include "database/DatabaseLookups.h"
#include "database/DatabaseLookupsBox.h"
#include "database/LinkDatabaseRules.h"
#include "engine/BVP.h"
#include "platform/ConnectionString.h"
#include "platform/MruList.h"
#include "platform/OdbcInventory.h"
#include "platform/PlatformError.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/OdbcAdministrator.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace brimvale::database
{

namespace
{

const QString& kAccess = dbtype::ListAccess;
const QString& kSqlServer = dbtype::ListSqlServer;

// These limits apply both when a history list is shown and when it is trimmed on saving, so the
// two sides must use the same constant.
constexpr int kFileListCapacity = 4;
constexpr int kConnStrListCapacity = 4;
constexpr int kServerListCapacity = 10;

} // namespace

TfrmDatabase::TfrmDatabase(LinkDialogHost host, QWidget* parent)
    : QDialog(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("frmDatabase"));
    setWindowTitle(tr("Database Connection"));

    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ConnectionEditorSetup setup;
    setup.dsnButtonName = "edDSNButton";
    m_fields = new ConnectionFieldsEditor(setup, this, form);
    m_fields->cbDbType()->addItems(m_host.kinds);
    // Created without a parent; adding it to the outer layout makes the dialog its owner.
    m_dlgBtns = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_dlgBtns->setObjectName(QStringLiteral("DlgBtns"));
    OkButton()->setText(tr("Connect"));
    outer->addLayout(form);
    outer->addWidget(m_dlgBtns);
    setMinimumWidth(480);

    using platform::Guarded;
    // Only a shorthand for the connect calls below. The lambdas capture this and not f, which ends
    // with the constructor.
    const ConnectionFieldsEditor& f = *m_fields;
    connect(f.cbDbType(), &QComboBox::currentIndexChanged, this,
            Guarded([this] { cbDbTypeChange(); }));
    connect(f.FileOpenEdit(), &DatabaseLookupsBox::dropDown, this,
            Guarded([this] { FileOpenEditDropDown(); }));
    connect(f.FileOpenButton(), &QToolButton::clicked, this,
            Guarded([this] { FileOpenEditButtonClick(); }));
    connect(f.cbDbServer(), &DatabaseLookupsBox::dropDown, this,
            Guarded([this] { cbDbServerDropDown(); }));
    connect(f.edDSN(), &DatabaseLookupsBox::dropDown, this, Guarded([this] { edDSNDropDown(); }));
    connect(f.DsnButton(), &QToolButton::clicked, this, Guarded([this] { edDSNButtonClick(); }));
    connect(f.cbDbName(), &DatabaseLookupsBox::dropDown, this,
            Guarded([this] { cbDbNameDropDown(); }));
    connect(f.cbSchema(), &DatabaseLookupsBox::dropDown, this,
            Guarded([this] { cbSchemaDropDown(); }));
    connect(f.edConnStr(), &DatabaseLookupsBox::dropDown, this,
            Guarded([this] { edConnStrDropDown(); }));
    connect(f.ConnStrButton(), &QToolButton::clicked, this,
            Guarded([this] { edConnStrButtonClick(); }));
    // textChanged also fires for text set by code, not only for typing; SetFieldText blocks
    // signals for that reason.
    connect(f.edDbPort(), &QLineEdit::textChanged, this, Guarded([this] { edDbPortChange(); }));
    connect(m_dlgBtns, &QDialogButtonBox::accepted, this, Guarded([this] { DlgBtnsClickOk(); }));
    connect(m_dlgBtns, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (f.cbDbType()->count() > 0)
        f.cbDbType()->setCurrentIndex(0);
    // The index signal fires only on a change, so selecting an entry that is already current, or
    // having no kinds at all, would leave the rows unarranged. Hence the direct call.
    cbDbTypeChange();
}

TfrmDatabase::~TfrmDatabase() = default;

QComboBox* TfrmDatabase::cbDbType() const
{
    return m_fields->cbDbType();
}

QPushButton* TfrmDatabase::OkButton() const
{
    return m_dlgBtns->button(QDialogButtonBox::Ok);
}

// Asks the host again on each call and gives null when the host supplied no engine function.
// Callers keep the result in a local so that one operation works with one engine.
BVPPtr TfrmDatabase::engine() const
{
    return m_host.engine ? m_host.engine() : nullptr;
}

TdmUniDac& TfrmDatabase::dataModule()
{
    // A module given by the host wins and stays the host's. Otherwise one is created on first use
    // and reused; as a child of the dialog it is deleted with it.
    if (m_host.dataModule)
        return *m_host.dataModule;
    if (!m_ownDataModule)
        m_ownDataModule = new TdmUniDac(this);
    return *m_ownDataModule;
}

// ---- Fields --------------------------------------------------------------------------------

ConnectionFields TfrmDatabase::Fields() const
{
    return m_fields->Fields();
}

void TfrmDatabase::SetFieldText(const QString& objectName, const QString& text)
{
    // Signals of the control are held back, so a value filled in by code does not run the handlers
    // meant for user edits.
    const QSignalBlocker blocker(m_fields->Control(objectName));
    m_fields->SetFieldText(objectName, text);
}

QString TfrmDatabase::FieldText(const QString& objectName) const
{
    return m_fields->FieldText(objectName);
}

bool TfrmDatabase::IsItemShown(const QString& objectName) const
{
    return m_fields->IsItemShown(objectName);
}

QStringList TfrmDatabase::Items(const QString& objectName) const
{
    return m_fields->Items(objectName);
}

QStringList TfrmDatabase::historyItems(const char* section, int capacity) const
{
    return ConnectionFieldsEditor::HistoryItems(m_host.settings, section, capacity);
}

// ---- Layout --------------------------------------------------------------------------------

void TfrmDatabase::cbDbTypeChange()
{
    // The rows must be arranged before the size is adjusted, because the new size depends on which
    // rows are shown.
    m_fields->ArrangeRows();
    adjustSize();
    m_fields->FocusFirstField();
}

// ---- Filling and collecting ----------------------------------------------------------------

void TfrmDatabase::SetConnectionInfo(const BVPLinkDatabasePtr& db)
{
    if (db) {
        // From here on Connect updates this link instead of adding one. A null db leaves m_db as
        // it was.
        m_db = db;
        const LinkFill fill = LinkFillFrom(StoredLinkOf(*db), m_host.kinds, m_host.clients);
        {
            const QSignalBlocker blocker(cbDbType());
            // findText gives -1 for a kind that is not in the list, which clears the selection;
            // the check after this block then picks the first kind. The signal is blocked so that
            // the layout runs once, at the end, with all fields filled.
            cbDbType()->setCurrentIndex(cbDbType()->findText(fill.kind));
        }
        for (const auto& [name, value] : fill.fields)
            SetFieldText(name, value);
    }
    if (cbDbType()->currentIndex() < 0 && cbDbType()->count() > 0) {
        const QSignalBlocker blocker(cbDbType());
        cbDbType()->setCurrentIndex(0);
    }
    cbDbTypeChange();
}

void TfrmDatabase::GetConnectionInfo(TConnectionInfo& info) const
{
    info = LinkConnectionInfo(Fields(), m_host.clients);
}

bool TfrmDatabase::ValidateInput(bool checkDatabase)
{
    const ConnectionFields f = Fields();
    // The disk is looked at only for the Access kind. A folder or a blank path counts as not
    // existing.
    const bool exists = f.dbType == kAccess && QFileInfo(f.file.trimmed()).isFile();
    const ConnectionCheck check = CheckLinkInput(f, checkDatabase, exists);
    if (check.ok())
        return true;
    ShowMessageDialog(check.message, check.type, mbOK);
    m_fields->FocusControl(check.focus, check.selectAll);
    return false;
}

// ---- Connect -------------------------------------------------------------------------------

void TfrmDatabase::DlgBtnsClickOk()
{
    if (!ValidateInput(true))
        return;
    const BVPPtr e = engine();
    // Without a link name nothing is registered and no history is written. The dialog just closes,
    // unless the engine still reports an error, in which case it stays open.
    if (LinkDatabaseName(Fields()).isEmpty()) {
        if (!e || e->LastError().isEmpty())
            accept();
        return;
    }
    try {
        if (!SaveLinkDatabase()) {
            // A failure without an engine message shows nothing; the dialog simply stays open.
            const QString error = e ? e->LastError() : QString();
            if (!error.isEmpty())
                ShowError(error);
            return;
        }
        // History is written only after the engine has taken the link. If this throws, the dialog
        // stays open, but m_db is already set, so the next Connect updates the link rather than
        // adding a second one.
        rememberHistory();
    } catch (const EngineError& error) {
        ShowError(error.message());
        return;
    } catch (const platform::PlatformError& error) {
        ShowError(error.message());
        return;
    }
    accept();
}

bool TfrmDatabase::SaveLinkDatabase()
{
    const BVPPtr e = engine();
    if (!e)
        return false;
    // Both objects live until this function returns or throws, so they are gone before the caller
    // shows an error message.
    const platform::WaitCursor wait;
    const platform::DisabledDuringRun okDisabled(OkButton());
    TConnectionInfo info;
    GetConnectionInfo(info);
    // Success needs both a true result and an empty LastError.
    if (m_db)
        return e->UpdateLinkDatabase(m_db->Id(), info) && e->LastError().isEmpty();
    const QString id = e->NewLinkDatabase(info);
    if (!e->LastError().isEmpty() || id.isEmpty())
        return false;
    // Keeps the added link for Db() and for a later save. An id the project cannot find counts as
    // failure.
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
    // A value already in the list keeps its place; it is not moved to the end.
    if (items.contains(stored))
        return;
    // New values go to the end and the surplus is cut from the front. With capacity 4 and four
    // stored items, the fifth makes mid(1), dropping the oldest; with two stored, the offset is
    // max(0, 3 - 4) = 0 and all three stay.
    items.append(stored);
    list.SetItems(items.mid(qMax(0, int(items.size()) - capacity)));
    list.Save(*m_host.settings);
}

void TfrmDatabase::done(int result)
{
    // Closing with OK is refused while the engine reports an error.
    if (result == QDialog::Accepted) {
        // QDialog::accept ends up here too, so this check covers every OK path. Cancelling skips
        // it, and a missing engine does not block closing.
        const BVPPtr e = engine();
        if (e && !e->LastError().isEmpty())
            return;
    }
    QDialog::done(result);
}

// ---- Drop-downs and buttons ----------------------------------------------------------------

void TfrmDatabase::cbDbServerDropDown()
{
    m_fields->ListServers(m_host.settings, kServerListCapacity);
}

void TfrmDatabase::cbDbNameDropDown()
{
    // The database name is not required here, since this list is what supplies it.
    if (!ValidateInput(false))
        return;
    // Cleared before the query, so that a failure or an early return does not leave names from a
    // previous server.
    ConnectionFieldsEditor::ClearList(m_fields->cbDbName());
    const ConnectionFields f = Fields();
    QString kind, port;
    if (!DatabaseListKind(f.dbType, f.port, kind, port))
        return;
    const BVPPtr e = engine();
    if (!e)
        return;
    QString names;
    {
        // The block ends the wait cursor before an error is shown.
        const platform::WaitCursor wait;
        names = e->GetDatabaseNames(kind, f.server.trimmed(), port, f.uid.trimmed(),
                                    f.pwd.trimmed(), QString(), QString(), QString(), QString());
    }
    if (!e->LastError().isEmpty()) {
        ShowError(e->LastError());
        return;
    }
    // The engine returns one name per line; "a\nb\n" gives two entries, as the empty part after
    // the last break is skipped.
    ConnectionFieldsEditor::ReplaceItems(m_fields->cbDbName(),
                                         names.split(u'\n', Qt::SkipEmptyParts), true);
}

void TfrmDatabase::cbSchemaDropDown()
{
    const ConnectionFields f = Fields();
    // Only SQL Server needs a database name before its schemas can be listed.
    if (!ValidateInput(f.dbType == kSqlServer))
        return;
    ConnectionFieldsEditor::ClearList(m_fields->cbSchema());
    QStringList names;
    QString error;
    // A false result ends quietly, with the list already cleared; a message in error is reported
    // separately below.
    if (!ListSchemas(dataModule(), f, names, error))
        return;
    if (!error.isEmpty()) {
        // A failure leaves the list empty.
        ShowError(error);
        return;
    }
    ConnectionFieldsEditor::ReplaceItems(m_fields->cbSchema(), names, true);
}

void TfrmDatabase::edDSNDropDown()
{
    // A host function replaces the ODBC list entirely, even when it returns no names.
    const QStringList names =
        m_host.dataSourceNames ? m_host.dataSourceNames() : platform::OdbcDataSourceNames();
    ConnectionFieldsEditor::ReplaceItems(m_fields->edDSN(), names, false);
}

void TfrmDatabase::FileOpenEditDropDown()
{
    ConnectionFieldsEditor::ReplaceItems(
        m_fields->FileOpenEdit(), historyItems(platform::mru::DialogDbList, kFileListCapacity),
        true);
}

void TfrmDatabase::edConnStrDropDown()
{
    ConnectionFieldsEditor::ReplaceItems(
        m_fields->edConnStr(), historyItems(platform::mru::DialogConnStrList, kConnStrListCapacity),
        true);
}

void TfrmDatabase::FileOpenEditButtonClick()
{
    // Without a file chooser the result is empty, which is treated like a cancelled choice: the
    // field keeps its text.
    const QString chosen =
        m_host.chooseAccessFile
            ? m_host.chooseAccessFile(m_fields->AccessFolder(),
                                      QString::fromLatin1(linktexts::AccessFilter))
            : QString();
    if (!chosen.isEmpty())
        SetFieldText(QStringLiteral("FileOpenEdit"), chosen);
}

void TfrmDatabase::edDSNButtonClick()
{
    platform::OpenOdbcAdministrator();
}

void TfrmDatabase::edConnStrButtonClick()
{
    // A cancelled builder leaves the field as it was.
    if (const std::optional<QString> result =
            m_fields->AskConnectionString(m_host.buildConnectionString))
        SetFieldText(QStringLiteral("edConnStr"), *result);
}

void TfrmDatabase::edDbPortChange()
{
    m_fields->CheckPort();
}

} // namespace brimvale::database
