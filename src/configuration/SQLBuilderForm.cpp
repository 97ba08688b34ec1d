/*
 * Lets the user edit a filter text beside a list of one object's fields and inserts field names
 * with the right quotes. EditFilter is the way in: it resolves the project's identifier quotes,
 * collects the supported fields, fills the dialog and runs it. Double-clicks and drops both end in
 * InsertField, which quotes the name and puts it at the caret. An event filter on the text box
 * takes over drags and the Enter key. Table name, pictures and quotes have to be set before the
 * list is filled and used, as the dialog reads them only at that point.
 */
#include "configuration/SQLBuilderForm.h"

#include "configuration/TableEditorContext.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/DbKinds.h"
#include "platform/gui/WindowPlacement.h"

#include <QDialogButtonBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::configuration
{

namespace
{

// Restoring and keeping the placement share this key; changing it loses the position users have
// stored.
const QString PlacementKey = QStringLiteral("FilterEditorForm");

} // namespace

// With brackets as quotes, a]b becomes [a]]b]. With double quotes and at the start of the text,
// State first becomes "State", then ""State"" by doubling, and last """State""" by the outer pair,
// which opens and closes the string the filter has to be.
QString FilterFieldText(const QString& field, const QString& quoteStart, const QString& quoteEnd,
                        bool atStart)
{
    QString name = field;
    // Without a closing quote there is nothing to double, and the name goes in as it is.
    if (!quoteEnd.isEmpty())
        name.replace(quoteEnd, quoteEnd + quoteEnd);
    QString text = quoteStart + name + quoteEnd;
    if (atStart) {
        // Doubling has to come before the outer quotes are added, or those would be doubled as
        // well.
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

void ProjectSqlQuote(const BVP& engine, QString& quoteStart, QString& quoteEnd)
{
    // Cleared first, so that each early return hands back two empty strings and not the caller's
    // old values.
    quoteStart.clear();
    quoteEnd.clear();
    const BVPProjectPtr project = engine.Project();
    const BVPDatabasePtr db = project ? project->Database() : nullptr;
    if (!db)
        return;
    // Kept in a variable because it is needed twice: to pick the pair, and below to tell a project
    // that wants no quotes from a database kind that has none of its own.
    const QString choice = project->SqlQuote();
    platform::GetSQLQuote(
        choice,
        platform::GetDbType(engine.DatabaseCount(), db->DatabaseVersion(), db->DatabaseType()),
        quoteStart, quoteEnd);
    // A data source or connection string of a kind without its own pair takes the quotes its
    // driver reported, as the generated site's SQL does, unless the project chose none.
    if (quoteStart.isEmpty() && quoteEnd.isEmpty() &&
        !choice.contains(QLatin1String("None"), Qt::CaseInsensitive)) {
        quoteStart = db->QuoteStart();
        quoteEnd = db->QuoteEnd();
    }
}

// A missing database, an empty name, a name of kind 0 and a table that cannot be found all give
// the default result, with found false, which ShowFields turns into an empty list.
FilterEditorFields FilterEditorFieldsOf(const BVPDatabase* database, const QString& tableName,
                                        const std::function<int(const QString&)>& objectKind)
{
    FilterEditorFields result;
    if (!database || tableName.isEmpty() || (objectKind && objectKind(tableName) == 0))
        return result;
    const BVPTablePtr table = database->Tables()->Find(tableName);
    if (!table)
        return result;
    result.found = true;
    const QString type = table->TblType();
    // The type is compared exactly. Any other type still lists its fields but gets -1, for which
    // ShowFields sets an empty icon.
    result.rootImage = type == QLatin1String("TABLE")  ? 20
                       : type == QLatin1String("VIEW") ? 27
                                                       : -1;
    for (const BVPFieldPtr& field : table->Fields()->items()) {
        if (field->FldSupported())
            result.fields << field->FldName();
    }
    return result;
}

TSQLBuilderForm::TSQLBuilderForm(QWidget* parent)
    : QDialog(parent), m_fields(new QTreeWidget), m_where(new QPlainTextEdit), m_note(new QLabel)
{
    setObjectName("SQLBuilderForm");
    setWindowTitle(tr("Filter Editor"));
    setMinimumSize(400, 300);
    resize(640, 400);
    m_fields->setObjectName("tlWhereFlds");
    m_fields->setHeaderHidden(true);
    m_fields->setRootIsDecorated(false);
    m_fields->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fields->setDragEnabled(true);
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    m_where->setObjectName("mmWhere");
    QFont fixed(QStringLiteral("Courier New"));
    // The style hint lets Qt choose another fixed-width font where Courier New is not installed.
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPixelSize(13);
    m_where->setFont(fixed);
    m_where->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Drops are received by the viewport, not by the text box itself. The event filter sees them
    // there first and handles drag and drop in full, so Qt's own insertion of dragged text never
    // runs.
    m_where->setAcceptDrops(false);
    m_where->viewport()->setAcceptDrops(true);
    m_where->viewport()->installEventFilter(this);
    // Key presses go to the text box and drags to its viewport, which is why the filter is
    // installed on both.
    m_where->installEventFilter(this);
    m_note->setObjectName("lbNote");
    // The example joins its strings with VBScript's "&", as the site script does, and puts the
    // request's value in through hv_SqlText, which quotes it for the site's database: put in
    // between apostrophes of its own, a value holding one would write SQL of its own.
    m_note->setText(QStringLiteral(
        "Filter must be a valid DOUBLE QUOTED STRING that can be concatenated into a SQL "
        "string\r\ne.g. \"State = 'CA'\"\r\n       \"State = \" & "
        "hv_SqlText(Request.QueryString(\"state\"))"));
    auto* splitter = new QSplitter;
    splitter->setObjectName("Splitter1");
    splitter->addWidget(m_fields);
    splitter->addWidget(m_where);
    // The sizes ask for a start ratio of 29 to 71 and the stretch factors share out the space when
    // the window is resized.
    splitter->setStretchFactor(0, 29);
    splitter->setStretchFactor(1, 71);
    splitter->setSizes({29, 71});
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName("RzDialogButtons1");
    // Both buttons end in done, which is where the placement is kept.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { InsertField(item); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
}

TSQLBuilderForm::~TSQLBuilderForm() = default;

void TSQLBuilderForm::SetQuotes(const QString& quoteStart, const QString& quoteEnd)
{
    m_quoteStart = quoteStart;
    m_quoteEnd = quoteEnd;
}

// The root takes its text from m_tableName and the icons from m_images at this moment; setting
// either later does not change a filled list.
void TSQLBuilderForm::ShowFields(const FilterEditorFields& fields)
{
    m_fields->clear();
    if (!fields.found)
        return;
    auto icon = [this](int image) { return m_images && image >= 0 ? m_images(image) : QIcon(); };
    auto* root = new QTreeWidgetItem(m_fields, {m_tableName});
    root->setIcon(0, icon(fields.rootImage));
    for (const QString& field : fields.fields) {
        auto* item = new QTreeWidgetItem(root, {field});
        item->setIcon(0, icon(FieldImage));
    }
    root->setExpanded(true);
}

// The root is told from a field by its missing parent. A null item, such as no current item on a
// drop, is ignored too.
void TSQLBuilderForm::InsertField(const QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return;
    QTextCursor cursor = m_where->textCursor();
    // A selection is replaced by the insert, so its start decides and not the caret. With
    // characters 0 to 5 selected and the caret at 5, the name still lands at the start and gets
    // the outer quotes.
    const bool atStart = (cursor.hasSelection() ? cursor.selectionStart() : cursor.position()) == 0;
    // One edit block: a single undo takes the whole name out again.
    cursor.beginEditBlock();
    cursor.insertText(FilterFieldText(item->text(0), m_quoteStart, m_quoteEnd, atStart));
    cursor.endEditBlock();
    // textCursor returned a copy; setting it back moves the visible caret behind the inserted
    // name, ready for typing.
    m_where->setTextCursor(cursor);
    m_where->setFocus();
}

int TSQLBuilderForm::CharPosInMemo(const QPlainTextEdit* memo, int x, int y)
{
    return memo ? memo->cursorForPosition(QPoint(x, y)).position() : 0;
}

// The stored placement is applied on the first show only, so hiding and showing the dialog again
// leaves it where the user moved it.
void TSQLBuilderForm::showEvent(QShowEvent* event)
{
    if (!m_placed && m_placementStore)
        platform::RestoreWindowPlacement(*m_placementStore, PlacementKey, this,
                                         platform::PlacementScope::PositionAndSize);
    m_placed = true;
    QDialog::showEvent(event);
    m_where->setFocus();
}

// The placement is taken before the base call, because that hides the window and the visibility
// test would then fail. OK and Cancel both pass through here.
void TSQLBuilderForm::done(int result)
{
    if (m_placementStore && isVisible())
        platform::KeepWindowPlacement(*m_placementStore, PlacementKey, this);
    QDialog::done(result);
}

// Returning true ends the handling of an event; everything not dealt with here goes on to the base
// class.
bool TSQLBuilderForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_where && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Ignoring the key lets Qt offer it to the parent widgets up to the dialog, where
            // Enter works the default button.
            event->ignore();
            return true; // Enter does not break the line
        }
    }
    if (watched != m_where->viewport())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // Enter and move events both derive from QDropEvent, so one cast serves the two.
        auto* drag = static_cast<QDropEvent*>(event);
        // Only the field list may drop here; text dragged from elsewhere, or within the box
        // itself, is refused.
        if (drag->source() != m_fields) {
            drag->ignore();
            return true;
        }
        // The caret follows the mouse, without a selection.
        m_where->setFocus();
        const QPoint at = drag->position().toPoint();
        QTextCursor cursor = m_where->textCursor();
        cursor.setPosition(CharPosInMemo(m_where, at.x(), at.y()));
        m_where->setTextCursor(cursor);
        drag->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == m_fields) {
            // The caret is placed again from the drop point, and without a selection, so the drop
            // replaces no text.
            const QPoint at = drop->position().toPoint();
            QTextCursor cursor = m_where->textCursor();
            cursor.setPosition(CharPosInMemo(m_where, at.x(), at.y()));
            m_where->setTextCursor(cursor);
            // The name comes from the list's current item, not from the dragged data.
            InsertField(m_fields->currentItem());
            // Reported as a copy, because after a move Qt's item views remove the dragged row from
            // the source list.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> EditFilter(QWidget* parent, const TableEditorContext& context,
                                  const QString& tableName, const QString& filter)
{
    const BVPPtr engine = context.engine ? context.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const BVPDatabasePtr db = project ? project->Database() : nullptr;
    TSQLBuilderForm form(parent);
    form.SetTableName(tableName);
    form.SetImages(context.images);
    form.SetPlacementStore(context.settings);
    if (engine) {
        QString start, end;
        ProjectSqlQuote(*engine, start, end);
        form.SetQuotes(start, end);
    }
    // db may be null here; the list then stays empty and the filter can still be edited as text.
    form.ShowFields(FilterEditorFieldsOf(db.get(), tableName, context.objectKind));
    form.mmWhere()->setPlainText(filter);
    // New names follow the existing text. An empty filter leaves the caret at 0, so the first name
    // gets the outer quotes.
    form.mmWhere()->moveCursor(QTextCursor::End);
    // Cancel gives nullopt while a filter emptied on purpose gives an empty string; callers have
    // to tell the two apart.
    if (ExecDialog(context, form) != QDialog::Accepted)
        return std::nullopt;
    return form.mmWhere()->toPlainText().trimmed();
}

} // namespace brimvale::configuration
