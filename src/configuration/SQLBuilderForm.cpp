#include "configuration/SQLBuilderForm.h"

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

QString FilterFieldText(const QString& field, const QString& quoteStart, const QString& quoteEnd,
                        bool atStart)
{
    QString name = field;
    if (!quoteEnd.isEmpty())
        name.replace(quoteEnd, quoteEnd + quoteEnd);
    QString text = quoteStart + name + quoteEnd;
    if (atStart) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

TSQLBuilderForm::TSQLBuilderForm(QWidget* parent)
    : QDialog(parent), m_fields(new QTreeWidget), m_where(new QPlainTextEdit), m_note(new QLabel)
{
    setObjectName("SQLBuilderForm");
    setWindowTitle(tr("Filter Editor"));
    setMinimumSize(400, 300);
    m_fields->setObjectName("tlWhereFlds");
    m_fields->setHeaderHidden(true);
    m_fields->setRootIsDecorated(false);
    m_fields->setDragEnabled(true);
    m_where->setObjectName("mmWhere");
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPixelSize(13);
    m_where->setFont(fixed);
    m_where->setAcceptDrops(false);
    m_where->viewport()->setAcceptDrops(true);
    m_where->viewport()->installEventFilter(this);
    m_where->installEventFilter(this);
    m_note->setObjectName("lbNote");
    m_note->setText(QStringLiteral(
        "Filter must be a valid DOUBLE QUOTED STRING that can be concatenated into a SQL "
        "string\r\ne.g. \"State = 'CA'\"\r\n       \"State = '\" && Request.QueryString(\"state\") "
        "&& \"'\""));
    auto* splitter = new QSplitter;
    splitter->addWidget(m_fields);
    splitter->addWidget(m_where);
    splitter->setStretchFactor(0, 29);
    splitter->setStretchFactor(1, 71);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName("RzDialogButtons1");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { InsertField(item); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
}

void TSQLBuilderForm::SetTable(const QString& tableName, const QStringList& fields,
                               const QString& quoteStart, const QString& quoteEnd)
{
    m_tableName = tableName;
    m_quoteStart = quoteStart;
    m_quoteEnd = quoteEnd;
    m_fields->clear();
    if (tableName.isEmpty())
        return;
    auto* root = new QTreeWidgetItem(m_fields, {tableName});
    for (const QString& field : fields)
        new QTreeWidgetItem(root, {field});
    root->setExpanded(true);
}

void TSQLBuilderForm::InsertField(const QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return;
    QTextCursor cursor = m_where->textCursor();
    const QString text =
        FilterFieldText(item->text(0), m_quoteStart, m_quoteEnd, cursor.position() == 0);
    cursor.insertText(text);
    m_where->setTextCursor(cursor);
    m_where->setFocus();
}

bool TSQLBuilderForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_where && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true; // Enter does not break the line
    }
    if (watched != m_where->viewport())
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->source() != m_fields)
            return true;
        m_where->setFocus();
        m_where->setTextCursor(m_where->cursorForPosition(drag->position().toPoint()));
        drag->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == m_fields) {
            m_where->setTextCursor(m_where->cursorForPosition(drop->position().toPoint()));
            InsertField(m_fields->currentItem());
            drop->acceptProposedAction();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace brimvale::configuration
