#pragma once

#include "database/QueryModel.h"
#include "database/ViewSqlRoutes.h"
#include "engine/BVPFwd.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QSqlQueryModel;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::engine
{
class DbConnection;
}

namespace brimvale::database
{

enum TqbMode { qbView, qbCustomView, qbSQLEditor };

// What the dialog needs of the main window.
struct QueryBuilderHost {
    std::function<BVPPtr()> engine;
    // True when a project object has that name (the object-kind list, ignoring case).
    std::function<bool(const QString&)> nameTaken;
    // Creates a database view (DoView "CREATE"); reports its own failures; may adjust the name.
    std::function<bool(QString& name, const QString& sql)> createView;
    // The values of the project database (the Oracle session schema, relative files).
    std::function<ViewDatabase()> database;
    std::function<void(const QString& topic)> openHelp;
};

// The custom-view dialog, created at start-up and kept for the whole run.
class TfrmQueryBuilder : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmQueryBuilder(QWidget* parent = nullptr);
    ~TfrmQueryBuilder() override;

    void SetHost(QueryBuilderHost host) { m_host = std::move(host); }
    // The store of the window's placement ("CustomViewForm" in "Common"): read when the dialog
    // opens, written when it closes and when it is destroyed. Null: not kept.
    void SetPlacementStore(platform::SettingsStore* store) { m_placementStore = store; }

    bool Execute();

    TqbType QBType() const { return m_qbType; }
    void SetQBType(TqbType type) { m_qbType = type; }
    TqbMode QBMode() const { return m_qbMode; }
    void SetQBMode(TqbMode mode);
    // The cleaned statement of the editor; writing sets the statement to start from.
    QString SQL() const;
    void SetSQL(const QString& sql) { m_fsql = sql; }
    // The project database's connection string, as the opener hands it over. Execute does not
    // open it: it runs the statement on the project's database as the engine connects it.
    QString ConnectionString() const { return m_connectionString; }
    void SetConnectionString(const QString& connStr) { m_connectionString = connStr; }
    bool CopySettings() const;
    QString Name() const;
    void SetName(const QString& name);
    bool EditMode() const { return m_editMode; }
    void SetEditMode(bool edit) { m_editMode = edit; }

    // The pieces a test or an opener reaches.
    QLineEdit* edName() const { return m_edName; }
    QTabWidget* Pages() const { return m_pages; }
    QsciScintilla* mmSQL() const { return m_mmSQL; }
    QTreeWidget* tvObjects() const { return m_objects; }
    // The Builder page's rows of AND-ed conditions and of ORDER BY terms (expression,
    // descending), each with an empty last row that adds one; clearing a row's text removes it.
    QTableWidget* gridConditions() const { return m_conditions; }
    QTableWidget* gridOrderBy() const { return m_orderBy; }
    QTableView* DBGrid() const { return m_grid; }
    const QueryMetadata& Metadata() const { return m_metadata; }
    const SelectQuery& Query() const { return m_query; }
    const TParserError& ParserError() const { return m_parserError; }

    void FormShow();
    // The close test; true when the dialog may close with OK.
    bool FormCloseQuery();
    // Runs the statement on the project's connected database; without one, says so.
    void tbExecuteClick();
    void tbClearClick();
    void miLoadClick();
    void miSaveAsClick();
    // Leaving the current page for `target`; false when the change is refused.
    bool PagesChanging(int target, bool byUser);
    void ShowParseError();
    // Adds an object of the metadata to the visual query (as the tree's double click does).
    void AddObjectToQuery(const QString& name);
    // Ticks or clears a field of an object of the tree as a column of the query.
    void SetColumnChecked(const QString& object, const QString& field, bool checked);

    void done(int result) override;

private:
    void buildUi();
    void loadMetadata();
    void fillObjectTree();
    void syncChecks();
    void fillClauseGrids();
    void conditionEdited(int row);
    void orderEdited(int row);
    void queryChanged();
    bool parseIntoBuilder(const QString& sql);
    void setEditorText(const QString& text);
    QString editorText() const;
    void updateTitle();
    void closeQuery();

    QueryBuilderHost m_host;
    TqbType m_qbType = qbSQL;
    TqbMode m_qbMode = qbView;
    bool m_editMode = false;
    QString m_fsql;
    QString m_caption;
    QString m_startName;
    QString m_connectionString;
    QString m_quoteStart;
    QString m_quoteEnd;
    QueryMetadata m_metadata;
    SelectQuery m_query;
    TParserError m_parserError;
    bool m_editorModified = false;
    bool m_settingEditor = false;
    bool m_fillingTree = false;
    int m_currentPage = 0;

    QAction* m_miLoad = nullptr;
    QAction* m_miSaveAs = nullptr;
    QAction* m_miExecute = nullptr;
    QAction* m_tbClear = nullptr;
    QAction* m_tbTables = nullptr;
    QAction* m_btnCopySettings = nullptr;
    QAction* m_nameAction = nullptr;
    QLineEdit* m_edName = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_tsSQLBuilder = nullptr;
    QWidget* m_tsSQL = nullptr;
    QWidget* m_tsResult = nullptr;
    QTreeWidget* m_objects = nullptr;
    QPlainTextEdit* m_builderSql = nullptr;
    QTableWidget* m_conditions = nullptr;
    QTableWidget* m_orderBy = nullptr;
    bool m_fillingClauses = false;
    QsciScintilla* m_mmSQL = nullptr;
    QTableView* m_grid = nullptr;
    QSqlQueryModel* m_queryModel = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    std::unique_ptr<engine::DbConnection> m_connection; // the last statement's, while it shows
    platform::SettingsStore* m_placementStore = nullptr;
};

} // namespace brimvale::database
