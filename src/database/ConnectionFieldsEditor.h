#pragma once

#include "database/ConnectionStrings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QToolButton;
class QWidget;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::database
{

class ConnectionStringBox;
class DatabaseLookupsBox;
class TdmUniDac;

// How a form's connection fields differ from another's.
struct ConnectionEditorSetup {
    const char* dsnButtonName = "BtnODBC"; // the button beside the DSN box
    // The hidden Oracle "Direct" switch: with it, a direct connection shows the server and port
    // and the service-name caption reads "TNS name" while it is off; without it the caption is
    // always "Service name".
    bool oracleDirectSwitch = false;
};

// The connection fields of a database form: the type list, the fields of each type with their
// browse and list buttons, and the rules that arrange, read, fill and check them. The Database
// page and the linked-database dialog both edit a connection with it; each adds its own
// actions around it.
class ConnectionFieldsEditor : public QObject
{
    Q_OBJECT

public:
    // Creates the fields and adds their rows, in their order, at the end of form, a layout of
    // owner.
    ConnectionFieldsEditor(const ConnectionEditorSetup& setup, QWidget* owner, QFormLayout* form);

    QComboBox* cbDbType() const { return m_cbDbType; }
    DatabaseLookupsBox* FileOpenEdit() const { return m_fileOpenEdit; }
    QToolButton* FileOpenButton() const { return m_fileOpenButton; }
    QLineEdit* edMappath() const { return m_edMappath; }
    DatabaseLookupsBox* cbDbServer() const { return m_cbDbServer; }
    QLineEdit* edDbPort() const { return m_edDbPort; }
    DatabaseLookupsBox* edDSN() const { return m_edDSN; }
    QToolButton* DsnButton() const { return m_dsnButton; }
    QLineEdit* edOracleServiceName() const { return m_edOracleServiceName; }
    QCheckBox* chkOracleDirect() const { return m_chkOracleDirect; } // null without the switch
    QLineEdit* edUID() const { return m_edUID; }
    QLineEdit* edPWD() const { return m_edPWD; }
    DatabaseLookupsBox* cbDbName() const { return m_cbDbName; }
    DatabaseLookupsBox* cbSchema() const { return m_cbSchema; }
    ConnectionStringBox* edConnStr() const { return m_edConnStr; }
    QToolButton* edConnStrShow() const { return m_connStrShow; }
    QToolButton* ConnStrButton() const { return m_connStrButton; }

    // Every field the connection is read from (the type list first, the switch last).
    QList<QWidget*> FieldWidgets() const;
    QStringList TypeList() const;
    ConnectionFields Fields() const;
    // A field by its objectName; null for any other name.
    QWidget* Control(const QString& objectName) const;
    // Sets a field's text (the type list: selects the entry); the field's signals are sent.
    void SetFieldText(const QString& objectName, const QString& text);
    QString FieldText(const QString& objectName) const;
    // The entries of a drop-down field.
    QStringList Items(const QString& objectName) const;
    // Whether the row of a control of the owner is shown.
    bool IsItemShown(const QString& objectName) const;
    QString ServiceNameCaption() const;
    // Empties every field but the type list and turns the switch off, without signals.
    void ClearFields();

    // Shows the rows of the selected type and captions the service name.
    void ArrangeRows();
    // While the window is active, the first field of the selected type takes the focus when it
    // can.
    void FocusFirstField();
    // Focuses a control of the owner when it can take the focus, its text selected if asked.
    void FocusControl(const QString& objectName, bool selectAll);

    // The entries of a history list of the settings store; none without a store or when the
    // list cannot be read.
    static QStringList HistoryItems(platform::SettingsStore* settings, const char* section,
                                    int capacity);
    // Replaces the entries of a drop-down field, keeping its text or emptying it.
    static void ReplaceItems(QComboBox* box, const QStringList& items, bool keepText);
    // The server drop-down: the server history, then "localhost".
    void ListServers(platform::SettingsStore* settings, int capacity);
    // Empties a drop-down field that is about to be listed from the server.
    static void ClearList(QComboBox* box);
    // The folder the Access file dialog starts in: the current file's, when that folder exists.
    QString AccessFolder() const;
    // The raw connection string from the builder, or from a plain text box when there is none;
    // nullopt when cancelled.
    std::optional<QString>
    AskConnectionString(const std::function<std::optional<QString>()>& build);
    // The port check: a port that is neither empty nor a whole number is refused with a message
    // and the focus goes back to it.
    bool CheckPort();

private:
    QWidget* rowOf(QWidget* field) const;
    void setRowShown(QWidget* field, bool shown);

    QWidget* m_owner;
    QFormLayout* m_form;
    QComboBox* m_cbDbType;
    DatabaseLookupsBox* m_fileOpenEdit;
    QToolButton* m_fileOpenButton;
    QWidget* m_fileRow;
    QLineEdit* m_edMappath;
    QWidget* m_mappathRow;
    DatabaseLookupsBox* m_cbDbServer;
    QLineEdit* m_edDbPort;
    DatabaseLookupsBox* m_edDSN;
    QToolButton* m_dsnButton;
    QWidget* m_dsnRow;
    QLineEdit* m_edOracleServiceName;
    QCheckBox* m_chkOracleDirect = nullptr;
    QLineEdit* m_edUID;
    QLineEdit* m_edPWD;
    DatabaseLookupsBox* m_cbDbName;
    DatabaseLookupsBox* m_cbSchema;
    ConnectionStringBox* m_edConnStr;
    QToolButton* m_connStrButton;
    QToolButton* m_connStrShow;
    QWidget* m_connStrRow;
};

// The schemas of the fields' SQL Server or Oracle database, read through the data module
// (closed again in every case). False for other types; error: the server's text of a failure,
// names: as far as they were read.
bool ListSchemas(TdmUniDac& dataModule, const ConnectionFields& fields, QStringList& names,
                 QString& error);

} // namespace brimvale::database
