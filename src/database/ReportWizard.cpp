/*
 * Builds a tabbed dialog that collects a report's name, source, fields, grouping, sort order and
 * summaries. m_state holds the values between pages: ShowPage copies it into the widgets of one
 * page and LeavePage reads that page back. The tab change handler leaves the page remembered in
 * m_page before it shows the new one. m_filling is true while code fills widgets, so their change
 * signals are not taken for user input. Execute calls FormShow first, so the mode and m_state have
 * to be set before it, and OK closes the dialog only when FormCloseQuery agrees.
 */
#include "database/ReportWizard.h"

#include "platform/gui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace brimvale::database
{

namespace
{

// Item data role holding the ADO type code. The type travels with the item when it moves between
// the two lists, so ListFields can rebuild full TypedField entries from the widgets alone.
constexpr int TypeRole = Qt::UserRole + 1;

// A field list whose drops the wizard handles: items dragged from the other list move across,
// a drag within the list moves the focused item. The drop is answered as a copy, so the list
// the drag started from removes nothing itself.
class FieldDragList : public QListWidget
{
public:
    // Decides whether a drag from the given source may land here. While it is not set, drags and
    // drops are refused.
    std::function<bool(QObject* source)> accepts;
    // Called once per accepted drop with the row under the pointer, or count() when the pointer is
    // below the last item. The receiver has to bring that value into range itself.
    std::function<void(QListWidget* source, int row)> dropped;

protected:
    // QDragEnterEvent derives from QDragMoveEvent, so both events go through the same answer.
    void dragEnterEvent(QDragEnterEvent* event) override { answer(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { answer(event); }
    void dropEvent(QDropEvent* event) override
    {
        // source() is null for a drag that started in another application, and the cast is null
        // for a widget that is no list; both are ignored.
        auto* source = qobject_cast<QListWidget*>(event->source());
        if (!source || !accepts || !accepts(source)) {
            event->ignore();
            return;
        }
        const QModelIndex at = indexAt(event->position().toPoint());
        // The base class dropEvent is not called, so Qt inserts no items of its own; the callback
        // does the whole move.
        if (dropped)
            dropped(source, at.isValid() ? at.row() : count());
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

private:
    void answer(QDragMoveEvent* event)
    {
        if (accepts && accepts(event->source())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
};
// One bit per check column of the summary table: Masks[c] belongs to column c + 1, as column 0
// holds the field name. Sum and Min checked give 1 + 4 = 5, and 5 & 2 and 5 & 8 are 0, so Avg and
// Max come back unchecked.
constexpr int Masks[] = {1, 2, 4, 8};

// The caller gets an item without an owner; adding it to a list hands it over.
QListWidgetItem* FieldItem(const TypedField& field)
{
    auto* item = new QListWidgetItem(field.name);
    item->setData(TypeRole, field.type);
    return item;
}

// Reads the fields in the order shown, so reordering items by drag or keyboard reaches m_state
// through LeavePage.
TypedFields ListFields(const QListWidget* list)
{
    TypedFields fields;
    for (int i = 0; i < list->count(); ++i)
        fields.push_back({list->item(i)->text(), list->item(i)->data(TypeRole).toInt()});
    return fields;
}

void FillList(QListWidget* list, const TypedFields& fields)
{
    list->clear();
    for (const TypedField& field : fields)
        list->addItem(FieldItem(field));
}

} // namespace

// Creates the pages and widgets once and connects them; values are filled in later by ShowPage.
// Tabs are identified by their page widget, not by a fixed index.
TfrmRptWiz::TfrmRptWiz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRptWiz"));
    setWindowTitle(QStringLiteral("Report"));
    resize(492, 398);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_pages);

    m_general = new QWidget;
    m_general->setObjectName(QStringLiteral("tsGeneral"));
    auto* general = new QGridLayout(m_general);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("edReportName"));
    m_table = new QComboBox;
    m_table->setObjectName(QStringLiteral("edTableName"));
    m_table->setMaxVisibleItems(12);
    general->addWidget(new QLabel(QStringLiteral("Report name")), 0, 0);
    general->addWidget(m_name, 0, 1, 1, 2);
    general->addWidget(new QLabel(QStringLiteral("Table")), 1, 0);
    general->addWidget(m_table, 1, 1, 1, 2);
    auto* src = new FieldDragList;
    auto* dst = new FieldDragList;
    src->accepts = [this](QObject* source) { return SrcListDragOver(source); };
    dst->accepts = [this](QObject* source) { return DstListDragOver(source); };
    src->dropped = [this](QListWidget* source, int row) { SrcListDragDrop(source, row); };
    dst->dropped = [this](QListWidget* source, int row) { DstListDragDrop(source, row); };
    m_src = src;
    m_src->setObjectName(QStringLiteral("SrcList"));
    m_dst = dst;
    m_dst->setObjectName(QStringLiteral("DstList"));
    for (QListWidget* list : {m_src, m_dst}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setDragEnabled(true);
        list->setAcceptDrops(true);
        list->setDragDropMode(QAbstractItemView::DragDrop);
        list->setDefaultDropAction(Qt::CopyAction);
    }
    // Lets eventFilter see the key presses of the available list before the list handles them.
    m_src->installEventFilter(this);
    auto* buttons = new QVBoxLayout;
    auto button = [buttons, this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    m_inc = button("IncBtn", ">");
    m_incAll = button("IncAllBtn", ">>");
    m_excl = button("ExclBtn", "<");
    m_exclAll = button("ExclAllBtn", "<<");
    general->addWidget(new QLabel(QStringLiteral("Available fields")), 2, 0);
    general->addWidget(new QLabel(QStringLiteral("Selected fields")), 2, 2);
    general->addWidget(m_src, 3, 0);
    general->addLayout(buttons, 3, 1);
    general->addWidget(m_dst, 3, 2);
    m_pages->addTab(m_general, QStringLiteral("General"));

    m_grouping = new QWidget;
    m_grouping->setObjectName(QStringLiteral("tsGrouping"));
    auto* grouping = new QGridLayout(m_grouping);
    auto* groupLabel = new QLabel(QStringLiteral("You can add up to %1 grouping levels:").arg(6));
    groupLabel->setObjectName(QStringLiteral("lbGroupingLevels"));
    grouping->addWidget(groupLabel, 0, 0, 1, 3);
    m_sorting = new QWidget;
    m_sorting->setObjectName(QStringLiteral("tsSortOrder"));
    auto* sorting = new QGridLayout(m_sorting);
    sorting->addWidget(new QLabel(QStringLiteral("You can sort records by up to 6 fields, in "
                                                 "either ascending or descending order:")),
                       0, 0, 1, 2);
    // n numbers the object names and the grid rows, where row 0 is the label; i is the matching
    // zero-based array index.
    for (int n = 1; n <= 6; ++n) {
        const size_t i = size_t(n - 1);
        // Makes a direction button that starts ascending and flips between 1 and 2 on each click.
        // The click handler captures the button pointer by value because it runs long after this
        // lambda has returned.
        auto direction = [this](QString name) {
            auto* b = new QToolButton(this);
            b->setObjectName(name);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            SetDirection(b, 1);
            connect(b, &QToolButton::clicked, this,
                    [b] { SetDirection(b, b->property("tag").toInt() == 1 ? 2 : 1); });
            return b;
        };
        m_groupField[i] = new QComboBox;
        m_groupField[i]->setObjectName(QStringLiteral("edGpFld%1").arg(n));
        m_groupOrder[i] = direction(QStringLiteral("btnGrpFldOrder%1").arg(n));
        m_groupSummary[i] = new QCheckBox(QStringLiteral("Show summary"));
        m_groupSummary[i]->setObjectName(QStringLiteral("chkGpFldSummary%1").arg(n));
        grouping->addWidget(m_groupField[i], n, 0);
        grouping->addWidget(m_groupOrder[i], n, 1);
        grouping->addWidget(m_groupSummary[i], n, 2);
        // Filling a page clears and refills the boxes, which also emits this signal; without the
        // m_filling test the summary tab would be switched from half-filled rows.
        connect(m_groupField[i], &QComboBox::currentTextChanged, this, [this] {
            if (!m_filling)
                UpdateSummaryTab();
        });
        connect(m_groupSummary[i], &QCheckBox::toggled, this, [this] {
            if (!m_filling)
                UpdateSummaryTab();
        });
        m_sortField[i] = new QComboBox;
        m_sortField[i]->setObjectName(QStringLiteral("edSortField%1").arg(n));
        m_sortOrder[i] = direction(QStringLiteral("btnSortFieldOrder%1").arg(n));
        sorting->addWidget(m_sortField[i], n, 0);
        sorting->addWidget(m_sortOrder[i], n, 1);
    }
    m_pages->addTab(m_grouping, QStringLiteral("Grouping Levels"));
    m_pages->addTab(m_sorting, QStringLiteral("Sort Order"));

    m_summaryPage = new QWidget;
    m_summaryPage->setObjectName(QStringLiteral("tsSummary"));
    auto* summary = new QVBoxLayout(m_summaryPage);
    m_summary = new QTableWidget(0, 5);
    m_summary->setObjectName(QStringLiteral("tlSummary"));
    m_summary->setHorizontalHeaderLabels({"Field", "Sum", "Avg", "Min", "Max"});
    summary->addWidget(m_summary);
    auto* show = new QGroupBox(QStringLiteral("Show:"));
    show->setObjectName(QStringLiteral("rgDetailSummary"));
    auto* showLayout = new QVBoxLayout(show);
    // Radio buttons with the same parent exclude each other, so ShowPage checks just the wanted
    // one and LeavePage needs to read only this one.
    m_detailAndSummary = new QRadioButton(QStringLiteral("Detail and summary"));
    m_summaryOnly = new QRadioButton(QStringLiteral("Summary only"));
    showLayout->addWidget(m_detailAndSummary);
    showLayout->addWidget(m_summaryOnly);
    summary->addWidget(show);
    m_grandSummary = new QCheckBox(QStringLiteral("Show grand summary"));
    m_grandSummary->setObjectName(QStringLiteral("chkGrandSummary"));
    summary->addWidget(m_grandSummary);
    auto* pageSummary = new QCheckBox(QStringLiteral("Show page summary"));
    pageSummary->setObjectName(QStringLiteral("chkPageSummary"));
    pageSummary->hide();
    summary->addWidget(pageSummary);
    m_pages->addTab(m_summaryPage, QStringLiteral("Summary Values"));

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                     QDialogButtonBox::Help);
    m_buttons->setObjectName(QStringLiteral("DialogButtons"));
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &TfrmRptWiz::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this,
            [this] { DialogButtonsClickHelp(); });

    connect(m_inc, &QPushButton::clicked, this, [this] { IncBtnClick(); });
    connect(m_incAll, &QPushButton::clicked, this, [this] { IncAllBtnClick(); });
    connect(m_excl, &QPushButton::clicked, this, [this] { ExclBtnClick(); });
    connect(m_exclAll, &QPushButton::clicked, this, [this] { ExclAllBtnClick(); });
    for (QListWidget* list : {m_src, m_dst})
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { SetButtons(); });
    // textEdited is emitted for typing but not for setText, so this handler needs no m_filling
    // test when ShowPage writes the name.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_state.reportName = text;
        UpdateCaption();
    });
    // ShowPage clears the box, which changes its index to -1. Taken for a user's choice, that
    // would make edTableNameChange clear the selected fields.
    connect(m_table, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            edTableNameChange();
    });
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_filling)
            return;
        // The tab widget has already switched when the signal arrives, so the page being left is
        // known only from m_page. It has to be read back first: the new page is filled from the
        // result, as when chosen grouping fields drop out of the sort candidates.
        LeavePage(m_page);
        m_page = index;
        ShowPage(index);
    });
}

// The "tag" property is the stored value, 1 ascending or 2 descending; LeavePage reads it, while
// text and icon only display it.
void TfrmRptWiz::SetDirection(QToolButton* button, int direction)
{
    button->setProperty("tag", direction);
    button->setText(direction == 2 ? QStringLiteral("descending") : QStringLiteral("ascending"));
    button->setIcon(
        button->style()->standardIcon(direction == 2 ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp));
}

void TfrmRptWiz::DialogButtonsClickHelp()
{
    if (openHelp)
        openHelp(QStringLiteral("reportsetup.htm"));
}

// Reduces the dialog to the Sort Order page. When the page changes here, the currentChanged
// handler runs as for a user's click, so the widgets of the page being left are read into m_state
// as they stand at that moment.
void TfrmRptWiz::SetSortOnly(bool on)
{
    setWindowTitle(QStringLiteral("Sort"));
    m_sortOnly = on;
    if (on)
        m_pages->setCurrentWidget(m_sorting);
    m_pages->tabBar()->setVisible(!on);
    m_buttons->button(QDialogButtonBox::Help)->setVisible(!on);
}

// Reduces the dialog to the Grouping Levels page in the same way as SetSortOnly, but the Help
// button stays visible.
void TfrmRptWiz::SetGroupLevelOnly(bool on)
{
    setWindowTitle(QStringLiteral("Grouping Levels"));
    m_groupOnly = on;
    if (on)
        m_pages->setCurrentWidget(m_grouping);
    m_pages->tabBar()->setVisible(!on);
}

// In the single-page modes the title set by SetSortOnly or SetGroupLevelOnly is kept.
void TfrmRptWiz::UpdateCaption()
{
    if (!m_sortOnly && !m_groupOnly)
        setWindowTitle(QStringLiteral("Report - ") + m_state.reportName);
}

void TfrmRptWiz::FormShow()
{
    // Remembered so that FormCloseQuery can let a report keep the name it was opened with.
    m_openingName = m_state.reportName;
    UpdateCaption();
    // At opening, having grouping fields is enough to show the tab; once the user changes a
    // grouping row, UpdateSummaryTab decides by the check boxes too. Hiding a tab does not
    // renumber the others, so m_page stays valid.
    m_pages->setTabVisible(m_pages->indexOf(m_summaryPage), !m_state.groupFields.isEmpty());
    if (!m_sortOnly && !m_groupOnly)
        m_pages->setCurrentWidget(m_general);
    // Filled explicitly because currentChanged is not emitted when the wanted page is already the
    // current one.
    m_page = m_pages->currentIndex();
    ShowPage(m_page);
    // No source yet means a report still to be set up, so typing starts in the name box and
    // replaces any preset name.
    if (!m_sortOnly && !m_groupOnly && m_state.tableName.isEmpty()) {
        m_name->selectAll();
        m_name->setFocus();
    }
}

// Returns true when the dialog ended with Accepted. A runner can stand in for exec(), but the
// current page is read back and checked only if it goes through accept(). After a cancel m_state
// may still hold edits, since each tab change writes to it.
bool TfrmRptWiz::Execute(const std::function<int(QDialog&)>& runner)
{
    FormShow();
    return (runner ? runner(*this) : exec()) == QDialog::Accepted;
}

// Fills the widgets of one page from m_state and does not switch tabs itself. Candidates are
// worked out anew each time, so a page reflects what was chosen on the others.
void TfrmRptWiz::ShowPage(int index)
{
    m_filling = true;
    QWidget* page = m_pages->widget(index);
    if (page == m_general) {
        m_name->setText(m_state.reportName);
        m_table->clear();
        m_table->addItem(QString());
        // Adding the first item to an empty box makes it current; resetting to -1 leaves the box
        // without a choice unless a source below matches tableName.
        m_table->setCurrentIndex(-1);
        // The visible text carries the kind caption, so the bare name is stored as item data for
        // edTableNameChange to read.
        for (const auto& [name, code] : Sources) {
            m_table->addItem(name + QStringLiteral(" (") + KindCaption(code) + QLatin1Char(')'),
                             name);
            if (name.compare(m_state.tableName, Qt::CaseInsensitive) == 0)
                m_table->setCurrentIndex(m_table->count() - 1);
        }
        FillList(m_src, m_state.availableFields);
        FillList(m_dst, m_state.selectedFields);
        SetButtons();
    } else if (page == m_grouping) {
        const QStringList selected = NamesOf(m_state.selectedFields);
        const auto rows = m_state.GroupRows();
        // Rows beyond the stored levels are reset to blank, ascending and unchecked. With two
        // stored levels, i = 2 to 5 take these defaults, so nothing remains from an earlier
        // showing.
        for (int i = 0; i < 6; ++i) {
            m_groupField[size_t(i)]->clear();
            m_groupField[size_t(i)]->addItem(QString());
            m_groupField[size_t(i)]->addItems(selected);
            SetDirection(m_groupOrder[size_t(i)], i < rows.size() ? rows[i].direction : 1);
            m_groupSummary[size_t(i)]->setChecked(i < rows.size() && rows[i].summary);
            // Set after the items are added, because a box that is not editable can only select a
            // text it contains. Otherwise the blank first item stays current.
            m_groupField[size_t(i)]->setCurrentText(i < rows.size() ? rows[i].field : QString());
        }
    } else if (page == m_sorting) {
        const QStringList candidates = m_state.SortCandidates();
        const auto rows = m_state.SortRows();
        for (int i = 0; i < 6; ++i) {
            m_sortField[size_t(i)]->clear();
            m_sortField[size_t(i)]->addItem(QString());
            m_sortField[size_t(i)]->addItems(candidates);
            SetDirection(m_sortOrder[size_t(i)], i < rows.size() ? rows[i].second : 1);
            m_sortField[size_t(i)]->setCurrentText(i < rows.size() ? rows[i].first : QString());
        }
    } else if (page == m_summaryPage) {
        const QStringList candidates = m_state.SummaryCandidates();
        // Dropping to zero rows first discards the old cells, so check marks of earlier candidates
        // cannot survive.
        m_summary->setRowCount(0);
        m_summary->setRowCount(int(candidates.size()));
        const ListEntries entries = ParseListEntries(m_state.summaryFields);
        for (int r = 0; r < candidates.size(); ++r) {
            auto* name = new QTableWidgetItem(candidates[r]);
            // Enabled without the editable flag: LeavePage takes the field name from this cell, so
            // the user must not change its text.
            name->setFlags(Qt::ItemIsEnabled);
            m_summary->setItem(r, 0, name);
            // A candidate without an entry keeps mask 0 and shows four empty boxes.
            int mask = 0;
            for (const ListEntry& entry : entries)
                if (entry.name == candidates[r])
                    mask = entry.value;
            for (int c = 0; c < 4; ++c) {
                auto* cell = new QTableWidgetItem;
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                cell->setCheckState(mask & Masks[c] ? Qt::Checked : Qt::Unchecked);
                m_summary->setItem(r, c + 1, cell);
            }
        }
        (m_state.showDetailSummary ? m_detailAndSummary : m_summaryOnly)->setChecked(true);
        m_grandSummary->setChecked(m_state.showGrandSummary);
    }
    m_filling = false;
}

// Reads the widgets of one page into m_state, the counterpart of ShowPage. An index without a page
// gives a null widget, which matches no branch, so nothing is read.
void TfrmRptWiz::LeavePage(int index)
{
    QWidget* page = m_pages->widget(index);
    if (page == m_general) {
        m_state.LeaveGeneral(ListFields(m_src), ListFields(m_dst));
    } else if (page == m_grouping) {
        // All six rows are passed on, blank ones included; LeaveGrouping applies the rules for
        // repeated fields and for the other lists.
        QList<ReportWizardState::GroupRow> rows;
        for (size_t i = 0; i < 6; ++i)
            rows.push_back({m_groupField[i]->currentText(),
                            m_groupOrder[i]->property("tag").toInt(),
                            m_groupSummary[i]->isChecked()});
        m_state.LeaveGrouping(rows);
    } else if (page == m_sorting) {
        QList<QPair<QString, int>> rows;
        for (size_t i = 0; i < 6; ++i)
            rows.push_back(
                {m_sortField[i]->currentText(), m_sortOrder[i]->property("tag").toInt()});
        m_state.LeaveSortOrder(rows);
    } else if (page == m_summaryPage) {
        ListEntries entries;
        for (int r = 0; r < m_summary->rowCount(); ++r) {
            int mask = 0;
            for (int c = 0; c < 4; ++c)
                if (m_summary->item(r, c + 1)->checkState() == Qt::Checked)
                    mask += Masks[c];
            // Fields with nothing checked are left out of the list; ShowPage reads a missing entry
            // as mask 0, so the result is the same.
            if (mask > 0)
                entries.push_back({m_summary->item(r, 0)->text(), mask});
        }
        m_state.summaryFields = FormatListEntries(entries);
        m_state.showDetailSummary = m_detailAndSummary->isChecked();
        m_state.showGrandSummary = m_grandSummary->isChecked();
    }
}

// Summary values are offered once at least one level has both a field and its summary check. A
// check on a row with a blank field does not count.
void TfrmRptWiz::UpdateSummaryTab()
{
    bool shown = false;
    for (size_t i = 0; i < 6; ++i)
        shown =
            shown || (!m_groupField[i]->currentText().isEmpty() && m_groupSummary[i]->isChecked());
    m_pages->setTabVisible(m_pages->indexOf(m_summaryPage), shown);
}

// Applies a new source chosen by the user. The blank entry has no item data, so its name is empty
// and both field lists are cleared.
void TfrmRptWiz::edTableNameChange()
{
    const QString name = m_table->currentData().toString();
    if (name.isEmpty()) {
        m_state.ClearSelection();
        m_src->clear();
        m_dst->clear();
        SetButtons();
        return;
    }
    // Picking the current source again must not throw away the fields already selected.
    if (name == m_state.tableName)
        return;
    // The box is filled from Sources but the name is looked up in TableList; a name not found
    // there leaves the state as it was.
    auto match = std::find_if(TableList.begin(), TableList.end(),
                              [&name](const auto& entry) { return entry.first == name; });
    if (match == TableList.end())
        return;
    m_state.ClearSelection();
    m_state.tableName = match->first;
    if (fieldsOf)
        m_state.availableFields = fieldsOf(m_state.tableName);
    FillList(m_src, m_state.availableFields);
    m_dst->clear();
    // Preselecting the first field lets SetButtons enable the ">" button at once.
    if (m_src->count() > 0)
        m_src->item(0)->setSelected(true);
    SetButtons();
}

// Ctrl+Up and Ctrl+Down move the current item of the available list by one row. A sorted list is
// left alone, as its order comes from the sorting.
bool TfrmRptWiz::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_src && event->type() == QEvent::KeyPress && !m_src->isSortingEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int step = key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1 : 0;
        if (step != 0 && key->modifiers() == Qt::ControlModifier) {
            const int row = m_src->currentRow();
            const int target = row + step;
            // At either end, or with no current item, nothing moves: row 0 with Ctrl+Up gives
            // target -1.
            if (row >= 0 && target >= 0 && target < m_src->count()) {
                QListWidgetItem* item = m_src->takeItem(row);
                m_src->insertItem(target, item);
                m_src->setCurrentItem(item);
            }
            // The key is consumed even when nothing moved, so the list does not also act on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Appends the selected items, or all, to the other list in their present order. takeItem gives up
// ownership and addItem hands it to the target, so the item objects keep their type data.
void TfrmRptWiz::MoveItems(QListWidget* from, QListWidget* to, bool all)
{
    if (m_pages->currentWidget() != m_general)
        return;
    // Taking an item moves the next one into row i, so i advances only past items that stay. With
    // A and C selected in A, B, C: A is taken at 0, B stays at 0, C is taken at 1.
    for (int i = 0; i < from->count();) {
        if (all || from->item(i)->isSelected())
            to->addItem(from->takeItem(i));
        else
            ++i;
    }
    SetButtons();
}

// Only drags between or within the wizard's own two lists count, and only while the General page
// is current.
bool TfrmRptWiz::SrcListDragOver(QObject* source) const
{
    return m_pages->currentWidget() == m_general && (source == m_src || source == m_dst);
}

bool TfrmRptWiz::DstListDragOver(QObject* source) const
{
    return SrcListDragOver(source);
}

// A drop from the other list acts like the "<" button: it moves the whole selection to the end and
// ignores the drop row. The row matters only for a move within this list.
void TfrmRptWiz::SrcListDragDrop(QListWidget* source, int row)
{
    if (source == m_dst)
        ExclBtnClick();
    else if (source == m_src)
        MoveFocusedItem(m_src, row);
}

void TfrmRptWiz::DstListDragDrop(QListWidget* source, int row)
{
    if (source == m_src)
        IncBtnClick();
    else if (source == m_dst)
        MoveFocusedItem(m_dst, row);
}

// Moves only the focused item, even when several are selected, so that it ends up at the target
// row.
void TfrmRptWiz::MoveFocusedItem(QListWidget* list, int row)
{
    const int from = list->currentRow();
    if (from < 0 || list->count() == 0)
        return;
    // A drop below the last item arrives as count(). In a list of five that is 5, clamped to 4;
    // after takeItem four items remain, so inserting at 4 puts the item last.
    const int target = std::clamp(row, 0, list->count() - 1);
    if (target == from)
        return;
    QListWidgetItem* item = list->takeItem(from);
    list->insertItem(target, item);
    list->setCurrentItem(item);
    SetButtons();
}

void TfrmRptWiz::IncBtnClick()
{
    MoveItems(m_src, m_dst, false);
}
void TfrmRptWiz::IncAllBtnClick()
{
    MoveItems(m_src, m_dst, true);
}
void TfrmRptWiz::ExclBtnClick()
{
    MoveItems(m_dst, m_src, false);
}
void TfrmRptWiz::ExclAllBtnClick()
{
    MoveItems(m_dst, m_src, true);
}

// Has to be called after items are moved or refilled as well, since the buttons depend on the item
// counts and not just on the selection.
void TfrmRptWiz::SetButtons()
{
    m_inc->setEnabled(m_src->count() > 0 && !m_src->selectedItems().isEmpty());
    m_incAll->setEnabled(m_src->count() > 0);
    m_excl->setEnabled(m_dst->count() > 0 && !m_dst->selectedItems().isEmpty());
    m_exclAll->setEnabled(m_dst->count() > 0);
}

bool TfrmRptWiz::FormCloseQuery()
{
    // The current page has had no tab change to save it, so its values are read back before
    // anything is checked.
    LeavePage(m_pages->currentIndex());
    // The name and source checks concern the General page, which these modes do not offer.
    if (m_sortOnly || m_groupOnly)
        return true;
    // Brings the user back to the General page with the focus on the field at fault. m_filling
    // keeps the tab change from running LeavePage again, and ShowPage then fills the page from
    // m_state, including the trimmed name.
    auto refuse = [this](QWidget* focus) {
        m_filling = true;
        m_pages->setCurrentWidget(m_general);
        m_page = m_pages->currentIndex();
        m_filling = false;
        ShowPage(m_page);
        if (focus->isEnabled())
            focus->setFocus();
        return false;
    };
    m_state.reportName = m_state.reportName.trimmed();
    if (m_state.reportName.isEmpty()) {
        ShowWarning(QStringLiteral("Please enter report name."));
        return refuse(m_name);
    }
    // An unchanged name is not tested, since an existing report would otherwise collide with
    // itself.
    if (m_state.reportName != m_openingName &&
        std::any_of(TableList.begin(), TableList.end(), [this](const auto& entry) {
            return entry.first.compare(m_state.reportName, Qt::CaseInsensitive) == 0;
        })) {
        ShowError(QLatin1Char('"') + m_state.reportName + QStringLiteral("\" already exists."));
        return refuse(m_name);
    }
    // Asks for fields only when a source is set; without one the next check gives the more useful
    // message.
    if (!m_state.tableName.isEmpty() && m_state.selectedFields.isEmpty()) {
        ShowWarning(QStringLiteral("Please select fields."));
        return refuse(m_src);
    }
    if (m_state.tableName.isEmpty()) {
        ShowWarning(QStringLiteral("Please select table or view."));
        return refuse(m_table);
    }
    return true;
}

// OK arrives here, so a refused check keeps the dialog open. Cancel goes straight to reject and is
// not checked.
void TfrmRptWiz::accept()
{
    if (FormCloseQuery())
        QDialog::accept();
}

} // namespace brimvale::database
