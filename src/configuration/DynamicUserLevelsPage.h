#pragma once

#include "configuration/DynamicUserLevels.h"
#include "configuration/SecurityContext.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QToolButton;

namespace brimvale::configuration
{

class TfrmAdvSecu;

// The "Dynamic User Levels" page of the Advanced Security dialog: switches the levels and
// their permissions over to two tables of the project database, names the tables and their
// fields, creates them from the SQL definitions and copies the static levels into them.
class DynamicUserLevelsPage : public QWidget
{
    Q_OBJECT

public:
    DynamicUserLevelsPage(const SecurityContext& context, TfrmAdvSecu& dialog,
                          QWidget* parent = nullptr);

    QCheckBox* chkUseDynamicUserLevel() const { return m_chkUseDynamicUserLevel; }
    QComboBox* Combo(const QString& name) const;
    QPushButton* btnCreateTables() const { return m_btnCreateTables; }
    QPushButton* btnMigrate() const { return m_btnMigrate; }
    QToolButton* cbTableNameFldButton() const { return m_tableNameButton; }

    // The seven edits' texts.
    DynamicLevelNames Names() const;
    void SetNames(const DynamicLevelNames& names);

    // The show step: "&Create tables" is hidden for a database of no known kind; the controls
    // follow the check box.
    void PrepareShow();
    // The buttons' enabling (after every change of the box or an edit).
    void UpdateButtons();

    // Handlers.
    void chkUseDynamicUserLevelClick();
    void ComboDropDown(const QString& name);
    void btnCreateTablesClick();
    void btnMigrateClick();
    // "Select Tables for Permission Setup Page": which objects of the project, and of the
    // related report project, appear on the report product's permission setup page.
    void cbTableNameFldButtonClick();

private:
    void FollowCheckBox();
    BVPTablePtr FindObject(const QString& name) const;

    const SecurityContext& m_context;
    TfrmAdvSecu& m_dialog;
    QCheckBox* m_chkUseDynamicUserLevel;
    QGroupBox* m_gbLevelTable;
    QGroupBox* m_gbPermissionTable;
    std::vector<QComboBox*> m_boxes;
    QToolButton* m_tableNameButton;
    QPushButton* m_btnCreateTables;
    QPushButton* m_btnMigrate;
};

} // namespace brimvale::configuration
