#pragma once

#include "engine/BVPFwd.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::configuration
{

struct TableEditorContext;

// A field name as the filter text takes it: in the database's identifier quotes (the close
// quote doubled inside) and, at the very start of the text, also in double quotes.
QString FilterFieldText(const QString& field, const QString& quoteStart, const QString& quoteEnd,
                        bool atStart);

// The identifier quotes of the open project: its own choice (SqlQuote), else the pair of its
// database's kind, else (a data source or connection string) the pair its driver reported.
// Both empty without a project or database, or when the project chose none.
void ProjectSqlQuote(const BVP& engine, QString& quoteStart, QString& quoteEnd);

// What the filter editor offers of an object: nothing unless it is an object of the project;
// then the root's picture (20 a table, 27 a view, none otherwise) and the supported fields.
struct FilterEditorFields {
    bool found = false;
    int rootImage = -1;
    QStringList fields;
};
// objectKind is the object tree's kind of a name (0: not an object); without it every object
// of the database counts. The object is found without becoming the current one.
FilterEditorFields FilterEditorFieldsOf(const BVPDatabase* database, const QString& tableName,
                                        const std::function<int(const QString&)>& objectKind);

// The filter editor ("Filter Editor"): the fields of one object beside the filter text. A
// field dropped or double-clicked into the text goes in at the caret, quoted for the database.
class TSQLBuilderForm : public QDialog
{
    Q_OBJECT

public:
    // The picture of a field in the list.
    static constexpr int FieldImage = 8;

    explicit TSQLBuilderForm(QWidget* parent = nullptr);
    ~TSQLBuilderForm() override;

    // The object whose fields are offered.
    void SetTableName(const QString& tableName) { m_tableName = tableName; }
    QString TableName() const { return m_tableName; }
    // The identifier quotes a dropped field name gets.
    void SetQuotes(const QString& quoteStart, const QString& quoteEnd);
    // The pictures of the list (the window's image list); none without.
    void SetImages(std::function<QIcon(int)> images) { m_images = std::move(images); }
    // Where the window's placement is kept ("FilterEditorForm"); not kept without.
    void SetPlacementStore(platform::SettingsStore* store) { m_placementStore = store; }
    // Fills the list: the root named after TableName with the object's fields, or nothing
    // when it is not an object of the project.
    void ShowFields(const FilterEditorFields& fields);

    QTreeWidget* tlWhereFlds() const { return m_fields; }
    QPlainTextEdit* mmWhere() const { return m_where; }
    QLabel* lbNote() const { return m_note; }

    // Inserts a field of the list at the caret (what a drop does); the root inserts nothing.
    void InsertField(const QTreeWidgetItem* item);
    // The character of the memo nearest to a point of its viewport.
    static int CharPosInMemo(const QPlainTextEdit* memo, int x, int y);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_tableName;
    QString m_quoteStart;
    QString m_quoteEnd;
    std::function<QIcon(int)> m_images;
    platform::SettingsStore* m_placementStore = nullptr;
    bool m_placed = false;
    QTreeWidget* m_fields;
    QPlainTextEdit* m_where;
    QLabel* m_note;
};

// Runs the filter editor on a filter of an object (a table's own filter, or a lookup table's):
// its fields, the project's quotes, the text; the trimmed text on OK, nullopt on Cancel.
std::optional<QString> EditFilter(QWidget* parent, const TableEditorContext& context,
                                  const QString& tableName, const QString& filter);

} // namespace brimvale::configuration
