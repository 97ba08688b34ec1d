/*
 * Builds the connection rows of a database form and moves text between those widgets and
 * ConnectionFields. Each field carries an object name, and reading, filling and focusing by name
 * all depend on it. The selected type drives the layout: ArrangeRows asks ConnectionRowsFor which
 * rows apply and hides the rest. Apart from the Show button nothing is connected here, so the
 * owning form must handle type changes and browse clicks and call ArrangeRows itself. ListSchemas
 * stands apart from the widgets and reads schema names through the data module.
 */
#include "database/ConnectionFieldsEditor.h"

#include "database/ConnectionInfo.h"
#include "database/ConnectionStringBox.h"
#include "database/DataModule.h"
#include "database/DatabaseLookups.h"
#include "database/DatabaseLookupsBox.h"
#include "database/DbKinds.h"
#include "platform/MruList.h"
#include "platform/PlatformError.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace brimvale::database
{

namespace
{

template <typename W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The layout makes both widgets children of the returned row. The form then knows only this row
// widget, which is why rowOf has to translate a field before its visibility is changed.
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
    auto* button = Named(new QToolButton, name);
    button->setText(QStringLiteral("..."));
    return button;
}

} // namespace

// The widgets start without a parent and get one when their row is added to the form, which
// belongs to the owner. Plain pointers are therefore enough for the members.
ConnectionFieldsEditor::ConnectionFieldsEditor(const ConnectionEditorSetup& setup, QWidget* owner,
                                               QFormLayout* form)
    : QObject(owner), m_owner(owner), m_form(form), m_cbDbType(Named(new QComboBox, "cbDbType")),
      m_fileOpenEdit(Named(new DatabaseLookupsBox, "FileOpenEdit")),
      m_fileOpenButton(EllipsisButton("FileOpenEditButton")),
      m_edMappath(Named(new QLineEdit, "edMappath")),
      m_cbDbServer(Named(new DatabaseLookupsBox, "cbDbServer")),
      m_edDbPort(Named(new QLineEdit, "edDbPort")), m_edDSN(Named(new DatabaseLookupsBox, "edDSN")),
      m_dsnButton(EllipsisButton(setup.dsnButtonName)),
      m_edOracleServiceName(Named(new QLineEdit, "edOracleServiceName")),
      m_edUID(Named(new QLineEdit, "edUID")), m_edPWD(Named(new QLineEdit, "edPWD")),
      m_cbDbName(Named(new DatabaseLookupsBox, "cbDbName")),
      m_cbSchema(Named(new DatabaseLookupsBox, "cbSchema")),
      m_edConnStr(Named(new ConnectionStringBox, "edConnStr")),
      m_connStrButton(EllipsisButton("edConnStrButton")),
      m_connStrShow(Named(new QToolButton, "edConnStrShow"))
{
    m_edPWD->setEchoMode(QLineEdit::Password);
    m_fileRow = Row(m_fileOpenEdit, m_fileOpenButton);
    m_mappathRow = Row(m_edMappath, new QLabel(tr("(relative to application root)")));
    m_dsnRow = Row(m_edDSN, m_dsnButton);
    m_connStrRow = Row(m_edConnStr, m_connStrButton);
    // The password in the connection string shows only on demand.
    m_connStrShow->setText(tr("Show"));
    m_connStrShow->setToolTip(tr("Show the password"));
    m_connStrShow->setCheckable(true);
    m_connStrRow->layout()->addWidget(m_connStrShow);
    // The button's text names what the next click does, so it reads "Hide" while the password is
    // shown.
    connect(m_connStrShow, &QToolButton::toggled, this, [this](bool shown) {
        m_edConnStr->SetShown(shown);
        m_connStrShow->setText(shown ? tr("Hide") : tr("Show"));
        m_connStrShow->setToolTip(shown ? tr("Hide the password") : tr("Show the password"));
    });

    m_form->addRow(tr("Database type"), m_cbDbType);
    m_form->addRow(tr("Database file"), m_fileRow);
    m_form->addRow(tr("Database path"), m_mappathRow);
    m_form->addRow(tr("Server"), m_cbDbServer);
    m_form->addRow(tr("Port (if not default)"), m_edDbPort);
    m_form->addRow(tr("System DSN"), m_dsnRow);
    // With the switch present the caption starts as the TNS name because a new check box is off;
    // ArrangeRows sets it again from ServiceNameCaption.
    m_form->addRow(
        QString::fromLatin1(setup.oracleDirectSwitch ? texts::TnsName : texts::ServiceName),
        m_edOracleServiceName);
    if (setup.oracleDirectSwitch) {
        m_chkOracleDirect = Named(new QCheckBox(tr("Direct")), "chkOracleDirect");
        m_form->addRow(QString(), m_chkOracleDirect);
        m_form->setRowVisible(m_chkOracleDirect, false);
    }
    m_form->addRow(tr("Username"), m_edUID);
    m_form->addRow(tr("Password"), m_edPWD);
    m_form->addRow(tr("Database"), m_cbDbName);
    m_form->addRow(tr("Schema"), m_cbSchema);
    m_form->addRow(tr("Connection string"), m_connStrRow);
}

// ---- Fields --------------------------------------------------------------------------------

QList<QWidget*> ConnectionFieldsEditor::FieldWidgets() const
{
    QList<QWidget*> fields{m_cbDbType,
                           m_fileOpenEdit,
                           m_edMappath,
                           m_cbDbServer,
                           m_edDbPort,
                           m_edDSN,
                           m_edOracleServiceName,
                           m_edUID,
                           m_edPWD,
                           m_cbDbName,
                           m_cbSchema,
                           m_edConnStr};
    // Added only when it exists, so the list holds no null and the loops over it can use each
    // entry directly.
    if (m_chkOracleDirect)
        fields << m_chkOracleDirect;
    return fields;
}

QStringList ConnectionFieldsEditor::TypeList() const
{
    QStringList list;
    for (int i = 0; i < m_cbDbType->count(); ++i)
        list << m_cbDbType->itemText(i);
    return list;
}

// Texts are taken as typed, untrimmed, and hidden rows are read too. A server left over from
// another type is still in the result, so users of it must go by dbType.
ConnectionFields ConnectionFieldsEditor::Fields() const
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
    f.oracleDirect = m_chkOracleDirect && m_chkOracleDirect->isChecked();
    f.dsn = m_edDSN->currentText();
    f.uid = m_edUID->text();
    f.pwd = m_edPWD->text();
    f.connStr = m_edConnStr->Text();
    return f;
}

// Searches the connection fields only: the browse buttons and the form's other controls give null,
// unlike the lookups that go through the owner's children.
QWidget* ConnectionFieldsEditor::Control(const QString& objectName) const
{
    for (QWidget* w : FieldWidgets())
        if (w->objectName() == objectName)
            return w;
    return nullptr;
}

void ConnectionFieldsEditor::SetFieldText(const QString& objectName, const QString& text)
{
    QWidget* w = Control(objectName);
    // The connection string goes through the box's own SetText, as Text is used for reading,
    // before the general widget types are tried. An unknown name gives a null widget, which fails
    // every cast and changes nothing.
    if (w == m_edConnStr) {
        m_edConnStr->SetText(text);
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        // In a fixed list the text must match an entry; otherwise findText gives -1 and the
        // selection is cleared.
        if (box->isEditable())
            box->setEditText(text);
        else
            box->setCurrentIndex(box->findText(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    }
}

QString ConnectionFieldsEditor::FieldText(const QString& objectName) const
{
    QWidget* w = Control(objectName);
    if (w == m_edConnStr)
        return m_edConnStr->Text();
    if (const auto* box = qobject_cast<const QComboBox*>(w))
        return box->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    return QString();
}

QStringList ConnectionFieldsEditor::Items(const QString& objectName) const
{
    QStringList items;
    if (const auto* box = qobject_cast<const QComboBox*>(Control(objectName)))
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
    return items;
}

// Four fields share their form row with a button or label and sit inside a wrapper widget; the
// others are the row's field themselves. A new field built with Row needs a case here, or hiding
// it would miss its row.
QWidget* ConnectionFieldsEditor::rowOf(QWidget* field) const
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

bool ConnectionFieldsEditor::IsItemShown(const QString& objectName) const
{
    QWidget* w = m_owner->findChild<QWidget*>(objectName);
    return w && m_form->isRowVisible(rowOf(w));
}

// Without the switch this is the service name; with it, off gives the TNS name and on gives the
// service name.
QString ConnectionFieldsEditor::ServiceNameCaption() const
{
    const bool tnsName = m_chkOracleDirect && !m_chkOracleDirect->isChecked();
    return QString::fromLatin1(tnsName ? texts::TnsName : texts::ServiceName);
}

void ConnectionFieldsEditor::ClearFields()
{
    for (QWidget* w : FieldWidgets()) {
        if (w == m_cbDbType)
            continue;
        // Blocked so that a form's change handlers do not run on half-emptied fields. Turning the
        // switch off is silent as well, so rows that depend on it stay as they are until
        // ArrangeRows runs.
        const QSignalBlocker blocker(w);
        if (w == m_edConnStr)
            m_edConnStr->SetText(QString());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->clear();
        else if (auto* box = qobject_cast<QComboBox*>(w))
            box->setEditText(QString());
        else if (auto* check = qobject_cast<QCheckBox*>(w))
            check->setChecked(false);
    }
}

// ---- Layout --------------------------------------------------------------------------------

void ConnectionFieldsEditor::setRowShown(QWidget* field, bool shown)
{
    m_form->setRowVisible(rowOf(field), shown);
}

// Must run after the type or the direct switch changes. It sets each row both ways, shown or
// hidden, so the result does not depend on the type selected before.
void ConnectionFieldsEditor::ArrangeRows()
{
    const QString type = m_cbDbType->currentText();
    const ConnectionRows rows = ConnectionRowsFor(type, Fields().oracleDirect);
    setRowShown(m_fileOpenEdit, rows.file);
    setRowShown(m_edMappath, rows.file);
    setRowShown(m_cbDbServer, rows.server);
    setRowShown(m_edDbPort, rows.server);
    setRowShown(m_edDSN, rows.dsn);
    setRowShown(m_edOracleServiceName, rows.serviceName);
    // The switch's own row stays hidden for every type, yet its state still steers the rows and
    // the caption.
    if (m_chkOracleDirect)
        setRowShown(m_chkOracleDirect, false);
    setRowShown(m_edUID, rows.user);
    setRowShown(m_edPWD, rows.password);
    setRowShown(m_cbDbName, rows.database);
    setRowShown(m_cbSchema, rows.schema);
    setRowShown(m_edConnStr, rows.connStr);
    if (auto* label = qobject_cast<QLabel*>(m_form->labelForField(m_edOracleServiceName)))
        label->setText(ServiceNameCaption());
}

void ConnectionFieldsEditor::FocusFirstField()
{
    if (!m_owner->window() || !m_owner->window()->isActiveWindow())
        return;
    // Passing false means the direct switch plays no part in choosing the field.
    const ConnectionRows rows = ConnectionRowsFor(m_cbDbType->currentText(), false);
    QWidget* first = nullptr;
    if (rows.file)
        first = m_fileOpenEdit;
    else if (rows.database) // SQL Server and MySQL
        first = m_cbDbServer;
    else if (rows.serviceName)
        first = m_edOracleServiceName;
    else if (rows.dsn)
        first = m_edDSN;
    else if (rows.connStr)
        first = m_edConnStr;
    // A widget is not visible until its window is shown, so a call made before that leaves the
    // focus alone.
    if (first && first->isVisible() && first->isEnabled())
        first->setFocus();
}

// Looks among all children of the owner, so the form's own controls can be focused by name too.
// The text is selected even when the control cannot take the focus.
void ConnectionFieldsEditor::FocusControl(const QString& objectName, bool selectAll)
{
    QWidget* w = m_owner->findChild<QWidget*>(objectName);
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

// ---- Lists ---------------------------------------------------------------------------------

QStringList ConnectionFieldsEditor::HistoryItems(platform::SettingsStore* settings,
                                                 const char* section, int capacity)
{
    if (!settings)
        return {};
    platform::MruList list(QLatin1String(section), capacity);
    try {
        list.Load(*settings);
    } catch (const platform::PlatformError&) {
        return {}; // an unreadable list offers nothing
    }
    return list.Items();
}

void ConnectionFieldsEditor::ReplaceItems(QComboBox* box, const QStringList& items, bool keepText)
{
    const QSignalBlocker blocker(box);
    // The text is saved first because clear empties it, and put back last because adding entries
    // to an empty box selects the first one. With "sales" typed and the entries "a" and "b", the
    // box ends up showing "sales", not "a".
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(keepText ? text : QString());
}

void ConnectionFieldsEditor::ListServers(platform::SettingsStore* settings, int capacity)
{
    ReplaceItems(m_cbDbServer,
                 ServerHistoryItems(HistoryItems(settings, platform::mru::ServerList, capacity)),
                 true);
}

void ConnectionFieldsEditor::ClearList(QComboBox* box)
{
    const QSignalBlocker blocker(box);
    box->clear();
    box->setEditText(QString());
}

// Only the folder has to exist, not the file: "/data/shop.mdb" gives "/data" as long as that
// folder is there. A relative name is resolved against the current directory.
QString ConnectionFieldsEditor::AccessFolder() const
{
    const QString file = m_fileOpenEdit->currentText().trimmed();
    if (file.isEmpty())
        return QString();
    const QFileInfo info(file);
    return info.absoluteDir().exists() ? info.absolutePath() : QString();
}

// The builder's answer is passed on unchanged, nullopt included. In the text box, OK on an empty
// line returns an empty string, which differs from the nullopt of a cancel; only ok tells the two
// apart.
std::optional<QString>
ConnectionFieldsEditor::AskConnectionString(const std::function<std::optional<QString>()>& build)
{
    if (build)
        return build();
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_owner, tr("Connection string"), tr("Connection string:"),
                              QLineEdit::Normal, QString(), &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

// An empty result from PortError means the port is accepted; CheckConnectionInfo applies the same
// function to the same field.
bool ConnectionFieldsEditor::CheckPort()
{
    const QString error = PortError(m_edDbPort->text());
    if (error.isEmpty())
        return true;
    ShowError(error);
    FocusControl(QStringLiteral("edDbPort"), false);
    return false;
}

// ---- Schemas -------------------------------------------------------------------------------

bool ListSchemas(TdmUniDac& dataModule, const ConnectionFields& f, QStringList& names,
                 QString& error)
{
    names.clear();
    error.clear();
    const platform::WaitCursor wait;
    bool opened = false;
    // Any type text containing the SQL Server name matches here, whatever its case, while Oracle
    // has to match exactly.
    if (f.dbType.contains(dbtype::ListSqlServer, Qt::CaseInsensitive)) {
        opened = dataModule.Open(QStringLiteral("SQL Server"), f.server, QString(), f.database,
                                 f.pwd, f.uid, f.port);
    } else if (f.dbType == dbtype::ListOracle) {
        // Server, port and service name are folded into the one server argument, so the separate
        // port argument stays empty.
        opened = dataModule.Open(
            QStringLiteral("Oracle"),
            OracleServerArgument(f.server, f.port, f.oracleServiceName, f.oracleDirect), QString(),
            QString(), f.pwd, f.uid, QString());
    } else {
        // Nothing has been opened at this point, so there is nothing to close.
        return false;
    }
    // SchemaNames is asked only after a successful open. The error text is fetched before Close,
    // while the failed call is still the latest one.
    if (!opened || !dataModule.SchemaNames(names))
        error = dataModule.ErrorText();
    dataModule.Close();
    // True only says that the type has schemas to list; a failed open or read also ends here, so
    // callers must look at error as well.
    return true;
}

} // namespace brimvale::database
