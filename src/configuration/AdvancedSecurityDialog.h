#pragma once

#include "configuration/SecurityContext.h"
#include "configuration/TableSecurity.h"

#include <QDialog>
#include <QIcon>

#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::platform
{
class PropertyGrid;
class PropertyGridRow;
} // namespace brimvale::platform

namespace brimvale::configuration
{

class DynamicUserLevelsPage;
struct ClosingCheckInput;

// The Advanced Security dialog: user ID fields, user levels with their permissions per object,
// dynamic user level tables and the login options. The security page fills it, runs Execute
// and stores the values back; on OK the dialog itself writes the user ID settings and the
// user-level field's lookup.
class TfrmAdvSecu : public QDialog
{
    Q_OBJECT

public:
    // The project's user table must be chosen before: creation fills the field drop-downs.
    explicit TfrmAdvSecu(SecurityContext context, QWidget* parent = nullptr);
    ~TfrmAdvSecu() override;

    QString DefaultUserLevels() const { return m_defaultUserLevels.SecurityAsString(); }
    void SetDefaultUserLevels(const QString& text);
    // Brings every list into line with the tree's levels first.
    TableSecurityList& UserLevels();
    void SetUserLevels(TableSecurityList list) { m_userLevels = std::move(list); }
    AnonymousList& AnonymousUser() { return m_anonymousUser; }

    QString UserIDField() const;
    void SetUserIDField(const QString& name);
    QString ParentUserIDField() const;
    void SetParentUserIDField(const QString& name);
    QString UserLevelField() const;
    void SetUserLevelField(const QString& name);
    QString RelatedProject() const { return m_relatedProject; }
    void SetRelatedProject(const QString& path) { m_relatedProject = path; }

    // Shows the dialog; true when it closed with OK, after the write-back.
    bool Execute();
    // Runs the dialog modally; tests answer in its place. Empty: QDialog::exec.
    void SetRunner(std::function<int(TfrmAdvSecu&)> runner) { m_runner = std::move(runner); }

    // The show step (once per run): tree, user ID grid, inner page.
    void PrepareShow();

    // Components.
    QTreeWidget* TreeView1() const { return m_tree; }
    QTabWidget* PageControl() const { return m_pageControl; }
    QTabWidget* pcUserLevels() const { return m_pcUserLevels; }
    QTableWidget* UserIDGrid() const { return m_userIdGrid; }
    QTableWidget* TableGrid() const { return m_tableGrid; }
    QComboBox* dxBarCbUserIDField() const { return m_cbUserId; }
    QComboBox* dxBarCbParentUserIDField() const { return m_cbParentUserId; }
    QComboBox* dxBarCbUserLevelField() const { return m_cbUserLevel; }
    QCheckBox* chkUseDynamicUserLevel() const;
    QComboBox* Combo(const QString& name) const; // the dynamic page's field boxes by name
    DynamicUserLevelsPage* DynamicPage() const { return m_dynamicPage; }
    platform::PropertyGrid* vgUserLoginOptions() const { return m_vgLogin; }
    platform::PropertyGridRow* LoginRow(const QString& name) const;
    QAction* AddUserLevelAction() const { return m_actAdd; }
    QAction* DeleteUserLevelAction() const { return m_actDelete; }

    // Tree nodes.
    QTreeWidgetItem* UserIdNode() const;
    QTreeWidgetItem* UserLevelsNode() const;
    QTreeWidgetItem* LoginOptionsNode() const;
    QTreeWidgetItem* LevelNode(const QString& name) const;
    // The level names from Default on, in tree order.
    QStringList LevelNames() const;
    QString SelectedLevel() const { return m_level; }

    // The User ID grid's cells of a row.
    QComboBox* UserIdFieldBox(int row) const;
    bool AllowViewAll(int row) const;
    void SetAllowViewAll(int row, bool on);

    // Commands.
    void AddUserLevel();
    void DeleteUserLevel();
    // Renames a custom level as the tree's editor does; false (old name kept) when refused.
    bool RenameLevel(QTreeWidgetItem* node, const QString& newName);
    // Moves a level node before another one from Default on (the tree's drag and drop).
    bool MoveLevel(QTreeWidgetItem* node, QTreeWidgetItem* before);
    // A left click on a cell of the permission grid.
    void TableGridCellClicked(int row, int column);
    // Select all / Unselect all of a check column's header.
    void SetColumnPermit(int column, bool on);
    // The permission grid's cell text: "0", the column's bit, or empty (Administrator).
    QString CellText(int row, int column) const;
    // The first drop-down that needs attention, or null when the user ID fields agree.
    QComboBox* CheckParentUserIDField();
    // The closing checks after the user ID drop-downs': true when the set-up may be accepted;
    // otherwise the message was shown on the control concerned.
    bool RunClosingChecks();
    // The "..." button of the registration page's fields.
    void edFieldsButtonClick();

    void done(int result) override;

    // The pictures of the dialog's image list, by index: the objects' (as the main tree shows
    // them) and the tree's own nodes.
    enum Images {
        ImageTable = 1,
        ImageView = 2,
        ImageCustomView = 3,
        ImageReport = 4,
        ImageUserId = 5,
        ImageLevel = 6,
        ImageUserLevels = 7,
        ImageLoginOptions = 10,
        ImageReportError = 11,
        ImageCustomFile = 13,
        ImageLinkTable = 14,
    };
    QIcon Image(int index) const;
    // The picture index of a project object by its kind; -1 for a name that is no object.
    int ObjectImage(const QString& name) const;

private:
    void BuildLayout();
    void FillFieldBoxes();
    void BuildTree();
    void TreeSelectionChanged();
    void FillUserIdGrid();
    void FillTableGrid();
    void SetCaption(const QString& page, const QString& level = {});
    void WriteBack();
    void UpdateDeleteEnabled();
    bool IsCustomLevel(const QTreeWidgetItem* node) const;
    bool IsLevelNode(const QTreeWidgetItem* node) const;
    void ReconcileLists();
    BVPTablePtr FindObject(const QString& name) const;
    int ObjectKind(const QString& name) const;
    void TableGridHeaderMenu(int column);
    ClosingCheckInput ClosingInput() const;
    void ShowOnLoginRow(const QString& row, const QString& message);

    SecurityContext m_context;
    TTableSecurity m_defaultUserLevels;
    TableSecurityList m_userLevels;
    AnonymousList m_anonymousUser;
    QString m_level;
    QString m_relatedProject;
    bool m_showing = false;
    bool m_renaming = false;
    std::function<int(TfrmAdvSecu&)> m_runner;

    QTreeWidget* m_tree = nullptr;
    QTabWidget* m_pageControl = nullptr;
    QTabWidget* m_pcUserLevels = nullptr;
    QWidget* m_tsUserID = nullptr;
    QWidget* m_tsUserLevels = nullptr;
    QWidget* m_tsUserLogin = nullptr;
    QWidget* m_tsStatic = nullptr;
    QWidget* m_tsDynamic = nullptr;
    QTableWidget* m_userIdGrid = nullptr;
    QTableWidget* m_tableGrid = nullptr;
    QComboBox* m_cbUserId = nullptr;
    QComboBox* m_cbParentUserId = nullptr;
    QComboBox* m_cbUserLevel = nullptr;
    DynamicUserLevelsPage* m_dynamicPage = nullptr;
    platform::PropertyGrid* m_vgLogin = nullptr;
    QAction* m_actAdd = nullptr;
    QAction* m_actDelete = nullptr;
    QDialogButtonBox* m_dlgBtns = nullptr;
};

// The names and captions of the login options rows, in grid order.
struct LoginOptionRow {
    const char* name;
    const char* caption;
    const char* category;
    int kind; // 0 check, 1 whole number, 2 field list, 3 read-only text, 4 text with a button
};
const std::vector<LoginOptionRow>& LoginOptionRows();

} // namespace brimvale::configuration
