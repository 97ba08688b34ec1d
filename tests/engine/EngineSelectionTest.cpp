/*
 * Checks how the engine's in-memory collections of tables, fields, menus, relationships, custom
 * code, extensions and phrases answer to lookups, changes and refused calls. No database
 * connection is opened: the tests call NewProject and then fill the project by hand. The fixture's
 * tests share one starting set of tables and watch how the current table or field moves as later
 * calls select, rename or remove. The last test stands apart from the fixture and works through
 * one project in sequence, so its later checks depend on what earlier steps added or deleted.
 * Refused calls show up as false, null or an empty value, and the checks around them confirm that
 * existing state stays as it was.
 */
#include "engine/BVP.h"

#include <gtest/gtest.h>

// The current table and field are engine state: finding by name selects, positional walks
// do not, selecting an unknown name changes nothing.

namespace
{

// Gives each test a fresh project holding Orders, Customers and Products, in that order. The
// positional checks depend on this order, and only Orders has fields.
class EngineSelection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine.NewProject(QStringLiteral("p"));
        m_db = m_engine.Project()->Database();
        for (const char* name : {"Orders", "Customers", "Products"})
            m_db->Tables()->Add(QLatin1String(name), QStringLiteral("TABLE"));
        // Uses Find, which does not select, so a test starts with no current table. Fetching
        // Orders through Table here would break the first checks of the selection test.
        BVPFieldsPtr fields = m_db->Tables()->Find(QStringLiteral("Orders"))->Fields();
        for (const char* name : {"OrderID", "CustomerID", "OrderDate"})
            fields->Add(QLatin1String(name));
    }
    QString current() const { return m_db->Tables()->CurrentName(); }

    BVP m_engine;
    BVPDatabasePtr m_db;
};

} // namespace

TEST_F(EngineSelection, TableByNameSelectsAndUnknownNamesChangeNothing)
{
    EXPECT_EQ(current(), QString());
    EXPECT_EQ(m_db->Tables()->Current(), nullptr);
    // Lookup ignores letter case, so "customers" finds Customers. The assertion stops the test
    // early on null, because the following lines rely on a selected table.
    ASSERT_NE(m_db->Table(QStringLiteral("customers")), nullptr);
    EXPECT_EQ(current(), QStringLiteral("Customers")); // stored as the object is named
    EXPECT_EQ(m_db->Tables()->Current()->TblName(), QStringLiteral("Customers"));

    EXPECT_EQ(m_db->Table(QStringLiteral("Nowhere")), nullptr);
    EXPECT_EQ(current(), QStringLiteral("Customers"));
    // Select reports an unknown name by returning false. An empty name is refused in the same way
    // and does not clear the selection, so Customers stays current.
    EXPECT_FALSE(m_db->Tables()->Select(QStringLiteral("Nowhere")));
    EXPECT_FALSE(m_db->Tables()->Select(QString()));
    EXPECT_EQ(current(), QStringLiteral("Customers"));
    EXPECT_TRUE(m_db->Tables()->Select(QStringLiteral("Products")));
    EXPECT_EQ(current(), QStringLiteral("Products"));
}

TEST_F(EngineSelection, PositionalWalksDoNotSelect)
{
    m_db->Table(QStringLiteral("Orders"));
    // The two accessors count from different bases: with Orders, Customers, Products, the number 2
    // means the third table for Item and the second for TableAt.
    EXPECT_EQ(m_db->Tables()->Item(2)->TblName(), QStringLiteral("Products")); // from 0
    EXPECT_EQ(m_db->TableAt(2)->TblName(), QStringLiteral("Customers"));       // from 1
    EXPECT_EQ(m_db->Tables()->Find(QStringLiteral("Products"))->TblName(),
              QStringLiteral("Products"));
    // These are the first positions out of range: Item accepts 0 to 2 here and TableAt 1 to 3.
    // Both give null, and Orders is still current after all of these walks.
    EXPECT_EQ(m_db->Tables()->Item(3), nullptr);
    EXPECT_EQ(m_db->TableAt(0), nullptr);
    EXPECT_EQ(current(), QStringLiteral("Orders"));
    // Table with a position (from 1) finds and selects, as with a name.
    EXPECT_EQ(m_db->Table(3)->TblName(), QStringLiteral("Products"));
    EXPECT_EQ(current(), QStringLiteral("Products"));
    // A position past the end behaves like an unknown name: null comes back and the earlier
    // selection stays.
    EXPECT_EQ(m_db->Table(4), nullptr);
    EXPECT_EQ(current(), QStringLiteral("Products"));
}

TEST_F(EngineSelection, RenameAndRemoveKeepTheSelectionConsistent)
{
    m_db->Table(QStringLiteral("Orders"));
    // Refused because Customers already exists, compared without regard to case. Orders keeps its
    // name, which the next rename needs.
    EXPECT_FALSE(m_db->Tables()->Rename(QStringLiteral("Orders"), QStringLiteral("customers")));
    ASSERT_TRUE(m_db->Tables()->Rename(QStringLiteral("Orders"), QStringLiteral("Sales")));
    // The selection follows the renamed table, so both the current name and the current object
    // answer with the new name.
    EXPECT_EQ(current(), QStringLiteral("Sales"));
    EXPECT_EQ(m_db->Tables()->Current()->TblName(), QStringLiteral("Sales"));
    // Changing only the letter case of a name is a rename too.
    EXPECT_TRUE(m_db->Tables()->Rename(QStringLiteral("Sales"), QStringLiteral("SALES")));
    EXPECT_EQ(current(), QStringLiteral("SALES"));
    // Removing the current table clears the selection; it does not pass to a neighbouring table.
    // Customers and Products remain, hence the count of 2.
    EXPECT_TRUE(m_db->Tables()->Remove(QStringLiteral("sales")));
    EXPECT_EQ(current(), QString());
    EXPECT_EQ(m_db->TableCount(), 2);
    // Tables and views share one set of names, so a view called PRODUCTS clashes with the table
    // Products and Add returns null.
    EXPECT_EQ(m_db->Tables()->Add(QStringLiteral("PRODUCTS"), QStringLiteral("VIEW")), nullptr);
}

TEST_F(EngineSelection, FieldsFollowTheSameRules)
{
    // Selecting the table does not select a field in it: the field collection starts with no
    // current name.
    const BVPFieldsPtr fields = m_db->Table(QStringLiteral("Orders"))->Fields();
    EXPECT_EQ(fields->CurrentName(), QString());
    EXPECT_TRUE(fields->Select(QStringLiteral("orderdate")));
    EXPECT_EQ(fields->CurrentName(), QStringLiteral("OrderDate"));
    EXPECT_FALSE(fields->Select(QStringLiteral("Missing")));
    EXPECT_EQ(fields->CurrentName(), QStringLiteral("OrderDate"));
    // Item counts from 0 and ItemAt from 1, so both calls reach the first field, OrderID.
    EXPECT_EQ(fields->Item(0)->FldName(), QStringLiteral("OrderID"));
    EXPECT_EQ(fields->ItemAt(1)->FldName(), QStringLiteral("OrderID"));
    // Unlike Table on the database, Item with a name does not select. OrderDate is still current
    // after this lookup and the Exists call.
    EXPECT_EQ(fields->Item(QStringLiteral("CUSTOMERID"))->FldName(), QStringLiteral("CustomerID"));
    EXPECT_TRUE(fields->Exists(QStringLiteral("customerid")));
    EXPECT_EQ(fields->CurrentName(), QStringLiteral("OrderDate"));
    EXPECT_EQ(fields->Current()->FldName(), QStringLiteral("OrderDate"));
    // As with tables, removing the current field leaves no field selected.
    EXPECT_TRUE(fields->Remove(QStringLiteral("OrderDate")));
    EXPECT_EQ(fields->Current(), nullptr);
    EXPECT_EQ(fields->CurrentName(), QString());
    // Each object keeps its own current field.
    const BVPFieldsPtr other = m_db->Table(QStringLiteral("Customers"))->Fields();
    EXPECT_EQ(other->CurrentName(), QString());
}

TEST(EngineCollections, MenusRelationshipsCodesAndExtensions)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    const BVPProjectPtr p = engine.Project();

    ASSERT_TRUE(p->AddMenu(1, QStringLiteral("Home"), -1, false, QString(), QString(), 8, QString(),
                           QStringLiteral("default.asp"), true, 0, true, 100, QString()));
    // The fifth argument, {R}, is the value DeleteImported matches further down. The first menu
    // has an empty string there and so survives that call.
    ASSERT_TRUE(p->AddMenu(2, QStringLiteral("Imported"), 1, false, QStringLiteral("{R}"),
                           QString(), 0, QString(), QString(), false, 1, true, 200, QString()));
    // The first argument identifies the menu. As 2 is taken, the call is refused even though the
    // other values differ, and the count stays at 2.
    EXPECT_FALSE(p->AddMenu(2, QString(), -1, false, QString(), QString(), 0, QString(), QString(),
                            false, 0, false, 0, QString()));
    EXPECT_EQ(p->MenuCount(), 2);
    EXPECT_EQ(engine.Menus()->Count(), 2);
    // An update replaces the values of an existing menu: the text goes from Home to Start, and the
    // fourth argument, now true, is what Group reads.
    EXPECT_TRUE(p->UpdateMenu(1, QStringLiteral("Start"), -1, true, QString(), QString(), 8,
                              QString(), QString(), true, 0, true, 100, QStringLiteral("fa")));
    EXPECT_EQ(p->Menu(1)->Text(), QStringLiteral("Start"));
    EXPECT_TRUE(p->Menu(1)->Group());
    // Updating an id that does not exist fails; it does not add a menu.
    EXPECT_FALSE(p->UpdateMenu(9, QString(), -1, false, QString(), QString(), 0, QString(),
                               QString(), false, 0, false, 0, QString()));
    EXPECT_TRUE(engine.Menus()->DeleteImported(QStringLiteral("{R}")));
    // The first call removed menu 2, the only match, so a repeat has nothing to delete and returns
    // false.
    EXPECT_FALSE(engine.Menus()->DeleteImported(QStringLiteral("{R}")));
    EXPECT_EQ(p->MenuCount(), 1);
    p->DeleteMenu(1);
    EXPECT_FALSE(p->MenuExists(1));

    EXPECT_TRUE(p->AddRelationship(QStringLiteral("Orders"), QStringLiteral("Details")));
    // A pair of table names can be joined by only one relationship, so the repeat is refused.
    EXPECT_FALSE(p->AddRelationship(QStringLiteral("Orders"), QStringLiteral("Details")));
    const BVPRelationshipPtr r =
        p->FindRelationship(QStringLiteral("Orders"), QStringLiteral("Details"));
    ASSERT_NE(r, nullptr);
    r->SetFields(QStringLiteral("OrderID"), QStringLiteral("OrderID"));
    EXPECT_EQ(r->FieldCount(), 1);
    // One pair of fields was set, so position 2 is past the end and yields an empty string.
    EXPECT_EQ(r->MasterField(2), QString());
    // Relationship names are matched with letter case, unlike table and field names: "orders" does
    // not find Orders.
    EXPECT_EQ(p->FindRelationship(QStringLiteral("orders"), QStringLiteral("Details")), nullptr);
    p->DeleteRelationship(QStringLiteral("Orders"), QStringLiteral("Details"));
    EXPECT_EQ(p->RelationshipCount(), 0);

    // The six strings together form the key of one code entry, and every call below must pass them
    // in this order.
    const QString key[] = {QStringLiteral("Template"),     QStringLiteral("Field"),
                           QStringLiteral("EditTemplate"), QString(),
                           QStringLiteral("Orders"),       QStringLiteral("OrderID")};
    EXPECT_FALSE(p->CodeExists(key[0], key[1], key[2], key[3], key[4], key[5]));
    EXPECT_EQ(engine.GetCustomTemplate(key[0], key[1], key[2], key[3], key[4], key[5]), QString());
    // Setting a template that does not exist yet creates its entry. It lands in the project's own
    // code collection, where Code then finds it.
    engine.SetCustomTemplate(key[0], key[1], key[2], key[3], key[4], key[5],
                             QStringLiteral("<input>"));
    EXPECT_TRUE(p->CodeExists(key[0], key[1], key[2], key[3], key[4], key[5]));
    EXPECT_EQ(p->Code(key[0], key[1], key[2], key[3], key[4], key[5])->Code(),
              QStringLiteral("<input>"));
    // AddCode only creates, so it refuses a key that is already present, whereas SetCustomTemplate
    // took a new one.
    EXPECT_FALSE(p->AddCode(key[0], key[1], key[2], key[3], key[4], key[5]));
    p->DeleteCode(key[0], key[1], key[2], key[3], key[4], key[5]);
    EXPECT_EQ(p->Code(key[0], key[1], key[2], key[3], key[4], key[5]), nullptr);

    EXPECT_FALSE(p->Extensions()->Exists(QStringLiteral("CAPTCHA")));
    // Enabling an extension the project does not hold adds it. Its name is then found in either
    // letter case.
    EXPECT_TRUE(engine.EnableExtension(QStringLiteral("CAPTCHA"), QStringLiteral("c.zip"),
                                       QStringLiteral("c.xml")));
    EXPECT_TRUE(p->Extensions()->Exists(QStringLiteral("captcha")));
    EXPECT_TRUE(p->Extensions()->Item(QStringLiteral("CAPTCHA"))->Enabled());
    EXPECT_FALSE(engine.EnableExtension(QString(), QString(), QString()));
    EXPECT_FALSE(engine.LastError().isEmpty());
    // Storing a setting for an unknown extension adds that extension too, but leaves it disabled.
    engine.SetExtensionTableSetting(QStringLiteral("Other"), QStringLiteral("Orders"),
                                    QStringLiteral("x"), 3);
    EXPECT_FALSE(p->Extensions()->Item(QStringLiteral("Other"))->Enabled());
    EXPECT_EQ(engine.GetExtensionTableSetting(QStringLiteral("Other"), QStringLiteral("Orders"),
                                              QStringLiteral("x")),
              QVariant(3));
    // Settings are kept per table: the value 3 was stored for Orders, so the same setting for
    // Items reads as a null QVariant.
    EXPECT_TRUE(engine
                    .GetExtensionTableSetting(QStringLiteral("Other"), QStringLiteral("Items"),
                                              QStringLiteral("x"))
                    .isNull());
    // Storing a null QVariant brings the setting back to the state of one never set.
    engine.SetExtensionTableSetting(QStringLiteral("Other"), QStringLiteral("Orders"),
                                    QStringLiteral("x"), QVariant());
    EXPECT_TRUE(engine
                    .GetExtensionTableSetting(QStringLiteral("Other"), QStringLiteral("Orders"),
                                              QStringLiteral("x"))
                    .isNull());

    const BVPLanguagePtr lang = p->Language();
    lang->SetFieldPhrase(QStringLiteral("en"), QStringLiteral("Orders"), QStringLiteral("OrderID"),
                         QStringLiteral("FldTagCaption1"), QStringLiteral("One"));
    // The check takes only the phrase id, with no language, table or field, and field phrases are
    // held apart from table phrases.
    EXPECT_TRUE(lang->FieldPhraseSet(QStringLiteral("FldTagCaption1")));
    EXPECT_FALSE(lang->FieldPhraseSet(QStringLiteral("FldTagCaption2")));
    EXPECT_FALSE(lang->TablePhraseSet(QStringLiteral("FldTagCaption1")));
    // The reset also goes by id alone, and the phrase stored for OrderID then reads as empty.
    lang->ResetFieldPhrase(QStringLiteral("FldTagCaption1"));
    EXPECT_EQ(lang->GetFieldPhrase(QStringLiteral("en"), QStringLiteral("Orders"),
                                   QStringLiteral("OrderID"), QStringLiteral("FldTagCaption1")),
              QString());
}
