#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::configuration
{

// A field name as the filter text takes it: in the database's identifier quotes (the close
// quote doubled inside) and, at the very start of the text, also in double quotes.
QString FilterFieldText(const QString& field, const QString& quoteStart, const QString& quoteEnd,
                        bool atStart);

// The filter editor ("Filter Editor"): the fields of one object beside the filter text. A
// field dropped or double-clicked into the text goes in at the caret, quoted for the database.
class TSQLBuilderForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSQLBuilderForm(QWidget* parent = nullptr);

    // The object whose fields are offered, its fields (supported ones) and the quote pair.
    void SetTable(const QString& tableName, const QStringList& fields, const QString& quoteStart,
                  const QString& quoteEnd);
    QString TableName() const { return m_tableName; }

    QTreeWidget* tlWhereFlds() const { return m_fields; }
    QPlainTextEdit* mmWhere() const { return m_where; }
    QLabel* lbNote() const { return m_note; }

    // Inserts a field of the list at the caret (what a drop does); the root inserts nothing.
    void InsertField(const QTreeWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_tableName;
    QString m_quoteStart;
    QString m_quoteEnd;
    QTreeWidget* m_fields;
    QPlainTextEdit* m_where;
    QLabel* m_note;
};

} // namespace brimvale::configuration
