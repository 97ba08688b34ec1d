#pragma once

#include "database/ConnectionInfo.h"
#include "database/ConnectionStrings.h"
#include "engine/BVPFwd.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QDialogButtonBox;
class QPushButton;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::database
{

class ConnectionFieldsEditor;
class TdmUniDac;

// What the linked-database dialogs need of the window. Everything but the engine is optional.
struct LinkDialogHost {
    std::function<BVPPtr()> engine;
    platform::SettingsStore* settings = nullptr; // the history lists; none without it
    TdmUniDac* dataModule = nullptr;             // the dialog keeps its own when none is given
    QStringList kinds;                           // the Database page's kind list
    ClientNames clients;
    // The Access file dialog: start folder and filter; empty when cancelled.
    std::function<QString(const QString& folder, const QString& filter)> chooseAccessFile;
    // The dialog that takes a raw connection string; nullopt when cancelled.
    std::function<std::optional<QString>()> buildConnectionString;
    // The configured ODBC data sources; unixODBC's list when not given.
    std::function<QStringList()> dataSourceNames;
    // The names of the project's objects, compared ignoring case (the object-kind list).
    std::function<bool(const QString& name)> objectExists;
};

// The "Database Connection" dialog: enters a new linked database or changes the connection of
// one, and registers it with the engine when "Connect" is pressed.
class TfrmDatabase : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDatabase(LinkDialogHost host, QWidget* parent = nullptr);
    ~TfrmDatabase() override;

    // Fills the controls from an existing linked database and keeps it; null only selects the
    // kind and arranges the controls.
    void SetConnectionInfo(const BVPLinkDatabasePtr& db);
    void GetConnectionInfo(TConnectionInfo& info) const;
    // The linked database edited, or the one just added.
    BVPLinkDatabasePtr Db() const { return m_db; }

    QComboBox* cbDbType() const;
    QPushButton* OkButton() const;
    ConnectionFields Fields() const;
    void SetFieldText(const QString& objectName, const QString& text);
    QString FieldText(const QString& objectName) const;
    bool IsItemShown(const QString& objectName) const;
    QStringList Items(const QString& objectName) const;

    void cbDbTypeChange();
    // The checks before a connection; on a failure shows its message, focuses the field and
    // gives false.
    bool ValidateInput(bool checkDatabase);
    // "Connect": validates, registers and closes with OK on success.
    void DlgBtnsClickOk();
    void cbDbServerDropDown();
    void cbDbNameDropDown();
    void cbSchemaDropDown();
    void edDSNDropDown();
    void FileOpenEditDropDown();
    void edConnStrDropDown();
    void FileOpenEditButtonClick();
    // Opens the user's odbc.ini in the user's editor, where data sources are added.
    void edDSNButtonClick();
    void edConnStrButtonClick();
    void edDbPortChange();

    void done(int result) override;

private:
    BVPPtr engine() const;
    TdmUniDac& dataModule();
    bool SaveLinkDatabase();
    void rememberHistory();
    QStringList historyItems(const char* section, int capacity) const;

    LinkDialogHost m_host;
    BVPLinkDatabasePtr m_db;
    TdmUniDac* m_ownDataModule = nullptr;

    ConnectionFieldsEditor* m_fields;
    QDialogButtonBox* m_dlgBtns;
};

} // namespace brimvale::database
