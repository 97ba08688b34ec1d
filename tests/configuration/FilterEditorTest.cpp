// The filter editor over a project on SQLite: the fields it offers, the quotes a field name
// gets for the database, where it goes into the text, and the opener's result.

#include "configuration/SQLBuilderForm.h"
#include "configuration/TableEditorContext.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/SettingsStore.h"
#include "support/OdbcEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale::configuration;

namespace
{

constexpr const char* kSql =
    "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, \"Order Date\" DATETIME, "
    "\"Odd]Name\" VARCHAR(10), Ghost VARCHAR(5));"
    "CREATE VIEW orderview AS SELECT OrderID FROM orders";

class FilterEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString db = brimvale::test::OdbcEnvironment::instance().createSqliteDatabase(kSql);
        m_engine->NewProject("p");
        ASSERT_TRUE(m_engine->ConnectDatabase({}, "SQLITE", {}, db, false, {}, {}, {}, {}, {}, {},
                                              {}, {}, {}, {}))
            << m_engine->LastError().toStdString();
        m_engine->LoadTable("orders");
        Table("orders")->Fields()->Item("Ghost")->SetFldSupported(false);
        m_context.engine = [this] { return m_engine; };
        m_context.objectKind = [](const QString& name) {
            return name.compare("orders", Qt::CaseInsensitive) == 0      ? 1
                   : name.compare("orderview", Qt::CaseInsensitive) == 0 ? 2
                                                                         : 0;
        };
        m_context.images = [](int image) {
            return image == 20 || image == 8 ? qApp->style()->standardIcon(QStyle::SP_FileIcon)
                                             : QIcon();
        };
        m_context.execDialog = [this](QDialog& dialog) { return m_runner(dialog); };
    }

    BVPDatabasePtr Db() { return m_engine->Project()->Database(); }
    BVPTablePtr Table(const char* name) { return Db()->Tables()->Find(name); }

    std::shared_ptr<BVP> m_engine = std::make_shared<BVP>();
    TableEditorContext m_context;
    std::function<int(QDialog&)> m_runner = [](QDialog&) { return int(QDialog::Rejected); };
};

QStringList Offered(const TSQLBuilderForm& form)
{
    QStringList names;
    if (QTreeWidgetItem* root = form.tlWhereFlds()->topLevelItem(0)) {
        names << root->text(0);
        for (int i = 0; i < root->childCount(); ++i)
            names << root->child(i)->text(0);
    }
    return names;
}

} // namespace

TEST(FilterFieldText, QuotesTheNameForTheDatabaseAndTheStartOfTheText)
{
    struct Case {
        const char* field;
        const char* start;
        const char* end;
        bool atStart;
        const char* expected;
    };
    const Case cases[] = {
        {"Order Date", "[", "]", false, "[Order Date]"},
        {"Order Date", "`", "`", false, "`Order Date`"},
        {"Order Date", "[", "]", true, "\"[Order Date]\""},
        {"Odd]Name", "[", "]", false, "[Odd]]Name]"},
        {"x\"y", "\"", "\"", false, "\"x\"\"y\""},
        // At the start the whole quoted name is a string of its own, its quotes doubled.
        {"x\"y", "\"", "\"", true, "\"\"\"x\"\"\"\"y\"\"\""},
        {"Plain", "", "", false, "Plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterFieldText(c.field, c.start, c.end, c.atStart), c.expected) << c.field;
}

TEST_F(FilterEditorTest, QuotesOfTheProjectDatabase)
{
    struct Case {
        const char* version;
        const char* choice;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        {"Microsoft SQL Server 2019", "", "[", "]"},
        {"MySQL 8.0", "", "`", "`"},
        {"PostgreSQL 15", "", "\"", "\""},
        // A kind without a pair of its own takes what its driver reported.
        {"SQLite 3.40.1", "", "\"", "\""},
        {"SQLite 3.40.1", "Bracket", "[", "]"},
        {"MySQL 8.0", "Double quote", "\"", "\""},
        {"SQLite 3.40.1", "None", "", ""},
    };
    for (const Case& c : cases) {
        Db()->SetDatabaseVersion(c.version);
        m_engine->Project()->SetSqlQuote(c.choice);
        QString start = "x", end = "x";
        ProjectSqlQuote(*m_engine, start, end);
        EXPECT_EQ(start, c.start) << c.version << " " << c.choice;
        EXPECT_EQ(end, c.end) << c.version << " " << c.choice;
    }
}

TEST_F(FilterEditorTest, OffersTheSupportedFieldsOfAProjectObject)
{
    FilterEditorFields fields = FilterEditorFieldsOf(Db().get(), "ORDERS", m_context.objectKind);
    EXPECT_TRUE(fields.found);
    EXPECT_EQ(fields.rootImage, 20);
    EXPECT_EQ(fields.fields, QStringList({"OrderID", "Order Date", "Odd]Name"}));
    EXPECT_EQ(FilterEditorFieldsOf(Db().get(), "orderview", m_context.objectKind).rootImage, 27);
    // Not an object of the project: nothing is offered.
    EXPECT_FALSE(FilterEditorFieldsOf(Db().get(), "nowhere", m_context.objectKind).found);
    EXPECT_FALSE(
        FilterEditorFieldsOf(Db().get(), "orders", [](const QString&) { return 0; }).found);
    EXPECT_FALSE(FilterEditorFieldsOf(nullptr, "orders", {}).found);
    // Looking the object up leaves the current table alone.
    Db()->Tables()->Select("orderview");
    FilterEditorFieldsOf(Db().get(), "orders", m_context.objectKind);
    EXPECT_EQ(Db()->Tables()->CurrentName(), "orderview");
}

TEST_F(FilterEditorTest, EditFilterShowsTheFieldsAndReturnsTheTrimmedText)
{
    Db()->SetDatabaseVersion("Microsoft SQL Server 2019");
    QStringList offered;
    QString shown;
    bool rootHasIcon = false;
    m_runner = [&](QDialog& dialog) {
        auto& form = static_cast<TSQLBuilderForm&>(dialog);
        EXPECT_EQ(form.windowTitle(), "Filter Editor");
        // The note's example of a filter made from the request puts the value in quoted for
        // the database (hv_SqlText), never between apostrophes of its own.
        EXPECT_EQ(form.lbNote()->text(),
                  "Filter must be a valid DOUBLE QUOTED STRING that can be concatenated into a "
                  "SQL string\r\ne.g. \"State = 'CA'\"\r\n       \"State = \" & "
                  "hv_SqlText(Request.QueryString(\"state\"))");
        EXPECT_EQ(form.TableName(), "orders");
        offered = Offered(form);
        rootHasIcon = !form.tlWhereFlds()->topLevelItem(0)->icon(0).isNull();
        shown = form.mmWhere()->toPlainText();
        // A field inserted at the end of the text gets the database's quotes.
        form.InsertField(form.tlWhereFlds()->topLevelItem(0)->child(1));
        form.mmWhere()->insertPlainText(" > Date()  ");
        return int(QDialog::Accepted);
    };
    const std::optional<QString> text =
        EditFilter(nullptr, m_context, "orders", "\"OrderID > 1 AND \" & ");
    EXPECT_EQ(offered, QStringList({"orders", "OrderID", "Order Date", "Odd]Name"}));
    EXPECT_TRUE(rootHasIcon);
    EXPECT_EQ(shown, "\"OrderID > 1 AND \" & ");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "\"OrderID > 1 AND \" & [Order Date] > Date()");

    // An object that is not in the project shows an empty list; the typed text still counts.
    m_runner = [&](QDialog& dialog) {
        auto& form = static_cast<TSQLBuilderForm&>(dialog);
        offered = Offered(form);
        form.mmWhere()->setPlainText("\"1 = 1\"");
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(EditFilter(nullptr, m_context, "nowhere", ""), QString("\"1 = 1\""));
    EXPECT_TRUE(offered.isEmpty());
    // Cancel gives nothing.
    m_runner = [](QDialog&) { return int(QDialog::Rejected); };
    EXPECT_FALSE(EditFilter(nullptr, m_context, "orders", "x"));
}

TEST_F(FilterEditorTest, InsertingAtTheStartTheRootAndUndo)
{
    TSQLBuilderForm form;
    form.SetTableName("orders");
    form.SetQuotes("[", "]");
    form.ShowFields(FilterEditorFieldsOf(Db().get(), "orders", m_context.objectKind));
    QTreeWidgetItem* root = form.tlWhereFlds()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    QPlainTextEdit* memo = form.mmWhere();

    // At the very start of an empty text the name is a string of its own.
    form.InsertField(root->child(1));
    EXPECT_EQ(memo->toPlainText(), "\"[Order Date]\"");
    EXPECT_EQ(memo->textCursor().position(), memo->toPlainText().size());
    // The table itself inserts nothing.
    form.InsertField(root);
    EXPECT_EQ(memo->toPlainText(), "\"[Order Date]\"");
    // In the middle of the text, the close quote doubled; one undo takes it out again.
    memo->setPlainText("\" AND \"");
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(2);
    memo->setTextCursor(cursor);
    form.InsertField(root->child(2));
    EXPECT_EQ(memo->toPlainText(), "\" [Odd]]Name]AND \"");
    EXPECT_EQ(memo->textCursor().position(), 2 + 11);
    memo->undo();
    EXPECT_EQ(memo->toPlainText(), "\" AND \"");
    EXPECT_EQ(TSQLBuilderForm::CharPosInMemo(memo, 0, 0), 0);
}

TEST_F(FilterEditorTest, KeepsItsPlacementAndRefusesASmallSize)
{
    QTemporaryDir folder;
    brimvale::platform::SettingsStore store(folder.filePath("settings.ini"));
    {
        TSQLBuilderForm form;
        form.SetPlacementStore(&store);
        form.show();
        form.resize(520, 360);
        form.accept();
    }
    EXPECT_FALSE(store.ReadString("Common", "FilterEditorForm").isEmpty());
    TSQLBuilderForm form;
    form.resize(100, 100);
    EXPECT_GE(form.width(), 400);
    EXPECT_GE(form.height(), 300);
}
