/*
 * Keeps one SELECT statement in two forms: a visual model (m_query), changed through an object
 * tree and two grids, and free text in a SQL editor. Changes to the model go through queryChanged,
 * which rewrites the text. Text returns to the model through parseIntoBuilder, when the dialog is
 * shown, a file is loaded or the Builder page is opened over edited text. m_editorModified tells
 * whether the text has been changed since the two last agreed. Execute restores the placement,
 * loads the metadata and only then parses, and each close passes through done, which tests an OK
 * and releases the result's connection.
 */
#include "database/QueryBuilder.h"

#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "engine/DbConnection.h"
#include "engine/StoredConnection.h"
#include "platform/ConnectionString.h"
#include "platform/PlatformError.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/WindowPlacement.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::database
{

namespace
{

// Restoring, keeping and saving the placement share this key, so it must change for all three
// together.
const QString PlacementKey = QStringLiteral("CustomViewForm");
const QString FileFilter = QStringLiteral("SQL Files (*.sql);;Text Files (*.txt);;All Files (*.*)");
// Object rows carry only ObjectRole, the qualified name. Field rows carry both roles, so a handler
// can form a column from the field row alone.
constexpr int ObjectRole = Qt::UserRole + 1;
constexpr int FieldRole = Qt::UserRole + 2;

// Runs of white space count as one blank and case is ignored, so "select", a line break and "*"
// match, while "SELECT * FROM T" does not.
bool isSelectStar(const QString& sql)
{
    return sql.simplified().compare(QLatin1String("SELECT *"), Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmQueryBuilder::TfrmQueryBuilder(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmQueryBuilder");
    setWindowTitle(tr("Custom View"));
    buildUi();
    // Must follow buildUi, because it uses m_nameAction, m_btnCopySettings and the buttons.
    SetQBMode(qbView);
}

TfrmQueryBuilder::~TfrmQueryBuilder()
{
    // An exception leaving a destructor would end the program, so a failed save of the placement
    // is swallowed here.
    try {
        if (m_placementStore)
            platform::SaveWindowPlacement(*m_placementStore, PlacementKey, this);
    } catch (const platform::PlatformError&) {
        // The placement stays as stored before; the dialog still goes.
    }
    // The query model is a child widget object and outlives the members, m_connection included.
    // Clearing it here lets its query go while the connection still exists.
    closeQuery();
}

// Builds the widgets first and connects the page, tree and editor signals last, so adding the tabs
// does not run the page-change handler. The tab order Builder, SQL, Result gives the indexes 0, 1
// and 2, and m_currentPage starts at 0 to match.
void TfrmQueryBuilder::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* fileMenu = menuBar->addMenu(tr("&File"));
    QMenu* queryMenu = menuBar->addMenu(tr("&Query"));
    layout->setMenuBar(menuBar);

    m_miLoad = new QAction(tr("&Load SQL..."), this);
    m_miLoad->setObjectName("miLoad");
    m_miSaveAs = new QAction(tr("&Save SQL As..."), this);
    m_miSaveAs->setObjectName("miSaveAs");
    m_miSaveAs->setShortcut(QKeySequence(Qt::Key_F2));
    m_miExecute = new QAction(tr("&Execute"), this);
    m_miExecute->setObjectName("miExecute");
    m_miExecute->setShortcut(QKeySequence(Qt::Key_F9));
    m_tbClear = new QAction(tr("&Clear"), this);
    m_tbClear->setObjectName("tbClear");
    m_tbTables = new QAction(tr("Tables"), this);
    m_tbTables->setObjectName("tbTables");
    m_tbTables->setCheckable(true);
    m_tbTables->setChecked(true);
    m_btnCopySettings =
        new QAction(tr("&Copy field settings from source table (when applicable)"), this);
    m_btnCopySettings->setObjectName("btnCopySettings");
    m_btnCopySettings->setCheckable(true);
    m_btnCopySettings->setChecked(true);
    fileMenu->addAction(m_miLoad);
    fileMenu->addAction(m_miSaveAs);
    queryMenu->addAction(m_miExecute);
    queryMenu->addAction(m_tbClear);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName("ToolBar");
    toolbar->addAction(m_miLoad);
    toolbar->addAction(m_miSaveAs);
    toolbar->addSeparator();
    toolbar->addAction(m_miExecute);
    toolbar->addAction(m_tbClear);
    toolbar->addAction(m_tbTables);
    toolbar->addSeparator();
    m_edName = new QLineEdit(this);
    m_edName->setObjectName("edName");
    m_edName->setPlaceholderText(tr("Name"));
    m_edName->setMinimumWidth(200);
    // A widget in a toolbar is shown and hidden through its action, so SetQBMode needs this action
    // and not the line edit.
    m_nameAction = toolbar->addWidget(m_edName);
    toolbar->addAction(m_btnCopySettings);
    layout->addWidget(toolbar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName("Pages");
    m_tsSQLBuilder = new QWidget;
    m_tsSQLBuilder->setObjectName("tsSQLBuilder");
    auto* builderLayout = new QVBoxLayout(m_tsSQLBuilder);
    auto* splitter = new QSplitter(m_tsSQLBuilder);
    m_objects = new QTreeWidget(splitter);
    m_objects->setObjectName("FQueryBuilder");
    m_objects->setHeaderLabels({tr("Tables and Views")});
    m_builderSql = new QPlainTextEdit(splitter);
    m_builderSql->setObjectName("SQLBuilder");
    m_builderSql->setReadOnly(true);
    splitter->setStretchFactor(1, 1);
    builderLayout->addWidget(splitter, 1);
    auto* clauses = new QHBoxLayout;
    m_conditions = new QTableWidget(0, 1, m_tsSQLBuilder);
    m_conditions->setObjectName("gridConditions");
    m_conditions->setHorizontalHeaderLabels({tr("Conditions (AND)")});
    m_conditions->horizontalHeader()->setStretchLastSection(true);
    m_orderBy = new QTableWidget(0, 2, m_tsSQLBuilder);
    m_orderBy->setObjectName("gridOrderBy");
    m_orderBy->setHorizontalHeaderLabels({tr("Order By"), tr("Descending")});
    m_orderBy->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (QTableWidget* grid : {m_conditions, m_orderBy}) {
        grid->verticalHeader()->setVisible(false);
        grid->setMaximumHeight(140);
        clauses->addWidget(grid);
    }
    builderLayout->addLayout(clauses);
    // itemChanged also fires when fillClauseGrids puts its items in. Without the m_fillingClauses
    // test, each refill would be taken for an edit and start another one.
    connect(m_conditions, &QTableWidget::itemChanged, this,
            platform::Guarded<QTableWidgetItem*>([this](QTableWidgetItem* item) {
                if (!m_fillingClauses && item)
                    conditionEdited(item->row());
            }));
    connect(m_orderBy, &QTableWidget::itemChanged, this,
            platform::Guarded<QTableWidgetItem*>([this](QTableWidgetItem* item) {
                if (!m_fillingClauses && item)
                    orderEdited(item->row());
            }));
    m_pages->addTab(m_tsSQLBuilder, tr("Builder"));

    m_tsSQL = new QWidget;
    m_tsSQL->setObjectName("tsSQL");
    auto* sqlLayout = new QVBoxLayout(m_tsSQL);
    m_mmSQL = new QsciScintilla(m_tsSQL);
    m_mmSQL->setObjectName("mmSQL");
    auto* lexer = new QsciLexerSQL(m_mmSQL);
    m_mmSQL->setLexer(lexer);
    m_mmSQL->setUtf8(true);
    sqlLayout->addWidget(m_mmSQL);
    m_pages->addTab(m_tsSQL, tr("SQL"));

    m_tsResult = new QWidget;
    m_tsResult->setObjectName("tsResult");
    auto* resultLayout = new QVBoxLayout(m_tsResult);
    m_grid = new QTableView(m_tsResult);
    m_grid->setObjectName("DBGrid");
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_queryModel = new QSqlQueryModel(this);
    m_grid->setModel(m_queryModel);
    resultLayout->addWidget(m_grid);
    m_pages->addTab(m_tsResult, tr("Result"));
    // The Result page was added third, hence index 2. It stays hidden until a SELECT has been
    // executed.
    m_pages->setTabVisible(2, false);
    layout->addWidget(m_pages, 1);

    m_buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttons->setObjectName("DialogButtons");
    m_buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    m_buttons->button(QDialogButtonBox::Ok)->setDefault(false);
    layout->addWidget(m_buttons);
    resize(900, 600);

    // Both buttons end in the overridden done, so the close test and the clean-up have a single
    // place.
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] { done(QDialog::Accepted); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, [this] { done(QDialog::Rejected); });
    connect(m_buttons, &QDialogButtonBox::helpRequested, this, platform::Guarded([this] {
                if (m_host.openHelp)
                    m_host.openHelp(QStringLiteral("customviewsetup.htm"));
            }));
    connect(m_miLoad, &QAction::triggered, this, platform::Guarded([this] { miLoadClick(); }));
    connect(m_miSaveAs, &QAction::triggered, this, platform::Guarded([this] { miSaveAsClick(); }));
    connect(m_miExecute, &QAction::triggered, this,
            platform::Guarded([this] { tbExecuteClick(); }));
    connect(m_tbClear, &QAction::triggered, this, platform::Guarded([this] { tbClearClick(); }));
    connect(m_tbTables, &QAction::toggled, this,
            [this](bool down) { m_objects->setVisible(down); });
    connect(m_edName, &QLineEdit::textChanged, this, [this] { updateTitle(); });
    // The editor signals a change for text set by code as well as for typing; m_settingEditor
    // tells the two apart.
    connect(m_mmSQL, &QsciScintilla::textChanged, this, [this] {
        if (!m_settingEditor)
            m_editorModified = true;
    });
    // The tab has already switched when this runs, so a refusal has to switch it back. Going from
    // SQL (1) to Builder (0) with text that does not parse sets m_currentPage to 0, gets false
    // from PagesChanging and restores 1. The blocker keeps that step back from running this
    // handler again.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == m_currentPage)
            return;
        const int from = m_currentPage;
        m_currentPage = index;
        if (from >= 0 && !PagesChanging(index, true)) {
            m_currentPage = from;
            const QSignalBlocker block(m_pages);
            m_pages->setCurrentIndex(from);
        }
    });
    // Only rows without a parent are objects; a double click on a field row adds nothing.
    connect(m_objects, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item && !item->parent())
            AddObjectToQuery(item->data(0, ObjectRole).toString());
    });
    // Filling the tree and syncing the ticks also raise itemChanged, and m_fillingTree keeps those
    // from being read as clicks on a field.
    connect(m_objects, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (m_fillingTree || !item || !item->parent())
            return;
        SetColumnChecked(item->data(0, ObjectRole).toString(), item->data(0, FieldRole).toString(),
                         item->checkState(0) == Qt::Checked);
    });
}

// Runs modally and returns true only for an accepted OK. The statement, name and modes must be set
// beforehand, since FormShow reads them.
bool TfrmQueryBuilder::Execute()
{
    if (m_placementStore)
        platform::RestoreWindowPlacement(*m_placementStore, PlacementKey, this);
    FormShow();
    return exec() == QDialog::Accepted;
}

// The SQL editor mode has no OK button, so it can end only as rejected, and its title never takes
// the name. The other modes get the bare caption here; updateTitle adds the name.
void TfrmQueryBuilder::SetQBMode(TqbMode mode)
{
    m_qbMode = mode;
    const bool editor = mode == qbSQLEditor;
    m_caption = mode == qbView ? tr("View") : tr("Custom View");
    m_nameAction->setVisible(!editor);
    m_btnCopySettings->setVisible(!editor);
    m_buttons->button(QDialogButtonBox::Ok)->setVisible(!editor);
    m_buttons->button(QDialogButtonBox::Help)->setVisible(!editor);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(editor ? tr("Close") : tr("Cancel"));
    setWindowTitle(editor ? tr("SQL Editor") : m_caption);
}

// Reads the editor and not m_query, so pending changes of the model must have been written to the
// text first, as FormCloseQuery does.
QString TfrmQueryBuilder::SQL() const
{
    return CleanSQL(editorText());
}

bool TfrmQueryBuilder::CopySettings() const
{
    return m_btnCopySettings->isChecked();
}

QString TfrmQueryBuilder::Name() const
{
    return m_edName->text();
}

// The starting name is kept so that FormCloseQuery can recognise an unchanged name in edit mode.
// The title is updated explicitly because setting an equal text raises no textChanged.
void TfrmQueryBuilder::SetName(const QString& name)
{
    m_startName = name;
    m_edName->setText(name);
    updateTitle();
}

void TfrmQueryBuilder::updateTitle()
{
    if (m_qbMode != qbSQLEditor)
        setWindowTitle(m_caption + QStringLiteral(" - ") + m_edName->text());
}

// Leaves m_editorModified as it was; the caller decides whether the new text agrees with the
// model.
void TfrmQueryBuilder::setEditorText(const QString& text)
{
    m_settingEditor = true;
    m_mmSQL->setText(text);
    m_settingEditor = false;
}

QString TfrmQueryBuilder::editorText() const
{
    return m_mmSQL->text();
}

// The dialog is reused, so each showing reloads the metadata, clears what the last use left and
// then takes in m_fsql. Clearing also empties the editor, so the starting statement can be written
// only afterwards.
void TfrmQueryBuilder::FormShow()
{
    {
        // With the signals blocked, PagesChanging is not run and cannot rewrite or parse any text.
        // The handler does not update m_currentPage either, so it has to be set by hand after each
        // such switch.
        const QSignalBlocker block(m_pages);
        m_pages->setCurrentWidget(m_tsSQL);
        m_currentPage = m_pages->currentIndex();
    }
    loadMetadata();
    tbClearClick();
    {
        const QSignalBlocker block(m_pages);
        m_pages->setCurrentWidget(m_tsSQL);
        m_currentPage = m_pages->currentIndex();
    }
    if (!m_fsql.isEmpty()) {
        const bool understood = parseIntoBuilder(m_fsql);
        // The editor gets the statement as it was given, not the generated form, so its layout
        // survives the opening.
        setEditorText(m_fsql);
        m_editorModified = false;
        // The Builder page opens only for a statement it can display. Otherwise the SQL page stays
        // in front with the text intact.
        if (understood && !GenerateSql(m_query).isEmpty()) {
            const QSignalBlocker block(m_pages);
            m_pages->setCurrentWidget(m_tsSQLBuilder);
            m_currentPage = m_pages->currentIndex();
        } else {
            ShowParseError();
        }
    } else if (m_qbMode != qbSQLEditor) {
        // With no starting statement the Builder page comes first, except in SQL editor mode,
        // which stays on the SQL page.
        const QSignalBlocker block(m_pages);
        m_pages->setCurrentWidget(m_tsSQLBuilder);
        m_currentPage = m_pages->currentIndex();
    }
}

// Turns the project's loaded tables and views into the metadata that the parser, the model and the
// tree share. Names are quoted here, so later steps can put them into SQL and compare them as they
// stand.
void TfrmQueryBuilder::loadMetadata()
{
    const BVPPtr engine = m_host.engine ? m_host.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const BVPDatabasePtr database = project ? project->Database() : nullptr;
    if (!database || database->TableCount() == 0)
        return;
    const BVPTablesPtr tables = database->Tables();
    // Reading positions changes neither the current table nor the current field.
    m_quoteStart = database->QuoteStart();
    m_quoteEnd = database->QuoteEnd();
    m_metadata.Clear();
    m_metadata.objects.reserve(size_t(tables->Count()));
    // The relationships by master, so each object finds its own at once.
    QMultiHash<QString, BVPRelationshipPtr> byMaster;
    for (const BVPRelationshipPtr& r : project->relationships())
        byMaster.insert(r->MasterTable(), r);
    auto quoted = [this](const QString& name) {
        return BuilderQuotedName(name, m_qbType, m_quoteStart, m_quoteEnd);
    };
    for (const BVPTablePtr& table : tables->items()) {
        if (!table->TblLoaded())
            continue;
        // Only the types TABLE and VIEW are offered, in any letter case; an object of another type
        // is passed over.
        const QString kind = table->TblType();
        const bool isView = kind.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0;
        if (!isView && kind.compare(QLatin1String("TABLE"), Qt::CaseInsensitive) != 0)
            continue;
        QueryMetaObject object;
        object.isView = isView;
        object.name = quoted(table->TblName());
        // A schema is recorded only for the SQL Server type and only when the table has one.
        if (m_qbType == qbMSSQL && !table->TblSchema().isEmpty())
            object.schema = quoted(table->TblSchema());
        const BVPFieldsPtr fields = table->Fields();
        object.fields.reserve(size_t(fields->Count()));
        for (const BVPFieldPtr& f : fields->items())
            object.fields.push_back({quoted(f->FldName()), FieldDataType(f->FldType()),
                                     int(f->FldSize()), f->FldPrimaryKey(), f->FldTypeName()});
        // Equal keys lie next to each other in a QMultiHash, so the walk starts at the first match
        // and stops at the first other key. A master with two relationships gives two rounds, and
        // one with none gives no round.
        for (auto it = byMaster.constFind(table->TblName());
             it != byMaster.cend() && it.key() == table->TblName(); ++it) {
            QueryMetaRelation relation;
            relation.childName = it.value()->DetailTable();
            // Field positions count from 1. Both lists grow together, so the key field at an index
            // joins the child field at the same index.
            for (int j = 1; j <= it.value()->FieldCount(); ++j) {
                relation.keyFields << quoted(it.value()->MasterField(j));
                relation.childFields << quoted(it.value()->DetailField(j));
            }
            object.relations.push_back(relation);
        }
        m_metadata.objects.push_back(std::move(object));
    }
    fillObjectTree();
}

// Makes the object rows only. Their fields are added on first expansion, which keeps a large
// database quick to show.
void TfrmQueryBuilder::fillObjectTree()
{
    m_fillingTree = true;
    m_objects->setUpdatesEnabled(false);
    m_objects->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(m_metadata.objects.size()));
    for (const QueryMetaObject& o : m_metadata.objects) {
        auto* item = new QTreeWidgetItem({o.qualifiedName()});
        item->setData(0, ObjectRole, o.qualifiedName());
        items << item;
    }
    m_objects->addTopLevelItems(items);
    m_objects->setUpdatesEnabled(true);
    m_fillingTree = false;
    // Field rows are made when an object is expanded.
    for (QTreeWidgetItem* item : items)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // This method runs again each time metadata is loaded. Without the disconnect the handlers
    // would pile up, one more for each load.
    disconnect(m_objects, &QTreeWidget::itemExpanded, this, nullptr);
    connect(m_objects, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // Rows that are already there mean an earlier expansion filled this object. The object is
        // then looked up by name, because a pointer kept from filling the tree would not survive a
        // rebuilt metadata list.
        if (item->childCount() > 0)
            return;
        const QueryMetaObject* o = m_metadata.Find(item->data(0, ObjectRole).toString());
        if (!o)
            return;
        // Setting the data and the check state raises itemChanged; without the flag each new,
        // unticked row would reach SetColumnChecked as a removal.
        m_fillingTree = true;
        for (const QueryMetaField& f : o->fields) {
            auto* child = new QTreeWidgetItem(item, {f.name});
            child->setData(0, ObjectRole, o->qualifiedName());
            child->setData(0, FieldRole, f.name);
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            child->setCheckState(0, Qt::Unchecked);
        }
        m_fillingTree = false;
        // The rows start unticked, so those already chosen in the query get their ticks here.
        syncChecks();
    });
}

// Makes the ticks follow m_query. A field is matched by the text its column has in the query, so
// for an object with alias o, field ID is looked for as "o.ID". Objects not yet expanded have no
// rows to set.
void TfrmQueryBuilder::syncChecks()
{
    m_fillingTree = true;
    for (int i = 0; i < m_objects->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = m_objects->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem* child = top->child(j);
            const QString column = m_query.ReferenceOf(child->data(0, ObjectRole).toString()) +
                                   '.' + child->data(0, FieldRole).toString();
            child->setCheckState(0, m_query.columns.contains(column, Qt::CaseInsensitive)
                                        ? Qt::Checked
                                        : Qt::Unchecked);
        }
    }
    m_fillingTree = false;
}

void TfrmQueryBuilder::AddObjectToQuery(const QString& name)
{
    if (name.isEmpty())
        return;
    m_query.AddObject(name, m_metadata);
    queryChanged();
}

void TfrmQueryBuilder::SetColumnChecked(const QString& object, const QString& field, bool checked)
{
    // The object must be in the query before ReferenceOf is asked, so that the column is written
    // with the reference the query gives it. Ticking a field can therefore add its table too.
    if (checked && !m_query.Contains(object))
        m_query.AddObject(object, m_metadata);
    // An object with an alias has its columns written with the alias.
    const QString column = m_query.ReferenceOf(object) + '.' + field;
    if (checked) {
        // A column already listed is not added twice, whatever its letter case. Clearing a column
        // later leaves its object in the query.
        if (!m_query.columns.contains(column, Qt::CaseInsensitive))
            m_query.columns << column;
    } else {
        m_query.columns.removeAll(column);
    }
    queryChanged();
    syncChecks();
}

// The common end of each visual edit. Both texts are generated from m_query, so they agree with it
// and the editor counts as unmodified.
void TfrmQueryBuilder::queryChanged()
{
    const QString sql = GenerateSql(m_query);
    m_builderSql->setPlainText(sql);
    setEditorText(sql);
    m_editorModified = false;
    fillClauseGrids();
}

// Each grid has one row more than the model has entries. Two conditions fill rows 0 and 1, and the
// empty row 2 is where a third is typed.
void TfrmQueryBuilder::fillClauseGrids()
{
    m_fillingClauses = true;
    m_conditions->setRowCount(int(m_query.conditions.size()) + 1);
    // Reading one past the end is intended: value() gives an empty string there, which makes the
    // spare row.
    for (int i = 0; i < m_conditions->rowCount(); ++i)
        m_conditions->setItem(i, 0, new QTableWidgetItem(m_query.conditions.value(i)));
    m_orderBy->setRowCount(int(m_query.order.size()) + 1);
    for (int i = 0; i < m_orderBy->rowCount(); ++i) {
        // The order list is indexed directly, unlike the conditions, so the spare row must be told
        // apart before any element is read.
        const bool term = i < int(m_query.order.size());
        m_orderBy->setItem(
            i, 0, new QTableWidgetItem(term ? m_query.order[size_t(i)].expression : QString()));
        auto* descending = new QTableWidgetItem;
        // Leaving out the editable flag makes this cell a tick box with no text entry.
        descending->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        descending->setCheckState(term && m_query.order[size_t(i)].descending ? Qt::Checked
                                                                              : Qt::Unchecked);
        m_orderBy->setItem(i, 1, descending);
    }
    m_fillingClauses = false;
}

void TfrmQueryBuilder::conditionEdited(int row)
{
    const QTableWidgetItem* item = m_conditions->item(row, 0);
    // The text is copied because a refill of the grid replaces the items.
    const QString text = item ? item->text() : QString();
    // Blank text in the spare row adds nothing. Blank text in an existing row goes on to
    // SetQueryCondition, since that is how a condition is removed.
    if (row >= int(m_query.conditions.size()) && text.trimmed().isEmpty())
        return;
    if (!SetQueryCondition(m_query, m_metadata, row, text, m_parserError)) {
        // On failure the grid is filled from the model again, which drops the rejected text before
        // the message appears.
        fillClauseGrids();
        ShowParseError();
        return;
    }
    queryChanged();
}

// Runs for a change in either column, so it reads both cells: a tick alone resubmits the row's
// expression with the new direction.
void TfrmQueryBuilder::orderEdited(int row)
{
    const QTableWidgetItem* item = m_orderBy->item(row, 0);
    const QTableWidgetItem* descending = m_orderBy->item(row, 1);
    const QString text = item ? item->text() : QString();
    // A tick in the spare row has no expression to apply to and changes nothing in the query.
    if (row >= int(m_query.order.size()) && text.trimmed().isEmpty())
        return;
    if (!SetQueryOrder(m_query, m_metadata, row, text,
                       descending && descending->checkState() == Qt::Checked, m_parserError)) {
        fillClauseGrids();
        ShowParseError();
        return;
    }
    queryChanged();
}

// Parses into a separate object, so a statement that fails leaves m_query as it was. The editor
// text is not touched; the caller decides about it and about m_editorModified.
bool TfrmQueryBuilder::parseIntoBuilder(const QString& sql)
{
    m_parserError.Reset();
    SelectQuery parsed;
    if (!ParseSql(sql, m_metadata, parsed, m_parserError))
        return false;
    // A parse can succeed and still give a bare "SELECT *" with no source to display, so that
    // counts as not understood.
    if (isSelectStar(GenerateSql(parsed)))
        return false;
    m_query = parsed;
    m_builderSql->setPlainText(GenerateSql(m_query));
    syncChecks();
    fillClauseGrids();
    return true;
}

// Keeps the two forms in step when the page changes. Towards another page than the Builder, an
// unedited text is replaced by the generated one. Towards the Builder, an edited text is parsed
// first, and the change is refused if that fails.
bool TfrmQueryBuilder::PagesChanging(int target, bool byUser)
{
    QWidget* to = m_pages->widget(target);
    // Leaving the builder (the change event comes after the switch, so the page left is
    // whichever the target is not).
    if (to != m_tsSQLBuilder && !m_query.IsEmpty() && !m_editorModified)
        setEditorText(GenerateSql(m_query));
    // FormCloseQuery passes byUser as false, as it only wants the text brought up to date and no
    // parsing.
    if (to == m_tsSQLBuilder && byUser && m_editorModified) {
        const bool ok = parseIntoBuilder(editorText());
        if (!ok) {
            ShowParseError();
            return false;
        }
        // The model now equals the text, so leaving the Builder again may write the generated form
        // over it.
        m_editorModified = false;
    }
    return true;
}

// Shows nothing without a message, which lets callers use it after a refusal that the parser did
// not explain.
void TfrmQueryBuilder::ShowParseError()
{
    if (m_parserError.ErrMsg.isEmpty())
        return;
    ShowWarning(
        tr("The SQL cannot be parsed and displayed visually by query builder.\r\n\r\nError: "
           "%1\r\n\r\nCheck the syntax of SQL. You can verify by executing it. If the SQL "
           "works, it can\r\nbe used as normal.")
            .arg(m_parserError.ErrMsg));
}

void TfrmQueryBuilder::tbClearClick()
{
    m_parserError.Reset();
    m_query.Clear();
    m_builderSql->clear();
    setEditorText(QString());
    m_editorModified = false;
    closeQuery();
    syncChecks();
    fillClauseGrids();
    // The Result page is left before its tab is hidden. Hiding the current tab would make the tab
    // widget choose a page itself and signal the change.
    if (m_pages->currentWidget() == m_tsResult) {
        const QSignalBlocker block(m_pages);
        m_pages->setCurrentWidget(m_tsSQLBuilder);
        m_currentPage = m_pages->currentIndex();
    }
    m_pages->setTabVisible(m_pages->indexOf(m_tsResult), false);
}

// May be called repeatedly, and is, on clearing, executing, closing and destruction. The model
// goes first because its query works through the connection released last.
void TfrmQueryBuilder::closeQuery()
{
    // Clearing a model that holds no query touches a query without a driver: only once.
    if (m_queryModel->columnCount() > 0 || m_queryModel->query().isActive())
        m_queryModel->clear();
    m_connection.reset();
}

// Runs the statement of the page in view: the generated one on the Builder page, the typed one on
// the SQL page. The connection is opened for this run and kept only while a result is shown.
void TfrmQueryBuilder::tbExecuteClick()
{
    QWidget* page = m_pages->currentWidget();
    if (page == m_tsResult)
        return;
    QString sql = page == m_tsSQLBuilder ? GenerateSql(m_query) : editorText();
    if (page == m_tsSQLBuilder)
        setEditorText(sql);
    sql = CleanSQL(sql);
    // A plain text test made before connecting: "SELECT 1" is refused, "SELECT 1 FROM T" goes on,
    // and a statement that does not start with SELECT is not tested.
    if (sql.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("FROM "), Qt::CaseInsensitive)) {
        ShowError(tr("SELECT statement must contain a FROM clause."));
        return;
    }
    closeQuery();
    // The statement runs on the project's database as the engine connects it, whatever the
    // Database page shows meanwhile.
    const BVPPtr engine = m_host.engine ? m_host.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const BVPDatabasePtr projectDatabase = project ? project->Database() : nullptr;
    // A null engine also gives a null projectDatabase, so the first test keeps the second from
    // using a null engine.
    if (!projectDatabase || engine->DatabaseCount() == 0) {
        ShowError(tr("No database is connected."));
        return;
    }
    const ViewDatabase database = m_host.database ? m_host.database() : ViewDatabase();
    engine::TConnectionInfo values = engine::storedConnection(*projectDatabase);
    values.baseFolder = database.baseFolder;
    // Relative files are looked for in the host's folder first. Without one, the folder of the
    // project file serves, provided the project has been saved under a name.
    if (values.baseFolder.isEmpty() && !project->FileName().isEmpty())
        values.baseFolder = QFileInfo(project->FileName()).absolutePath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on each way out, early returns and exceptions included.
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;
    auto connection = std::make_unique<engine::DbConnection>();
    if (!connection->open(values)) {
        ShowError(connection->errorText());
        return;
    }
    // The member takes the connection only once it is open; a failed open drops the local one and
    // leaves m_connection empty.
    m_connection = std::move(connection);
    QString error;
    QSqlQuery query;
    {
        // The handle must go out of scope before closeQuery can drop the connection, because Qt
        // expects no copies in use when a connection is removed.
        QSqlDatabase db = m_connection->database();
        if (ADOConnectionAfterConnect(db, database, error)) {
            query = QSqlQuery(db);
            if (!query.exec(sql)) {
                const QSqlError e = query.lastError();
                // The database's own message is preferred; the general text is used only when that
                // is blank.
                error =
                    e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText().trimmed();
                // Lets go of the failed query, so nothing refers to the connection when closeQuery
                // releases it.
                query = QSqlQuery();
            }
        }
    }
    if (!error.isEmpty()) {
        closeQuery();
        // A driver's message may quote connection values, so both passwords are handed over for
        // masking before it is shown.
        ShowError(platform::MaskSecrets(error, {projectDatabase->Password(), database.password}));
        return;
    }
    // Both tests must hold for the grid. A statement that returns rows but starts with another
    // word, such as WITH, is run and reported as executed without showing them.
    if (sql.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive) && query.isSelect()) {
        // The model fetches rows as they are needed, so m_connection has to stay open for as long
        // as the result is shown.
        m_queryModel->setQuery(std::move(query));
        m_pages->setTabVisible(m_pages->indexOf(m_tsResult), true);
        {
            const QSignalBlocker block(m_pages);
            m_pages->setCurrentWidget(m_tsResult);
            m_currentPage = m_pages->currentIndex();
        }
        m_grid->resizeColumnsToContents();
    } else {
        // The query is released before its connection, as in closeQuery.
        query = QSqlQuery();
        closeQuery();
        ShowInformation(tr("SQL executed."));
    }
}

void TfrmQueryBuilder::miLoadClick()
{
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Load SQL File"), QString(), FileFilter);
    if (file.isEmpty())
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowError(in.errorString());
        return;
    }
    const QString text = QString::fromUtf8(in.readAll());
    setEditorText(text);
    // Loaded on the SQL page, the text counts as edited, so opening the Builder parses it again
    // and can report an error there. The parse below gives no message of its own.
    m_editorModified = m_pages->currentWidget() == m_tsSQL;
    parseIntoBuilder(text);
}

void TfrmQueryBuilder::miSaveAsClick()
{
    QString file = QFileDialog::getSaveFileName(this, tr("Save SQL File"), QString(), FileFilter);
    if (file.isEmpty())
        return;
    // A name without an extension gets one: "sales" becomes "sales.SQL", while "sales.txt" is
    // kept.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".SQL");
    if (m_pages->currentWidget() == m_tsSQLBuilder)
        setEditorText(GenerateSql(m_query));
    QSaveFile out(file);
    // QSaveFile writes to a temporary file and commit puts it in place, so an existing file is
    // kept if a step fails.
    if (!out.open(QIODevice::WriteOnly) || out.write(editorText().toUtf8()) < 0 || !out.commit())
        ShowError(out.errorString());
}

// Checks the name and the statement and, for a new view, creates it, so a true result means the
// work is done and not merely allowed. The SQL editor mode has nothing to check.
bool TfrmQueryBuilder::FormCloseQuery()
{
    if (m_qbMode == qbSQLEditor)
        return true;
    const QString n = m_edName->text().trimmed();
    // Returns false itself, so a check can report and leave in one statement.
    auto refuse = [this](const QString& text, bool focusName) {
        ShowError(text);
        if (focusName)
            m_edName->setFocus();
        return false;
    };
    if (n.isEmpty())
        return refuse(tr("Please enter name for the Custom View."), true);
    if (n.contains('"'))
        return refuse(tr("Custom View name must not contain non-alphanumeric characters."), true);
    // Writes pending visual changes to the editor before SQL() reads it below.
    PagesChanging(m_pages->indexOf(m_tsSQL), false);
    if (m_pages->currentWidget() == m_tsSQLBuilder && !m_query.IsEmpty())
        setEditorText(GenerateSql(m_query));
    // An unchanged name would be found as taken by the view being edited, so it is accepted before
    // that test. Case is ignored: "SALES" for "Sales" counts as unchanged.
    if (m_editMode && n.compare(m_startName, Qt::CaseInsensitive) == 0)
        return true;
    if (m_host.nameTaken && m_host.nameTaken(n))
        return refuse(tr("The name \"%1\" already exists.").arg(n), true);
    const QString sql = SQL();
    if (sql.isEmpty())
        return refuse(tr("Please enter SELECT statement for the Custom View."), false);
    const BVPPtr engine = m_host.engine ? m_host.engine() : nullptr;
    // In edit mode neither branch runs, and the method returns true without calling the engine.
    if (m_qbMode == qbCustomView && !m_editMode) {
        if (!engine)
            return false;
        engine->AddCustomView(n, sql, CopySettings());
        if (!engine->LastError().isEmpty())
            return refuse(engine->LastError(), false);
    } else if (m_qbMode == qbView && !m_editMode) {
        QString name = n;
        // The database view is created before the engine is told of it. The callback reports its
        // own failures, so no message is added, and it may change the name, which is then used for
        // both the field and the engine.
        if (!m_host.createView || !m_host.createView(name, sql))
            return false;
        m_edName->setText(name);
        if (!engine)
            return false;
        engine->AddView(name, sql, CopySettings());
        if (!engine->LastError().isEmpty())
            return refuse(engine->LastError(), false);
    }
    return true;
}

void TfrmQueryBuilder::done(int result)
{
    if (result == QDialog::Accepted && isVisible()) {
        // Starts as false, so an exception caught by RunGuarded counts as a refusal and the dialog
        // stays open.
        bool ok = false;
        platform::RunGuarded([&] { ok = FormCloseQuery(); });
        if (!ok)
            return;
    }
    closeQuery();
    // The placement is taken before QDialog::done hides the window, as the visibility test would
    // fail afterwards.
    if (m_placementStore && isVisible())
        platform::KeepWindowPlacement(*m_placementStore, PlacementKey, this);
    QDialog::done(result);
}

} // namespace brimvale::database
