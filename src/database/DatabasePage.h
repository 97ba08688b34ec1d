#pragma once

#include "database/ConnectionInfo.h"
#include "database/ConnectionStrings.h"
#include "database/InstalledClients.h"
#include "database/SynchronizeCommands.h"
#include "database/ViewSqlRoutes.h"
#include "engine/BVPFwd.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QPlainTextEdit;
class QPushButton;

namespace brimvale::platform
{
class CommandRegistry;
class SettingsStore;
} // namespace brimvale::platform

namespace brimvale::database
{

class ConnectionFieldsEditor;
class TdmUniDac;

// What the Database page needs of the main window. Every entry is optional: without it the
// page does without (no engine: nothing connects; no settings store: no history lists).
struct DatabasePageHost {
    std::function<BVPPtr()> engine;
    platform::SettingsStore* settings = nullptr;
    TdmUniDac* dataModule = nullptr; // the page keeps its own when none is given
    // The open project's name; empty when none is open (Connect then starts a new one).
    std::function<QString()> projectName;
    std::function<void()> newProject; // NewProj
    // The database label shown at the tree's root (the page keeps its own when not given).
    std::function<QString()> databaseLabel;
    std::function<void(const QString&)> setDatabaseLabel;
    // Rebuilds the object tree and the table grid (BrowseData), selecting the first node.
    std::function<void()> browseData;
    // Empties the tree, field grid and table grid, shows the settings pages and disables the
    // "&View Tag" and "&Edit Tag" buttons.
    std::function<void()> clearWorkbench;
    std::function<void()> updateStatusBar;
    std::function<void(int panel, const QString& text)> setStatusPanel;
    std::function<void(bool)> setTreeEnabled;
    std::function<void(bool)> setGenerateEnabled;
    std::function<void(bool)> setAutoSynchronizeDown; // "&Auto Synchronize" shown pressed
    // The security type the two boxes of the security page stand for (SecurityTypeFor).
    std::function<QString()> securityType;
    // The Access file dialog: start folder and filter; empty when cancelled.
    std::function<QString(const QString& folder, const QString& filter)> chooseAccessFile;
    // The dialog that builds a raw connection string; nullopt when cancelled.
    std::function<std::optional<QString>()> buildConnectionString;
};

// The Database tab of the settings pages: the database type, the connection fields, the
// site connection string and the Connect button. Connecting hands the page's values to the
// engine and has the main window rebuild its object tree.
class DatabasePage : public QWidget
{
    Q_OBJECT

public:
    explicit DatabasePage(QWidget* parent = nullptr);
    ~DatabasePage() override;

    void SetHost(DatabasePageHost host);
    const DatabasePageHost& Host() const { return m_host; }

    // Registers the page's commands (the synchronisation commands) with the window.
    void RegisterCommands(platform::CommandRegistry& registry, SynchronizeHost host);
    // The synchronisation commands; null before RegisterCommands.
    SynchronizeCommands* Synchronize() const { return m_synchronize; }

    QComboBox* cbDbType() const;
    QPushButton* BtnConnect() const { return m_btnConnect; }
    QPlainTextEdit* mmConnStr() const { return m_mmConnStr; }
    QCheckBox* chkDynamicLoad() const { return m_chkDynamicLoad; }
    QCheckBox* chkOracleDirect() const;

    // Offers the database types whose clients are installed; the first one is selected.
    void LoadDbTypes(const InstalledClients& clients);
    const InstalledClients& Clients() const { return m_clients; }
    ClientNames Names() const { return ClientNamesOf(m_clients); }
    QStringList TypeList() const;

    // The page's fields as the connection strings read them.
    ConnectionFields Fields() const;
    // Sets the text of a field by its objectName (edits and drop-down edits).
    void SetFieldText(const QString& objectName, const QString& text);
    QString FieldText(const QString& objectName) const;
    // Whether the layout item of a control is shown for the selected type.
    bool IsItemShown(const QString& objectName) const;
    // The caption of the service-name item ("TNS name" or "Service name").
    QString ServiceNameCaption() const;

    // Show handler of the tab: fills the page from the open project.
    void TabDatabaseShow();
    // Another project was opened or created: every field is emptied first, so nothing typed
    // for the previous project (a user name, a password) lands in this one's connection. Not
    // while the page itself starts a project for a connect.
    void ProjectChanged();
    void ClearFields();
    // Applies the layout of the selected type.
    void cbDbTypeChange();
    // Rebuilds the site connection string; the memo shows it with the password masked.
    void UpdateConnString();
    // The site connection string, unmasked (quoted, as the generated site uses it).
    const QString& SiteConnString() const { return m_siteConnStr; }
    // The workbench connection string.
    QString GetConnStr(bool withDatabase) const;
    // The data module the page's database work runs on.
    TdmUniDac& DataModule() { return dataModule(); }
    QString GetDatabaseName() const;

    // Checks the page; on a failure shows its message, focuses the control and gives false.
    bool CheckConnectionInfo(bool checkDb);
    TConnectionInfo ReadConnectionInfo() const;
    void StoreConnectionInfo(const TConnectionInfo& info);
    bool CheckConnection(bool closeFirst);
    void BtnConnectClick();
    void RemoveDB(bool closeApp);

    // View work on the project database (ViewSqlRoutes.h DoView) with the page's type and
    // workbench connection string; a failure is shown in an error box.
    bool DoView(const QString& action, QString& name, QString& sql);
    // The stored definition of a view ("SHOW"), without a message; empty when it cannot be read.
    QString ViewDefinition(const QString& view);
    // The custom-view dialog's database kind and connection string.
    QueryBuilderSetup PrepareQueryBuilder() const;

    void edMappathChange();
    void chkDynamicLoadChange();
    bool LoadTable(const QString& name);

    // Lookups.
    void cbDbServerDropDown();
    void cbDbNameDropDown();
    void cbSchemaDropDown();
    void edDSNDropDown();
    void FileOpenEditDropDown();
    void edConnStrDropDown();
    void BtnODBCClick();
    void FileOpenEditButtonClick();
    void edConnStrButtonClick();
    void edDbPortChange();
    void chkOracleDirectChange();

    // The database label (the host's, or the page's own without a host).
    QString DatabaseLabel() const;

signals:
    // A connect succeeded and the tree was asked to rebuild.
    void connected();
    // The project database was removed (not while the application closes).
    void databaseRemoved();

private:
    BVPPtr engine() const;
    BVPProjectPtr project() const;
    TdmUniDac& dataModule();
    void setDatabaseLabel(const QString& label);
    void setStatusPanel(int panel, const QString& text);
    void showCheck(const ConnectionCheck& check);
    QStringList historyItems(const char* section, int capacity) const;
    void rememberHistory();
    void wireSignals();
    void buildLayout();

    DatabasePageHost m_host;
    SynchronizeCommands* m_synchronize = nullptr;
    InstalledClients m_clients;
    TdmUniDac* m_ownDataModule = nullptr;
    QString m_siteConnStr;
    QString m_ownLabel;
    bool m_startingProject = false; // BtnConnectClick is starting a new project

    QFormLayout* m_form = nullptr;
    ConnectionFieldsEditor* m_fields = nullptr;
    QPlainTextEdit* m_mmConnStr;
    QCheckBox* m_chkDynamicLoad;
    QPushButton* m_btnConnect;
};

} // namespace brimvale::database
