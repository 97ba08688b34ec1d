/*
 * Lets the user rename the tables and fields of predefined CREATE statements and then produces the
 * SQL with those names. Callers register statement ids with AddStatement and run Execute, which
 * loads the statements from src/sql.xml into a tree and shows the dialog; afterwards they read
 * GetName and GetSQL by the index AddStatement returned. The tree holds the edited names, its
 * hidden columns hold the ids and the SQL, and m_rows maps each index to its row. Accepting the
 * dialog first checks the names and then adjusts their case to the database kind.
 */
#include "database/CreateTable.h"

#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <pugixml.hpp>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::database
{

namespace
{

// The id and data columns are hidden and serve as storage: GetName and GetSQL read them back from
// the row.
constexpr int colTableField = 0;
constexpr int colName = 1;
constexpr int colId = 2;
constexpr int colData = 3;

// A missing attribute gives an empty text, as pugixml returns an empty value for it.
QString attr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// Names the attribute of a datatype element that holds the type's text for this database. For a
// kind without one the result is null, and GetSQL then returns an empty text.
const char* kindAttribute(TdbType kind)
{
    switch (kind) {
    case dbAccess:
        return "access";
    case dbMSSQL:
        return "mssql";
    case dbMySQL:
        return "mysql";
    case dbOracle:
        return "oracle";
    case dbPostgreSQL:
        return "postgresql";
    default:
        return nullptr;
    }
}

// The name editor: Enter and Tab commit the name and hand the walk to the next row to the
// dialog once the editor has closed.
class NameDelegate : public QStyledItemDelegate
{
public:
    NameDelegate(TfrmCreateTable* dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Shift+Tab arrives as Key_Backtab, so it is left to the base class.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
                // The commit must come before the close, since closing discards the editor and
                // with it the typed text.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // The zero timer runs once control is back in the event loop, so the next row's
                // editor is not opened while this one is still handling its key. With the dialog
                // as context, the call is dropped if the dialog is destroyed first.
                QTimer::singleShot(0, m_dialog, [dialog = m_dialog] { dialog->WMNameEdited(); });
                // Consuming the key keeps the base class from handling Enter or Tab a second time.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TfrmCreateTable* m_dialog;
};

} // namespace

TfrmCreateTable::TfrmCreateTable(CreateTableContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context))
{
    setObjectName("frmCreateTable");
    setWindowTitle(tr("Create Table"));
    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(tr("Change the table/field names below if necessary, then click OK "
                               "to create the table(s). "),
                            this);
    info->setWordWrap(true);
    layout->addWidget(info);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("tlNames");
    m_tree->setColumnCount(4);
    m_tree->setHeaderLabels(
        {tr("Table/Field"), tr("Table/Field Name"), tr("Id"), tr("SQL/DataType")});
    m_tree->setColumnHidden(colId, true);
    m_tree->setColumnHidden(colData, true);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    // No user action opens an editor by itself; editing starts only through the editItem calls in
    // this class, and those are always for the name column.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setItemDelegateForColumn(colName, new NameDelegate(this));
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_tree, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("DialogButtons");
    layout->addWidget(buttons);
    // Both buttons end in done, the single place where the names are checked.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(QDialog::Accepted); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(QDialog::Rejected); });
    // The editor follows the focused row, on the name column.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Execute sets the current row before the dialog is shown; without the visibility test
        // that would open an editor too early. showEvent opens the first one.
        if (item && isVisible())
            m_tree->editItem(item, colName);
    });
    resize(520, 420);
}

TfrmCreateTable::~TfrmCreateTable() = default;

// The returned index stays the key for GetName and GetSQL. A statement added after Load has no row
// until Load runs again.
int TfrmCreateTable::AddStatement(const QString& id)
{
    m_statements << id;
    return int(m_statements.size()) - 1;
}

// Reads the file and rebuilds the tree from the registered ids. On failure it shows the reason and
// returns false, and Execute then does not open the dialog.
bool TfrmCreateTable::Load()
{
    QString folder = m_context.programFolder;
    // An empty program folder is left empty, which makes the path relative to the current
    // directory; adding a slash would point it at the root.
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    m_xmlFile = folder + QStringLiteral("src/sql.xml");
    if (!QFileInfo::exists(m_xmlFile)) {
        ShowError(QStringLiteral("File ") + m_xmlFile + QStringLiteral(" not found."));
        return false;
    }
    m_sql = std::make_unique<pugi::xml_document>();
    const QByteArray path = QFile::encodeName(m_xmlFile);
    if (!m_sql->load_file(path.constData())) {
        ShowError(QStringLiteral("Failed to load ") + m_xmlFile + QStringLiteral("."));
        // Dropping the document makes GetSQL return an empty text after a failed load.
        m_sql.reset();
        return false;
    }
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    // Clearing the tree has deleted the old rows, so the pointers to them must be replaced as
    // well. Every index starts as null.
    m_rows.assign(size_t(m_statements.size()), nullptr);
    const pugi::xml_node root = m_sql->document_element();
    for (int i = 0; i < m_statements.size(); ++i) {
        const QByteArray id = m_statements[i].toUtf8();
        // An unknown id gives a null node, and pugixml answers calls on a null node with null
        // nodes, so the test for the table below covers a missing statement as well as a missing
        // table.
        const pugi::xml_node statement =
            root.child("statements").find_child_by_attribute("statement", "id", id.constData());
        const pugi::xml_node table = statement.child("table");
        if (!table)
            continue;
        auto* row = new QTreeWidgetItem(m_tree);
        row->setText(colTableField, attr(table, "desc"));
        row->setText(colName, attr(table, "name"));
        row->setText(colId, attr(table, "id"));
        row->setText(colData, QString::fromUtf8(statement.child("sql").child_value()));
        row->setData(0, Qt::UserRole + 10, 20);
        // Tree items are not editable by default, and editItem has no effect on an item without
        // this flag.
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        for (const pugi::xml_node field : statement.children("field")) {
            auto* child = new QTreeWidgetItem(row);
            child->setText(colTableField, attr(field, "desc"));
            child->setText(colName, attr(field, "name"));
            child->setText(colId, attr(field, "id"));
            child->setData(0, Qt::UserRole + 10, 8);
            child->setFlags(child->flags() | Qt::ItemIsEditable);
        }
        // Each index keeps its own statement; one missing from the file leaves only its own
        // index empty.
        m_rows[size_t(i)] = row;
    }
    // All rows must be expanded for the walk with Enter and Tab: itemBelow skips the children of a
    // collapsed row.
    m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
    return true;
}

bool TfrmCreateTable::Execute()
{
    if (!Load())
        return false;
    if (QTreeWidgetItem* first = m_tree->topLevelItem(0))
        m_tree->setCurrentItem(first, colName);
    return exec() == QDialog::Accepted;
}

void TfrmCreateTable::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QTreeWidgetItem* first = m_tree->topLevelItem(0)) {
        m_tree->setFocus();
        // Execute has usually made the first row current already. Setting it again would send no
        // currentItemChanged, so the editor is opened directly in that case.
        if (m_tree->currentItem() == first)
            m_tree->editItem(first, colName);
        else
            m_tree->setCurrentItem(first, colName); // the editor follows the focused row
    }
}

void TfrmCreateTable::WMNameEdited()
{
    QTreeWidgetItem* current = m_tree->currentItem();
    // The walk goes from a table through its fields to the next table. After the last row it
    // stops, and the committed name stays.
    QTreeWidgetItem* next = current ? m_tree->itemBelow(current) : nullptr;
    if (!next)
        return;
    m_tree->setCurrentItem(next, colName); // the editor follows the focused row
}

void TfrmCreateTable::done(int result)
{
    if (result == QDialog::Accepted) {
        // ok starts as false, so the dialog stays open if CheckNames does not run to its end.
        bool ok = false;
        platform::RunGuarded([&] { ok = CheckNames(); });
        // Returning without QDialog::done keeps the dialog open for a correction. Cancel skips the
        // check and leaves the names as they are.
        if (!ok)
            return;
        ChangeCase();
    }
    QDialog::done(result);
}

bool TfrmCreateTable::CheckNames()
{
    QTreeWidgetItem* offending = nullptr;
    // "order id" and an empty or blank name are refused, "order_id" passes.
    auto bad = [](const QTreeWidgetItem* item) {
        const QString name = item->text(colName);
        return name.contains(' ') || name.trimmed().isEmpty();
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* table = m_tree->topLevelItem(i);
        if (bad(table)) {
            offending = table;
            break;
        }
        for (int j = 0; j < table->childCount(); ++j)
            if (bad(table->child(j))) {
                offending = table->child(j);
                break;
            }
    }
    if (!offending)
        return true;
    ShowWarning(tr("Table/Field names should not contain spaces."));
    m_tree->setCurrentItem(offending, colName);
    // The row may have been current already, and then setCurrentItem opens no editor.
    if (isVisible())
        m_tree->editItem(offending, colName);
    return false;
}

QString TfrmCreateTable::adjustedCase(const QString& name, bool localeAware) const
{
    // "Orders" becomes "orders" for MySQL and PostgreSQL, "ORDERS" for Oracle, and stays as typed
    // for the other kinds. localeAware chooses between the rules of the default locale and
    // locale-independent ones.
    switch (m_context.kind) {
    case dbMySQL:
    case dbPostgreSQL:
        return localeAware ? QLocale().toLower(name) : name.toLower();
    case dbOracle:
        return localeAware ? QLocale().toUpper(name) : name.toUpper();
    default:
        return name;
    }
}

// Writes the adjusted names back to the tree, so GetName returns them in the final case. The ids
// are not touched, as GetSQL finds its placeholders by them.
void TfrmCreateTable::ChangeCase()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* table = m_tree->topLevelItem(i);
        table->setText(colName, adjustedCase(table->text(colName), true));
        for (int j = 0; j < table->childCount(); ++j)
            table->child(j)->setText(colName, adjustedCase(table->child(j)->text(colName), true));
    }
}

QTreeWidgetItem* TfrmCreateTable::rowOf(int index) const
{
    // Null stands for an index out of range, for one not loaded yet and for a statement the file
    // does not have; callers must test for it.
    return index >= 0 && size_t(index) < m_rows.size() ? m_rows[size_t(index)] : nullptr;
}

QString TfrmCreateTable::GetName(int index) const
{
    const QTreeWidgetItem* row = rowOf(index);
    return row ? row->text(colName) : QString();
}

QString TfrmCreateTable::GetName(int index, const QString& id) const
{
    const QTreeWidgetItem* row = rowOf(index);
    if (!row)
        return {};
    // The id is compared with its case, and the first matching field wins. An unknown id gives an
    // empty text.
    for (int j = 0; j < row->childCount(); ++j)
        if (row->child(j)->text(colId) == id)
            return row->child(j)->text(colName);
    return {};
}

// Replaces each placeholder, a colon followed by an id, in the statement's own SQL or in inputSQL
// if that is given, so a caller can run other SQL with the names chosen here. Table and field
// names go in first, then the data types for the database kind.
QString TfrmCreateTable::GetSQL(int index, const QString& inputSQL) const
{
    const QTreeWidgetItem* row = rowOf(index);
    const char* kind = kindAttribute(m_context.kind);
    if (!row || !kind || !m_sql)
        return {};
    auto quote = [this](const QString& name) {
        QString n = adjustedCase(name, false);
        // A closing quote inside a name is doubled so that it does not end the name: with [ and ],
        // a]b becomes [a]]b]. The test for empty is needed because replacing an empty text would
        // insert between all characters.
        if (!m_context.quoteEnd.isEmpty())
            n.replace(m_context.quoteEnd, m_context.quoteEnd + m_context.quoteEnd);
        return m_context.quoteStart + n + m_context.quoteEnd;
    };
    QString s = inputSQL.isEmpty() ? row->text(colData) : inputSQL;
    QString t = quote(row->text(colName));
    // For SQL Server the schema is quoted separately: schema dbo and table Users give
    // [dbo].[Users] with bracket quotes. A name that already contains a dot gets no schema.
    if (m_context.kind == dbMSSQL && !m_context.schema.isEmpty() &&
        !row->text(colName).contains('.'))
        t = quote(m_context.schema) + '.' + t;
    s.replace(':' + row->text(colId), t);
    for (int j = 0; j < row->childCount(); ++j)
        s.replace(':' + row->child(j)->text(colId), quote(row->child(j)->text(colName)));
    // Every datatype in the file is tried, whether the statement uses it or not. One without an
    // attribute for this kind is replaced by an empty text.
    for (const pugi::xml_node datatype :
         m_sql->document_element().child("datatypes").children("datatype"))
        s.replace(':' + attr(datatype, "id"), attr(datatype, kind));
    return s;
}

} // namespace brimvale::database
