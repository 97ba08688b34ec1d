/*
 * Shows the files of a generation as a two-level tree, groups with their files, where output and
 * header/footer options are ticked. The state lives in m_selection, not in the tree: clicks change
 * the selection, and RefreshChecks copies it back into the cells. Only the expansion of the groups
 * travels the other way, in ReadExpansion. Execute loads the selection, builds the tree and runs
 * the dialog; done stores the choices and decides whether it may close. Tree items carry row
 * positions, so the tree has to be rebuilt whenever the rows change in order or number.
 */
#include "generation/GenerateFilesDialog.h"

#include "database/Synchronize.h"
#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::generation
{

const QString TfrmGenerate::NoFileSelected = QStringLiteral("No file is selected.");
const QString TfrmGenerate::NoTablesQuestion =
    QStringLiteral("No tables are selected to generate. The default page will have no table to "
                   "display.\r\nDo you want to continue?");

namespace
{

// Both roles are stored on ColFile and hold an item's group and file positions in
// m_selection.Rows(). They lie above Qt::UserRole, in the range Qt leaves to applications.
constexpr int GroupRole = Qt::UserRole + 1;
constexpr int FileRole = Qt::UserRole + 2;
const QString PlacementKey = QStringLiteral("GenerateForm");

QIcon IconFor(SelectionIcon icon, const QString& caption)
{
    QStyle* style = QApplication::style();
    // Created at the first call and then shared. At namespace level it would be built before the
    // QApplication exists.
    static QFileIconProvider provider;
    switch (icon) {
    case SelectionIcon::Default:
        return {};
    case SelectionIcon::Folder:
        return style->standardIcon(QStyle::SP_DirIcon);
    case SelectionIcon::Table:
    case SelectionIcon::View:
    case SelectionIcon::CustomView:
    case SelectionIcon::Report:
    case SelectionIcon::CustomFile:
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case SelectionIcon::CustomViewError:
    case SelectionIcon::ReportError:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case SelectionIcon::Other:
        return provider.icon(QFileInfo(caption));
    default:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
}

// Text other than the two constants gives the partial state. Empty text arrives here for groups
// only, because ShowCell handles it first for files.
Qt::CheckState CheckState(const QString& text)
{
    if (text == CheckTrue)
        return Qt::Checked;
    if (text == CheckFalse)
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

// Sets one check cell from the option's text. A group keeps its box even when the text is empty,
// while a file's cell loses it. The invalid QVariant is what removes the box; Qt::Unchecked would
// still draw an empty one.
void ShowCell(QTreeWidgetItem* item, int column, const QString& text, bool group)
{
    if (text.isEmpty() && !group) {
        // The option does not apply to this file: no check box, shown inactive.
        item->setData(column, Qt::CheckStateRole, QVariant());
        item->setData(column, Qt::ForegroundRole,
                      QApplication::palette().brush(QPalette::Disabled, QPalette::Text));
        return;
    }
    item->setData(column, Qt::CheckStateRole, CheckState(text));
}

} // namespace

// Builds the widgets and their connections only; the tree has no rows until FormShow. Qt frees the
// children together with the dialog, which is their parent.
TfrmGenerate::TfrmGenerate(BVP& engine, platform::SettingsStore* settings, ShowAgainQuestion ask,
                           QWidget* parent)
    : QDialog(parent), m_engine(engine), m_settings(settings), m_ask(std::move(ask)),
      m_tree(new QTreeWidget(this)), m_toolbar(new QToolBar(this)), m_headerMenu(new QMenu(this))
{
    setObjectName("frmGenerate");
    setWindowTitle(tr("Generate"));
    setMinimumSize(501, 301);
    resize(760, 480);

    m_tree->setObjectName("tlGenerate");
    m_tree->setColumnCount(5);
    m_tree->setHeaderLabels(
        {tr("File"), tr("Output"), tr("No header/footer"), tr("Remark"), QStringLiteral("ID")});
    // FitColumns relies on ColId being the last column, as it stops just before it.
    m_tree->setColumnHidden(ColId, true);
    m_tree->setRootIsDecorated(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setContextMenuPolicy(Qt::CustomContextMenu);

    // Shared by the toolbar actions. The handler is wrapped because an exception must not travel
    // through Qt's signal dispatch. Without a hint the tool tip falls back to the action's text,
    // while the status tip stays empty.
    auto addAction = [this](const char* name, const QString& text, const QString& hint,
                            std::function<void()> handler) {
        QAction* action = m_toolbar->addAction(text);
        action->setObjectName(name);
        action->setToolTip(hint.isEmpty() ? text : hint);
        action->setStatusTip(hint);
        connect(action, &QAction::triggered, this, platform::Guarded(std::move(handler)));
    };
    addAction("miOutputAll", tr("&Select All"), tr("Select all for output"),
              [this] { miOutputAllClick(); });
    addAction("miOutputNone", tr("&Unselect All"), tr("Unselect all for output"),
              [this] { miOutputNoneClick(); });
    m_toolbar->addSeparator();
    addAction("miExpand", tr("&Expand All"), QString(), [this] { miExpandClick(); });
    addAction("miCollapse", tr("&Collapse All"), QString(), [this] { miCollapseClick(); });

    QAction* selectAll = m_headerMenu->addAction(tr("Select &All"));
    selectAll->setObjectName("btnSelectAll");
    connect(selectAll, &QAction::triggered, this,
            platform::Guarded([this] { btnSelectAllClick(); }));
    QAction* unselectAll = m_headerMenu->addAction(tr("&Unselect All"));
    unselectAll->setObjectName("btnUnselectAll");
    connect(unselectAll, &QAction::triggered, this,
            platform::Guarded([this] { btnUnselectAllClick(); }));
    m_headerMenu->setObjectName("HeaderPopup");

    connect(m_tree, &QTreeWidget::itemClicked, this,
            platform::Guarded<QTreeWidgetItem*, int>(
                [this](QTreeWidgetItem* item, int column) { ToggleCell(item, column); }));
    connect(m_tree->header(), &QWidget::customContextMenuRequested, this,
            platform::Guarded<const QPoint&>([this](const QPoint& pos) {
                // The logical index names the column itself, wherever it stands on the screen.
                // Beside the columns it is -1, which ShowHeaderMenu ignores.
                ShowHeaderMenu(m_tree->header()->logicalIndexAt(pos),
                               m_tree->header()->mapToGlobal(pos));
            }));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("&Generate"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOK");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
}

bool TfrmGenerate::Execute()
{
    if (m_settings)
        platform::RestoreWindowPlacement(*m_settings, PlacementKey, this,
                                         platform::PlacementScope::PositionAndSize);
    // Called directly and not from a show event, so the selection is loaded once per Execute and
    // before the window appears.
    FormShow();
    return exec() == QDialog::Accepted;
}

void TfrmGenerate::FormShow()
{
    platform::WaitCursor wait;
    m_selection.Load(m_engine);
    Rebuild();
}

void TfrmGenerate::Rebuild()
{
    // Holds back repainting until the rows, checks and widths are all in place.
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    const std::vector<SelectionRow>& rows = m_selection.Rows();
    for (size_t g = 0; g < rows.size(); ++g) {
        const SelectionRow& group = rows[g];
        auto* item = new QTreeWidgetItem(m_tree);
        item->setText(ColFile, group.text);
        item->setText(ColRemark, group.remark);
        item->setText(ColId, group.id);
        item->setForeground(ColRemark, Qt::blue);
        item->setIcon(ColFile, IconFor(group.icon, group.text));
        item->setData(ColFile, GroupRole, int(g));
        // -1 marks the group's own row. The third file of the second group, by contrast, carries
        // group 1 and file 2.
        item->setData(ColFile, FileRole, -1);
        for (size_t f = 0; f < group.files.size(); ++f) {
            const SelectionRow& file = group.files[f];
            auto* child = new QTreeWidgetItem(item);
            child->setText(ColFile, file.text);
            child->setText(ColRemark, file.remark);
            child->setText(ColId, file.id);
            child->setForeground(ColRemark, Qt::blue);
            child->setIcon(ColFile, IconFor(file.icon, file.text));
            child->setData(ColFile, GroupRole, int(g));
            child->setData(ColFile, FileRole, int(f));
        }
        item->setExpanded(group.expanded);
    }
    RefreshChecks();
    FitColumns();
    m_tree->setUpdatesEnabled(true);
}

// Rewrites both check columns of all rows and not just the clicked cell, so that a change the
// selection passes on to other rows shows as well. The double bounds stop at the shorter side
// should tree and rows differ in length.
void TfrmGenerate::RefreshChecks()
{
    const std::vector<SelectionRow>& rows = m_selection.Rows();
    for (int g = 0; g < m_tree->topLevelItemCount() && g < int(rows.size()); ++g) {
        QTreeWidgetItem* item = m_tree->topLevelItem(g);
        const SelectionRow& group = rows[size_t(g)];
        ShowCell(item, ColOutput, group.output, true);
        ShowCell(item, ColNoHeaderFooter, group.noHeaderFooter, true);
        for (int f = 0; f < item->childCount() && f < int(group.files.size()); ++f) {
            ShowCell(item->child(f), ColOutput, group.files[size_t(f)].output, false);
            ShowCell(item->child(f), ColNoHeaderFooter, group.files[size_t(f)].noHeaderFooter,
                     false);
        }
    }
}

void TfrmGenerate::FitColumns()
{
    for (int column = 0; column < ColId; ++column)
        m_tree->resizeColumnToContents(column);
}

// Run before the selection is stored, as the user opens and closes groups in the tree without the
// rows hearing of it.
void TfrmGenerate::ReadExpansion()
{
    std::vector<SelectionRow>& rows = m_selection.Rows();
    for (int g = 0; g < m_tree->topLevelItemCount() && g < int(rows.size()); ++g)
        rows[size_t(g)].expanded = m_tree->topLevelItem(g)->isExpanded();
}

void TfrmGenerate::ToggleCell(QTreeWidgetItem* item, int column)
{
    if (!item || (column != ColOutput && column != ColNoHeaderFooter))
        return;
    // For a group's row the file position sent is -1. The item's own check state is not read,
    // since the selection decides the new value, and the refresh then overwrites whatever a click
    // on the box left in the tree.
    m_selection.Toggle(item->data(ColFile, GroupRole).toInt(),
                       item->data(ColFile, FileRole).toInt(), column);
    RefreshChecks();
}

void TfrmGenerate::ShowHeaderMenu(int column, const QPoint& globalPos)
{
    if (column != ColOutput && column != ColNoHeaderFooter)
        return;
    // Remembered because popup returns at once; the menu's actions run later and are not told the
    // column.
    m_headerColumn = column;
    m_headerMenu->popup(globalPos);
}

// The toolbar's pair works on the output column, whichever header was opened last.
void TfrmGenerate::miOutputAllClick()
{
    m_selection.SetColumn(ColOutput, true);
    RefreshChecks();
}

void TfrmGenerate::miOutputNoneClick()
{
    m_selection.SetColumn(ColOutput, false);
    RefreshChecks();
}

// Uses the column that ShowHeaderMenu recorded, which is one of the two check columns once the
// menu has opened.
void TfrmGenerate::btnSelectAllClick()
{
    m_selection.SetColumn(m_headerColumn, true);
    RefreshChecks();
}

void TfrmGenerate::btnUnselectAllClick()
{
    m_selection.SetColumn(m_headerColumn, false);
    RefreshChecks();
}

void TfrmGenerate::miExpandClick()
{
    m_tree->expandAll();
    // Widths are fitted to the rows on view, so newly shown files call for a new fit.
    FitColumns();
}

void TfrmGenerate::miCollapseClick()
{
    m_tree->collapseAll();
    FitColumns();
}

bool TfrmGenerate::HasTableGen() const
{
    return database::HasTableGen(m_engine);
}

// accept and reject both end here, which makes it the one place where choices are stored and a
// close can be refused. Returning without QDialog::done keeps the dialog open.
void TfrmGenerate::done(int result)
{
    bool close = false;
    const bool ran = platform::RunGuarded([&] {
        platform::WaitCursor wait;
        ReadExpansion();
        // Done on Cancel too, so the ticks are kept. It also has to come before HasTableGen, which
        // asks the engine and not m_selection.
        m_selection.Store(m_engine);
        if (result != QDialog::Accepted) {
            close = true;
            return;
        }
        // Without a ticked file there is nothing to run, so the user goes back to the tree after
        // the message.
        if (!m_selection.AnyOutput()) {
            ShowError(NoFileSelected);
            return;
        }
        if (!HasTableGen()) {
            const std::optional<int> answer =
                m_ask ? m_ask(NoTablesToGenerateShowAgainId, MsgDlgType::Warning, NoTablesQuestion)
                      : std::optional<int>(AskYesNo(NoTablesQuestion, 0, MsgDlgType::Warning));
            // A silenced question gives no answer and lets the dialog close. A given answer must
            // be Yes; anything else returns to the tree.
            if (answer && *answer != mrYes)
                return;
        }
        close = true;
    });
    // A dialog that cannot store its choices still closes when it was not confirmed.
    if (!ran && result != QDialog::Accepted)
        close = true;
    if (!close)
        return;
    // Reached only when the dialog really closes, so a refused Generate leaves the stored
    // placement alone.
    if (m_settings)
        platform::KeepWindowPlacement(*m_settings, PlacementKey, this);
    QDialog::done(result);
}

} // namespace brimvale::generation
