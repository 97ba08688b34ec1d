/*
 * Saves projects through the engine, opens them again and compares the two states, then feeds the
 * reader handwritten and damaged files and checks the message it gives. The round trip rests on
 * one function that derives a value from a property's definition, its position and a number per
 * object: one helper stores these values, the other computes them again after loading, so no list
 * of expected values is needed. Files live in a temporary folder of each test. The failing-write
 * test also lowers a limit of the whole process and must put it back before it checks its results.
 */
#include "engine/BVP.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string_view>
#include <sys/resource.h>

using brimvale::engine::PropertyDef;
using brimvale::engine::PropertySet;
using brimvale::engine::PropType;

// The project file: every declared property survives a save and an open; damaged or foreign
// files are refused with a clear message and leave no project open.

namespace
{

// A value of the property's type that differs from its default. Texts carry what XML
// attributes tend to lose: line breaks, tabs, runs of blanks, markup characters, non-ASCII.
QVariant sampleValue(const PropertyDef& def, int index, int salt)
{
    // The result depends only on the arguments, which lets expectAll compute again what fillAll
    // stored. The salt differs from object to object, so numbers or texts that land in the wrong
    // object are noticed.
    switch (def.type) {
    case PropType::Text:
        // The text holds a literal "&amp;", which must come back as these five characters;
        // escaping too little or decoding twice would turn it into a single "&".
        return QStringLiteral("  %1 #%2\r\nsecond line\n\tindented  \"quoted\" <b>&amp;</b> 'é✓' ")
            .arg(QLatin1String(def.name))
            .arg(salt);
    case PropType::Integer:
        // Odd positions give positive and even ones negative numbers: index 3 with salt 2 gives
        // 1005, index 4 with salt 2 gives -1006.
        return QVariant(qint64((index % 2 ? 1 : -1) * (1000 + index + salt)));
    case PropType::Boolean:
        // Only one value differs from the default, so index and salt play no part here.
        return QVariant(!def.defaultValue.toBool());
    case PropType::Float:
        // 0.125 is a power of two and therefore exact in binary, so the comparison after the round
        // trip can ask for equality: index 2 with salt 3 gives 5.125.
        return QVariant(0.125 + index + salt);
    }
    // Reached only when the type is none of the four handled above; the invalid variant stands for
    // "no sample".
    return QVariant();
}

// Values are set by position in the property table, so a newly declared property is covered
// without a change here. Names are properties too and get overwritten like the rest.
void fillAll(BVPObject& object, int salt)
{
    PropertySet& props = object.properties();
    for (int i = 0; i < props.table().size(); ++i)
        props.setValue(i, sampleValue(props.table().at(i), i, salt));
}

// Salt must be the one given to fillAll for the same object. A mismatch is reported with the
// interface and property name.
void expectAll(const BVPObject& object, int salt)
{
    const PropertySet& props = object.properties();
    for (int i = 0; i < props.table().size(); ++i) {
        const PropertyDef& def = props.table().at(i);
        EXPECT_EQ(props.value(i), sampleValue(def, i, salt))
            << props.table().interfaceName() << "." << def.name;
    }
}

// The bytes are written unchanged, so invalid UTF-8 reaches the disk as given. The file object
// closes when the function returns, and the content is complete by the time the caller uses the
// path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

} // namespace

// The project gets at least one element of each kind the test knows, filled with salts 1 to 11.
// After saving, clearing and opening, the same salts are used to check each object.
TEST(EngineProjectFile, EveryDeclaredPropertySurvivesSaveAndOpen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("all.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("all"));
    BVPProject& project = *engine.Project();
    project.Database()->Tables()->Add(QStringLiteral("t"), QStringLiteral("TABLE"));
    // Connected once: the database element is written.
    project.setHasDatabase(true);

    fillAll(project, 1);
    fillAll(*project.Database(), 2);
    const BVPTablePtr table = project.Database()->Tables()->Item(0);
    table->Fields()->Add(QStringLiteral("f"));
    table->Files()->Add(QStringLiteral("list"));
    // The table's name is overwritten here along with its other properties, so the checks after
    // loading find the table by position and not by "t".
    fillAll(*table, 3);
    fillAll(*table->Fields()->Item(0), 4);
    fillAll(*table->Files()->Item(0), 5);
    fillAll(*project.LinkDatabases()->Add(), 6);
    ASSERT_TRUE(project.AddRelationship(QStringLiteral("m"), QStringLiteral("d")));
    // The two pairs check the order of the fields, and the blank and the quotation mark check that
    // names are escaped within an attribute.
    project.Relationship(1)->SetFields(QStringLiteral("a id"), QStringLiteral("b\"id"));
    project.Relationship(1)->SetFields(QStringLiteral("x"), QStringLiteral("y"));
    fillAll(*project.Relationship(1), 7);
    ASSERT_TRUE(project.AddMenu(1, QStringLiteral("Home"), -1, false, QString(), QString(), 8,
                                QString(), QStringLiteral("default.asp"), true, 0, true, 100,
                                QString()));
    fillAll(*project.Menu(1), 8);
    ASSERT_TRUE(project.AddCode(QStringLiteral("Server"), QStringLiteral("Table"),
                                QStringLiteral("Row_Inserted"), QString(), QStringLiteral("t"),
                                QString()));
    fillAll(*project.codes().front(), 9);
    ASSERT_TRUE(engine.EnableExtension(QStringLiteral("CAPTCHA"), QStringLiteral("captcha.zip"),
                                       QStringLiteral("captcha.xml")));
    const BVPExtensionPtr extension = project.Extensions()->Item(0);
    fillAll(*extension, 10);
    // The name is read only after fillAll has replaced it, because the settings below are stored
    // and later looked up under the extension's current name.
    const QString extName = extension->Name();
    // The three levels of extension settings each carry another type, a number, a Boolean and a
    // text with a line break, so the type has to be saved along with the value.
    engine.SetExtensionProjectSetting(extName, QStringLiteral("size"), 5);
    engine.SetExtensionTableSetting(extName, QStringLiteral("t"), QStringLiteral("on"), true);
    engine.SetExtensionFieldSetting(extName, QStringLiteral("t"), QStringLiteral("f"),
                                    QStringLiteral("label"), QStringLiteral("a\nb"));
    fillAll(*project.Files()->Add(QStringLiteral("@css")), 11);
    const BVPLanguagePtr lang = project.Language();
    // Phrases of all four kinds are spread over three languages, so a phrase filed under the wrong
    // language or owner is not found again.
    lang->SetTablePhrase(QStringLiteral("en"), QStringLiteral("t"), QStringLiteral("TblCaption"),
                         QStringLiteral("Orders"));
    lang->SetFieldPhrase(QStringLiteral("de"), QStringLiteral("t"), QStringLiteral("f"),
                         QStringLiteral("FldCaption"), QStringLiteral("Bestellung\n2"));
    lang->SetProjectPhrase(QStringLiteral("fr"), QStringLiteral("BodyTitle"),
                           QStringLiteral("Boutique"));
    lang->SetMenuPhrase(QStringLiteral("en"), QStringLiteral("1"), QStringLiteral("MenuText"),
                        QStringLiteral("Start"));
    engine.SetSetting(QStringLiteral("GenAll"), true);
    engine.SetSetting(QStringLiteral("NodeMaxOldSpaceSize"), 4096);
    engine.SetSetting(QStringLiteral("Ratio"), 1.5);
    engine.SetSetting(QStringLiteral("NodePath"), QStringLiteral(" /opt/node\n"));
    // An empty text that was set is not the same as a setting never made; the checks after loading
    // tell the two apart.
    engine.SetSetting(QStringLiteral("Empty"), QString());

    ASSERT_TRUE(engine.SaveProject(file)) << engine.LastError().toStdString();
    // With the project gone from memory, everything compared below has to come from the file.
    engine.ClearProject();
    ASSERT_TRUE(engine.OpenProject(file, false)) << engine.LastError().toStdString();
    EXPECT_TRUE(engine.LastError().isEmpty());
    EXPECT_TRUE(engine.Project()->LoadErrors().isEmpty());
    // Filling the objects during loading must not count as a change by the user.
    EXPECT_FALSE(engine.Modified());
    EXPECT_EQ(engine.DatabaseCount(), 1);

    const BVPProject& p = *engine.Project();
    expectAll(p, 1);
    expectAll(*p.Database(), 2);
    ASSERT_EQ(p.Database()->TableCount(), 1);
    // TableAt counts from 1, while Item counts from 0: this is the table that was Item(0) above.
    const BVPTablePtr t = p.Database()->TableAt(1);
    expectAll(*t, 3);
    ASSERT_EQ(t->Fields()->Count(), 1);
    expectAll(*t->Fields()->Item(0), 4);
    ASSERT_EQ(t->Files()->Count(), 1);
    expectAll(*t->Files()->Item(0), 5);
    ASSERT_EQ(p.LinkDatabases()->Count(), 1);
    expectAll(*p.LinkDatabases()->Item(0), 6);
    ASSERT_EQ(p.RelationshipCount(), 1);
    expectAll(*p.Relationship(1), 7);
    ASSERT_EQ(p.Relationship(1)->FieldCount(), 2);
    // Field pairs also count from 1 and keep the order in which SetFields added them.
    EXPECT_EQ(p.Relationship(1)->MasterField(1), QStringLiteral("a id"));
    EXPECT_EQ(p.Relationship(1)->DetailField(1), QStringLiteral("b\"id"));
    EXPECT_EQ(p.Relationship(1)->DetailField(2), QStringLiteral("y"));
    ASSERT_EQ(p.MenuCount(), 1);
    expectAll(*p.Menu(1), 8);
    ASSERT_EQ(p.codes().size(), 1u);
    expectAll(*p.codes().front(), 9);
    ASSERT_EQ(p.Extensions()->Count(), 1);
    expectAll(*p.Extensions()->Item(0), 10);
    EXPECT_EQ(engine.GetExtensionProjectSetting(extName, QStringLiteral("size")), QVariant(5));
    EXPECT_EQ(engine.GetExtensionTableSetting(extName, QStringLiteral("t"), QStringLiteral("on")),
              QVariant(true));
    EXPECT_EQ(engine.GetExtensionFieldSetting(extName, QStringLiteral("t"), QStringLiteral("f"),
                                              QStringLiteral("label")),
              QVariant(QStringLiteral("a\nb")));
    ASSERT_EQ(p.Files()->Count(), 1);
    expectAll(*p.Files()->Item(0), 11);
    EXPECT_EQ(p.Language()->GetTablePhrase(QStringLiteral("en"), QStringLiteral("t"),
                                           QStringLiteral("TblCaption")),
              QStringLiteral("Orders"));
    EXPECT_EQ(p.Language()->GetFieldPhrase(QStringLiteral("de"), QStringLiteral("t"),
                                           QStringLiteral("f"), QStringLiteral("FldCaption")),
              QStringLiteral("Bestellung\n2"));
    EXPECT_EQ(p.Language()->GetProjectPhrase(QStringLiteral("fr"), QStringLiteral("BodyTitle")),
              QStringLiteral("Boutique"));
    EXPECT_EQ(p.Language()->GetMenuPhrase(QStringLiteral("en"), QStringLiteral("1"),
                                          QStringLiteral("MenuText")),
              QStringLiteral("Start"));
    // The setting was stored as "GenAll"; names of settings are found without regard to letter
    // case.
    EXPECT_EQ(engine.GetSetting(QStringLiteral("genall")), QVariant(true));
    EXPECT_EQ(engine.GetSetting(QStringLiteral("NodeMaxOldSpaceSize")), QVariant(4096));
    EXPECT_EQ(engine.GetSetting(QStringLiteral("Ratio")), QVariant(1.5));
    EXPECT_EQ(engine.GetSetting(QStringLiteral("NodePath")),
              QVariant(QStringLiteral(" /opt/node\n")));
    EXPECT_EQ(engine.GetSetting(QStringLiteral("Empty")), QVariant(QString()));
    EXPECT_FALSE(engine.GetSetting(QStringLiteral("NeverSet")).isValid());

    // Saving what was opened gives the same file: stable order, nothing lost or added.
    QFile first(file);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // The bytes are read before the second save, which writes to the same path.
    const QByteArray before = first.readAll();
    first.close();
    ASSERT_TRUE(engine.SaveProject(file));
    QFile second(file);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), before);
}

// Properties left at their defaults stay out of the file, which keeps it short. The whole
// <Project> element is compared as text, so an extra attribute or another order would fail.
TEST(EngineProjectFile, OnlyNonDefaultValuesAreWrittenInDeclarationOrder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("small.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("small"));
    engine.Project()->SetWebServer(2);
    engine.Project()->SetHtmlTitle(QStringLiteral("Shop"));
    ASSERT_TRUE(engine.SaveProject(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("<BrimvaleProject version=\"1\">")) << text.constData();
    EXPECT_TRUE(
        text.contains("<Project ProjectName=\"small\" WebServer=\"2\" HtmlTitle=\"Shop\" />"))
        << text.constData();
    EXPECT_FALSE(text.contains("ScriptTimeout"));
    // setHasDatabase was not called in this test, so the file gets no database element at all.
    EXPECT_FALSE(text.contains("<Database"));
}

// Attributes as XML allows them, in forms the program never writes: blanks and line breaks
// around "=", single quotes, any order, names that begin another's, letter case, empty values.
TEST(EngineProjectFile, ControlCharactersNeverMakeTheFileForbiddenXml)
{
    QTemporaryDir dir;
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    // Without this the database element, and the table with the caption under test, would not be
    // written.
    engine.Project()->setHasDatabase(true);
    BVPDatabase& db = *engine.Project()->Database();
    const BVPTablePtr table = db.Tables()->Add(QStringLiteral("t"), QStringLiteral("TABLE"));
    // Pasted text may hold control characters; tabs and line breaks are text of their own.
    table->SetTblCaption(QString::fromUtf16(u"\u0001a\tb\nc\rd\u001f\u000b\uffffe"));
    // XML 1.0 forbids U+0001, U+000B, U+001F and U+FFFF even as character references, so they can
    // only be dropped. Tab, line feed and carriage return are allowed and must stay: the caption
    // comes back as a, tab, b, line feed, c, carriage return, d, e.
    const QString file = dir.filePath(QStringLiteral("ctl.bvp"));
    ASSERT_TRUE(engine.SaveProject(file)) << engine.LastError().toStdString();

    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    EXPECT_FALSE(bytes.contains("&#01;")) << bytes.toStdString();
    // A strict XML 1.0 reader takes the file whole.
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        xml.readNext();
    // The loop above ends at the end of the document and also at the first error, so only this
    // check tells the two apart.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    BVP again;
    ASSERT_TRUE(again.OpenProject(file, false)) << again.LastError().toStdString();
    EXPECT_EQ(again.Project()->Database()->Tables()->Find(QStringLiteral("t"))->TblCaption(),
              QStringLiteral("a\tb\nc\rde"));
}

// The handwritten file holds five fields, each testing another way to write attributes, and a
// table of expected values lists what the reader must make of them.
TEST(EngineProjectFile, AttributesAreReadInEveryFormXmlAllows)
{
    QTemporaryDir dir;
    // Field b puts FldSrchOpr2 before FldSrchOpr, so a search for the shorter name must not stop
    // at the longer one. Field c has line breaks and tabs around the equals signs, field d writes
    // names in other letter case, and c and e give a Boolean as "true" and as "1".
    const QString file = writeFile(
        dir, QStringLiteral("forms.bvp"),
        "<BrimvaleProject version='1'><Project ProjectName = 'p' /><Database><Table TblName='t'>"
        "<Field FldName=\"a\" FldSrchOpr=\"=\" FldSrchOpr2=\"LIKE\" FldSize=\"7\"/>"
        "<Field FldSrchOpr2=\"&lt;&gt;\" FldSrchOpr=\"\" FldName=\"b\"/>"
        "<Field\n  FldName\n=\n'c'\tFldSize\t=\t\"12\"  FldList='true'/>"
        "<Field fldname=\"d\" FLDSIZE=\"3\" FldCaption=\"\" FldTypeName=\"INT\"/>"
        "<Field FldName=\"e\" FldSize=\"1\" FldList=\"1\"/>"
        "</Table></Database></BrimvaleProject>");
    BVP engine;
    ASSERT_TRUE(engine.OpenProject(file, false)) << engine.LastError().toStdString();
    EXPECT_EQ(engine.Project()->ProjectName(), QStringLiteral("p"));
    const BVPFields& fields = *engine.Project()->Database()->TableAt(1)->Fields();
    ASSERT_EQ(fields.Count(), 5);
    struct Expected {
        const char* name;
        const char* srchOpr;
        const char* srchOpr2;
        qint64 size;
        bool list;
        const char* typeName;
    };
    // Attributes a field does not give must show their defaults: field c, for example, has size 12
    // and is listed, but its operators and type name are empty.
    const Expected expected[] = {
        {"a", "=", "LIKE", 7, false, ""}, {"b", "", "<>", 0, false, ""},
        {"c", "", "", 12, true, ""},      {"d", "", "", 3, false, "INT"},
        {"e", "", "", 1, true, ""},
    };
    for (int i = 0; i < 5; ++i) {
        const BVPField& f = *fields.Item(i);
        const Expected& e = expected[i];
        EXPECT_EQ(f.FldName(), QLatin1String(e.name)) << i;
        EXPECT_EQ(f.FldSrchOpr(), QLatin1String(e.srchOpr)) << i;
        EXPECT_EQ(f.FldSrchOpr2(), QLatin1String(e.srchOpr2)) << i;
        EXPECT_EQ(f.FldSize(), e.size) << i;
        EXPECT_EQ(f.FldList(), e.list) << i;
        EXPECT_EQ(f.FldTypeName(), QLatin1String(e.typeName)) << i;
    }

    // A name that only begins a declared one, or that a declared one begins, is not it.
    for (const char* name : {"FldSrch", "FldSrchOpr22", "FldNam", "FldNames"}) {
        // The bad name sits on the second field, after a valid one. A lookup that compared only
        // the beginning of names would accept it as FldSrchOpr or FldName instead of refusing it.
        const QString damaged = writeFile(
            dir, QStringLiteral("unknown.bvp"),
            QByteArray("<BrimvaleProject version=\"1\"><Project/><Database><Table TblName=\"t\">"
                       "<Field FldName=\"a\" FldSrchOpr=\"=\"/><Field FldName=\"b\" ") +
                name + "=\"x\"/></Table></Database></BrimvaleProject>");
        EXPECT_FALSE(engine.OpenProject(damaged, false)) << name;
        EXPECT_TRUE(engine.LastError().contains(
            QStringLiteral("unknown property \"%1\" of BVPField").arg(QLatin1String(name))))
            << name << ": " << engine.LastError().toStdString();
    }
}

namespace
{

// The good file's start in UTF-16, little or big endian, after the given mark.
QByteArray utf16(const char* mark, bool littleEndian)
{
    // This constructor copies up to the first zero byte, which is enough for the two-byte mark and
    // for the empty one.
    QByteArray bytes(mark);
    for (const char16_t c :
         std::u16string_view(u"<?xml version=\"1.0\"?><BrimvaleProject version=\"1\"/>")) {
        // Each code unit is split into two bytes: "<" is 0x003C and becomes 3C 00 in little
        // endian, 00 3C in big endian.
        const char low = char(c & 0xFF);
        const char high = char(c >> 8);
        // One byte is appended at a time with an explicit length, because the high byte of ASCII
        // characters is zero and would end a C string.
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray(1, high)
                              : QByteArray(1, high) + QByteArray{&low, 1};
    }
    return bytes;
}

} // namespace

// Each damaged file is opened over a good project that is already open. The refusal must close
// that project too, so that no caller goes on working with the old one in the belief that the new
// file was loaded.
TEST(EngineProjectFile, BadFilesAreRefusedAndLeaveNoProjectOpen)
{
    QTemporaryDir dir;
    // A good file to damage.
    BVP writer;
    writer.NewProject(QStringLiteral("good"));
    writer.Project()->setHasDatabase(true);
    // Twenty tables give the file enough content for the cut at half its size to fall well before
    // the closing root tag.
    for (int i = 0; i < 20; ++i)
        writer.Project()->Database()->Tables()->Add(QStringLiteral("t%1").arg(i),
                                                    QStringLiteral("TABLE"));
    const QString good = dir.filePath(QStringLiteral("good.bvp"));
    ASSERT_TRUE(writer.SaveProject(good));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray goodText = f.readAll();

    // The name also serves as the file name, which lets the loop check that the message contains
    // the path.
    struct Case {
        const char* name;
        QByteArray content;
        const char* expected; // part of LastError
    };
    const Case cases[] = {
        {"not-xml", "this is not a project", "is not valid XML"},
        {"empty", "", "is not valid XML"},
        {"truncated", goodText.left(goodText.size() / 2), "is not valid XML"},
        {"other-root", "<?xml version=\"1.0\"?><Themes/>", "is not a project file"},
        {"unknown-property",
         "<BrimvaleProject version=\"1\"><Database><Table TblName=\"a\" TblColour=\"red\"/>"
         "</Database></BrimvaleProject>",
         "unknown property \"TblColour\" of BVPTable"},
        {"unknown-project-property",
         "<BrimvaleProject version=\"1\"><Project Name=\"x\"/></BrimvaleProject>",
         "unknown property \"Name\" of BVPProject"},
        {"unknown-element", "<BrimvaleProject version=\"1\"><Widget/></BrimvaleProject>",
         "unknown element <Widget>"},
        {"bad-boolean",
         "<BrimvaleProject version=\"1\"><Project NoCache=\"maybe\"/></BrimvaleProject>",
         "Boolean property \"NoCache\""},
        {"bad-integer",
         "<BrimvaleProject version=\"1\"><Project CodePage=\"65001x\"/></BrimvaleProject>",
         "Integer property \"CodePage\""},
        {"newer", "<BrimvaleProject version=\"99\"/>", "newer program"},
        {"no-version", "<BrimvaleProject/>", "no valid format version"},
        // Two objects, or two fields of one object, of one name: the names and the line.
        {"same-object-name",
         "<BrimvaleProject version=\"1\"><Database>\n<Table TblName=\"Orders\"/>\n"
         "<Table TblName=\"Orders\"/></Database></BrimvaleProject>",
         "holds two objects of one name, \"Orders\" and \"Orders\" (element <Table>, line 3)"},
        {"object-names-in-other-case",
         "<BrimvaleProject version=\"1\"><Database>\n<Table TblName=\"Orders\"/>\n"
         "<Table TblName=\"orders\"/></Database></BrimvaleProject>",
         "\"Orders\" and \"orders\" (element <Table>, line 3)"},
        {"same-field-name",
         "<BrimvaleProject version=\"1\"><Database><Table TblName=\"Orders\">\n"
         "<Field FldName=\"ID\"/><Field FldName=\"Total\"/>\n<Field FldName=\"id\"/>"
         "</Table></Database></BrimvaleProject>",
         "holds two fields of one name, \"ID\" and \"id\" (element <Field>, line 3)"},
        // Letters outside ASCII are compared in lower case too, also beside ASCII names.
        {"field-names-in-other-case-outside-ascii",
         "<BrimvaleProject version=\"1\"><Database><Table TblName=\"Orders\">\n"
         "<Field FldName=\"\xC3\x84nderung\"/><Field FldName=\"Total\"/>\n"
         "<Field FldName=\"\xC3\xA4NDERUNG\"/></Table></Database></BrimvaleProject>",
         "two fields of one name, \"\xC3\x84nderung\" and \"\xC3\xA4NDERUNG\" (element "
         "<Field>, line 3)"},
        {"object-name-lowered-outside-ascii",
         "<BrimvaleProject version=\"1\"><Database>\n<Table TblName=\"K1\"/>\n"
         "<Table TblName=\"\xE2\x84\xAA\x31\"/></Database></BrimvaleProject>",
         "two objects of one name, \"K1\" and \"\xE2\x84\xAA\x31\" (element <Table>, line 3)"},
        // Wide encodings are named, not taken for damage.
        {"utf16-le-with-mark", utf16("\xFF\xFE", true), "is not written in UTF-8 but in UTF-16"},
        {"utf16-be", utf16("", false), "is not written in UTF-8 but in UTF-16"},
        // Without the project's own element the file would open as a nameless project.
        {"no-project-element",
         "<BrimvaleProject version=\"1\"><Setting name=\"GenAll\" type=\"bool\" "
         "value=\"true\"/></BrimvaleProject>",
         "has no <Project> element"},
        {"root-only", "<?xml version=\"1.0\"?>\n<BrimvaleProject version=\"1\"/>\n",
         "has no <Project> element"},
        {"no-root-element", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- nothing -->\n",
         "is not valid XML"},
        // Bytes that are not UTF-8 are named with their line, never replaced silently.
        {"latin-1",
         "<BrimvaleProject version=\"1\">\n<Project ProjectName=\"M\xFCller\"/>"
         "</BrimvaleProject>",
         "is not valid UTF-8 (line 2)"},
        {"overlong-form",
         "<BrimvaleProject version=\"1\"><Project ProjectName=\"\xC0\xAF\"/>"
         "</BrimvaleProject>",
         "is not valid UTF-8 (line 1)"},
        {"surrogate",
         "<BrimvaleProject version=\"1\"><Project ProjectName=\"\xED\xA0\x80\"/>"
         "</BrimvaleProject>",
         "is not valid UTF-8"},
        {"cut-in-a-character", goodText + "<!-- \xE2\x82", "is not valid UTF-8"},
        // Content after (or before) the root element.
        {"trailing-text", goodText + "junk", "holds content outside its root element"},
        {"trailing-element", goodText + "<Project ProjectName=\"x\"/>",
         "holds content outside its root element"},
        {"leading-text", "junk" + goodText, "holds content outside its root element (line 1)"},
        // An attribute given twice: XML does not allow it, and the reader would keep one of two.
        {"twice-on-project",
         "<BrimvaleProject version=\"1\">\n<Project ProjectName=\"a\" ProjectName=\"b\"/>"
         "</BrimvaleProject>",
         "gives the attribute \"ProjectName\" twice (element <Project>, line 2)"},
        {"twice-on-table",
         "<BrimvaleProject version=\"1\"><Project/><Database><Table TblName=\"a\" "
         "TblCaption=\"x\" TblName=\"b\"/></Database></BrimvaleProject>",
         "gives the attribute \"TblName\" twice (element <Table>"},
        {"twice-on-setting",
         "<BrimvaleProject version=\"1\"><Project/><Setting name=\"a\" type=\"text\" "
         "value=\"1\" name=\"b\"/></BrimvaleProject>",
         "gives the attribute \"name\" twice (element <Setting>"},
        {"twice-on-root",
         "<BrimvaleProject version=\"1\" version=\"1\"><Project/></BrimvaleProject>",
         "gives the attribute \"version\" twice"},
    };
    for (const Case& c : cases) {
        const QString path =
            writeFile(dir, QLatin1String(c.name) + QStringLiteral(".bvp"), c.content);
        BVP engine;
        // The good project must really be open first, otherwise the checks for a closed project
        // below would prove nothing.
        ASSERT_TRUE(engine.OpenProject(good, false)) << engine.LastError().toStdString();
        EXPECT_FALSE(engine.OpenProject(path, false)) << c.name;
        EXPECT_TRUE(engine.LastError().contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << engine.LastError().toStdString();
        // The message also names the file, not only what is wrong with it.
        EXPECT_TRUE(engine.LastError().contains(path)) << c.name;
        EXPECT_FALSE(engine.ProjectOpen()) << c.name;
        EXPECT_EQ(engine.Project(), nullptr) << c.name;
        EXPECT_EQ(engine.DatabaseCount(), 0) << c.name;
        EXPECT_EQ(engine.Project() ? engine.Project()->LastError() : engine.LastError(),
                  engine.LastError());
    }

    // What the checks must not refuse: a byte-order mark, comments and blanks around the root,
    // text in any script.
    const QString fine =
        writeFile(dir, QStringLiteral("fine.bvp"),
                  "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept -->\n"
                  "<BrimvaleProject version=\"1\"><Project ProjectName=\"M\xC3\xBCller "
                  "\xE4\xB8\xAD \xF0\x9F\x98\x80\"/></BrimvaleProject>\n<!-- end -->\n\n");
    {
        BVP engine;
        ASSERT_TRUE(engine.OpenProject(fine, false)) << engine.LastError().toStdString();
        // The name mixes characters of two, three and four bytes in UTF-8; the last one takes two
        // code units in a QString.
        EXPECT_EQ(engine.Project()->ProjectName(), QString::fromUtf8("M\xC3\xBCller \xE4\xB8\xAD "
                                                                     "\xF0\x9F\x98\x80"));
    }

    BVP engine;
    EXPECT_FALSE(engine.OpenProject(dir.filePath(QStringLiteral("missing.bvp")), false));
    EXPECT_TRUE(engine.LastError().contains(QLatin1String("does not exist")));
    // The next operation starts with a clear error slot.
    engine.NewProject(QString());
    // The error of the failed open must not linger, neither in the engine nor in the new project.
    EXPECT_TRUE(engine.LastError().isEmpty());
    EXPECT_TRUE(engine.Project()->LastError().isEmpty());
}

// The old file must survive a save that fails halfway. The test saves once normally, then twice
// under a lowered file size limit, and compares the bytes on disk with those of the first save.
TEST(EngineProjectFile, AFailingWriteGivesTheSystemsReasonAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    BVP engine;
    engine.NewProject(QStringLiteral("shop"));
    engine.Project()->setHasDatabase(true);
    // Fifty tables make the file much longer than the 512 bytes allowed below, so the write is
    // sure to be cut off.
    for (int i = 0; i < 50; ++i)
        engine.Project()->Database()->Tables()->Add(QStringLiteral("table%1").arg(i),
                                                    QStringLiteral("TABLE"));
    const QString file = dir.filePath(QStringLiteral("shop.bvp"));
    ASSERT_TRUE(engine.SaveProject(file));
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    // A file size limit makes the disk refuse the rest of the new file, as a full disk does
    // (with its own reason): the buffered writes fail only when they reach the disk.
    engine.Project()->Database()->Tables()->Add(QStringLiteral("more"), QStringLiteral("TABLE"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is
    // ignored, the write fails with EFBIG instead, and the engine can report that.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, since an ordinary process
    // could not raise it again afterwards.
    rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Results are kept in variables and checked after the limit is restored, because the output of
    // a failed check may itself go to a file and hit the limit.
    const bool saved512 = engine.SaveProject(file);
    const QString error512 = engine.LastError();
    // Where not even the lock file takes a byte (a disk with nothing free), the reason is the
    // system's too, never a lock problem.
    small.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved0 = engine.SaveProject(file);
    const QString error0 = engine.LastError();
    // The limit is lifted before the signal handler returns to its former state; the other way
    // round, a write in between could end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved512);
    EXPECT_TRUE(error512.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << error512.toStdString();
    EXPECT_FALSE(error512.contains(QLatin1String("Unknown error")));
    EXPECT_FALSE(saved0);
    // With a limit of zero the save already stops at the lock file, and the whole message is
    // compared, including the path and the system's reason.
    EXPECT_EQ(error0, QStringLiteral("Cannot save the project to \"%1\": its lock file cannot be "
                                     "created: %2.")
                          .arg(file, QString::fromLocal8Bit(std::strerror(EFBIG))));
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The table "more" exists only in memory; the file still holds the bytes of the first save.
    EXPECT_EQ(after.readAll(), old);
    // A lock file or a partly written new file left in the folder would show up in this listing,
    // which must hold the project file alone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("shop.bvp")});
}

// The first two lines are valid, and the undeclared attribute "Colour" stands on the third. The
// message must give that line and not the start of the file or of the root element.
TEST(EngineProjectFile, ErrorsNameTheLine)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("lines.bvp"),
                                   "<BrimvaleProject version=\"1\">\n"
                                   "  <Project ProjectName=\"a\"/>\n"
                                   "  <Menu Id=\"1\" Colour=\"x\"/>\n"
                                   "</BrimvaleProject>\n");
    BVP engine;
    EXPECT_FALSE(engine.OpenProject(path, false));
    EXPECT_TRUE(engine.LastError().contains(QLatin1String("line 3")))
        << engine.LastError().toStdString();
}

// Callers may hold a table or a field longer than the project it came from. Such handles must stay
// usable but must no longer report changes to the engine.
TEST(EngineProjectFile, HandlesSurviveClearingTheProject)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    const BVPTablePtr table =
        engine.Project()->Database()->Tables()->Add(QStringLiteral("a"), QStringLiteral("TABLE"));
    const BVPFieldPtr field = table->Fields()->Add(QStringLiteral("id"));
    engine.ClearProject();
    EXPECT_EQ(engine.Project(), nullptr);
    // The handles still work; changing them does not touch a later project.
    field->SetFldCaption(QStringLiteral("Id"));
    // The field was added as "id" and is found as "ID", so the lookup ignores letter case. It also
    // shows that the table handle and the field handle still share one object.
    EXPECT_EQ(table->Fields()->Item(QStringLiteral("ID"))->FldCaption(), QStringLiteral("Id"));
    engine.NewProject(QStringLiteral("q"));
    table->SetTblCaption(QStringLiteral("later"));
    // The new project starts unmodified. If the old table were still tied to the engine, setting
    // its caption would have marked this project as changed.
    EXPECT_FALSE(engine.Modified());
}
