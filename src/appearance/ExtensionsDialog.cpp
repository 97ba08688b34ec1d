/*
 * Shows the manifests of a folder, lets the user tick at most one of each type and edits the
 * settings of the focused one. Execute fills the list, and opening the Advanced page loads the
 * manifest, builds its grids and fills them from the engine. Edits go into m_pages first and reach
 * the engine when a grid loses the focus or the dialog closes; the picker modes hand the values
 * out through Settings() instead. Tree items carry the index of their row in m_rows or m_pages, so
 * those lists must not be reordered without refilling the trees. m_filling is raised while the
 * code itself changes widgets, and the handlers return early while it is set.
 */
#include "appearance/ExtensionsDialog.h"

#include "appearance/WebColorForm.h"
#include "appearance/WebColors.h"
#include "engine/BVP.h"
#include "engine/BVPExtension.h"
#include "engine/BVPExtensions.h"
#include "engine/BVPProject.h"
#include "engine/EngineError.h"
#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"
#include "platform/gui/BandHeader.h"
#include "platform/gui/Colors.h"
#include "platform/gui/DialogButtons.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace brimvale::appearance
{

using platform::PropertyGrid;
using platform::PropertyGridRow;
using platform::PropertyKind;

namespace
{

// Heading items leave this role unset, and the handlers use that to tell them from real rows.
constexpr int RowRole = Qt::UserRole;        // column 0: the row's index in its table
// Kept apart from the display text, so that the cell goes on showing the old value until
// GridItemChanged has converted the new one.
constexpr int EditedRole = Qt::UserRole + 2; // a value typed in a cell, to be posted
constexpr const char* CustomColorItem = "Custom...";

// The order has to match the header labels given to the list in the constructor.
enum ExtColumn { ColName, ColVersion, ColEnabled, ColAuthor, ColFile };

// The first setting column of a banded grid: Tables "Table", "Type"; Fields "Field", "Table",
// "Type".
int SettingOffset(bool withField)
{
    // Column c shows setting c minus this offset: in the fields grid column 5 is setting 2, in the
    // tables grid it is setting 3.
    return withField ? 3 : 2;
}

// The in-place editors of the banded grids' setting columns.
class SettingDelegate : public QStyledItemDelegate
{
public:
    // The grid is the parent and so deletes the delegate. The table is asked for at each use,
    // which lets the same delegate serve one manifest after another.
    SettingDelegate(QTreeWidget* grid, std::function<const SettingTable*()> table, int offset)
        : QStyledItemDelegate(grid), m_table(std::move(table)), m_offset(offset)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        // Without an editor the cell does not open: headings and leading columns have no setting,
        // and a Boolean is changed by its check box.
        const ExtensionSetting* s = Setting(index);
        if (!s || s->type == SettingType::Boolean)
            return nullptr;
        // An option list goes before the type's own editor, so an INTEGER setting with options
        // gets this combo box rather than a spin box. The box is editable, so a value outside the
        // list can be typed too.
        if (s->hasOption) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->addItems(s->options);
            box->setInsertPolicy(QComboBox::NoInsert);
            return box;
        }
        switch (s->type) {
        case SettingType::Integer: {
            auto* spin = new QSpinBox(parent);
            // A spin box starts with a range of 0 to 99, so the full int range has to be set for a
            // bound the manifest leaves out.
            spin->setRange(s->hasMin ? s->min : std::numeric_limits<int>::min(),
                           s->hasMax ? s->max : std::numeric_limits<int>::max());
            return spin;
        }
        case SettingType::Color: {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            // This item stands for no colour; setModelData turns it into an empty text.
            box->addItem(QStringLiteral("Default"));
            for (const NamedColor& named : NamedColors())
                box->addItem(platform::ColorSwatch(named.color),
                             platform::ColorToHtml(named.color));
            box->addItem(QString::fromLatin1(CustomColorItem));
            // The last item is a command and not a colour. Whatever the outcome of the colour
            // dialog, its text is replaced, by the chosen colour or by an empty text on cancel, so
            // that "Custom..." itself is not posted as a value.
            QObject::connect(box, &QComboBox::activated, box, [box](int item) {
                if (box->itemText(item) != QLatin1String(CustomColorItem))
                    return;
                const QColor chosen = QColorDialog::getColor(Qt::white, box);
                box->setCurrentText(chosen.isValid() ? platform::ColorToHtml(chosen) : QString());
            });
            return box;
        }
        case SettingType::Font:
            // A font box is a combo box as well, so the combo branches below read and write it
            // without a case of their own.
            return new QFontComboBox(parent);
        default:
            return new QLineEdit(parent);
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        // An empty cell reads as 0, which the spin box then moves into its range: with a minimum
        // of 5 the editor opens at 5. Committing the editor posts that number even if the user did
        // not change it.
        if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(text.toInt());
        else if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // The value is posted under EditedRole, not as display text. That raises the grid's
        // itemChanged signal, and GridItemChanged converts the value, puts it into the table and
        // redraws the cell.
        QVariant value;
        if (auto* spin = qobject_cast<QSpinBox*>(editor))
            value = spin->value();
        else if (auto* box = qobject_cast<QComboBox*>(editor))
            value = box->currentText() == QLatin1String("Default") ? QString() : box->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            value = edit->text();
        model->setData(index, value, EditedRole);
    }

private:
    const ExtensionSetting* Setting(const QModelIndex& index) const
    {
        const SettingTable* table = m_table();
        // The top level of both grids holds the headings of the object kinds.
        if (!table || !index.parent().isValid())
            return nullptr;
        // In the fields grid the table headings do have a parent, so the missing row index is what
        // rules them out.
        if (!index.siblingAtColumn(0).data(RowRole).isValid())
            return nullptr;
        const int i = index.column() - m_offset;
        return i >= 0 && i < int(table->settings.size()) ? &table->settings[size_t(i)] : nullptr;
    }

    std::function<const SettingTable*()> m_table;
    int m_offset;
};

QTreeWidget* NewBandedGrid(const char* name)
{
    auto* grid = new QTreeWidget;
    grid->setObjectName(QString::fromLatin1(name));
    grid->setRootIsDecorated(true);
    grid->setAlternatingRowColors(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The user cannot drag columns, but BuildBandedGrid still moves them in code to bring the
    // settings of one band together.
    grid->header()->setSectionsMovable(false);
    return grid;
}

bool Inside(const QWidget* widget, const QWidget* container)
{
    // Either widget may be null, as Qt reports a focus change with no old or no new widget when
    // the focus enters or leaves the application.
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

} // namespace

TfrmExtension::TfrmExtension(ExtensionDialogServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services))
{
    setObjectName("frmExtension");
    // FormCreate
    FCaption = QString::fromLatin1(ExtensionsMode);
    FSettings.clear();
    FNewID = -1;
    setWindowTitle(FCaption);
    resize(900, 620);

    auto* layout = new QVBoxLayout(this);
    m_pcExt = new QTabWidget;
    m_pcExt->setObjectName("pcExt");
    layout->addWidget(m_pcExt);

    // General: the list above, the manifest's texts below.
    m_tsGeneral = new QWidget;
    m_tsGeneral->setObjectName("tsGeneral");
    auto* generalLayout = new QVBoxLayout(m_tsGeneral);
    auto* split = new QSplitter(Qt::Vertical);
    generalLayout->addWidget(split);
    auto* dgExt = new QWidget;
    dgExt->setObjectName("dgExt");
    auto* dgExtLayout = new QVBoxLayout(dgExt);
    dgExtLayout->setContentsMargins(0, 0, 0, 0);
    m_tvExt = new QTreeWidget;
    m_tvExt->setObjectName("tvExt");
    m_tvExt->setHeaderLabels({tr("Name"), tr("Version"), tr("Enabled"), tr("Author"), tr("File")});
    // Starting widths; FillList fits each column to its contents as soon as the rows are there.
    m_tvExt->setColumnWidth(ColName, 150);
    m_tvExt->setColumnWidth(ColVersion, 80);
    m_tvExt->setColumnWidth(ColEnabled, 100);
    m_tvExt->setColumnWidth(ColAuthor, 100);
    m_tvExt->setColumnWidth(ColFile, 200);
    m_tvExt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgExtLayout->addWidget(m_tvExt);
    split->addWidget(dgExt);

    m_pcExt2 = new QTabWidget;
    m_pcExt2->setObjectName("pcExt2");
    auto memo = [](const char* name) {
        auto* edit = new QPlainTextEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        return edit;
    };
    auto page = [](const char* name, QWidget* content) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
        return w;
    };
    m_mmDesc = memo("mmDesc");
    m_mmScript = memo("mmScript");
    m_mmStylesheet = memo("mmStylesheet");
    m_smEditor = new QsciScintilla;
    m_smEditor->setObjectName("smEditor");
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    auto* lexer = new QsciLexerHTML(m_smEditor);
    lexer->setDefaultFont(courier);
    lexer->setFont(courier);
    m_smEditor->setLexer(lexer);
    m_smEditor->setMarginType(0, QsciScintilla::NumberMargin);
    m_smEditor->setMarginWidth(0, QStringLiteral("0000"));
    m_smEditor->setUtf8(true);
    m_smEditor->setReadOnly(true);
    m_tsDesc = page("tsDesc", m_mmDesc);
    m_tsCode = page("tsCode", m_smEditor);
    m_tsScript = page("tsScript", m_mmScript);
    m_tsStylesheet = page("tsStylesheet", m_mmStylesheet);
    m_pcExt2->addTab(m_tsDesc, tr("Notes"));
    m_pcExt2->addTab(m_tsCode, tr("Code"));
    m_pcExt2->addTab(m_tsScript, tr("Scripts"));
    m_pcExt2->addTab(m_tsStylesheet, tr("Stylesheets"));
    split->addWidget(m_pcExt2);
    split->setStretchFactor(0, 7);
    split->setStretchFactor(1, 3);
    m_pcExt->addTab(m_tsGeneral, tr("General"));

    // Advanced: the setting grids.
    m_tsAdvanced = new QWidget;
    m_tsAdvanced->setObjectName("tsAdvanced");
    auto* advancedLayout = new QVBoxLayout(m_tsAdvanced);
    m_pcAdvanced = new QTabWidget;
    m_pcAdvanced->setObjectName("pcAdvanced");
    advancedLayout->addWidget(m_pcAdvanced);
    m_dgProj = new PropertyGrid;
    m_dgProj->setObjectName("dgProj");
    m_dgProj->Tree()->setColumnWidth(0, 276);
    m_tsProj = page("tsProj", m_dgProj);
    m_tvTbl = NewBandedGrid("tvTbl");
    m_tvFld = NewBandedGrid("tvFld");
    // The header reads the bands through a reference, so BuildBandedGrid can change the vector in
    // place and the header follows. The vector must therefore be one that lives as long as the
    // dialog, such as the two members passed below.
    auto banded = [&](const char* name, QTreeWidget* grid, std::vector<QString>& bands,
                      platform::BandHeader*& header) {
        auto* box = new QWidget;
        box->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        header = new platform::BandHeader(
            grid->header(),
            [&bands](int logical) {
                // A column may have no band yet, for instance before the first manifest is shown;
                // it then gets an empty caption.
                return logical >= 0 && size_t(logical) < bands.size() ? bands[size_t(logical)]
                                                                      : QString();
            },
            box);
        l->addWidget(header);
        l->addWidget(grid);
        // The band header is a separate widget above the tree, so it has to be repainted when the
        // tree scrolls sideways to stay above its columns.
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, header,
                [header] { header->update(); });
        return box;
    };
    m_tsTbl = page("tsTbl", banded("dgTbl", m_tvTbl, m_tblBands, m_tblBandHeader));
    m_tsFld = page("tsFld", banded("dgFld", m_tvFld, m_fldBands, m_fldBandHeader));
    m_pcAdvanced->addTab(m_tsProj, tr("Project"));
    m_pcAdvanced->addTab(m_tsTbl, tr("Tables"));
    m_pcAdvanced->addTab(m_tsFld, tr("Fields"));
    m_pcExt->addTab(m_tsAdvanced, tr("Advanced"));
    m_tvTbl->setItemDelegate(new SettingDelegate(
        m_tvTbl, [this] { return &m_pages.tables; }, SettingOffset(false)));
    m_tvFld->setItemDelegate(new SettingDelegate(
        m_tvFld, [this] { return &m_pages.fields; }, SettingOffset(true)));

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                     QDialogButtonBox::Help);
    m_buttons->setObjectName("DialogButtons");
    m_buttons->button(QDialogButtonBox::Help)->hide();
    layout->addWidget(m_buttons);
    platform::KeepEnterForCellEdits(*this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_popup = new QMenu(this);
    m_popup->setObjectName("ExtensionPopupMenu");

    // Events.
    connect(m_tvExt, &QTreeWidget::currentItemChanged, this,
            platform::Guarded<QTreeWidgetItem*, QTreeWidgetItem*>(
                [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                    // A heading gives no row index, so the last real row stays the focused one.
                    if (m_filling || !current || !current->data(0, RowRole).isValid())
                        return;
                    m_focused = current->data(0, RowRole).toInt();
                    tvExtFocusedRecordChanged();
                }));
    connect(m_tvExt, &QTreeWidget::itemChanged, this,
            platform::Guarded<QTreeWidgetItem*, int>([this](QTreeWidgetItem* item, int column) {
                // This signal comes for changed texts and for other columns too, and so the column
                // is checked here and the tick compared with the row below. Only a real change of
                // the tick goes further.
                if (m_filling || column != ColEnabled || !item->data(0, RowRole).isValid())
                    return;
                const int row = item->data(0, RowRole).toInt();
                const bool on = item->checkState(ColEnabled) == Qt::Checked;
                if (m_rows[size_t(row)].Enabled.value_or(false) == on)
                    return;
                tvExtEditValueChanged(row, on);
            }));
    connect(m_pcExt, &QTabWidget::currentChanged, this, platform::Guarded<int>([this](int) {
                if (m_filling || m_pcExt->currentWidget() != m_tsAdvanced)
                    return;
                // Qt reports the change when the page has already been switched, so a refusal
                // means switching back. The flag keeps that second change from coming through this
                // handler again.
                if (!pcExtChanging()) {
                    m_filling = true;
                    m_pcExt->setCurrentWidget(m_tsGeneral);
                    m_filling = false;
                    return;
                }
                pcExtChange();
            }));
    connect(m_dgProj, &PropertyGrid::ValueChanged, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { dgProjEditValueChanged(row); }));
    connect(m_dgProj, &PropertyGrid::EditEnded, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { dgProjEditEnded(row); }));
    connect(m_dgProj, &PropertyGrid::ButtonClicked, this,
            platform::Guarded<PropertyGridRow*, int>([this](PropertyGridRow* row, int) {
                if (row->IsReadOnly())
                    return;
                const QString start = row->Text();
                QString chosen;
                // A picker supplied by the caller takes the place of the built-in one and gets the
                // same start text.
                if (m_services.pickColor) {
                    chosen = m_services.pickColor(start);
                } else {
                    TWebColordlg picker;
                    picker.RegPath = m_services.store;
                    // Below the row, as in the theme editor.
                    if (QWidget* editor = row->Editor()) {
                        // The point is taken in screen coordinates just under the cell. The cell's
                        // height is passed along as the vertical offset.
                        const QPoint below = editor->mapToGlobal(QPoint(0, editor->height()));
                        picker.ScreenLeft = below.x();
                        picker.ScreenTop = below.y();
                        picker.OffsetY = editor->height();
                    }
                    int dummy = 0;
                    // A text that does not parse as a colour is not handed on; the picker then
                    // starts with an empty text.
                    chosen =
                        picker.Execute(platform::TryHtmlToColor(start, dummy) ? start : QString());
                }
                // An unchanged answer ends here, so the value in m_pages is left as it is.
                if (chosen == start)
                    return;
                row->SetValue(chosen);
                // Called directly so that the chosen colour goes from the row's text into the
                // value of the setting.
                dgProjEditValueChanged(row);
            }));
    for (QTreeWidget* grid : {m_tvTbl, m_tvFld}) {
        connect(grid, &QTreeWidget::itemChanged, this,
                platform::Guarded<QTreeWidgetItem*, int>(
                    [this, grid](QTreeWidgetItem* item, int column) {
                        GridItemChanged(grid, item, column);
                    }));
        connect(grid, &QWidget::customContextMenuRequested, this,
                platform::Guarded<const QPoint&>([this, grid](const QPoint& pos) {
                    // The actions are enabled or disabled for the current cell before the menu
                    // opens. Without actions no menu is shown.
                    ExtensionPopupMenuPopup();
                    if (!m_popup->actions().isEmpty())
                        m_popup->exec(grid->viewport()->mapToGlobal(pos));
                }));
    }
    // The grids are stored when they lose the focus.
    connect(qApp, &QApplication::focusChanged, this,
            platform::Guarded<QWidget*, QWidget*>([this](QWidget* old, QWidget* now) {
                if (m_filling)
                    return;
                // The editor of a cell is a child of its grid, so moving between the two is no
                // exit. Leaving the application gives a null new widget, which counts as outside
                // and stores the grid too.
                if (Inside(old, m_dgProj) && !Inside(now, m_dgProj))
                    dgProjExit();
                if (Inside(old, m_tvTbl) && !Inside(now, m_tvTbl))
                    dgTblExit();
                if (Inside(old, m_tvFld) && !Inside(now, m_tvFld))
                    dgFldExit();
            }));
}

TfrmExtension::~TfrmExtension() = default;

BVPPtr TfrmExtension::Engine() const
{
    return m_services.engine ? m_services.engine() : nullptr;
}

bool TfrmExtension::ProjectOpen() const
{
    const BVPPtr engine = Engine();
    return engine && engine->ProjectOpen();
}

BVPProjectPtr TfrmExtension::Project() const
{
    const BVPPtr engine = Engine();
    return engine ? engine->Project() : nullptr;
}

bool TfrmExtension::IsExtensionsMode() const
{
    // Compared with exact case, unlike the mode text in ManifestFolder. Any other text makes the
    // dialog a picker.
    return FCaption == QLatin1String(ExtensionsMode);
}

QString TfrmExtension::SectionOf(const QString& type) const
{
    // One section per type, such as "Extensions\Time Picker", so the store records a single choice
    // for each type.
    return QStringLiteral("Extensions\\") + type;
}

// The menu does not take ownership of these actions, and the dialog keeps the bare pointers. The
// caller must keep them alive while the dialog is in use; a null pointer leaves that entry out.
void TfrmExtension::SetGridMenuActions(QAction* applyColumn, QAction* applyRow)
{
    m_applyColumn = applyColumn;
    m_applyRow = applyRow;
    m_popup->clear();
    if (applyColumn)
        m_popup->addAction(applyColumn);
    if (applyRow)
        m_popup->addAction(applyRow);
}

bool TfrmExtension::IsTabShown(QTabWidget* pages, QWidget* page) const
{
    const int index = pages->indexOf(page);
    return index >= 0 && pages->isTabVisible(index);
}

void TfrmExtension::ShowTab(QTabWidget* pages, QWidget* page, bool shown)
{
    const int index = pages->indexOf(page);
    // The tab is hidden and not removed, so the indexes of the other tabs stay the same. A page
    // that is not in the widget is ignored.
    if (index >= 0)
        pages->setTabVisible(index, shown);
}

bool TfrmExtension::Execute(const std::function<int(QDialog&)>& run)
{
    // m_closed makes FormClose run once per showing. Normally done() runs it; when a supplied run
    // function returns without closing the dialog, the block below does.
    m_closed = false;
    FormShow();
    const int result = run ? run(*this) : exec();
    if (!m_closed) {
        m_closed = true;
        platform::RunGuarded([this] { FormClose(); });
    }
    return result == QDialog::Accepted;
}

void TfrmExtension::done(int result)
{
    // OK and Cancel both come through here, so the setting grids are stored either way. This
    // happens before the base class hides the dialog and ends its loop.
    if (!m_closed) {
        m_closed = true;
        platform::RunGuarded([this] { FormClose(); });
    }
    QDialog::done(result);
}

// The parts add up in a fixed order: without a project and with a row named Clock in focus the
// title reads "Extensions [Default] - Clock".
void TfrmExtension::UpdateCaption()
{
    QString title = FCaption;
    if (!ProjectOpen())
        title += QStringLiteral(" [Default]");
    if (!m_rows.empty() && m_focused >= 0)
        title += QStringLiteral(" - ") + m_rows[size_t(m_focused)].Name;
    setWindowTitle(title);
}

void TfrmExtension::FormShow()
{
    // The list comes first, because the caption, the preselection and the focus below all work on
    // m_rows.
    LoadExtensions();
    UpdateCaption();
    if (!IsExtensionsMode()) {
        m_pcExt->setTabText(m_pcExt->indexOf(m_tsAdvanced), tr("Settings"));
        // The picker has the project scope alone, so a row of tabs would offer no choice.
        m_pcAdvanced->tabBar()->hide();
        // Preselection: the template of the incoming settings, ticked without side effects.
        if (const std::optional<QString> id = SettingsTextId(FSettings)) {
            // The tick is put straight into the row and FillList draws it with the handlers muted.
            // So neither the project nor the store is touched, as they would be by a tick of the
            // user.
            for (size_t i = 0; i < m_rows.size(); ++i) {
                if (m_rows[i].ID.compare(*id, Qt::CaseInsensitive) != 0)
                    continue;
                m_rows[i].Enabled = true;
                FillList();
                FocusRow(int(i));
                break;
            }
        }
    }
    // Needed even after a preselection: FocusRow does not refresh the texts when the row found is
    // already the focused one, as with the first row.
    tvExtFocusedRecordChanged();
    m_filling = true;
    m_pcExt->setCurrentWidget(m_tsGeneral);
    m_filling = false;
    m_pcExt2->setCurrentWidget(m_tsDesc);
    if (m_tvExt->isVisible() && m_tvExt->isEnabled())
        m_tvExt->setFocus();
}

void TfrmExtension::LoadExtensions()
{
    m_tvExt->setEnabled(false);
    FNewID = -1;
    const QString folder = ManifestFolder(m_services.baseFolder, FCaption);
    m_rows = ListExtensions(folder);
    const bool open = ProjectOpen();
    const BVPProjectPtr project = Project();
    for (ExtensionRow& row : m_rows) {
        // Where the ticks come from depends on the state. With a project open, Extensions mode
        // asks the project's own entries, while the picker keeps what ListExtensions gave. Without
        // a project the store's section of the row's type names the template file, and the row
        // with that file is ticked.
        if (open) {
            if (IsExtensionsMode()) {
                const BVPExtensionPtr entry = project->Extensions()->Item(row.Name);
                row.Enabled = entry ? entry->Enabled() : false;
            }
        } else {
            const QString recorded =
                m_services.store
                    ? m_services.store->ReadString(SectionOf(row.Type), QStringLiteral("Template"))
                    : QString();
            row.Enabled = recorded == row.File;
        }
    }
    // The focus starts on the first row, and -1 marks an empty list. FillList relies on this to
    // select the matching item.
    m_focused = m_rows.empty() ? -1 : 0;
    FillList();
    m_tvExt->setEnabled(true);
}

// Rebuilds the whole tree from m_rows with the handlers muted. Earlier item pointers are invalid
// afterwards, and a caller that needs the texts or tabs refreshed has to call
// tvExtFocusedRecordChanged itself.
void TfrmExtension::FillList()
{
    m_filling = true;
    m_tvExt->clear();
    std::map<QString, QTreeWidgetItem*> groups;
    QTreeWidgetItem* focused = nullptr;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const ExtensionRow& row = m_rows[i];
        QTreeWidgetItem* parent = nullptr;
        if (IsExtensionsMode()) {
            // The reference is to the slot in the map, so creating the heading also records it for
            // the next row of that type. The headings appear in the order in which their types
            // first occur, not in the map's order.
            QTreeWidgetItem*& group = groups[row.Type];
            if (!group) {
                group = new QTreeWidgetItem(m_tvExt);
                group->setText(0, row.Type.isEmpty() ? tr("(No type)") : row.Type);
                group->setFirstColumnSpanned(true);
                // Without the selectable flag a heading cannot be picked like a row.
                group->setFlags(Qt::ItemIsEnabled);
                QFont bold = group->font(0);
                bold.setBold(true);
                group->setFont(0, bold);
            }
            parent = group;
        }
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tvExt);
        item->setData(0, RowRole, int(i));
        item->setText(ColName, row.Name);
        item->setText(ColVersion, row.Version);
        item->setText(ColAuthor, row.Author);
        item->setText(ColFile, row.File);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ColEnabled, row.Enabled.value_or(false) ? Qt::Checked : Qt::Unchecked);
        if (int(i) == m_focused)
            focused = item;
    }
    m_tvExt->expandAll();
    for (int c = 0; c < m_tvExt->columnCount(); ++c)
        m_tvExt->resizeColumnToContents(c);
    // Done while m_filling is still set, so the selection alone does not start the focus handler.
    if (focused)
        m_tvExt->setCurrentItem(focused);
    m_filling = false;
}

// Selects the item of a row and makes the row the focused one. A row outside the list is ignored.
void TfrmExtension::FocusRow(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    for (QTreeWidgetItemIterator it(m_tvExt); *it; ++it) {
        if ((*it)->data(0, RowRole).isValid() && (*it)->data(0, RowRole).toInt() == row) {
            m_tvExt->setCurrentItem(*it);
            break;
        }
    }
    // When the handlers are active, selecting the item has already updated m_focused and this
    // block is skipped. It does the work when m_filling kept the handler out or the item was
    // current before.
    if (m_focused != row) {
        m_focused = row;
        tvExtFocusedRecordChanged();
    }
}

// Changes the drawn tick alone. The callers set Enabled in the row themselves and hold m_filling,
// so that the tick is not taken for one made by the user.
void TfrmExtension::SetRowEnabled(int row, bool on)
{
    for (QTreeWidgetItemIterator it(m_tvExt); *it; ++it)
        if ((*it)->data(0, RowRole).isValid() && (*it)->data(0, RowRole).toInt() == row)
            (*it)->setCheckState(ColEnabled, on ? Qt::Checked : Qt::Unchecked);
}

bool TfrmExtension::HasAnySetting(const QString& xmlFile) const
{
    // The manifest is read from disk for this test. One that does not load counts as having no
    // settings, so its Advanced tab stays hidden and moving the focus raises no error.
    try {
        const TXMLHvextensionType m = LoadHvextension(xmlFile);
        return m.ProjectAttributes().Count() > 0 || m.TableAttributes().Count() > 0 ||
               m.FieldAttributes().Count() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmExtension::tvExtFocusedRecordChanged()
{
    UpdateCaption();
    // Hidden first and shown again below if the row is ticked, its manifest file exists and it
    // declares at least one setting. The tests run in that order, so the file is not parsed for an
    // unticked row.
    ShowTab(m_pcExt, m_tsAdvanced, false);
    if (m_focused < 0 || m_focused >= int(m_rows.size())) {
        m_mmDesc->clear();
        ShowTab(m_pcExt2, m_tsCode, false);
        ShowTab(m_pcExt2, m_tsScript, false);
        ShowTab(m_pcExt2, m_tsStylesheet, false);
        return;
    }
    const ExtensionRow& row = m_rows[size_t(m_focused)];
    if (row.Enabled.value_or(false) && QFileInfo(row.XmlFile).isFile() &&
        HasAnySetting(row.XmlFile))
        ShowTab(m_pcExt, m_tsAdvanced, true);
    m_mmDesc->setPlainText(row.Description);
    ShowTab(m_pcExt2, m_tsCode, !row.Code.trimmed().isEmpty());
    // The editor ignores new text while it is read-only, so the lock is lifted just for this call.
    m_smEditor->setReadOnly(false);
    m_smEditor->setText(row.Code);
    m_smEditor->setReadOnly(true);
    m_mmScript->setPlainText(row.Script);
    m_mmStylesheet->setPlainText(row.Stylesheet);
    ShowTab(m_pcExt2, m_tsScript, !row.Script.trimmed().isEmpty());
    ShowTab(m_pcExt2, m_tsStylesheet, !row.Stylesheet.trimmed().isEmpty());
    // A text page that has just been hidden for the new row must not stay in front, so Notes takes
    // its place.
    if (!IsTabShown(m_pcExt2, m_pcExt2->currentWidget()))
        m_pcExt2->setCurrentWidget(m_tsDesc);
}

// Carries out a tick or untick: first the list rows, then the project or the store, then the
// project's global scripts and stylesheets, and last the focus. The list index is the one in
// m_rows. The picker modes skip the second step, as their choice is handed out by Settings().
void TfrmExtension::tvExtEditValueChanged(int index, bool on)
{
    if (index < 0 || index >= int(m_rows.size()))
        return;
    const BVPPtr engine = Engine();
    const bool open = ProjectOpen();
    const BVPProjectPtr project = Project();
    ExtensionRow& row = m_rows[size_t(index)];
    row.Enabled = on;
    const QString id = row.ID, type = row.Type, name = row.Name, file = row.File;
    const QString manifestFile = QFileInfo(row.XmlFile).fileName();

    if (on) {
        // Of one type at most one is on.
        for (size_t i = 0; i < m_rows.size(); ++i) {
            ExtensionRow& other = m_rows[i];
            // The row itself, told by its ID, and rows of another type are left alone.
            if (other.ID == id || other.Type != type)
                continue;
            // The project's entry is switched off even if the row was not ticked, so the project
            // and the list agree afterwards.
            if (IsExtensionsMode() && open)
                if (const BVPExtensionPtr entry = project->Extensions()->Item(other.Name))
                    entry->SetEnabled(false);
            if (other.Enabled.value_or(false)) {
                other.Enabled = false;
                m_filling = true;
                SetRowEnabled(int(i), false);
                m_filling = false;
            }
        }
    }
    m_filling = true;
    SetRowEnabled(index, on);
    m_filling = false;

    if (IsExtensionsMode()) {
        if (open) {
            // An extension the project does not hold yet is registered first, whichever way the
            // tick goes, and its entry then gets the flag. If the registration fails, the engine's
            // last error is thrown and the steps after it do not run.
            if (!project->Extensions()->Exists(name) &&
                !engine->EnableExtension(name, file, manifestFile))
                throw EngineError(engine->LastError());
            if (const BVPExtensionPtr entry = project->Extensions()->Item(name))
                entry->SetEnabled(on);
        } else if (m_services.store) {
            platform::SettingsStore& store = *m_services.store;
            const QString section = SectionOf(type);
            const QString recorded = store.ReadString(section, QStringLiteral("Name"));
            // Going from A to B of one type writes once: A's row was unticked above without
            // touching the store, and B's name then replaces A's. Unticking clears the section
            // only if this extension is the one recorded, so another one's record is left as it
            // is.
            if (on && recorded != name) {
                store.WriteString(section, QStringLiteral("Name"), name);
                store.WriteString(section, QStringLiteral("Template"), file);
                store.WriteString(section, QStringLiteral("XmlFile"), manifestFile);
            } else if (!on && recorded == name) {
                store.WriteString(section, QStringLiteral("Name"), QString());
                store.WriteString(section, QStringLiteral("Template"), QString());
                store.WriteString(section, QStringLiteral("XmlFile"), QString());
            }
        }
    }
    // This runs in the picker modes too, whenever there is a project. The lists are trimmed first,
    // so one made of blanks alone counts as empty and changes nothing.
    if (project) {
        const QString scripts = row.Script.trimmed();
        const QString sheets = row.Stylesheet.trimmed();
        project->SetGlobalScripts(on ? MergeEntries(project->GlobalScripts(), scripts)
                                     : RemoveEntries(project->GlobalScripts(), scripts));
        project->SetGlobalStylesheet(on ? MergeEntries(project->GlobalStylesheet(), sheets)
                                        : RemoveEntries(project->GlobalStylesheet(), sheets));
    }
    FocusRow(index);
    // Repeated after FocusRow, which does nothing further for a row already in focus. Whether the
    // Advanced tab shows depends on the tick that has just changed.
    tvExtFocusedRecordChanged();
}

// Decides whether the Advanced page may stay in front; on false the caller goes back to General.
// An unticked row is refused silently, a missing manifest file with a message.
bool TfrmExtension::pcExtChanging()
{
    if (m_focused < 0 || m_focused >= int(m_rows.size()))
        return false;
    const ExtensionRow& row = m_rows[size_t(m_focused)];
    if (!row.Enabled.value_or(false))
        return false;
    if (!QFileInfo(row.XmlFile).isFile()) {
        ShowError(row.XmlFile + QStringLiteral(" does not exists."));
        return false;
    }
    return true;
}

void TfrmExtension::BuildSettingGrids(const TXMLHvextensionType& manifest)
{
    // The old pages and grids go first. If the new manifest then throws, nothing of the previous
    // one is left on show, and Settings() ignores the pages because m_pagesFilled is false.
    m_pages = ExtensionSettingPages();
    m_pagesFilled = false;
    m_dgProj->Clear();
    m_tvTbl->clear();
    m_tvFld->clear();
    m_pages = BuildSettingPages(manifest, IsExtensionsMode());
    BuildProjectGrid();
    if (IsExtensionsMode()) {
        BuildBandedGrid(m_tvTbl, m_pages.tables, false);
        BuildBandedGrid(m_tvFld, m_pages.fields, true);
    }
    // The page in front keeps its place if the new manifest still has settings for it. Otherwise
    // the first visible page takes over.
    const int active = m_pcAdvanced->currentIndex();
    ShowTab(m_pcAdvanced, m_tsProj, !m_pages.project.Empty());
    ShowTab(m_pcAdvanced, m_tsTbl, IsExtensionsMode() && !m_pages.tables.Empty());
    ShowTab(m_pcAdvanced, m_tsFld, IsExtensionsMode() && !m_pages.fields.Empty());
    if (active < 0 || !m_pcAdvanced->isTabVisible(active))
        for (int i = 0; i < m_pcAdvanced->count(); ++i)
            if (m_pcAdvanced->isTabVisible(i)) {
                m_pcAdvanced->setCurrentIndex(i);
                break;
            }
}

void TfrmExtension::BuildProjectGrid()
{
    m_dgProj->Clear();
    const std::vector<ExtensionSetting>& settings = m_pages.project.settings;
    // Stays empty when there is no such service or it gives no list; a FIELD setting is then a
    // plain text row. In Extensions mode the service is not asked at all.
    std::optional<QStringList> fields;
    if (!IsExtensionsMode() && m_services.currentTableFields)
        fields = m_services.currentTableFields();
    for (size_t i = 0; i < settings.size(); ++i) {
        const ExtensionSetting& s = settings[i];
        PropertyKind kind = PropertyKind::Text;
        int buttons = 0;
        // The first match wins: an option list goes before the type, so an INTEGER or COLOR
        // setting with options becomes a list row and not a spin or button row.
        if (s.hasOption)
            kind = PropertyKind::FixedList;
        else if (s.type == SettingType::Field && fields)
            kind = PropertyKind::FixedList;
        else if (s.type == SettingType::Boolean)
            kind = PropertyKind::Check;
        else if (s.type == SettingType::Integer)
            kind = PropertyKind::Spin;
        else if (s.type == SettingType::Color) {
            kind = PropertyKind::ButtonText;
            buttons = 1;
        } else if (s.type == SettingType::Font)
            kind = PropertyKind::FontList;
        PropertyGridRow* row = m_dgProj->AddRow(nullptr, s.name, kind, s.name, buttons);
        // The tag ties the grid row to its setting: pcExtChange and the edit handlers use it as
        // the index into settings and values.
        row->SetTag(int(i));
        if (s.hasOption)
            row->SetItems(s.options);
        else if (kind == PropertyKind::FixedList && fields)
            row->SetItems(*fields);
        if (kind == PropertyKind::Spin)
            row->SetRange(s.hasMin ? s.min : std::numeric_limits<int>::min(),
                          s.hasMax ? s.max : std::numeric_limits<int>::max());
        if (kind == PropertyKind::FixedList || kind == PropertyKind::ButtonText ||
            kind == PropertyKind::FontList)
            row->SetClearOnDelete(true);
    }
}

// Sets up the columns of a grid for one manifest, without rows. Labels and bands follow the
// logical columns, which keep the manifest order, so column minus offset still gives the setting
// however the header shows the columns.
void TfrmExtension::BuildBandedGrid(QTreeWidget* grid, const SettingTable& table, bool withField)
{
    std::vector<QString>& bands = withField ? m_fldBands : m_tblBands;
    platform::BandHeader* bandHeader = withField ? m_fldBandHeader : m_tblBandHeader;
    grid->clear();
    QStringList labels;
    bands.clear();
    const QString general = QStringLiteral("General");
    if (withField) {
        labels << tr("Field") << tr("Table") << tr("Type");
        bands = {general, general, general};
    } else {
        labels << tr("Table") << tr("Type");
        bands = {general, general};
    }
    // Each setting at the end of its band; bands in the order they first appear.
    std::vector<QString> order{general};
    for (const ExtensionSetting& s : table.settings)
        if (std::find(order.begin(), order.end(), s.category) == order.end())
            order.push_back(s.category);
    // Settings keep their manifest order in the table; the header shows them in band order.
    for (const ExtensionSetting& s : table.settings) {
        labels << s.caption;
        bands.push_back(s.category);
    }
    grid->setHeaderLabels(labels);
    QHeaderView* header = grid->header();
    // Moves and hidden columns of the previous manifest outlast the new labels. Each column is put
    // back in its logical place and shown before the new order is laid out.
    for (int c = 0; c < grid->columnCount(); ++c) {
        header->moveSection(header->visualIndex(c), c);
        grid->setColumnHidden(c, false);
    }
    const int offset = SettingOffset(withField);
    int visual = offset;
    // Example for the fields grid: settings A (Look), B (General) and C (Look) are logical columns
    // 3, 4 and 5. The General band comes first, so B moves to place 3, A to 4 and C to 5.
    for (const QString& band : order)
        for (size_t i = 0; i < table.settings.size(); ++i)
            if (table.settings[i].category == band) {
                const int logical = offset + int(i);
                header->moveSection(header->visualIndex(logical), visual++);
            }
    // The tree's headings already show what these columns hold. They still carry their texts, and
    // GridItem reads the table name of a field from column 1.
    grid->setColumnHidden(1, true);
    if (withField)
        grid->setColumnHidden(2, true);
    // With all settings in General a single band would say nothing, so the band header is hidden.
    bandHeader->setVisible(order.size() > 1);
    bandHeader->updateGeometry();
}

void TfrmExtension::ShowCell(QTreeWidgetItem* item, int column, const SettingTable& table)
{
    const int index = item->data(0, RowRole).toInt();
    // The scope is told by the table's address. Callers must pass the member of m_pages itself, as
    // a copy of the fields table would be taken for the tables scope and give the wrong offset.
    const bool withField = &table == &m_pages.fields;
    const int s = column - SettingOffset(withField);
    if (index < 0 || index >= int(table.rows.size()) || s < 0 || s >= int(table.settings.size()))
        return;
    const ExtensionSetting& setting = table.settings[size_t(s)];
    const QVariant& value = table.rows[size_t(index)].values[size_t(s)];
    // The flag is put back to what it was, not cleared: FillBandedGrid calls this with it already
    // set and needs it to stay set, while GridItemChanged calls it with the flag off.
    const bool was = m_filling;
    m_filling = true;
    if (setting.type == SettingType::Boolean && !setting.hasOption) {
        item->setCheckState(column, value.toBool() ? Qt::Checked : Qt::Unchecked);
    } else {
        item->setText(column, SettingValueText(value, setting));
        // The swatch appears only for a colour text that parses. In other cases the icon is taken
        // away, or the swatch of an earlier value would stay in the cell.
        int color = 0;
        if (setting.type == SettingType::Color && !value.toString().isEmpty() &&
            platform::TryHtmlToColor(SettingValueText(value, setting), color))
            item->setIcon(column, platform::ColorSwatch(color));
        else
            item->setIcon(column, QIcon());
    }
    m_filling = was;
}

// Builds the tree anew: a heading per object kind, in the fields grid a second one per table, and
// the rows below them. All earlier items of the grid are deleted, so no pointer to them may be
// kept across this call.
void TfrmExtension::FillBandedGrid(QTreeWidget* grid, const SettingTable& table, bool withField)
{
    m_filling = true;
    grid->clear();
    std::map<int, QTreeWidgetItem*> kinds;
    std::map<std::pair<int, QString>, QTreeWidgetItem*> tables;
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const SettingRow& row = table.rows[r];
        QTreeWidgetItem*& kind = kinds[row.kind];
        if (!kind) {
            kind = new QTreeWidgetItem(grid);
            kind->setText(0, ObjectKindCaption(row.kind));
            kind->setFirstColumnSpanned(true);
            kind->setFlags(Qt::ItemIsEnabled);
            QFont bold = kind->font(0);
            bold.setBold(true);
            kind->setFont(0, bold);
        }
        QTreeWidgetItem* parent = kind;
        if (withField) {
            // The key holds the kind as well as the name, so equal names under two kinds get a
            // heading each.
            QTreeWidgetItem*& owner = tables[{row.kind, row.table}];
            if (!owner) {
                owner = new QTreeWidgetItem(kind);
                owner->setText(0, row.table);
                owner->setFirstColumnSpanned(true);
                owner->setFlags(Qt::ItemIsEnabled);
            }
            parent = owner;
        }
        auto* item = new QTreeWidgetItem(parent);
        item->setData(0, RowRole, int(r));
        if (withField) {
            item->setText(0, row.field);
            item->setText(1, row.table);
            item->setText(2, ObjectKindCaption(row.kind));
        } else {
            item->setText(0, row.table);
            item->setText(1, ObjectKindCaption(row.kind));
        }
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Without an open project the cells can be selected but not edited or ticked, and they are
        // greyed below.
        if (m_pages.editable)
            flags |= Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
        item->setFlags(flags);
        for (int c = SettingOffset(withField); c < grid->columnCount(); ++c)
            ShowCell(item, c, table);
        if (!m_pages.editable)
            for (int c = 0; c < grid->columnCount(); ++c)
                item->setForeground(c, grey);
    }
    grid->expandAll();
    for (int c = 0; c < grid->columnCount(); ++c) {
        grid->resizeColumnToContents(c);
        // A setting column stays wide enough to edit in, also while its cells are empty.
        if (c >= SettingOffset(withField))
            grid->setColumnWidth(c, std::max(grid->columnWidth(c), 120));
    }
    m_filling = false;
}

// Runs each time the Advanced page comes to the front and reads both the manifest and the stored
// values afresh. The order matters: the grids are built from the settings first, then the rows are
// filled, and the widgets show the values last.
void TfrmExtension::pcExtChange()
{
    if (m_pcExt->currentWidget() != m_tsAdvanced || m_focused < 0 ||
        m_focused >= int(m_rows.size()))
        return;
    const ExtensionRow& row = m_rows[size_t(m_focused)];
    if (row.XmlFile.isEmpty())
        return;
    platform::WaitCursor wait;
    const TXMLHvextensionType manifest = LoadHvextension(row.XmlFile);
    BuildSettingGrids(manifest);
    FillSettingPages(m_pages, m_services, IsExtensionsMode(), FNewID);
    // Picker mode: the incoming settings, by name.
    if (!IsExtensionsMode() && !m_pages.project.rows.empty())
        ApplySettingsText(FSettings, m_pages.project.settings, m_pages.project.rows.front().values);
    // Set after the fill, so a manifest or default that throws leaves the pages marked as not
    // filled. The ID lets Settings() see whether the pages belong to the row in focus.
    m_pagesFor = row.ID;
    m_pagesFilled = true;

    // The project grid shows the row's values.
    m_filling = true;
    for (PropertyGridRow* gridRow : m_dgProj->Rows()) {
        const size_t i = size_t(gridRow->Tag());
        const ExtensionSetting& s = m_pages.project.settings[i];
        const QVariant value =
            m_pages.project.rows.empty() ? QVariant() : m_pages.project.rows.front().values[i];
        // The colour is held as a number but edited as colour text, so the row gets the text form.
        if (s.type == SettingType::Color)
            gridRow->SetValue(SettingValueText(value, s));
        else
            gridRow->SetValue(value);
        gridRow->SetReadOnly(!m_pages.editable);
    }
    m_filling = false;
    if (IsExtensionsMode()) {
        FillBandedGrid(m_tvTbl, m_pages.tables, false);
        FillBandedGrid(m_tvFld, m_pages.fields, true);
    }
    // Brings the first visible page to the front and gives its grid the focus. The focus is set
    // with the handlers muted, so that this step does not itself store a grid.
    for (QWidget* page : {m_tsProj, m_tsTbl, m_tsFld}) {
        if (!IsTabShown(m_pcAdvanced, page))
            continue;
        QWidget* grid = page == m_tsProj  ? static_cast<QWidget*>(m_dgProj)
                        : page == m_tsTbl ? static_cast<QWidget*>(m_tvTbl)
                                          : static_cast<QWidget*>(m_tvFld);
        m_pcAdvanced->setCurrentWidget(page);
        if (grid->isVisible() && grid->isEnabled()) {
            m_filling = true;
            grid->setFocus();
            m_filling = false;
        }
        break;
    }
}

void TfrmExtension::dgProjEditValueChanged(PropertyGridRow* row)
{
    if (m_filling || m_pages.project.rows.empty())
        return;
    // The tag is the setting's index; a row without a matching setting is ignored.
    const int i = row->Tag();
    if (i < 0 || i >= int(m_pages.project.settings.size()))
        return;
    const ExtensionSetting& s = m_pages.project.settings[size_t(i)];
    QVariant& value = m_pages.project.rows.front().values[size_t(i)];
    // A text that does not fit yet (a colour or number half typed) keeps the value; the row
    // shows the value again when the edit ends.
    try {
        // Check and spin rows give a typed value, the other kinds the text as it stands.
        // ToFieldValue throws before the assignment, so a text that does not fit leaves the old
        // value whole.
        if (row->Kind() == PropertyKind::Check || row->Kind() == PropertyKind::Spin)
            value = ToFieldValue(row->Value(), s);
        else
            value = ToFieldValue(row->Text(), s);
    } catch (const platform::PlatformError&) {
    }
}

void TfrmExtension::dgProjEditEnded(PropertyGridRow* row)
{
    if (m_filling || m_pages.project.rows.empty())
        return;
    const int i = row->Tag();
    if (i < 0 || i >= int(m_pages.project.settings.size()))
        return;
    const ExtensionSetting& s = m_pages.project.settings[size_t(i)];
    const QVariant& value = m_pages.project.rows.front().values[size_t(i)];
    const QVariant shown =
        s.type == SettingType::Color ? QVariant(SettingValueText(value, s)) : value;
    // The row is rewritten if its text differs from the held value, for instance after a half
    // typed colour that was not accepted. The flag keeps this from being taken for another edit.
    if (row->Kind() != PropertyKind::Check && row->Text() != SettingValueText(value, s)) {
        m_filling = true;
        row->SetValue(shown);
        m_filling = false;
    }
}

SettingTable* TfrmExtension::TableOf(QTreeWidget* grid)
{
    if (grid == m_tvTbl)
        return &m_pages.tables;
    if (grid == m_tvFld)
        return &m_pages.fields;
    return nullptr;
}

// Takes up an edit of a banded grid, whether it is a tick or a value posted by the delegate or
// EditCell. The engine is not touched here.
void TfrmExtension::GridItemChanged(QTreeWidget* grid, QTreeWidgetItem* item, int column)
{
    if (m_filling || !item->data(0, RowRole).isValid())
        return;
    SettingTable* table = TableOf(grid);
    const bool withField = grid == m_tvFld;
    const int s = column - SettingOffset(withField);
    const int r = item->data(0, RowRole).toInt();
    if (!table || s < 0 || s >= int(table->settings.size()) || r < 0 ||
        r >= int(table->rows.size()))
        return;
    const ExtensionSetting& setting = table->settings[size_t(s)];
    QVariant& value = table->rows[size_t(r)].values[size_t(s)];
    // The destructor redraws the cell from the table on each way out from here on. So an accepted
    // value shows in its final form, a tick made without a project is undone, and a value that
    // makes ToFieldValue throw gives way to the old one.
    struct Show {
        TfrmExtension* self;
        QTreeWidgetItem* item;
        int column;
        const SettingTable& table;
        ~Show() { self->ShowCell(item, column, table); }
    } show{this, item, column, *table};
    if (!m_pages.editable)
        return;
    if (setting.type == SettingType::Boolean && !setting.hasOption) {
        value = item->checkState(column) == Qt::Checked;
        return;
    }
    // The signal also comes for roles other than EditedRole; with nothing posted there is nothing
    // to take over.
    const QVariant edited = item->data(column, EditedRole);
    if (!edited.isValid())
        return;
    // The posted value is removed before it is converted. Setting a role to the value it already
    // holds raises no signal, so a leftover would make a second try with the same text go
    // unnoticed.
    m_filling = true;
    item->setData(column, EditedRole, QVariant());
    m_filling = false;
    value = ToFieldValue(edited, setting);
}

// Makes an edit from code along the same path as the user's: the tick or the posted value raises
// itemChanged, and GridItemChanged does the rest. An unknown setting name or a missing item is
// ignored.
void TfrmExtension::EditCell(QTreeWidget* grid, QTreeWidgetItem* item, const QString& setting,
                             const QVariant& value)
{
    SettingTable* table = TableOf(grid);
    if (!table || !item)
        return;
    const int s = table->IndexOf(setting);
    if (s < 0)
        return;
    const int column = SettingOffset(grid == m_tvFld) + s;
    grid->setCurrentItem(item, column);
    const ExtensionSetting& def = table->settings[size_t(s)];
    if (def.type == SettingType::Boolean && !def.hasOption)
        item->setCheckState(column, value.toBool() ? Qt::Checked : Qt::Unchecked);
    else
        item->setData(column, EditedRole, value.isValid() ? value : QVariant(QString()));
}

QTreeWidgetItem* TfrmExtension::GridItem(QTreeWidget* grid, const QString& table,
                                         const QString& field) const
{
    const bool withField = grid == m_tvFld;
    for (QTreeWidgetItemIterator it(grid); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (!item->data(0, RowRole).isValid())
            continue;
        // The table name is in column 1 of the fields grid, which is hidden there, and in column 0
        // of the tables grid.
        const QString itemTable = item->text(withField ? 1 : 0);
        if (itemTable.compare(table, Qt::CaseInsensitive) == 0 &&
            (!withField || item->text(0).compare(field, Qt::CaseInsensitive) == 0))
            return item;
    }
    return nullptr;
}

// Without an engine nothing is stored. Whether a project is open is left to the store functions,
// which check it themselves.
void TfrmExtension::StoreWith(const std::function<void(BVP&)>& store)
{
    const BVPPtr engine = Engine();
    if (!engine)
        return;
    platform::WaitCursor wait;
    store(*engine);
}

void TfrmExtension::dgProjExit()
{
    StoreWith([this](BVP& engine) { StoreProjectSettings(m_pages, engine, IsExtensionsMode()); });
}

void TfrmExtension::dgTblExit()
{
    StoreWith([this](BVP& engine) { StoreTableSettings(m_pages, engine); });
}

void TfrmExtension::dgFldExit()
{
    StoreWith([this](BVP& engine) { StoreFieldSettings(m_pages, engine); });
}

void TfrmExtension::FormClose()
{
    // All three scopes are written whatever has the focus, since an edit may not have left its
    // grid yet. Pages that were not opened have no rows and write nothing.
    dgProjExit();
    dgTblExit();
    dgFldExit();
}

// Gives the banded grid in front, or null on the Project page and outside Advanced. The project
// scope has a single row, so there is nothing to apply to others.
QTreeWidget* TfrmExtension::AdvancedGrid() const
{
    if (m_pcExt->currentWidget() != m_tsAdvanced)
        return nullptr;
    if (m_pcAdvanced->currentWidget() == m_tsTbl)
        return m_tvTbl;
    if (m_pcAdvanced->currentWidget() == m_tsFld)
        return m_tvFld;
    return nullptr;
}

// The three results are complete only if this returns true; on false the grid may already be set
// while the row is not. A heading as the current item gives false.
bool TfrmExtension::FocusedGridRow(QTreeWidget*& grid, SettingTable*& table, int& row)
{
    grid = AdvancedGrid();
    if (!grid)
        return false;
    QTreeWidgetItem* item = grid->currentItem();
    table = TableOf(grid);
    if (!item || !item->data(0, RowRole).isValid() || !table)
        return false;
    row = item->data(0, RowRole).toInt();
    return true;
}

void TfrmExtension::RefillGrid(QTreeWidget* grid, const SettingTable& table, int row, int column)
{
    // Filling deletes the items, so the current one is looked up again by table and field name and
    // selected in the same column.
    FillBandedGrid(grid, table, grid == m_tvFld);
    if (QTreeWidgetItem* again =
            GridItem(grid, table.rows[size_t(row)].table, table.rows[size_t(row)].field))
        grid->setCurrentItem(again, column);
}

void TfrmExtension::ExtensionPopupMenuPopup()
{
    bool column = false;
    QTreeWidget* grid = nullptr;
    SettingTable* table = nullptr;
    int r = -1;
    const bool row = FocusedGridRow(grid, table, r);
    if (row) {
        // The leading name columns give a negative index, so the column action is off there and on
        // private settings. The row action needs just a current row.
        const int s = grid->currentColumn() - SettingOffset(grid == m_tvFld);
        column =
            s >= 0 && s < int(table->settings.size()) && !table->settings[size_t(s)].IsPrivate();
    }
    if (m_applyColumn)
        m_applyColumn->setEnabled(column);
    if (m_applyRow)
        m_applyRow->setEnabled(row);
}

namespace
{

bool ConfirmApply(const QString& what)
{
    return AskYesNo(formatMessageText(QStringLiteral("Are you sure you want to apply %s to all "
                                                     "rows? This action cannot be undone."),
                                      {what})) == mrYes;
}

} // namespace

void TfrmExtension::ApplyColToAll()
{
    QTreeWidget* grid = nullptr;
    SettingTable* table = nullptr;
    int r = -1;
    if (!FocusedGridRow(grid, table, r))
        return;
    const int column = grid->currentColumn();
    const int s = column - SettingOffset(grid == m_tvFld);
    if (s < 0 || s >= int(table->settings.size()))
        return;
    const ExtensionSetting& setting = table->settings[size_t(s)];
    QString text = SettingValueText(table->rows[size_t(r)].values[size_t(s)], setting);
    // The question quotes name and value together, so quotes in the value are doubled: the value
    // a"b of a setting named tip is asked as "tip=a""b".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (!ConfirmApply(QLatin1Char('"') + setting.name + QLatin1Char('=') + text + QLatin1Char('"')))
        return;
    platform::WaitCursor wait;
    // This changes the table in memory. The engine gets the values when the grid loses the focus
    // or the dialog closes.
    ApplyColumnToAll(*table, r, s);
    RefillGrid(grid, *table, r, column);
}

void TfrmExtension::ApplyRowToAll()
{
    QTreeWidget* grid = nullptr;
    SettingTable* table = nullptr;
    int r = -1;
    if (!FocusedGridRow(grid, table, r))
        return;
    if (!ConfirmApply(QStringLiteral("properties of current row")))
        return;
    // Read before the refill, which clears the tree and with it the current cell.
    const int column = grid->currentColumn();
    platform::WaitCursor wait;
    // The namespace is needed because this member has the same name and would hide the free
    // function.
    appearance::ApplyRowToAll(*table, r);
    RefillGrid(grid, *table, r, column);
}

// The settings text of the ticked row in focus, empty if there is none. Values edited on the
// Settings page come first, then the incoming settings of the same template, and last the id and
// name alone.
QString TfrmExtension::Settings() const
{
    if (m_rows.empty() || m_focused < 0 || m_focused >= int(m_rows.size()))
        return QString();
    const ExtensionRow& row = m_rows[size_t(m_focused)];
    if (!row.Enabled.value_or(false))
        return QString();
    // The pages may have been filled for another row, so their ID has to match before their values
    // are used.
    if (m_pagesFilled && m_pagesFor == row.ID && !m_pages.project.rows.empty())
        return BuildSettingsText(row.ID, row.Name, m_pages.project.settings,
                                 m_pages.project.rows.front().values);
    // Confirmed without opening its Settings page: the incoming settings of the same template
    // are carried over rather than dropped.
    const std::optional<QString> incoming = SettingsTextId(FSettings);
    if (incoming && incoming->compare(row.ID, Qt::CaseInsensitive) == 0) {
        try {
            ExtensionSettingPages pages = BuildSettingPages(LoadHvextension(row.XmlFile), false);
            int id = FNewID;
            // Empty services mean no engine, so the temporary row holds the defaults alone and the
            // incoming pairs are laid over them. The counter is a copy, because this method must
            // not use up numbers of the dialog.
            FillSettingPages(pages, SettingPageServices(), false, id);
            if (!pages.project.rows.empty()) {
                ApplySettingsText(FSettings, pages.project.settings,
                                  pages.project.rows.front().values);
                return BuildSettingsText(row.ID, row.Name, pages.project.settings,
                                         pages.project.rows.front().values);
            }
        } catch (const std::exception&) {
            // The manifest no longer reads: id and name alone.
        }
    }
    return BuildSettingsText(row.ID, row.Name, {}, {});
}

QString TfrmExtension::CurrentCode() const
{
    if (m_focused < 0 || m_focused >= int(m_rows.size()))
        return QString();
    // Unlike Settings(), this does not ask whether the row is ticked.
    return m_rows[size_t(m_focused)].Code;
}

} // namespace brimvale::appearance
