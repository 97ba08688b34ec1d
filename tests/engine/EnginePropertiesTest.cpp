/*
 * Exercises the engine's property layer through its public objects: how names are resolved, how
 * values are converted to their declared types, what raises the modified flag, and what a settings
 * copy carries over. Each test builds its own BVP and calls NewProject before it goes through
 * Project(), so no engine object is shared between tests. Properties are reached by name and by
 * typed accessor, and many checks write one way and read the other to prove both see one value.
 * Failures take two forms: property calls throw EngineError, while the engine's copy calls return
 * false and leave a text in LastError.
 */
#include "engine/BVP.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Property tables: declared names only, declared types and defaults, modified tracking.

namespace
{

// Goes through Project(), so NewProject must have been called first. Adding a table raises the
// modified flag, so a test that checks the flag afterwards has to clear it or save before the step
// it measures.
BVPTablePtr newTable(BVP& engine, const QString& name = QStringLiteral("orders"))
{
    return engine.Project()->Database()->Tables()->Add(name, QStringLiteral("TABLE"));
}

} // namespace

// Covers reading, writing and probing a name that is not declared. The second read after the
// failed write matters: a store that inserted the name on the first access would pass the first
// check and fail that one.
TEST(EngineProperties, UndeclaredNamesThrowInsteadOfBeingCreated)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    const BVPTablePtr table = newTable(engine);
    // newTable has just raised the flag; clearing it here makes the last check speak only for the
    // failing calls.
    engine.Project()->state()->modified = false;
    EXPECT_THROW(table->GetProperty(QStringLiteral("TblNoSuchThing")), EngineError);
    EXPECT_THROW(table->SetProperty(QStringLiteral("TblNoSuchThing"), 1), EngineError);
    // FldName is valid on a field, yet the project refuses it: a name has to be declared for the
    // kind of object it is used on.
    EXPECT_THROW(engine.Project()->SetProperty(QStringLiteral("FldName"), QStringLiteral("x")),
                 EngineError);
    // HasProperty is the way to ask without an exception; it answers false where GetProperty
    // throws.
    EXPECT_FALSE(table->HasProperty(QStringLiteral("TblNoSuchThing")));
    // Still nothing was created by the failed calls.
    EXPECT_THROW(table->GetProperty(QStringLiteral("TblNoSuchThing")), EngineError);
    EXPECT_FALSE(engine.Modified());
}

// Writes through one spelling and reads through another, so a lookup that kept separate entries
// for each spelling would return the old value.
TEST(EngineProperties, NamesIgnoreLetterCaseAndAliasesReachTheirProperty)
{
    BVP engine;
    engine.NewProject(QString());
    const BVPFieldPtr field = newTable(engine)->Fields()->Add(QStringLiteral("id"));
    field->SetProperty(QStringLiteral("fldcaption"), QStringLiteral("Id"));
    EXPECT_EQ(field->FldCaption(), QStringLiteral("Id"));
    // The accessor says ErrorMsg and the lookup says ErrMsg; both must end at the same stored
    // value.
    field->SetFldErrorMsg(QStringLiteral("wrong"));
    EXPECT_EQ(field->GetProperty(QStringLiteral("FldErrMsg")).toString(), QStringLiteral("wrong"));
}

TEST(EngineProperties, DefaultsAndTypesComeFromTheTables)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    const BVPProjectPtr project = engine.Project();
    const BVPTablePtr table = newTable(engine);
    const BVPFieldPtr field = table->Fields()->Add(QStringLiteral("id"));

    // None of these properties has been set, so the values come from the declarations. Defaults
    // are not simply zero: FldLeadDigit starts at -2 and FldRepeatColumns at 5.
    EXPECT_EQ(project->ScriptTimeout(), 90);
    EXPECT_EQ(project->SmtpServerPort(), 25);
    EXPECT_EQ(field->FldLeadDigit(), -2);
    EXPECT_EQ(field->FldRepeatColumns(), 5);
    EXPECT_FALSE(table->TblGen());
    EXPECT_EQ(table->TblCaption(), QString());

    // GetProperty gives the declared type, whatever was passed to SetProperty.
    table->SetProperty(QStringLiteral("TblGen"), QStringLiteral("True"));
    // Checks the type id and not just the truth value, because a QVariant still holding the text
    // "True" would also convert to true.
    EXPECT_EQ(table->GetProperty(QStringLiteral("TblGen")).metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(table->TblGen());
    // Blanks around a number are ignored, so " 12 " is stored as 12.
    table->SetProperty(QStringLiteral("TblExtSearchFldPerRow"), QStringLiteral(" 12 "));
    EXPECT_EQ(table->TblExtSearchFldPerRow(), 12);
    table->SetProperty(QStringLiteral("TblDefault"), -1); // a 16-bit true
    EXPECT_TRUE(table->TblDefault());
    // Conversion also runs towards text: the integer 42 becomes the string "42".
    table->SetProperty(QStringLiteral("TblCaption"), 42);
    EXPECT_EQ(table->TblCaption(), QStringLiteral("42"));
    // The null variant puts the default back.
    table->SetProperty(QStringLiteral("TblGen"), QVariant());
    EXPECT_FALSE(table->TblGen());
    // A 64-bit integer keeps all its bits.
    field->SetFldInputTagMaxLen(Q_INT64_C(5000000000));
    EXPECT_EQ(field->GetProperty(QStringLiteral("FldInputTagMaxLen")).toLongLong(),
              Q_INT64_C(5000000000));
}

// Conversion has to succeed before anything is stored, so a rejected value leaves the previous one
// in place.
TEST(EngineProperties, ValuesOfTheWrongTypeThrowAndChangeNothing)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    const BVPTablePtr table = newTable(engine);
    // A value set beforehand shows whether a failed call keeps it or resets the property.
    table->SetTblExtSearchFldPerRow(3);
    struct Case {
        const char* name;
        QVariant value;
    };
    // 2.5 is a valid number but not a whole one, and it is refused rather than rounded to 2 or 3.
    const Case cases[] = {
        {"TblExtSearchFldPerRow", QStringLiteral("abc")},
        {"TblExtSearchFldPerRow", 2.5},
        {"TblGen", QStringLiteral("perhaps")},
    };
    for (const Case& c : cases)
        EXPECT_THROW(table->SetProperty(QLatin1String(c.name), c.value), EngineError) << c.name;
    EXPECT_EQ(table->TblExtSearchFldPerRow(), 3);
    EXPECT_FALSE(table->TblGen());
}

// Follows the flag through one project's life: clean after NewProject, raised by a real change,
// cleared by a save. The steps build on each other, so their order matters.
TEST(EngineProperties, ModifiedOnlyWhenAValueChanges)
{
    BVP engine;
    // Modified can be asked before there is a project, and answers false.
    EXPECT_FALSE(engine.Modified());
    engine.NewProject(QStringLiteral("p"));
    EXPECT_FALSE(engine.Modified());
    const BVPProjectPtr project = engine.Project();

    // Setting the default, or the value already held, is no change.
    project->SetScriptTimeout(90);
    project->SetProperty(QStringLiteral("ExportPdf"), false);
    EXPECT_FALSE(engine.Modified());

    project->SetHtmlTitle(QStringLiteral("Shop"));
    EXPECT_TRUE(engine.Modified());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    // A successful save clears the flag. It is asserted because the checks below mean nothing if
    // the flag is still raised from the title change.
    ASSERT_TRUE(engine.SaveProject(file)) << engine.LastError().toStdString();
    EXPECT_FALSE(engine.Modified());
    project->SetHtmlTitle(QStringLiteral("Shop"));
    // The comparison with the held value happens after the name is resolved, so another letter
    // case does not count as a change.
    project->SetProperty(QStringLiteral("htmltitle"), QStringLiteral("Shop"));
    EXPECT_FALSE(engine.Modified());

    // Adding objects and named settings counts; the same setting value again does not.
    engine.SetSetting(QStringLiteral("NodeMaxOldSpaceSize"), 4096);
    EXPECT_TRUE(engine.Modified());
    ASSERT_TRUE(engine.SaveProject(file));
    // Setting names ignore letter case too. A case-sensitive store would add a second entry here
    // and raise the flag.
    engine.SetSetting(QStringLiteral("nodemaxoldspacesize"), 4096);
    EXPECT_FALSE(engine.Modified());
    // The flag of a Generate All run is no change of the project's.
    engine.SetSetting(QStringLiteral("GenAll"), true);
    engine.SetSetting(QStringLiteral("GenAll"), false);
    EXPECT_FALSE(engine.Modified());
    newTable(engine);
    EXPECT_TRUE(engine.Modified());
}

TEST(EngineProperties, SelectionChangesDoNotMarkTheProjectModified)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    newTable(engine, QStringLiteral("a"))->Fields()->Add(QStringLiteral("x"));
    newTable(engine, QStringLiteral("b"));
    // Adding the tables and the field raised the flag; it is cleared so that only the two
    // selections are measured.
    engine.Project()->state()->modified = false;
    // Selection is tried on both levels, a field within its table and a table within the database.
    engine.Project()->Database()->Table(QStringLiteral("a"))->Fields()->Select(QStringLiteral("x"));
    engine.Project()->Database()->Tables()->Select(QStringLiteral("b"));
    EXPECT_FALSE(engine.Modified());
}

TEST(EngineProperties, CopySettingsLeavesNameKindAndSchemaAlone)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    const BVPTablePtr source = newTable(engine, QStringLiteral("a"));
    const BVPTablePtr target = newTable(engine, QStringLiteral("b"));
    // The kinds must differ before the copy, otherwise a copied TblType could not be told from a
    // kept one.
    target->SetTblType(QStringLiteral("VIEW"));
    source->SetTblCaption(QStringLiteral("Orders"));
    source->SetTblAdd(true);
    source->SetTblViewSQL(QStringLiteral("SELECT 1"));
    const BVPFieldPtr sf = source->Fields()->Add(QStringLiteral("id"));
    // The names differ only in letter case: fields are paired ignoring case, and the target still
    // keeps its own spelling "ID".
    const BVPFieldPtr tf = target->Fields()->Add(QStringLiteral("ID"));
    sf->SetFldCaption(QStringLiteral("Number"));
    sf->SetFldType(3);
    tf->SetFldType(200);

    // Called with true, the copy reaches the fields as well: tf receives the caption "Number" but
    // keeps type 200 instead of taking 3.
    target->CopySettingsFrom(*source, true);
    EXPECT_EQ(target->TblName(), QStringLiteral("b"));
    EXPECT_EQ(target->TblType(), QStringLiteral("VIEW"));
    EXPECT_EQ(target->TblViewSQL(), QString());
    EXPECT_EQ(target->TblCaption(), QStringLiteral("Orders"));
    EXPECT_TRUE(target->TblAdd());
    EXPECT_EQ(tf->FldCaption(), QStringLiteral("Number"));
    EXPECT_EQ(tf->FldName(), QStringLiteral("ID"));
    EXPECT_EQ(tf->FldType(), 200);
}

// TblPageCaption followed by a number is worked out from the label list, counting from 1, so it
// follows whatever TblMultiPageLabels holds.
TEST(EngineProperties, PageCaptionsReadTheMultiPageLabels)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    const BVPTablePtr table = newTable(engine);
    // Labels are separated by bars. A quoted label loses its outer quotes and each doubled quote
    // inside becomes one, so the second part reads Order "Details".
    table->SetTblMultiPageLabels(QStringLiteral("Main|\"Order \"\"Details\"\"\"|Extra"));
    EXPECT_EQ(table->GetProperty(QStringLiteral("TblPageCaption1")).toString(),
              QStringLiteral("Main"));
    EXPECT_EQ(table->GetProperty(QStringLiteral("tblpagecaption2")).toString(),
              QStringLiteral("Order \"Details\""));
    // Only three labels exist; a page number past the end gives an empty text and no exception.
    EXPECT_EQ(table->GetProperty(QStringLiteral("TblPageCaption4")).toString(), QString());
    // A suffix that is not a number makes this an ordinary undeclared name, which throws.
    EXPECT_THROW(table->GetProperty(QStringLiteral("TblPageCaptionX")), EngineError);
}

namespace
{

// Table settings copied by name through the engine, which reports through its result and
// LastError. Unlike CopySettingsFrom called with true, this leaves the fields of the target alone.
TEST(EngineProperties, CopyTableSettingsByName)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    const BVPTablePtr orders = newTable(engine, QStringLiteral("orders"));
    const BVPTablePtr details = newTable(engine, QStringLiteral("orderdetails"));
    orders->SetTblCaption(QStringLiteral("Orders"));
    orders->SetTblAdd(true);
    // Default, loaded state and order are given values on the source that differ from what the
    // target should end with, so any of them leaking across is seen.
    orders->SetTblDefault(true);
    orders->SetTblLoaded(true);
    orders->SetTblOrder(1);
    details->SetTblOrder(2);
    details->SetTblCustomType(QString());
    const BVPFieldPtr sourceField = orders->Fields()->Add(QStringLiteral("OrderID"));
    const BVPFieldPtr targetField = details->Fields()->Add(QStringLiteral("OrderID"));
    sourceField->SetFldCaption(QStringLiteral("Order"));

    // Faults: empty or unknown names copy nothing and say why.
    for (const auto& [source, target] : {std::pair{"", "orderdetails"},
                                         {"orders", ""},
                                         {"nothing", "orderdetails"},
                                         {"orders", "nothing"}}) {
        EXPECT_FALSE(engine.CopyTableSettings(source, target)) << source << " " << target;
        EXPECT_FALSE(engine.LastError().isEmpty());
        // Checked after every failing pair, so a partial copy cannot hide behind a later one.
        EXPECT_EQ(details->TblCaption(), QString());
    }

    // Onto itself: nothing changes, the project is not marked.
    ASSERT_TRUE(engine.SaveProject(QDir::temp().filePath("copy-settings-test.bvp")));
    EXPECT_TRUE(engine.CopyTableSettings(QStringLiteral("orders"), QStringLiteral("orders")));
    EXPECT_FALSE(engine.Modified());
    EXPECT_EQ(orders->TblCaption(), QStringLiteral("Orders"));

    ASSERT_TRUE(engine.CopyTableSettings(QStringLiteral("orders"), QStringLiteral("orderdetails")));
    // The failed calls above left a message; a successful call must not leave it standing.
    EXPECT_TRUE(engine.LastError().isEmpty());
    EXPECT_EQ(details->TblCaption(), QStringLiteral("Orders"));
    EXPECT_TRUE(details->TblAdd());
    // The target stays itself: name, place, state, and there is still one default.
    EXPECT_EQ(details->TblName(), QStringLiteral("orderdetails"));
    EXPECT_EQ(details->TblOrder(), 2);
    EXPECT_FALSE(details->TblLoaded());
    EXPECT_FALSE(details->TblDefault());
    EXPECT_EQ(targetField->FldCaption(), QString()); // fields have a command of their own
    QFile::remove(QDir::temp().filePath("copy-settings-test.bvp"));
}

// Copies one field's presentation settings to a field of another name in another table, while its
// identity and its description of the database column stay.
TEST(EngineProperties, CopyFieldSettingsOneFieldAtATime)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    const BVPTablePtr products = newTable(engine, QStringLiteral("products"));
    const BVPTablePtr details = newTable(engine, QStringLiteral("orderdetails"));
    const BVPFieldPtr price = products->Fields()->Add(QStringLiteral("UnitPrice"));
    price->SetFldCaption(QStringLiteral("Price"));
    price->SetFldViewTag(QStringLiteral("FORMAT"));
    price->SetFldFormat(QStringLiteral("Currency"));
    price->SetFldEditTag(QStringLiteral("TEXT"));
    price->SetFldOrder(4);
    price->SetFldCodeName(QStringLiteral("x_UnitPrice"));
    price->SetFldType(6);
    price->SetFldNativeType(246);
    price->SetFldSize(19);
    price->SetFldPrimaryKey(true);
    price->SetFldAttributes(0x60);
    const BVPFieldPtr target = details->Fields()->Add(QStringLiteral("Price"));
    target->SetFldType(5);
    target->SetFldNativeType(5);
    target->SetFldSize(8);
    // Differs from the source's 0x60 only in the bit 0x04, so overwriting the target would show as
    // the loss of that bit.
    target->SetFldAttributes(0x64);
    target->SetFldOrder(2);
    target->SetFldCodeName(QStringLiteral("x_Price"));
    target->SetFldCaption(QStringLiteral("Old"));
    // The source never sets FldList, so this true must turn false; a copy that carried only
    // explicitly set values would leave it.
    target->SetFldList(true);
    const BVPFieldPtr other = details->Fields()->Add(QStringLiteral("Quantity"));
    other->SetFldCaption(QStringLiteral("Qty"));

    // Faults: the target keeps what it had, LastError tells why when something is not found.
    struct Case {
        const char *sourceTable, *sourceField, *targetTable, *targetField;
        // Used twice below: it is the expected result and also whether LastError should be empty.
        bool ok;
    };
    for (const Case& c : {Case{"products", "", "orderdetails", "Price", true},
                          Case{"products", "NoSuchField", "orderdetails", "Price", false},
                          Case{"", "UnitPrice", "orderdetails", "Price", false},
                          Case{"nothing", "UnitPrice", "orderdetails", "Price", false},
                          Case{"products", "UnitPrice", "", "Price", false},
                          Case{"products", "UnitPrice", "nothing", "Price", false},
                          Case{"products", "UnitPrice", "orderdetails", "NoSuchField", false},
                          Case{"products", "UnitPrice", "orderdetails", "", false}}) {
        // Cleared for each row, so a row that marks the project fails by itself and does not spill
        // into the next.
        engine.Project()->state()->modified = false;
        EXPECT_EQ(
            engine.CopyFieldSettings(c.sourceTable, c.sourceField, c.targetTable, c.targetField),
            c.ok)
            << c.sourceTable << "." << c.sourceField << " " << c.targetTable << "."
            << c.targetField;
        EXPECT_EQ(engine.LastError().isEmpty(), c.ok) << c.sourceTable << "." << c.sourceField;
        EXPECT_EQ(target->FldCaption(), QStringLiteral("Old"));
        EXPECT_EQ(other->FldCaption(), QStringLiteral("Qty"));
        EXPECT_FALSE(engine.Modified());
    }

    // Onto itself: nothing changes, the project is not marked.
    engine.Project()->state()->modified = false;
    // The field is spelled unitprice the second time; source and target must still be recognised
    // as the same field.
    EXPECT_TRUE(engine.CopyFieldSettings(QStringLiteral("products"), QStringLiteral("UnitPrice"),
                                         QStringLiteral("products"), QStringLiteral("unitprice")));
    EXPECT_FALSE(engine.Modified());
    EXPECT_EQ(price->FldCaption(), QStringLiteral("Price"));

    ASSERT_TRUE(engine.CopyFieldSettings(QStringLiteral("products"), QStringLiteral("UnitPrice"),
                                         QStringLiteral("orderdetails"), QStringLiteral("Price")));
    // The flag was clear just before, so the copy itself raised it.
    EXPECT_TRUE(engine.Modified());
    EXPECT_EQ(target->FldCaption(), QStringLiteral("Price"));
    EXPECT_EQ(target->FldViewTag(), QStringLiteral("FORMAT"));
    EXPECT_EQ(target->FldFormat(), QStringLiteral("Currency"));
    EXPECT_EQ(target->FldEditTag(), QStringLiteral("TEXT"));
    EXPECT_FALSE(target->FldList()); // a setting at its default is copied too
    // The target stays itself.
    EXPECT_EQ(target->FldName(), QStringLiteral("Price"));
    EXPECT_EQ(target->FldType(), 5);
    EXPECT_EQ(target->FldNativeType(), 5);
    EXPECT_EQ(target->FldSize(), 8);
    EXPECT_EQ(target->FldAttributes(), 0x64);
    EXPECT_FALSE(target->FldPrimaryKey());
    EXPECT_EQ(target->FldOrder(), 2);
    EXPECT_EQ(target->FldCodeName(), QStringLiteral("x_Price"));
    // Only the named field is touched.
    EXPECT_EQ(other->FldCaption(), QStringLiteral("Qty"));
}

} // namespace
