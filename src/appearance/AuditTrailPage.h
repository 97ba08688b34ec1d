#pragma once

#include "configuration/SettingDialog.h"
#include "engine/BVPFwd.h"

#include <QComboBox>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brimvale::database
{
class TfrmCreateTable;
}

namespace brimvale::appearance
{

// What the Audit Trail page reaches of the main window.
struct AuditTrailServices {
    std::function<BVPPtr()> engine;
    // The folder of the definition files, ending with "/" (the field-names command).
    std::function<QString()> baseFolder;
    // The folder of the create-table dialog's "src/sql.xml": the program's own.
    std::function<QString()> programFolder;
    std::function<void(const QObject* control, const QString& text)> showStatusHint;
    // The objects that can hold the audit trail, in the order of the main window's object
    // list: loaded tables, views, custom views and linked tables. Null: no object list yet.
    std::function<std::optional<QStringList>()> tableChoices;
    // The Database page's connection string with the database name (GetConnStr (true)).
    std::function<QString()> connectionString;
    // Synchronises the project with its database; true when the engine reports no error.
    std::function<bool()> synchronize;
    std::function<configuration::SettingDialogServices()> settingServices;
    // How the dialogs run; the real ones when not set (tests answer them).
    std::function<bool(database::TfrmCreateTable&)> runCreateTable;
    std::function<int(QDialog&)> runDialog;
};

// A fixed-list drop-down that refills its list each time it opens.
class AuditTrailTableBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override;
};

// The Audit Trail page of the ASP tab's general options (tsAuditTrail): log files in a folder
// under the application root or records in a database table, and login/logout tracking; the
// audit-trail table can be created in the project's database and its fields mapped to its
// columns. Every value is written to the project at once.
class AuditTrailPage : public QWidget
{
    Q_OBJECT

public:
    explicit AuditTrailPage(QWidget* parent = nullptr);

    void SetServices(AuditTrailServices services) { m_services = std::move(services); }

    QLabel* lblAuditTrailFolder() const { return m_lblFolder; }
    QLineEdit* edAuditTrailFolder() const { return m_edFolder; }
    QLabel* lblAuditTrailFolderNote() const { return m_lblFolderNote; }
    QCheckBox* chkLogInOutAuditTrail() const { return m_chkLogInOut; }
    QCheckBox* chkAuditTrailToDb() const { return m_chkToDb; }
    AuditTrailTableBox* cbAuditTrailTable() const { return m_cbTable; }
    // The button of the table box: the field names of the audit-trail table.
    QToolButton* cbAuditTrailTableButton() const { return m_tableButton; }
    QPushButton* btnCreateAuditTrailTable() const { return m_btnCreate; }

    // Filling with the ASP tab: the folder first, then the switches and the table; last the
    // switch handler, which enables the controls and writes its value back.
    void FillFolder();
    void FillOptions();

    void edAuditTrailFolderChange();
    void edAuditTrailFolderExit();
    void edAuditTrailFolderMouseMove();
    void chkLogInOutAuditTrailChange();
    void chkAuditTrailToDbChange();
    void cbAuditTrailTableDropDown();
    void cbAuditTrailTableChange();
    void cbAuditTrailTableButtonClick();
    void btnCreateAuditTrailTableClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BVPProjectPtr project() const;
    // Shows a table name in the box, adding it to the list when the list does not hold it.
    void SetTableText(const QString& name);

    AuditTrailServices m_services;
    QLabel* m_lblFolder;
    QLineEdit* m_edFolder;
    QLabel* m_lblFolderNote;
    QCheckBox* m_chkLogInOut;
    QCheckBox* m_chkToDb;
    AuditTrailTableBox* m_cbTable;
    QToolButton* m_tableButton;
    QPushButton* m_btnCreate;
};

} // namespace brimvale::appearance
