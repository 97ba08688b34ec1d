#pragma once

#include "database/DbKinds.h"

#include <QDialog>
#include <QStringList>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace pugi
{
class xml_document;
}

namespace brimvale::database
{

// What the create-table dialog writes its SQL for: the project database.
struct CreateTableContext {
    TdbType kind = dbOther;
    QString quoteStart; // the database's QuoteStart / QuoteEnd
    QString quoteEnd;
    QString schema;        // SQL Server: prefixed to the table name
    QString programFolder; // the folder that holds "src/sql.xml"
};

// The create-table dialog: loads the support-table statements a caller asks for from
// "src/sql.xml", lets the developer rename the tables and fields, and gives the finished SQL.
// It runs nothing itself.
class TfrmCreateTable : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCreateTable(CreateTableContext context, QWidget* parent = nullptr);
    ~TfrmCreateTable() override;

    int AddStatement(const QString& id);
    // Loads the statements (Load) and shows the dialog; true after OK (names case-adjusted).
    bool Execute();
    // Steps of Execute before the dialog is shown: false after the missing-file or load
    // message.
    bool Load();

    QString GetName(int index) const;
    QString GetName(int index, const QString& id) const;
    QString GetSQL(int index, const QString& inputSQL = QString()) const;
    void ChangeCase();

    // The close test of OK: names without blanks and not empty.
    bool CheckNames();

    QString XmlFile() const { return m_xmlFile; }
    QTreeWidget* tlNames() const { return m_tree; }

    // After Enter or Tab in the name editor: the next row takes the focus and its editor opens
    // (nothing on the last row).
    void WMNameEdited();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* rowOf(int index) const;
    QString adjustedCase(const QString& name, bool localeAware) const;

    CreateTableContext m_context;
    QString m_xmlFile;
    QStringList m_statements;
    std::unique_ptr<pugi::xml_document> m_sql;
    // The table row of each index of AddStatement (null for a statement not in the file).
    std::vector<QTreeWidgetItem*> m_rows;
    QTreeWidget* m_tree = nullptr;
};

} // namespace brimvale::database
