/*
 * Runs the dialog in which the user ID fields, the permissions of user levels and the login
 * options are set. The tree on the left chooses the page, and its level nodes are also the master
 * list of level names and their order. Edits to permissions go into the dialog's own lists: one
 * mask per object for anonymous users, one list of levels per object for the others, and a default
 * list from which the tree is built. Execute prepares the pages, runs the dialog and calls
 * WriteBack only on OK, after done() has made its checks. m_level holds the name of the level on
 * show and is empty on the other nodes, which turns off editing in the permission grid.
 */
#include "configuration/AdvancedSecurityDialog.h"

#include "configuration/DynamicUserLevelsPage.h"
#include "configuration/TableRules.h"
#include "configuration/UserLevelDialog.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/gui/DialogButtons.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/PropertyGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::configuration
{

namespace
{

// Holds the accepted name of a level node. The node's text may already differ after an edit in
// place, so comparing the two shows a rename, and lookups in the permission lists go by this
// value.
constexpr int NameRole = Qt::UserRole + 1;

// The check columns of the permission grid: caption, object name and bit.
struct PermitColumn {
    const char* name;
    const char* caption;
    int bit;
};
// The order here is the order of the grid's columns, shifted by one because column 0 holds the
// object's name. The loops over columns 1 to 6 and the grid's width of seven rely on there being
// six entries.
constexpr PermitColumn PermitColumns[] = {
    {"TableAddColumn", "Add/Copy", Permit::Add},     {"TableDelColumn", "Delete", Permit::Delete},
    {"TableEditColumn", "Edit", Permit::Edit},       {"TableListColumn", "List", Permit::List},
    {"TableSearchColumn", "Search", Permit::Search}, {"TableViewColumn", "View", Permit::View}};

// Gives 0 for the name column and for anything outside the grid, such as the -1 a header returns
// for a point beyond its columns. Callers take 0 as "not a permission column" and do nothing.
int ColumnBit(int column)
{
    return column >= 1 && column <= 6 ? PermitColumns[column - 1].bit : 0;
}

// The level tree: a level node dropped on another level node goes before it.
class LevelTree : public QTreeWidget
{
public:
    explicit LevelTree(TfrmAdvSecu& dialog) : m_dialog(dialog) {}

protected:
    // The base class is not called, as MoveLevel moves the node itself. Setting the action to
    // IgnoreAction keeps Qt from removing the dragged row afterwards, as it would after a move. A
    // drop on empty space gives a null target, which MoveLevel refuses.
    void dropEvent(QDropEvent* event) override
    {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        QTreeWidgetItem* dragged = currentItem();
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        platform::Guarded([&] { m_dialog.MoveLevel(dragged, target); })();
    }

private:
    TfrmAdvSecu& m_dialog;
};

} // namespace

// The names are the keys LoginRow looks rows up by, so they must stay unique and in step with its
// callers. BuildLayout turns the last number into the row's editor: 0 is a check box, 1 text, 2 a
// fixed list and 4 text with a button. Rows appear in this order within their category.
const std::vector<LoginOptionRow>& LoginOptionRows()
{
    static const std::vector<LoginOptionRow> rows = {
        {"chkCheckLoginRetry", "Track failed attempts", "Login", 0},
        {"edMaxLoginRetry", "Maximum failed attempts", "Login", 1},
        {"edTimeWindow", "Failed attempts window (minutes)", "Login", 1},
        {"chkNoConcurrentLogin", "Disallow concurrent login", "Login", 0},
        {"edConcurrentUserSessionCount", "Maximum concurrent user session count", "Login", 1},
        {"edConcurrentUserTimeout", "Login status timeout (minutes)", "Login", 1},
        {"chkLoginPageCaptcha", "CAPTCHA (requires extension)", "Login", 0},
        {"chkMd5", "Hashed password", "Password", 0},
        {"chkCaseSensitive", "Case-sensitive password", "Password", 0},
        {"chkPwdExpiry", "Enable password expiry", "Password", 0},
        {"edPwdExpiryDays", "Password expiry time (days)", "Password", 1},
        {"chkRegPage", "Enabled", "User Registration Page", 0},
        {"edFields", "Fields", "User Registration Page", 4},
        {"chkRegPageConfirm", "Confirm before submit", "User Registration Page", 0},
        {"chkRegPageEmail", "Send registration email", "User Registration Page", 0},
        {"chkRegPageActivate", "Requires activation", "User Registration Page", 0},
        {"chkLoginAfterRegister", "Auto login after registration/activation",
         "User Registration Page", 0},
        {"chkRegPageCaptcha", "CAPTCHA (requires extension)", "User Registration Page", 0},
        {"chkChgPwdPage", "Enabled", "Change Password Page", 0},
        {"chkChgPwdEmail", "Send email", "Change Password Page", 0},
        {"chkChangePwdCaptcha", "CAPTCHA (requires extension)", "Change Password Page", 0},
        {"chkPwdRecoveryPage", "Enabled", "Password Recovery Page", 0},
        {"chkForgotPwdCaptcha", "CAPTCHA (requires extension)", "Password Recovery Page", 0},
        {"cbEmailField", "Email field", "User Table Fields", 2},
        {"cbActivatedField", "Activated field", "User Table Fields", 2},
        {"cbProfileField", "Profile field (memo)", "User Table Fields", 2},
        {"ResetConcurrentUser", "Reset concurrent user session count",
         "User Table List Page Options", 0},
        {"ResetLoginRetry", "Reset login failed attempts", "User Table List Page Options", 0},
        {"SetPasswordExpired", "Set password expired", "User Table List Page Options", 0},
        {"ResendRegisterEmail", "Resend registration email", "User Table List Page Options", 0},
    };
    return rows;
}

// The layout comes first because FillFieldBoxes fills the boxes and login rows it creates. Both
// read m_context, which the initialiser list has already moved into place.
TfrmAdvSecu::TfrmAdvSecu(SecurityContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context))
{
    setObjectName("frmAdvSecu");
    setWindowTitle(tr("Advanced Security"));
    setMinimumSize(301, 201);
    resize(632, 631);
    BuildLayout();
    FillFieldBoxes();
}

TfrmAdvSecu::~TfrmAdvSecu() = default;

void TfrmAdvSecu::BuildLayout()
{
    auto* tree = new LevelTree(*this);
    m_tree = tree;
    m_tree->setParent(this);
    m_tree->setObjectName("TreeView1");
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    // These triggers work just on nodes that carry the editable flag, which BuildTree and
    // AddUserLevel hand out; the fixed nodes ignore them.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);

    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName("PageControl");
    // The tree takes the place of the tabs: TreeSelectionChanged picks the page, so the user
    // cannot reach a page that does not fit the selected node.
    m_pageControl->tabBar()->hide();

    // User ID page.
    m_tsUserID = new QWidget;
    m_tsUserID->setObjectName("tsUserID");
    auto* idBar = new QToolBar(m_tsUserID);
    m_cbUserId = new QComboBox(idBar);
    m_cbUserId->setObjectName("dxBarCbUserIDField");
    m_cbParentUserId = new QComboBox(idBar);
    m_cbParentUserId->setObjectName("dxBarCbParentUserIDField");
    idBar->addWidget(new QLabel(tr("User ID Field "), idBar));
    idBar->addWidget(m_cbUserId);
    idBar->addWidget(new QLabel(tr(" Parent User ID Field "), idBar));
    idBar->addWidget(m_cbParentUserId);
    m_userIdGrid = new QTableWidget(0, 3, m_tsUserID);
    m_userIdGrid->setObjectName("UserIDGrid");
    m_userIdGrid->setHorizontalHeaderLabels(
        {tr("Table"), tr("User ID Field"), tr("Allow View All")});
    m_userIdGrid->verticalHeader()->hide();
    auto* idLayout = new QVBoxLayout(m_tsUserID);
    idLayout->addWidget(idBar);
    idLayout->addWidget(m_userIdGrid);

    // User Levels page.
    m_tsUserLevels = new QWidget;
    m_tsUserLevels->setObjectName("tsUserLevels");
    auto* levelBar = new QToolBar(m_tsUserLevels);
    m_cbUserLevel = new QComboBox(levelBar);
    m_cbUserLevel->setObjectName("dxBarCbUserLevelField");
    levelBar->addWidget(new QLabel(tr("User Level Field (Integer) "), levelBar));
    levelBar->addWidget(m_cbUserLevel);
    m_pcUserLevels = new QTabWidget(m_tsUserLevels);
    m_pcUserLevels->setObjectName("pcUserLevels");
    m_tsStatic = new QWidget;
    m_tsStatic->setObjectName("tsStaticUserLevels");
    auto* staticBar = new QToolBar(m_tsStatic);
    m_actAdd = staticBar->addAction(tr("Add user level"));
    m_actAdd->setObjectName("dxBarBtnAddUserLevel");
    m_actDelete = staticBar->addAction(tr("Delete user level"));
    m_actDelete->setObjectName("dxBarBtnDeleteUserLevel");
    m_tableGrid = new QTableWidget(0, 7, m_tsStatic);
    m_tableGrid->setObjectName("TableGrid");
    QStringList captions{tr("Table")};
    for (const PermitColumn& column : PermitColumns)
        captions << tr(column.caption);
    m_tableGrid->setHorizontalHeaderLabels(captions);
    // Permissions change through cellClicked alone, which keeps the cell, the mask and the lists
    // in step.
    m_tableGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableGrid->verticalHeader()->hide();
    m_tableGrid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* staticLayout = new QVBoxLayout(m_tsStatic);
    staticLayout->addWidget(staticBar);
    staticLayout->addWidget(new QLabel(tr("Permissions"), m_tsStatic));
    staticLayout->addWidget(m_tableGrid);
    m_dynamicPage = new DynamicUserLevelsPage(m_context, *this);
    m_tsDynamic = m_dynamicPage;
    m_pcUserLevels->addTab(m_tsStatic, tr("Static User Levels"));
    m_pcUserLevels->addTab(m_tsDynamic, tr("Dynamic User Levels"));
    auto* levelsLayout = new QVBoxLayout(m_tsUserLevels);
    levelsLayout->addWidget(levelBar);
    levelsLayout->addWidget(m_pcUserLevels);

    // User Login Options page.
    m_tsUserLogin = new QWidget;
    m_tsUserLogin->setObjectName("tsUserLogin");
    m_vgLogin = new platform::PropertyGrid(m_tsUserLogin);
    m_vgLogin->setObjectName("vgUserLoginOptions");
    QMap<QString, platform::PropertyGridRow*> categories;
    for (const LoginOptionRow& def : LoginOptionRows()) {
        const QString category = QString::fromLatin1(def.category);
        // A category is created when its name first turns up, and later rows with that name join
        // it. "User Table Fields" gets the object name "catUserTableFields".
        if (!categories.contains(category))
            categories[category] =
                m_vgLogin->AddCategory("cat" + QString(category).remove(u' '), tr(def.category));
        const platform::PropertyKind kind = def.kind == 0   ? platform::PropertyKind::Check
                                            : def.kind == 1 ? platform::PropertyKind::Text
                                            : def.kind == 2 ? platform::PropertyKind::FixedList
                                            : def.kind == 4 ? platform::PropertyKind::ButtonText
                                                            : platform::PropertyKind::ReadOnlyText;
        platform::PropertyGridRow* row = m_vgLogin->AddRow(categories[category], def.name, kind,
                                                           tr(def.caption), def.kind == 4 ? 1 : 0);
        // The text of such a row changes through its button, not by typing.
        if (def.kind == 4)
            row->SetReadOnly(true);
    }
    auto* loginLayout = new QVBoxLayout(m_tsUserLogin);
    loginLayout->addWidget(m_vgLogin);

    m_pageControl->addTab(m_tsUserID, tr("User ID"));
    m_pageControl->addTab(m_tsUserLevels, tr("User Levels"));
    m_pageControl->addTab(m_tsUserLogin, tr("User Login Options"));

    m_dlgBtns = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_dlgBtns->setObjectName("DlgBtns");
    m_dlgBtns->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    m_dlgBtns->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    m_dlgBtns->button(QDialogButtonBox::Help)->setObjectName("btnHelp");
    // QDialog::accept ends in the virtual done(), so OK passes through the checks there before the
    // dialog can close.
    connect(m_dlgBtns, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_dlgBtns, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_dlgBtns, &QDialogButtonBox::helpRequested, this, platform::Guarded([this] {
                if (m_context.openHelp)
                    m_context.openHelp(QStringLiteral("securitysetup.htm"));
            }));
    // Enter ends a cell edit in the grids and never closes the dialog.
    platform::KeepEnterForCellEdits(*this);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_pageControl);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({160, 470});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addWidget(m_dlgBtns);

    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            platform::Guarded([this] { TreeSelectionChanged(); }));
    // The signal comes for any change to a node, such as a new icon or flag, and not just for
    // edited text. Comparing with the accepted name filters those out, and m_renaming holds back
    // the changes RenameLevel makes itself, which would otherwise call it again.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (m_renaming || !IsCustomLevel(item))
            return;
        const QString old = item->data(0, NameRole).toString();
        if (item->text(0) != old)
            platform::Guarded([&] { RenameLevel(item, item->text(0)); })();
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right click first makes the node under the pointer current, since both the enabling of
        // the delete entry and DeleteUserLevel go by the current node. On empty space the
        // selection stays as it was.
        if (QTreeWidgetItem* item = m_tree->itemAt(pos))
            m_tree->setCurrentItem(item);
        QMenu menu;
        QAction* add = menu.addAction(tr("&Add user level"));
        QAction* del = menu.addAction(tr("&Delete user level"));
        del->setEnabled(IsCustomLevel(m_tree->currentItem()));
        // The result is null when the menu is dismissed, and then neither branch runs.
        QAction* chosen = menu.exec(m_tree->viewport()->mapToGlobal(pos));
        if (chosen == add)
            platform::Guarded([this] { AddUserLevel(); })();
        else if (chosen == del)
            platform::Guarded([this] { DeleteUserLevel(); })();
    });
    connect(m_actAdd, &QAction::triggered, this, platform::Guarded([this] { AddUserLevel(); }));
    connect(m_actDelete, &QAction::triggered, this,
            platform::Guarded([this] { DeleteUserLevel(); }));
    connect(m_tableGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        platform::Guarded([&] { TableGridCellClicked(row, column); })();
    });
    connect(m_tableGrid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                TableGridHeaderMenu(m_tableGrid->horizontalHeader()->logicalIndexAt(pos));
            });
    connect(m_cbParentUserId, &QComboBox::currentIndexChanged, this, platform::Guarded([this] {
                // Filling the boxes and setting their fields before the dialog is prepared also
                // fires this signal; without the test it would raise warnings before the user has
                // done anything.
                if (!m_showing)
                    return;
                if (QComboBox* box = CheckParentUserIDField())
                    box->setFocus();
            }));
    connect(m_vgLogin, &platform::PropertyGrid::ButtonClicked, this,
            [this](platform::PropertyGridRow* row, int) {
                if (row && row->objectName() == u"edFields")
                    platform::RunGuarded([this] { edFieldsButtonClick(); });
            });
}

// Loads the security table's fields into the three toolbar boxes and the three field rows of the
// login page. Without an engine or project the table name is empty, and where no fields come back
// a single blank entry stands in, so that index 0 exists and can mean "no field".
void TfrmAdvSecu::FillFieldBoxes()
{
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const QString userTable = project ? project->SecurityTable() : QString();
    auto fill = [&](QComboBox* box, SecurityFieldKind kind) {
        SecurityFieldList list;
        if (m_context.fields)
            list = m_context.fields(userTable, kind);
        if (list.names.isEmpty()) {
            list.names << QString();
            list.types << 0;
        }
        box->clear();
        // The first entry of the list is shown as "(Disabled)" whatever it holds, so the provider
        // must put its blank entry there. The field's type travels as item data for
        // CheckParentUserIDField to compare; a missing type counts as 0.
        for (qsizetype i = 0; i < list.names.size(); ++i)
            box->addItem(i == 0 ? tr("(Disabled)") : list.names.at(i),
                         i < list.types.size() ? list.types.at(i) : 0);
    };
    fill(m_cbUserId, SecurityFieldKind::All);
    fill(m_cbParentUserId, SecurityFieldKind::All);
    fill(m_cbUserLevel, SecurityFieldKind::UpdatableNumeric);
    // These rows take the names unchanged, so their first entry stays blank and does not read
    // "(Disabled)".
    for (const char* name : {"cbEmailField", "cbActivatedField", "cbProfileField"}) {
        SecurityFieldList list;
        if (m_context.fields)
            list = m_context.fields(userTable, QString(name) == "cbProfileField"
                                                   ? SecurityFieldKind::UpdatableMemo
                                                   : SecurityFieldKind::UpdatableValue);
        LoginRow(name)->SetItems(list.names.isEmpty() ? QStringList{QString()} : list.names);
    }
}

namespace
{

// Covers both the "(Disabled)" entry at 0 and the -1 of a box without a selection, so the caption
// can never be taken for a field name.
QString BoxField(const QComboBox* box)
{
    return box->currentIndex() <= 0 ? QString() : box->currentText();
}

// The search starts at 1 so that a field called like the disabled caption cannot match it. A name
// that is not in the box, or is empty, selects "(Disabled)"; reading the box back then gives empty
// text. The comparison is case-sensitive and the first match wins.
void SelectField(QComboBox* box, const QString& name)
{
    int index = 0;
    for (int i = 1; i < box->count(); ++i) {
        if (box->itemText(i) == name) {
            index = i;
            break;
        }
    }
    box->setCurrentIndex(box->count() > 0 ? index : -1);
}

} // namespace

QString TfrmAdvSecu::UserIDField() const
{
    return BoxField(m_cbUserId);
}

void TfrmAdvSecu::SetUserIDField(const QString& name)
{
    SelectField(m_cbUserId, name);
}

QString TfrmAdvSecu::ParentUserIDField() const
{
    return BoxField(m_cbParentUserId);
}

void TfrmAdvSecu::SetParentUserIDField(const QString& name)
{
    SelectField(m_cbParentUserId, name);
}

QString TfrmAdvSecu::UserLevelField() const
{
    return BoxField(m_cbUserLevel);
}

void TfrmAdvSecu::SetUserLevelField(const QString& name)
{
    SelectField(m_cbUserLevel, name);
}

// Must be set before the dialog is prepared, because BuildTree makes the level nodes from this
// list.
void TfrmAdvSecu::SetDefaultUserLevels(const QString& text)
{
    m_defaultUserLevels.SetSecurityAsString(text);
}

QComboBox* TfrmAdvSecu::Combo(const QString& name) const
{
    return m_dynamicPage->Combo(name);
}

QCheckBox* TfrmAdvSecu::chkUseDynamicUserLevel() const
{
    return m_dynamicPage->chkUseDynamicUserLevel();
}

platform::PropertyGridRow* TfrmAdvSecu::LoginRow(const QString& name) const
{
    return m_vgLogin->Row(name);
}

// This and the next two accessors go by position, so they depend on the order in which BuildTree
// adds the top nodes. They return null while the tree is empty.
QTreeWidgetItem* TfrmAdvSecu::UserIdNode() const
{
    return m_tree->topLevelItem(0);
}

QTreeWidgetItem* TfrmAdvSecu::UserLevelsNode() const
{
    return m_tree->topLevelItem(1);
}

QTreeWidgetItem* TfrmAdvSecu::LoginOptionsNode() const
{
    return m_tree->topLevelItem(2);
}

// Searches by the visible text and includes the two fixed nodes, anonymous and administrator.
// Gives null when no node matches or the tree is not built yet.
QTreeWidgetItem* TfrmAdvSecu::LevelNode(const QString& name) const
{
    QTreeWidgetItem* levels = UserLevelsNode();
    for (int i = 0; levels && i < levels->childCount(); ++i) {
        if (levels->child(i)->text(0) == name)
            return levels->child(i);
    }
    return nullptr;
}

// Starts at child 2, after the fixed anonymous and administrator nodes. It reads the accepted
// names, so a text still waiting for RenameLevel's verdict does not get in. The result is in tree
// order and is empty before BuildTree has run.
QStringList TfrmAdvSecu::LevelNames() const
{
    QStringList names;
    QTreeWidgetItem* levels = UserLevelsNode();
    for (int i = 2; levels && i < levels->childCount(); ++i)
        names << levels->child(i)->data(0, NameRole).toString();
    return names;
}

// True for the nodes from child 2 on, the ones that may be dragged or serve as a drop target. The
// const_cast is there because indexOfChild takes a non-const pointer; the node is not changed.
bool TfrmAdvSecu::IsLevelNode(const QTreeWidgetItem* node) const
{
    return node && node->parent() == UserLevelsNode() &&
           node->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(node)) >= 2;
}

// One place stricter than IsLevelNode: the level at child 2 can be moved but not renamed or
// deleted. The node's present position decides, not its name.
bool TfrmAdvSecu::IsCustomLevel(const QTreeWidgetItem* node) const
{
    return node && node->parent() == UserLevelsNode() &&
           node->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(node)) >= 3;
}

// A runner, if set, stands in for exec() and its result is treated the same way. With any result
// but Accepted, WriteBack is not called and the engine's objects do not receive the edits.
bool TfrmAdvSecu::Execute()
{
    PrepareShow();
    const int result = m_runner ? m_runner(*this) : exec();
    if (result != QDialog::Accepted)
        return false;
    WriteBack();
    return true;
}

// Does nothing while m_showing is set, so a repeated call does not rebuild the tree over the
// user's edits. The tree must be built before a node can be selected. TreeSelectionChanged is
// called directly as well, because setCurrentItem sends no signal if the node is current already.
// The flag is set last so that changes to the parent field box during preparation raise no
// warnings.
void TfrmAdvSecu::PrepareShow()
{
    if (m_showing)
        return;
    BuildTree();
    FillUserIdGrid();
    m_pcUserLevels->setCurrentWidget(chkUseDynamicUserLevel()->isChecked() ? m_tsDynamic
                                                                           : m_tsStatic);
    m_dynamicPage->PrepareShow();
    m_tree->setCurrentItem(UserIdNode());
    TreeSelectionChanged();
    m_showing = true;
}

QIcon TfrmAdvSecu::Image(int index) const
{
    // The objects' pictures are the main window's; the tree's own come from the style.
    const std::function<QIcon(int)>& images = m_context.tables.images;
    auto mainImage = [&images](int image) { return images ? images(image) : QIcon(); };
    const QStyle* s = style();
    switch (index) {
    case ImageTable:
        return mainImage(20);
    case ImageView:
        return mainImage(27);
    case ImageCustomView:
        return mainImage(71);
    case ImageReport:
        return mainImage(69);
    case ImageReportError:
        return mainImage(78);
    case ImageCustomFile:
        return mainImage(120);
    case ImageLinkTable:
        return mainImage(122);
    case ImageUserId:
        return s->standardIcon(QStyle::SP_FileDialogInfoView);
    case ImageLevel:
        return s->standardIcon(QStyle::SP_FileDialogListView);
    case ImageUserLevels:
        return s->standardIcon(QStyle::SP_DirIcon);
    case ImageLoginOptions:
        return s->standardIcon(QStyle::SP_DialogApplyButton);
    default:
        return QIcon();
    }
}

// The kind chooses the picture, and kind 4 needs the engine's object to tell its three cases
// apart. The custom test comes before the error test, so a custom file in error keeps the custom
// file picture. A report the engine cannot find gets the plain report picture.
int TfrmAdvSecu::ObjectImage(const QString& name) const
{
    switch (ObjectKind(name)) {
    case 1:
        return ImageTable;
    case 2:
        return ImageView;
    case 3:
        return ImageCustomView;
    case 4: {
        // Custom files are reports to the engine; a report in error shows its own picture.
        const BVPTablePtr report = FindObject(name);
        if (report && report->TblCustomType() == QLatin1String("custom"))
            return ImageCustomFile;
        return report && !report->TblError().isEmpty() ? ImageReportError : ImageReport;
    }
    case 5:
        return ImageCustomFile;
    case 6:
        return ImageLinkTable;
    default:
        return -1;
    }
}

// Signals are blocked because clearing and filling the tree would otherwise run the selection and
// rename handlers on a half-built tree. The caller therefore has to select a node and refresh the
// page afterwards, as PrepareShow does.
void TfrmAdvSecu::BuildTree()
{
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    auto* userId = new QTreeWidgetItem(m_tree, {tr("User ID")});
    auto* levels = new QTreeWidgetItem(m_tree, {tr("User Levels")});
    auto* login = new QTreeWidgetItem(m_tree, {tr("User Login Options")});
    userId->setIcon(0, Image(ImageUserId));
    levels->setIcon(0, Image(ImageUserLevels));
    login->setIcon(0, Image(ImageLoginOptions));
    userId->setFlags(userId->flags() & ~Qt::ItemIsDragEnabled);
    auto addLevel = [&](const QString& name, bool custom) {
        auto* node = new QTreeWidgetItem(levels, {name});
        node->setIcon(0, Image(ImageLevel));
        node->setData(0, NameRole, name);
        Qt::ItemFlags flags = node->flags();
        if (custom)
            flags |= Qt::ItemIsEditable;
        node->setFlags(flags);
        return node;
    };
    // Plain flags replace the default ones, so these two nodes can be neither dragged, dropped on
    // nor renamed.
    addLevel(AnonymousLevelName(), false)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    addLevel(AdministratorLevelName(), false)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (!m_defaultUserLevels.SecurityAsString().isEmpty()) {
        // The normalised list is stored back, so the nodes and the default list begin with the
        // same names in the same order. Its first level gets no editable flag. With an empty list
        // the tree has just the two fixed nodes and LevelNames is empty.
        const LevelPermitList list = NormaliseLevelList(m_defaultUserLevels.SecurityAsStringList());
        m_defaultUserLevels.SetSecurityAsStringList(list);
        for (size_t i = 0; i < list.size(); ++i)
            addLevel(list[i].name, i > 0);
    }
    m_tree->expandAll();
}

// For the level "Sales" on the page "User Levels" the title reads "Advanced Security - User Levels
// (Sales)"; without a level the brackets are left out.
void TfrmAdvSecu::SetCaption(const QString& page, const QString& level)
{
    setWindowTitle(level.isEmpty()
                       ? QStringLiteral("%1 - %2").arg(tr("Advanced Security"), page)
                       : QStringLiteral("%1 - %2 (%3)").arg(tr("Advanced Security"), page, level));
}

void TfrmAdvSecu::UpdateDeleteEnabled()
{
    m_actDelete->setEnabled(IsCustomLevel(m_tree->currentItem()));
}

// Clears m_level before anything else, so that a node without a level leaves the permission grid
// inert: its click and header handlers stop when m_level is empty. A level node sets m_level
// before FillTableGrid, which reads it to choose the masks. The "User Levels" node shows the same
// page but does not refill the grid.
void TfrmAdvSecu::TreeSelectionChanged()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    UpdateDeleteEnabled();
    m_level.clear();
    if (!node)
        return;
    if (node == UserIdNode()) {
        m_pageControl->setCurrentWidget(m_tsUserID);
        SetCaption(tr("User ID"));
    } else if (node == LoginOptionsNode()) {
        m_pageControl->setCurrentWidget(m_tsUserLogin);
        SetCaption(tr("User Login Options"));
    } else if (node == UserLevelsNode()) {
        m_pageControl->setCurrentWidget(m_tsUserLevels);
        SetCaption(tr("User Levels"));
    } else {
        m_pageControl->setCurrentWidget(m_tsUserLevels);
        m_level = node->data(0, NameRole).toString();
        SetCaption(tr("User Levels"), m_level);
        FillTableGrid();
    }
}

// Null without an engine, project or database, so callers need to test the result before use.
BVPTablePtr TfrmAdvSecu::FindObject(const QString& name) const
{
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project || !project->Database())
        return nullptr;
    return project->Database()->Tables()->Find(name);
}

int TfrmAdvSecu::ObjectKind(const QString& name) const
{
    return m_context.tables.objectKind ? m_context.tables.objectKind(name) : 0;
}

// Lists the loaded objects by kind, 1 to 6, keeping the given order within a kind. Each row gets a
// box in column 1 and a check item in column 2, on which UserIdFieldBox, AllowViewAll and
// WriteBack rely.
void TfrmAdvSecu::FillUserIdGrid()
{
    ContextBookmark bookmark(m_context.tables);
    m_userIdGrid->setRowCount(0);
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project)
        return;
    const QString userTable = project->SecurityTable();
    std::vector<std::pair<QString, int>> objects;
    if (m_context.loadedObjects)
        objects = m_context.loadedObjects();
    for (int kind = 1; kind <= 6; ++kind) {
        for (const auto& [name, objectKind] : objects) {
            // The security table has no row here, since its field is chosen in the toolbar box and
            // WriteBack stores it from there. The name is compared without regard to case.
            if (objectKind != kind || name.compare(userTable, Qt::CaseInsensitive) == 0)
                continue;
            const BVPTablePtr table = FindObject(name);
            if (!table || (table->TblType() == "REPORT" && table->TblCustomType() == "custom"))
                continue;
            const int row = m_userIdGrid->rowCount();
            m_userIdGrid->insertRow(row);
            auto* nameItem = new QTableWidgetItem(Image(ObjectImage(name)), name);
            nameItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_userIdGrid->setItem(row, 0, nameItem);
            auto* box = new QComboBox;
            SecurityFieldList list;
            if (m_context.fields)
                list = m_context.fields(name, SecurityFieldKind::All);
            if (list.names.isEmpty())
                list.names << QString();
            box->addItems(list.names);
            const int index = box->findText(table->TblUserIDFld());
            // A stored field that the list does not offer is added to the box. Without it the box
            // would show its first entry, and OK would overwrite the stored field with that.
            if (index < 0 && !table->TblUserIDFld().isEmpty())
                box->addItem(table->TblUserIDFld());
            box->setCurrentIndex(std::max(0, box->findText(table->TblUserIDFld())));
            m_userIdGrid->setCellWidget(row, 1, box);
            auto* allow = new QTableWidgetItem;
            // This check box is flipped by the user directly, unlike the ones in the permission
            // grid, which change through a click handler.
            allow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            allow->setCheckState(table->TblAllowViewAll() >= 1 ? Qt::Checked : Qt::Unchecked);
            m_userIdGrid->setItem(row, 2, allow);
        }
    }
    m_userIdGrid->resizeColumnsToContents();
}

QComboBox* TfrmAdvSecu::UserIdFieldBox(int row) const
{
    return qobject_cast<QComboBox*>(m_userIdGrid->cellWidget(row, 1));
}

// The row must be one that FillUserIdGrid has made, as the item is used without a null test; the
// same holds for SetAllowViewAll.
bool TfrmAdvSecu::AllowViewAll(int row) const
{
    return m_userIdGrid->item(row, 2)->checkState() == Qt::Checked;
}

void TfrmAdvSecu::SetAllowViewAll(int row, bool on)
{
    m_userIdGrid->item(row, 2)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Rebuilds the grid for m_level, grouped by object kind. The anonymous level takes its masks from
// m_anonymousUser, the administrator has no mask at all, and for other levels LevelPermission
// picks the mask out of the object's list. Objects whose kind is not 1 to 6 get no row.
void TfrmAdvSecu::FillTableGrid()
{
    m_tableGrid->setRowCount(0);
    const bool anonymous = m_level == AnonymousLevelName();
    const bool administrator = m_level == AdministratorLevelName();
    auto addRow = [&](const QString& name, std::optional<int> mask) {
        const int row = m_tableGrid->rowCount();
        m_tableGrid->insertRow(row);
        auto* nameItem = new QTableWidgetItem(Image(ObjectImage(name)), name);
        nameItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_tableGrid->setItem(row, 0, nameItem);
        for (int column = 1; column <= 6; ++column) {
            auto* item = new QTableWidgetItem;
            // The grid's click handler flips the cell; the box itself takes no clicks.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            const int bit = ColumnBit(column);
            // The cell keeps its state as text: the bit's number when granted, "0" when not, and
            // nothing for the administrator, which shows as a half-filled box. For a column with
            // bit 4, mask 6 gives "4" and a tick, while mask 3 gives "0".
            const QString text =
                !mask ? QString() : ((*mask & bit) ? QString::number(bit) : QStringLiteral("0"));
            item->setData(Qt::UserRole, text);
            item->setCheckState(text.isEmpty() ? Qt::PartiallyChecked
                                : text == u"0" ? Qt::Unchecked
                                               : Qt::Checked);
            m_tableGrid->setItem(row, column, item);
        }
    };
    for (int kind = 1; kind <= 6; ++kind) {
        if (anonymous) {
            for (const auto& [name, mask] : m_anonymousUser) {
                if (ObjectKind(name) == kind)
                    addRow(name, mask);
            }
            continue;
        }
        for (const auto& [name, security] : m_userLevels) {
            if (ObjectKind(name) != kind)
                continue;
            if (administrator)
                addRow(name, std::nullopt);
            else
                addRow(name, LevelPermission(security->SecurityAsStringList(), m_level));
        }
    }
    m_tableGrid->resizeColumnsToContents();
}

// Empty for a cell that does not exist and for the name column, which stores no state text.
QString TfrmAdvSecu::CellText(int row, int column) const
{
    const QTableWidgetItem* item = m_tableGrid->item(row, column);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// Flips one permission, then stores the row's new mask in the list that belongs to the shown
// level. The cell is changed first because the mask is read back from the cells. Clicks are
// ignored without a level or on the name column, and the administrator's are answered with a
// message.
void TfrmAdvSecu::TableGridCellClicked(int row, int column)
{
    if (m_level.isEmpty() || row < 0 || row >= m_tableGrid->rowCount())
        return;
    if (m_level == AdministratorLevelName()) {
        ShowInformation(tr("Administrator level cannot be edited."));
        return;
    }
    const int bit = ColumnBit(column);
    if (bit == 0)
        return;
    const QString name = m_tableGrid->item(row, 0)->text();
    {
        ContextBookmark bookmark(m_context.tables);
        const BVPTablePtr table = FindObject(name);
        // Custom files carry the type "REPORT" too, so the rule covers both. The test stands
        // before the flip, and a refused click leaves cell and mask as they were.
        if (table && table->TblType() == "REPORT" && bit != Permit::List) {
            ShowError(tr("Use the 'List' column only for Report or Custom File."));
            return;
        }
    }
    QTableWidgetItem* cell = m_tableGrid->item(row, column);
    const QString text =
        cell->data(Qt::UserRole).toString() != u"0" ? QStringLiteral("0") : QString::number(bit);
    cell->setData(Qt::UserRole, text);
    cell->setCheckState(text == u"0" ? Qt::Unchecked : Qt::Checked);
    // The mask is put together anew from the six cells: ticks in the columns with bits 1 and 8
    // give 9.
    int mask = 0;
    for (int c = 1; c <= 6; ++c) {
        if (CellText(row, c) != u"0" && !CellText(row, c).isEmpty())
            mask |= ColumnBit(c);
    }
    if (m_level == AnonymousLevelName()) {
        for (auto& [entry, permit] : m_anonymousUser) {
            if (entry == name)
                permit = mask;
        }
        return;
    }
    const QStringList levels = LevelNames();
    for (auto& [entry, security] : m_userLevels) {
        if (entry != name)
            continue;
        // The list goes through ReconcileLevels with the tree's current names before the entry is
        // looked up, since the mask is stored only where an entry is called m_level. The loop
        // changes a copy, so the list must be set back at the end.
        LevelPermitList list = ReconcileLevels(security->SecurityAsStringList(), levels);
        for (LevelPermit& level : list) {
            if (level.name == m_level)
                level.permit = mask;
        }
        security->SetSecurityAsStringList(list);
    }
}

// Sets or clears one bit for the shown level in every object's mask and leaves the other bits
// alone: with bit 2, mask 9 becomes 11 when switched on, and 11 becomes 9 when switched off. An
// object whose list has no entry for the level is passed over and its list is not written. The
// grid is filled again at the end because the masks changed behind it.
void TfrmAdvSecu::SetColumnPermit(int column, bool on)
{
    const int bit = ColumnBit(column);
    if (bit == 0 || m_level.isEmpty() || m_level == AdministratorLevelName())
        return;
    auto apply = [&](int mask) { return on ? (mask | bit) : (mask & ~bit); };
    if (m_level == AnonymousLevelName()) {
        for (auto& entry : m_anonymousUser)
            entry.second = apply(entry.second);
    } else {
        for (auto& [name, security] : m_userLevels) {
            LevelPermitList list = security->SecurityAsStringList();
            bool changed = false;
            for (LevelPermit& level : list) {
                if (level.name == m_level) {
                    level.permit = apply(level.permit);
                    changed = true;
                }
            }
            if (changed)
                security->SetSecurityAsStringList(list);
        }
    }
    FillTableGrid();
}

// The guard repeats SetColumnPermit's conditions so that no menu opens where a choice would have
// no effect. Dismissing the menu gives null, which must be told apart from "Unselect all", as both
// differ from the first entry.
void TfrmAdvSecu::TableGridHeaderMenu(int column)
{
    if (ColumnBit(column) == 0 || m_level.isEmpty() || m_level == AdministratorLevelName())
        return;
    QMenu menu;
    QAction* all = menu.addAction(tr("&Select all"));
    QAction* none = menu.addAction(tr("&Unselect all"));
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen)
        platform::Guarded([&] { SetColumnPermit(column, chosen == all); })();
    Q_UNUSED(none);
}

// Asks for the name and starting mask, then adds the level at the end of the tree, the default
// list and each object's list, so that the orders agree. Nothing happens without a dialog or when
// it is cancelled. The dialog receives the names already in the default list.
void TfrmAdvSecu::AddUserLevel()
{
    TfrmUserLevel* dialog = m_context.userLevelDialog ? m_context.userLevelDialog() : nullptr;
    if (!dialog)
        return;
    QStringList names;
    for (const LevelPermit& entry : m_defaultUserLevels.SecurityAsStringList())
        names << entry.name;
    dialog->UserLevels() = names;
    QString desc;
    int permit = 0;
    if (!dialog->Execute(desc, permit, true))
        return;
    const QString name = desc.trimmed();
    auto* node = new QTreeWidgetItem(UserLevelsNode(), {name});
    node->setIcon(0, Image(ImageLevel));
    node->setData(0, NameRole, name);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    auto append = [&](TTableSecurity& security) {
        LevelPermitList list = security.SecurityAsStringList();
        list.push_back({name, permit});
        security.SetSecurityAsStringList(list);
    };
    append(m_defaultUserLevels);
    for (auto& entry : m_userLevels)
        append(*entry.second);
    // Selected last, because this fills the grid from the lists, which must hold the new level by
    // then.
    m_tree->setCurrentItem(node);
}

// Takes the level out of the default list and each object's list, then out of the tree. The name
// is copied first, as it is stored in the node that is about to go.
void TfrmAdvSecu::DeleteUserLevel()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!IsCustomLevel(node))
        return;
    const QString name = node->data(0, NameRole).toString();
    auto remove = [&](TTableSecurity& security) {
        LevelPermitList list = security.SecurityAsStringList();
        std::erase_if(list, [&](const LevelPermit& entry) { return entry.name == name; });
        security.SetSecurityAsStringList(list);
    };
    remove(m_defaultUserLevels);
    for (auto& entry : m_userLevels)
        remove(*entry.second);
    // Deleting the item also detaches it from the tree. The call after it resets m_level, caption
    // and grid to the node that is current now, so that m_level does not keep the deleted name.
    delete node;
    TreeSelectionChanged();
}

// Checks the new name against the other levels and either puts the old text back or carries the
// name into the node and all lists, where the masks stay with their entries. Returns false for a
// refused name and for a node that cannot be renamed.
bool TfrmAdvSecu::RenameLevel(QTreeWidgetItem* node, const QString& newName)
{
    if (!IsCustomLevel(node))
        return false;
    const QString old = node->data(0, NameRole).toString();
    QStringList others;
    for (const LevelPermit& entry : m_defaultUserLevels.SecurityAsStringList()) {
        if (entry.name != old)
            others << entry.name;
    }
    // A blank name gets a single space as its error: not empty, so the rename is refused, but with
    // nothing to show, so the old name returns without a message.
    const QString error =
        newName.trimmed().isEmpty() ? QStringLiteral(" ") : RenameLevelError(newName, others);
    // Changing the node's text and data sends itemChanged, whose handler calls this method. The
    // flag has to be down again on both ways out, or later edits would be ignored.
    m_renaming = true;
    if (!error.isEmpty()) {
        node->setText(0, old);
        m_renaming = false;
        if (!error.trimmed().isEmpty())
            ShowError(error);
        return false;
    }
    node->setText(0, newName);
    node->setData(0, NameRole, newName);
    m_renaming = false;
    auto rename = [&](TTableSecurity& security) {
        LevelPermitList list = security.SecurityAsStringList();
        for (LevelPermit& entry : list) {
            if (entry.name == old)
                entry.name = newName;
        }
        security.SetSecurityAsStringList(list);
    };
    rename(m_defaultUserLevels);
    for (auto& entry : m_userLevels)
        rename(*entry.second);
    // The grid's handlers find entries by m_level, so it has to follow the rename or edits to the
    // shown level would find no entry.
    if (m_tree->currentItem() == node) {
        m_level = newName;
        SetCaption(tr("User Levels"), newName);
    }
    return true;
}

// Puts one level directly before another and reports whether it did. Only the tree changes here;
// the lists are matched to the new order when they next pass through ReconcileLevels. Signals are
// blocked so that no handler runs while the node is out of the tree. In a drop the node was
// current before, so the page and m_level still fit.
bool TfrmAdvSecu::MoveLevel(QTreeWidgetItem* node, QTreeWidgetItem* before)
{
    if (!IsLevelNode(node) || !IsLevelNode(before) || node == before)
        return false;
    QTreeWidgetItem* levels = UserLevelsNode();
    const QSignalBlocker blocker(m_tree);
    levels->takeChild(levels->indexOfChild(node));
    // The target's index is taken after the removal, which may have shifted it. With A, B, C at 2,
    // 3, 4, dropping A on C finds C at 3 and gives B, A, C.
    levels->insertChild(levels->indexOfChild(before), node);
    m_tree->setCurrentItem(node);
    return true;
}

// Runs the stored lists through ReconcileLevels with the names in tree order. Without level nodes,
// as before the tree is built, it returns at once, so that lists filled in advance are not matched
// against nothing. The default list is left alone when there are no object lists.
void TfrmAdvSecu::ReconcileLists()
{
    const QStringList levels = LevelNames();
    if (levels.isEmpty())
        return;
    if (!m_userLevels.empty())
        m_defaultUserLevels.SetSecurityAsStringList(
            ReconcileLevels(m_defaultUserLevels.SecurityAsStringList(), levels));
    for (auto& entry : m_userLevels)
        entry.second->SetSecurityAsStringList(
            ReconcileLevels(entry.second->SecurityAsStringList(), levels));
}

// Brings the lists into line with the tree before handing them out. The result is the dialog's own
// list, not a copy, so changes by the caller act on it directly.
TableSecurityList& TfrmAdvSecu::UserLevels()
{
    ReconcileLists();
    return m_userLevels;
}

// Returns the box that needs the user's attention, or null when the fields are in order; the
// caller sets the focus. A parent field needs a user ID field, and their types should match. The
// tree goes to the "User ID" node where a box is returned, because the box must be on the visible
// page to take the focus.
QComboBox* TfrmAdvSecu::CheckParentUserIDField()
{
    if (m_cbParentUserId->currentIndex() <= 0)
        return nullptr;
    if (m_cbUserId->currentIndex() <= 0) {
        m_tree->setCurrentItem(UserIdNode());
        ShowError(tr("User ID field is disabled."));
        return m_cbUserId;
    }
    const int userType = m_cbUserId->currentData().toInt();
    const int parentType = m_cbParentUserId->currentData().toInt();
    // Without the callback a difference in type is let through unasked.
    if (UserIdTypesMatch(userType, parentType) || !m_context.askShowAgain)
        return nullptr;
    const std::optional<int> shown = m_context.askShowAgain(
        27, MsgDlgType::Warning,
        UserIdTypeMismatchText(DataTypeToText(userType), DataTypeToText(parentType)));
    // No value from the callback counts as agreement. Any value, whichever button it stands for,
    // sends the user back to the parent field.
    if (!shown)
        return nullptr;
    m_tree->setCurrentItem(UserIdNode());
    return m_cbParentUserId;
}

// Accept, reject and closing all end here, but only Accepted is checked. Returning without the
// base call keeps the dialog open; this happens when a field box needs correcting, when
// RunClosingChecks does not pass, and when RunGuarded reports false for either step.
void TfrmAdvSecu::done(int result)
{
    if (result == QDialog::Accepted) {
        QComboBox* box = nullptr;
        if (!platform::RunGuarded([&] { box = CheckParentUserIDField(); }))
            return;
        if (box) {
            box->setFocus();
            return;
        }
        bool passed = false;
        if (!platform::RunGuarded([&] { passed = RunClosingChecks(); }) || !passed)
            return;
    }
    QDialog::done(result);
}

// Carries the dialog's state into the engine's objects: anonymous masks, user ID fields, the "view
// all" setting and the set-up of the user level field. Objects that can no longer be found are
// skipped. The permissions of the other levels are not written here; they stay in the lists that
// UserLevels returns.
void TfrmAdvSecu::WriteBack()
{
    ContextBookmark bookmark(m_context.tables);
    for (const auto& [name, mask] : m_anonymousUser) {
        if (const BVPTablePtr table = FindObject(name))
            table->SetTblAnonymousPermission(mask);
    }
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const BVPTablePtr userTable = project ? FindObject(project->SecurityTable()) : nullptr;
    // The disabled entry comes back as empty text, so choosing it clears the table's field.
    if (userTable)
        userTable->SetTblUserIDFld(UserIDField());
    const int allow = m_context.defaultUserIdAllow ? m_context.defaultUserIdAllow() : 104;
    for (int row = 0; row < m_userIdGrid->rowCount(); ++row) {
        const BVPTablePtr table = FindObject(m_userIdGrid->item(row, 0)->text());
        if (!table)
            continue;
        // Uses the box's text directly, since these boxes have a blank entry rather than a
        // "(Disabled)" caption.
        table->SetTblUserIDFld(UserIdFieldBox(row)->currentText());
        table->SetTblAllowViewAll(AllowViewAll(row) ? allow : 0);
    }
    // With the level field disabled its former set-up is left untouched. Otherwise the field
    // becomes a selection list, fed from the chosen table for dynamic levels or from the tree's
    // level names for static ones.
    if (m_cbUserLevel->currentIndex() > 0 && userTable) {
        const BVPFieldPtr field = userTable->Fields()->Item(UserLevelField());
        if (field) {
            if (chkUseDynamicUserLevel()->isChecked()) {
                field->SetFldLookupType("Table");
                field->SetFldLinkTableName(Combo("cbUserLevelTable")->currentText());
                field->SetFldLinkFld(Combo("cbUserLevelIDFld")->currentText());
                field->SetFldLinkDispFld1(Combo("cbUserLevelNameFld")->currentText());
            } else {
                field->SetFldUserValues(StaticUserValues(LevelNames()));
                field->SetFldLookupType("Values");
            }
            field->SetFldEditTag("SELECT");
        }
    }
}

} // namespace brimvale::configuration
