// The current selection over a real project: a SQLite database connected through the engine.

#include "engine/BVP.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"
#include "support/OdbcEnvironment.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brimvale::shell;
using brimvale::test::OdbcEnvironment;

namespace
{

// The expected lists below depend on these columns: Orders has nine, Notes has no declared length
// while Title has 40, and the view repeats two columns of Orders as fields that cannot be updated.
constexpr const char* kSchema =
    "CREATE TABLE Orders (Id INTEGER PRIMARY KEY, Code GUID, Picture BLOB, Notes VARCHAR,"
    " Title VARCHAR(40), Amount NUMERIC(10,2), Paid BOOLEAN, Created DATETIME, Memo TEXT);"
    "CREATE TABLE Customers (CustomerId INTEGER PRIMARY KEY, Name VARCHAR(50));"
    "CREATE VIEW OrderNotes AS SELECT Id, Notes FROM Orders;";

// Gives each test a fresh engine connected to the SQLite database and an object list filled from
// the engine's tables. The two are separate: the current table and field come from the engine,
// while GetFld also needs the name in the object list, so a test can make them disagree.
class SelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so the first SetUp in the process creates the file and the later ones connect to
        // it again.
        static const QString file =
            OdbcEnvironment::instance().createSqliteDatabase(QString::fromLatin1(kSchema));
        m_engine = std::make_shared<BVP>();
        m_engine->NewProject(QStringLiteral("Selection"));
        ASSERT_TRUE(m_engine->ConnectDatabase({}, QStringLiteral("SQLITE"), {}, file, false, {}, {},
                                              {}, {}, {}, {}, {}, {}, {}, {}))
            << m_engine->LastError().toStdString();
        for (const BVPTablePtr& table : Tables()->items())
            m_objects.Add(table->TblName(), ObjectKindOf(table->TblType(), {}));
    }

    BVPTablesPtr Tables() const { return m_engine->Project()->Database()->Tables(); }

    // Makes a table (and a field, when given) current as the object tree does.
    void Select(const QString& table, const QString& field = {})
    {
        ASSERT_TRUE(Tables()->Select(table));
        if (!field.isEmpty()) {
            ASSERT_TRUE(Tables()->Current()->Fields()->Select(field));
        }
    }

    // "table.field" of the current selection; "table." without field, "" without table.
    QString Current() const
    {
        const BVPTablePtr table = m_selection.GetCurrentTable();
        if (!table)
            return {};
        const BVPFieldPtr field = m_selection.GetCurrentField();
        return table->TblName() + '.' + (field ? field->FldName() : QString());
    }

    BVPPtr m_engine;
    ObjectKindList m_objects;
    // Built before SetUp runs, which works because the lambda reads m_engine at the time of the
    // call and later changes to m_objects are seen by the selection. m_objects must stay declared
    // above it, since members are initialized in order of declaration.
    CurrentSelection m_selection{[this] { return m_engine; }, m_objects};
};

QStringList Names(const FieldNameList& list)
{
    return list.names;
}

} // namespace

TEST_F(SelectionTest, CurrentTableAndFieldFollowTheEngine)
{
    EXPECT_EQ(Current(), QString());
    Select("Orders");
    EXPECT_EQ(Current(), "Orders.");
    Select("Orders", "Title");
    EXPECT_EQ(Current(), "Orders.Title");
    Tables()->Remove("Orders");
    EXPECT_EQ(Current(), QString());
}

TEST_F(SelectionTest, FieldListsFilterByPredicate)
{
    FieldNameList list;
    m_selection.GetFld("Orders", list);
    EXPECT_EQ(Names(list), QStringList({"", "Id", "Code", "Picture", "Notes", "Title", "Amount",
                                        "Paid", "Created", "Memo"}));
    ASSERT_EQ(list.types.size(), list.names.size());
    // names and types run in parallel, with the empty choice at index 0 under type 0; index 2 is
    // therefore Code, after the empty choice and Id.
    EXPECT_EQ(list.types[0], 0);
    EXPECT_EQ(list.types[2], brimvale::engine::ado::adGUID);

    // A GUID links, a binary field does not.
    m_selection.GetLnkFld("Orders", list);
    EXPECT_TRUE(list.names.contains("Code"));
    EXPECT_FALSE(list.names.contains("Picture"));

    // Memo lists: updatable text without size and long text; not a sized text, not a view's
    // (non-updatable) text.
    m_selection.GetFld6("Orders", list);
    EXPECT_EQ(Names(list), QStringList({"", "Notes", "Memo"}));
    m_selection.GetFld6("OrderNotes", list);
    EXPECT_EQ(Names(list), QStringList({""}));

    // The flag narrows the numeric list to updatable fields: the view's Id is listed with false
    // and drops out with true.
    m_selection.GetFld3("Orders", list, false);
    EXPECT_EQ(Names(list), QStringList({"", "Id", "Amount"}));
    m_selection.GetFld3("OrderNotes", list, false);
    EXPECT_EQ(Names(list), QStringList({"", "Id"}));
    m_selection.GetFld3("OrderNotes", list, true);
    EXPECT_EQ(Names(list), QStringList({""}));

    // The object list is searched without regard to letter case.
    m_selection.GetFld("customers", list, IsTextField);
    EXPECT_EQ(Names(list), QStringList({"", "Name"}));
}

TEST_F(SelectionTest, FieldListOffersOnlyTheEmptyChoiceWithoutObject)
{
    FieldNameList list;
    list.append("stale", 3);
    m_selection.GetFld({}, list);
    EXPECT_EQ(Names(list), QStringList({""}));

    // Held by the engine but not (yet) by the object list.
    m_objects.Remove("Customers");
    m_selection.GetFld("Customers", list);
    EXPECT_EQ(Names(list), QStringList({""}));

    // A project without database.
    m_engine->NewProject("Empty");
    m_selection.GetFld("Orders", list);
    EXPECT_EQ(Names(list), QStringList({""}));
}

TEST_F(SelectionTest, FieldListLeavesTheSelectionAndPassesTheCurrentField)
{
    Select("Customers", "Name");
    FieldNameList list;
    QStringList currentNames;
    // The second argument is the current field of the selection, here Name of Customers, and not a
    // field of the listed table.
    m_selection.GetFld("Orders", list, [&](const BVPFieldPtr& field, const BVPFieldPtr& current) {
        currentNames << (current ? current->FldName() : QString());
        return IsOtherUpdatableValueField(field, current);
    });
    EXPECT_EQ(currentNames.size(), 9);
    EXPECT_EQ(currentNames.front(), "Name");
    EXPECT_EQ(Current(), "Customers.Name");
    EXPECT_EQ(m_selection.BookmarkDepth(), 0);

    // The current field of the listed table itself is left out.
    Select("Orders", "Title");
    m_selection.GetFld("Orders", list, IsOtherUpdatableValueField);
    EXPECT_FALSE(list.names.contains("Title"));
    EXPECT_TRUE(list.names.contains("Notes"));
    EXPECT_FALSE(list.names.contains("Picture"));
    EXPECT_EQ(Current(), "Orders.Title");
}

TEST_F(SelectionTest, FieldListRestoresTheSelectionWhenThePredicateThrows)
{
    Select("Customers", "Name");
    FieldNameList list;
    EXPECT_THROW(m_selection.GetFld("Orders", list,
                                    [](const BVPFieldPtr&, const BVPFieldPtr&) -> bool {
                                        // A body that just throws would be deduced to return void,
                                        // so bool is spelled out to fit the predicate type.
                                        throw std::runtime_error("predicate");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(Current(), "Customers.Name");
    EXPECT_EQ(m_selection.BookmarkDepth(), 0);
}

TEST_F(SelectionTest, BookmarkWithoutCurrentTableChangesNothing)
{
    // With nothing current a bookmark is still recorded, and the first GotoBookmark below uses it
    // up without touching the selection. Were the entry skipped, that GotoBookmark would take the
    // bookmark of an outer caller instead.
    m_selection.SetBookmark();
    Select("Orders", "Title");
    m_selection.GotoBookmark();
    EXPECT_EQ(Current(), "Orders.Title");
    EXPECT_EQ(m_selection.BookmarkDepth(), 0);
    m_selection.GotoBookmark(); // none left: nothing happens
    EXPECT_EQ(Current(), "Orders.Title");
}

TEST_F(SelectionTest, NestedBookmarksRestoreInnerThenOuter)
{
    Select("Orders", "Title");
    {
        const CurrentSelection::BookmarkGuard outer(m_selection);
        Select("Customers", "Name");
        {
            const CurrentSelection::BookmarkGuard inner(m_selection);
            // Orders now has another current field than the one outer recorded. Title is current
            // again at the end because a bookmark holds the field as well as the table.
            Select("Orders", "Memo");
            Select("OrderNotes");
        }
        EXPECT_EQ(Current(), "Customers.Name");
        Select("OrderNotes", "Id");
    }
    EXPECT_EQ(Current(), "Orders.Title");
    EXPECT_EQ(m_selection.BookmarkDepth(), 0);
}

TEST_F(SelectionTest, GuardRestoresWhenCodeThrowsOrLeavesBookmarksOpen)
{
    Select("Orders", "Title");
    try {
        // The guard goes back to its own bookmark, however many were set after it. Its destructor
        // runs while the exception unwinds, before the handler, and also drops the one left open
        // below, so the depth ends at 0 and not at 1.
        const CurrentSelection::BookmarkGuard guard(m_selection);
        Select("Customers", "Name");
        m_selection.SetBookmark(); // never restored by its caller
        Select("OrderNotes");
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Current(), "Orders.Title");
    EXPECT_EQ(m_selection.BookmarkDepth(), 0);
}

TEST_F(SelectionTest, InnerBookmarkWithoutTableDoesNotStopTheOuterRestore)
{
    Select("Orders");
    m_selection.SetBookmark();
    Tables()->Remove("Orders"); // nothing is current now
    // Recorded without a table, on top of the bookmark for Orders. The first GotoBookmark uses up
    // this one and leaves Customers current; the second reaches Orders.
    m_selection.SetBookmark();
    Select("Customers");
    m_selection.GotoBookmark();
    EXPECT_EQ(Current(), "Customers.");
    // Added again under the same name, which is enough for the outer bookmark to find it; the new
    // table has no current field, so nothing follows the dot below.
    ASSERT_TRUE(Tables()->Add("Orders", "TABLE"));
    m_selection.GotoBookmark();
    EXPECT_EQ(Current(), "Orders.");
    EXPECT_EQ(m_selection.BookmarkDepth(), 0);
}

TEST_F(SelectionTest, RestoringAGoneTableOrFieldChangesNothing)
{
    // The field name also exists in the table that is current at restore time: it stays.
    Select("Orders", "Id");
    m_selection.SetBookmark();
    // OrderNotes has an Id as well. Restoring the field without checking that the table was found
    // would make it current in the wrong table and give OrderNotes.Id.
    Select("OrderNotes", "Notes");
    Tables()->Remove("Orders");
    EXPECT_NO_THROW(m_selection.GotoBookmark());
    EXPECT_EQ(Current(), "OrderNotes.Notes");

    // The table is back, its recorded field is gone: the table is restored, its field stays.
    Select("Customers", "Name");
    m_selection.SetBookmark();
    Select("OrderNotes", "Id");
    Tables()->Find("Customers")->Fields()->Remove("Name");
    EXPECT_NO_THROW(m_selection.GotoBookmark());
    EXPECT_EQ(Current(), "Customers.");
    EXPECT_EQ(m_selection.BookmarkDepth(), 0);
}

TEST_F(SelectionTest, LoadedTablesFollowTheShowLoadedSwitch)
{
    EXPECT_FALSE(m_selection.IsShowLoadedTablesOnly());
    // The names keep the order in which the objects were added, unsorted, and the last one is
    // followed by a line break too.
    EXPECT_EQ(m_selection.LoadedTables(), "Orders\r\nCustomers\r\nOrderNotes\r\n");

    // The setting alone does nothing without dynamic loading.
    m_engine->SetSetting("ShowLoadedTablesOnly", true);
    EXPECT_FALSE(m_selection.IsShowLoadedTablesOnly());

    // The switch needs both parts, the setting and dynamic loading in the project; from here on
    // the list holds just the tables marked as loaded.
    m_engine->Project()->SetLoadTablesDynamically(true);
    EXPECT_TRUE(m_selection.IsShowLoadedTablesOnly());
    for (const BVPTablePtr& table : Tables()->items())
        table->SetTblLoaded(table->TblName() == "Customers");
    EXPECT_TRUE(m_selection.IsLoaded("customers"));
    EXPECT_FALSE(m_selection.IsLoaded("Orders"));
    EXPECT_EQ(m_selection.LoadedTables(), "Customers\r\n");

    // Read as a Boolean: false when empty or when it is none.
    const struct {
        // A number is accepted as text too, so -1 is on in both forms; yes is not taken as a
        // Boolean and counts as off.
        QVariant value;
        bool on;
    } cases[] = {{QVariant(), false},       {QString(), false},    {QString("True"), true},
                 {QString("false"), false}, {QString("-1"), true}, {QString("yes"), false},
                 {QVariant(0), false},      {QVariant(-1), true}};
    for (const auto& c : cases) {
        m_engine->SetSetting("ShowLoadedTablesOnly", c.value);
        EXPECT_EQ(m_selection.IsShowLoadedTablesOnly(), c.on) << c.value.toString().toStdString();
    }
}

TEST(SelectionNoEngineTest, EveryCallIsSafe)
{
    BVPPtr engine;
    ObjectKindList objects;
    objects.Add("Orders", ObjectKind::Table);
    // The lambda captures engine by reference, so the assignment at the end of the first pass
    // reaches the selection: null in pass 0, an engine without project in pass 1.
    CurrentSelection selection([&] { return engine; }, objects);

    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(selection.GetCurrentTable(), nullptr);
        EXPECT_EQ(selection.GetCurrentField(), nullptr);
        {
            const CurrentSelection::BookmarkGuard guard(selection);
            selection.SetBookmark();
            selection.GotoBookmark();
        }
        selection.GotoBookmark();
        EXPECT_EQ(selection.BookmarkDepth(), 0);
        FieldNameList list;
        selection.GetFld6("Orders", list);
        EXPECT_EQ(list.names, QStringList({""}));
        EXPECT_FALSE(selection.IsShowLoadedTablesOnly());
        // With the switch off an object counts as loaded, so LoadedTables gives the whole object
        // list, which needs no engine.
        EXPECT_TRUE(selection.IsLoaded("Orders"));
        EXPECT_EQ(selection.LoadedTables(), "Orders\r\n");
        // Second pass: an engine without project.
        engine = std::make_shared<BVP>();
    }
}
