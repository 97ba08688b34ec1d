/*
 * Generates the demo site under different language settings and field markup, then compares the
 * text of what was written. A test first sets up the project, its language object and any
 * templates, then calls generate(), requires exit code 0, and reads the pages, shared routines,
 * phrase files and menu file back. With one language, the translated texts are expected in the
 * pages themselves; with several, the pages are expected to hold hv_P lookups by key and the texts
 * to lie in one file per language. Since pages are read from the output, settings must be made
 * before generate(). Where text alone proves little, the generated script is run in Node.
 */
#include "GeneratorRunSupport.h"

#include <QRegularExpression>

// The site's languages (phrases of the language files, the developer's texts per language, the
// visitor's choice and the locale) and the developer's own markup of a field (custom edit and
// view tags, client-side events, option templates), as the generated pages show them.

using brimvale::test::DemoGeneratorRun;
using brimvale::test::expectContains;
using brimvale::test::nodeProgram;
using brimvale::test::NodeRun;
using brimvale::test::readMenuFile;
using brimvale::test::readPhrasesFile;
using brimvale::test::readText;
using brimvale::test::runNode;

namespace
{

// Counts the opening and closing marks of server script. A text holding "%>" that reached a page
// unescaped would add one closing mark without an opening one, so the counts would differ. Order
// and nesting are not looked at.
void expectBalancedScript(const QString& text, const char* name)
{
    EXPECT_EQ(text.count("<%"), text.count("%>")) << name;
}

} // namespace

// Adds the program's own language files and two set-up helpers to the demo run. The helpers change
// project settings, so a test calls them before generate().
class GeneratorLanguages : public DemoGeneratorRun
{
protected:
    void SetUp() override
    {
        // A fatal failure or a skip in the base set-up just returns from that function, so both
        // are asked for before m_engine is used.
        DemoGeneratorRun::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Language files are found in "languages/" and locales in "locales/" below this folder, as
        // the test that builds a folder of its own shows. That test replaces this value later.
        m_engine->SetBaseFolder(QStringLiteral(BRIMVALE_PROGRAM_DIR "/"));
    }

    // files is a comma-separated list of file names, and byDefault names one of those files rather
    // than a language id; its case may differ, as in "FRENCH.xml" for french.xml. multi decides
    // whether texts are fixed when the site is generated or looked up for each visitor.
    void useLanguages(const char* files, const char* byDefault, bool multi)
    {
        project()->SetLanguageFiles(QString::fromUtf8(files));
        project()->SetDefaultLanguage(QString::fromUtf8(byDefault));
        project()->SetMultiLanguage(multi);
    }

    // The order's customer chosen from a list of the customers by company name.
    void useCustomerLookup()
    {
        // CustomerID is the value the order stores and CompanyName the text shown for it. Tests
        // replace or add to the shown text per language through FldTagLnkDisplay and
        // FldTagLnkDisp2.
        const BVPFieldPtr customer = field("orders", "CustomerID");
        customer->SetFldEditTag("SELECT");
        customer->SetFldLookupType("Table");
        customer->SetFldLinkTableName("customers");
        customer->SetFldLinkFld("CustomerID");
        customer->SetFldLinkDispFld1("CompanyName");
    }
};

TEST_F(GeneratorLanguages, WithoutLanguagesThePagesKeepTheirOwnTexts)
{
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString header = page("header.asp");
    expectContains(header, "<html>\n", "no language attribute");
    EXPECT_FALSE(header.contains("hv-language"));
    expectContains(page("customersadd.asp"),
                   "<button type=\"submit\" class=\"btn btn-primary\">Add</button>", "add button");
    expectContains(page("customersview.asp"),
                   "<p class=\"hv-message alert alert-warning\">No records found.</p>", "message");
    const QString functions = sharedRoutines();
    expectContains(functions, R"~(s = y & "/" & m & "/" & dd)~", "date separator");
    EXPECT_FALSE(functions.contains("hv_ChooseLanguage"));
    // Session.LCID would change the locale that FormatDateTime, IsDate and CDate follow, so its
    // absence leaves dates to the server's settings.
    EXPECT_FALSE(functions.contains("Session.LCID"));
    // Dates in the server's own order.
    expectContains(functions, "Case 2: hv_FormatDate = FormatDateTime(d, 2)", "short date");
    // A posted date is read by VBScript's own functions here. The site's date parser and the date
    // order for the browser belong to sites with a language, and so must both be absent.
    expectContains(functions, "If IsDate(v) Then v = CDate(v) Else v = Null", "posted date");
    EXPECT_FALSE(functions.contains("hv_ParseDate"));
    EXPECT_FALSE(header.contains("hv_DateOrder"));
}

TEST_F(GeneratorLanguages, OneLanguageWritesEveryTextInTheDefaultLanguage)
{
    // A name that leaves the languages folder reads nothing; the others are the site's.
    useLanguages("english.xml,french.xml,../src/settings.xml", "FRENCH.xml", false);
    // Phrases are stored under the language id, "fr", whereas the default language was chosen by
    // file name. The English caption set below for the same field must lose to the French one.
    BVPLanguage& lang = *project()->Language();
    lang.SetTablePhrase("fr", "customers", "TblCaption", "Clients");
    // The angle brackets show that a caption is encoded on its way into the page: the list has to
    // hold "&lt;SA&gt;".
    lang.SetFieldPhrase("fr", "customers", "CompanyName", "FldCaption", "Société <SA>");
    lang.SetFieldPhrase("en", "customers", "CompanyName", "FldCaption", "Company");
    // The quotes need a different treatment in each place: doubled inside the VBScript literal of
    // the write routine, and "&quot;" in the attribute that the browser reads.
    lang.SetFieldPhrase("fr", "customers", "CompanyName", "FldErrMsg", "Nom \"requis\"");
    lang.SetProjectPhrase("fr", "BodyTitle", "Démo & Cie");
    field("customers", "CompanyName")->SetFldRequired(true);
    // The labels of user values and the names of form pages have translations too.
    field("customers", "Country")->SetFldEditTag("RADIO");
    field("customers", "Country")->SetFldLookupType("Values");
    // Pairs are separated by "|", and value and label by a comma. The label phrases count pairs
    // from 1, so FldTagCaption2 below translates "France" and leaves "Germany" as it is.
    field("customers", "Country")->SetFldUserValues("DE,Germany|FR,France");
    lang.SetFieldPhrase("fr", "customers", "Country", "FldTagCaption2", "La France");
    table("customers")->SetTblMultiPageAdd(true);
    // Page labels are numbered the same way: TblPageCaption2 replaces "Address", while the first
    // page has no translation and keeps "General". City is moved to page 2 so that the second page
    // has a field.
    table("customers")->SetTblMultiPageLabels("General|Address");
    field("customers", "City")->SetFldPageNo(2);
    lang.SetTablePhrase("fr", "customers", "TblPageCaption2", "Adresse");
    table("customers")->SetTblViewPagePager(true);

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString list = page("customerslist.asp");
    expectContains(list, "<h1>Clients</h1>", "table caption");
    expectContains(list, "<th>Société &lt;SA&gt;</th>", "field caption");
    expectContains(list, ">Modifier</a>", "record link");
    expectContains(list, ">Ajouter</a>", "add link");
    const QString add = page("customersadd.asp");
    expectContains(add, "<h1>Clients: ajouter</h1>", "heading of the page");
    expectContains(add,
                   "<button type=\"submit\" class=\"btn btn-primary\">Ajouter</button> <a "
                   "class=\"btn btn-default\" href=\"customerslist.asp\">Annuler</a>",
                   "buttons");
    // (the server's checks are the table's write routine's: the field's message and its
    // required message in the table's description)
    expectContains(page("customerswrite.asp"), R"~(, "Nom ""requis""", "Nom ""requis""", )~",
                   "error message");
    // The stored values DE and FR stay the same in each language; just the label of the second
    // pair becomes "La France".
    expectContains(add, R"~(hv_PairRows(Array("DE", "Germany", "FR", "La France")))~",
                   "user values");
    expectContains(add, R"~(data-hv-page="2">Adresse</a>)~", "page name");
    expectContains(add, R"~(data-hv-page="1">General</a>)~", "page name of its own");
    expectContains(add, "data-hv-message=\"Nom &quot;requis&quot;\"", "client message");
    expectContains(page("customersview.asp"), ">Aucun enregistrement</p>", "phrase of the file");
    expectContains(page("customersview.asp"), ">Précédent</a>", "previous record");
    expectContains(page("customersview.asp"), ">Suivant</a>", "next record");
    // A phrase the file does not have keeps the page's own text.
    expectContains(page("customersview.asp"), ">Retour à la liste</a>", "added phrase");
    const QString header = page("header.asp");
    expectContains(header, "<html lang=\"fr\">", "language attribute");
    expectContains(header, "<title>Démo &amp; Cie</title>", "site title");
    expectContains(header, "window.hv_Phrases = {", "client phrases");
    // With one language there is nothing to choose, so the header has no selector and the shared
    // routines have no choosing function, although English was listed as well.
    EXPECT_FALSE(header.contains("hv-language")) << "no selector with one language";
    const QString functions = sharedRoutines();
    // The locale is set once as a fixed number, 1036 for French, and the date separator is written
    // as a literal. With several languages both depend on the language chosen.
    expectContains(functions, "Session.LCID = 1036", "locale");
    expectContains(functions, R"~(s = y & "/" & m & "/" & dd)~", "date separator");
    EXPECT_FALSE(functions.contains("hv_ChooseLanguage"));
}

TEST_F(GeneratorLanguages, MultiLanguageLooksTextsUpInTheVisitorsLanguage)
{
    useLanguages("english.xml,french.xml,german.xml", "english.xml", true);
    BVPLanguage& lang = *project()->Language();
    lang.SetTablePhrase("fr", "customers", "TblCaption", "Clients");
    lang.SetTablePhrase("de", "customers", "TblCaption", "Kunden");
    // A text that would end the server script, a VBScript literal or a line of the texts' file.
    lang.SetFieldPhrase("de", "customers", "City", "FldCaption", "Ort \"x\" %>\nC:\\neu\tx");
    // The item's id is the number 7 here and the text "7" in the menu phrase below; the two must
    // agree for "Aide" to replace "Help".
    ASSERT_TRUE(
        project()->AddMenu(7, "Help", -1, false, "", "", 0, "", "help.asp", true, 0, true, 1, ""));
    lang.SetMenuPhrase("fr", "7", "MenuText", "Aide");
    field("customers", "CompanyName")->SetFldRequired(true);
    // The field's own message serves the languages without a translation. French gets "Nom requis"
    // below, while the German file is expected to hold "Name required".
    field("customers", "CompanyName")->SetFldErrorMsg("Name required");
    lang.SetFieldPhrase("fr", "customers", "CompanyName", "FldErrMsg", "Nom requis");
    field("customers", "Country")->SetFldEditTag("SELECT");
    field("customers", "Country")->SetFldLookupType("Values");
    field("customers", "Country")->SetFldUserValues("DE,Germany|FR,France");
    // Just the first label has a translation, and in French alone. That is enough to turn it into
    // a lookup in the page, while "France" stays a plain literal beside it.
    lang.SetFieldPhrase("fr", "customers", "Country", "FldTagCaption1", "Allemagne");

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString list = page("customerslist.asp");
    // A key joins the kind, the table, the field and the phrase name with "|". A table's caption
    // has no field, hence the empty third part, and field names are in lower case, so City becomes
    // "city".
    expectContains(list, R"~(<h1><%= hv_Html(hv_P("table|customers||TblCaption")) %></h1>)~",
                   "table caption");
    expectContains(list, R"~(<th><%= hv_Html(hv_P("field|customers|city|FldCaption")) %></th>)~",
                   "field caption");
    expectContains(list, R"~(<%= hv_Html(hv_P("P|Edit")) %></a>)~", "record link");
    // A caption without translations stays as it is.
    expectContains(list, "<th>CompanyName</th>", "untranslated caption");
    // The German caption of City holds "%>". The counts stay equal because the page carries the
    // key and not the text.
    expectBalancedScript(list, "list");
    const QString add = page("customersadd.asp");
    expectContains(
        page("customerswrite.asp"),
        R"~(, hv_P("field|customers|companyname|FldErrMsg"), hv_P("field|customers|companyname|FldErrMsg"), )~",
        "server message");
    // The browser's message is looked up under the same key as the server's, so the two cannot
    // differ in wording. It is also encoded, because it stands in an attribute.
    expectContains(
        add, R"~(data-hv-message="<%= hv_Html(hv_P("field|customers|companyname|FldErrMsg")) %>")~",
        "client message");
    expectContains(
        add,
        R"~(hv_PairRows(Array("DE", hv_P("field|customers|country|FldTagCaption1"), "FR", "France")))~",
        "user value label");
    expectBalancedScript(add, "add");

    const QString functions = sharedRoutines();
    // The ids follow the order of the files given to useLanguages, and the second argument is the
    // id of the default language.
    expectContains(functions, R"~(hv_Lang = hv_ChooseLanguage(Array("en", "fr", "de"), "en"))~",
                   "languages");
    expectContains(functions, "Response.Cookies(\"hv_lang\") = hv_ChooseLanguage", "cookie");
    expectContains(functions, "Session(\"hv_Lang\") = hv_ChooseLanguage", "session");
    // The French block is cut out as the text between the two Case lines. Both positions are
    // asserted first, since a missing or reordered Case would give a slice that is not the French
    // block.
    const int fr = functions.indexOf("Case \"fr\"");
    const int de = functions.indexOf("Case \"de\"");
    ASSERT_GT(fr, 0);
    ASSERT_GT(de, fr);
    expectContains(functions.mid(fr, de - fr), "Session.LCID = 1036", "French locale");
    // German is the last language listed, so its slice simply runs to the end of the routines.
    expectContains(functions.mid(de), "hv_DateSep = \".\"", "German date separator");
    // The texts of each language are in its file, which the common functions read.
    EXPECT_FALSE(functions.contains("TblCaption"));
    // Receives the raw text of the German file, escapes included, while the map holds the texts
    // after they are unescaped. Both are checked: the map for the meaning, the raw text for the
    // way it is stored.
    QString germanFile;
    const QMap<QString, QString> french = readPhrasesFile(destination(), "fr");
    const QMap<QString, QString> german = readPhrasesFile(destination(), "de", &germanFile);
    // The first member is a reference, so the two maps must outlive the table of cases; they are
    // locals declared before it.
    struct Case {
        const QMap<QString, QString>& texts;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {french, "table|customers||TblCaption", "Clients"},
        {french, "P|Edit", "Modifier"},
        // No French caption of the field: its own caption.
        {french, "field|customers|city|FldCaption", "City"},
        {french, "field|customers|companyname|FldErrMsg", "Nom requis"},
        {french, "field|customers|country|FldTagCaption1", "Allemagne"},
        {german, "field|customers|country|FldTagCaption1", "Germany"},
        {german, "field|customers|companyname|FldErrMsg", "Name required"},
        {german, "field|customers|city|FldCaption", "Ort \"x\" %>\nC:\\neu\tx"},
        {german, "table|customers||TblCaption", "Kunden"},
    };
    // QMap::value gives an empty string for a key that is not there. As no expected text is empty,
    // a key missing from the file fails here too.
    for (const Case& c : cases)
        EXPECT_EQ(c.texts.value(QLatin1String(c.key)), QString::fromUtf8(c.text)) << c.key;
    // Quotes and "%>" as they stand; a backslash, a line break and a tab escaped; the texts of
    // a table's fields on one line.
    expectContains(germanFile, R"~(	field|customers|city|FldCaption	Ort "x" %>\nC:\\neu\tx)~",
                   "escaped text");
    expectContains(germanFile, "\r\nfield|customers\t", "group of the table's fields");
    // The line break in front ties the match to the start of a line and the tab ends the name, so
    // one hit means that the fields of the table share one group line.
    EXPECT_EQ(germanFile.count("\r\nfield|customers\t"), 1);
    // The separator is a variable here, set in the Case of the visitor's language, where a site
    // with one language has the literal "/" in its place.
    expectContains(functions, R"~(s = y & hv_DateSep & m & hv_DateSep & dd)~", "date format");
    expectBalancedScript(functions, "functions");

    const QString header = page("header.asp");
    expectContains(header, R"~(<html lang="<%= hv_Html(hv_Lang) %>">)~", "language attribute");
    expectContains(header,
                   "<select name=\"lang\" data-hv-submit=\"1\" class=\"form-control input-sm\">",
                   "selector");
    expectContains(header,
                   R"~(<option value="fr"<%= hv_Selected(hv_Lang, "fr") %>>Français</option>)~",
                   "French option");
    // The menu's file holds its texts in each language; the pages look none up.
    const QString menu = readMenuFile(destination());
    // Takes what follows the start of the French line and cuts it at the next line break, which
    // leaves the French menu alone. If that line were missing, the result would be empty and the
    // check below would fail.
    const QString frenchMenu =
        menu.section(QStringLiteral("\r\nall|fr\t"), 1).section("\r\n", 0, 0);
    EXPECT_TRUE(frenchMenu.contains(QStringLiteral("Aide"))) << menu.toStdString();
    EXPECT_FALSE(menu.section(QStringLiteral("all|en\t"), 1)
                     .section("\r\n", 0, 0)
                     .contains(QStringLiteral("Aide")));
    // The menu's texts are in the menu file, so its key must not be written to the phrase file a
    // second time.
    EXPECT_FALSE(french.contains(QStringLiteral("menu|7||MenuText")));
    expectBalancedScript(header, "header");
}

TEST_F(GeneratorLanguages, CustomTagsEventsAndOptionTemplatesShapeTheControls)
{
    // The range tag chosen in the picker, one setting changed; its code stored for the field.
    const BVPFieldPtr city = field("customers", "City");
    // The tag's own settings fill what this leaves open. Max is given as 50, Min is not mentioned
    // and Step is null, which counts as not set, so the control comes out with min 0, max 50 and
    // step 1.
    city->SetFldEditTemplate(R"~({"id":"range","name":"Range Slider","Max":50,"Step":null})~");
    // The markup names its settings in double braces. {{name}} and {{value}} are filled for the
    // field, and {{Unknown}}, which matches no setting, is expected to stay in the page as
    // written.
    m_engine->SetCustomTemplate("Template", "Field", "EditTemplate", "", "customers", "City",
                                "<input type=\"range\" name=\"{{name}}\" min=\"{{Min}}\" "
                                "max=\"{{Max}}\" step=\"{{Step}}\" value=\"{{value}}\" "
                                "data-x=\"{{Unknown}}\">");
    // The badge view tag without stored code: the tag's own, with a setting that is no colour.
    field("customers", "Country")
        ->SetFldViewTemplate(R"~({"id":"badge","name":"Badge","BackColor":"\"><script>"})~");
    // Markup written by hand, server code included, placed as written.
    field("customers", "ContactName")->SetFldViewTemplate(R"~({"id":"custom","name":"Custom"})~");
    // Two kinds of code meet in this markup: the developer's own server tag has to survive
    // unchanged, while {{value}} becomes an encoding call around the field's value.
    m_engine->SetCustomTemplate("Template", "Field", "ViewTemplate", "", "customers", "ContactName",
                                "<b title=\"<%= Now() %>\">{{value}}</b>");
    // Client-side events of a list field with an option template.
    const BVPFieldPtr country = field("customers", "Country");
    country->SetFldEditTag("SELECT");
    country->SetFldLookupType("Values");
    country->SetFldUserValues("DE,Germany|FR,France");
    // The label is followed by "%>" on purpose. The template ends up in a VBScript string inside
    // server script, where that pair would end the script block even within quotes.
    country->SetFldOptionTemplate(
        "<option value=\"{{value}}\"{{selected}} class=\"opt\">{{label}} %></option>");
    // AddCode makes the entry that Code then finds under the same arguments, so it has to succeed
    // before the code can be set.
    ASSERT_TRUE(project()->AddCode("Client", "Field", "Events", "", "customers", "Country"));
    project()
        ->Code("Client", "Field", "Events", "", "customers", "Country")
        ->SetCode("{\n\t\"change\": function(e) {\n\t\tconsole.log(e.target.value);\n\t}\n}");

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString edit = page("customersedit.asp");
    // The number of the control is captured rather than fixed, once from its name and once from
    // the index of its value. The two must be equal, or the slider would show another field's
    // value.
    static const QRegularExpression range(
        R"~(<input type="range" name="x(\d+)" min="0" max="50" step="1" value="<%= hv_Html\(hv_v\((\d+)\)\) %>" data-x="\{\{Unknown\}\}">)~");
    const QRegularExpressionMatch m = range.match(edit);
    // Asserted because the captures are empty without a match, and the checks below would then
    // compare nothing.
    ASSERT_TRUE(m.hasMatch()) << edit.toStdString();
    EXPECT_EQ(m.captured(1), m.captured(2));
    // The slider takes the place of the normal text box; with both in the form, the same name
    // would be sent twice.
    EXPECT_FALSE(edit.contains("<input type=\"text\" id=\"x" + m.captured(1) + "\""));

    const QString list = page("customerslist.asp");
    // The setting is no colour but text that would close the attribute and open a script. It is
    // expected in encoded form within the style, and the raw form must not appear anywhere on the
    // page.
    expectContains(list, "background-color: &quot;&gt;&lt;script&gt;; color: #FFFFFF", "badge");
    EXPECT_FALSE(list.contains("\"><script>"));
    expectContains(list, "<b title=\"<%= Now() %>\"><%= hv_Html(", "hand-written tag");
    expectContains(page("customersview.asp"), "<span class=\"hv-badge\"", "view page");

    const QString add = page("customersadd.asp");
    expectContains(add, "hv_WriteTemplated hv_lk", "option template");
    // The literal is split into "%" and ">" and joined again when the page runs, so the option
    // gets its original text while the server never sees the closing pair.
    expectContains(
        add,
        R"~("<option value=""{{value}}""{{selected}} class=""opt"">{{label}} %" & "></option>")~",
        "template literal");
    expectBalancedScript(add, "add");
    // The events script, as a browser reads it.
    const int at = add.indexOf("<script>(function (el, on)");
    // The script is found by its opening words. A position of -1 would make the slice below
    // meaningless, hence the assertion.
    ASSERT_GE(at, 0) << add.toStdString();
    const int end = add.indexOf("</script>", at);
    // "<script>" has 8 characters, so the slice starts at + 8 and its length is reduced by the
    // same 8. It stops at the first closing tag, which is where a browser would stop as well.
    const QString script = add.mid(at + 8, end - at - 8);
    expectContains(script, "console.log(e.target.value);", "developer's code");
    QFile file(m_dir.filePath("events.js"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Node has no document, so a small one is put in front of the script. Its getElementById finds
    // nothing, so the script also has to run without an error when the control is not on the page.
    file.write("var document = { getElementById: function () { return null; } };\n" +
               script.toUtf8());
    file.close();
    // The check option parses the file without running it, which tells a syntax error apart from
    // an error in the run that follows.
    const NodeRun check = runNode({"--check", file.fileName()});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    const NodeRun execute = runNode({file.fileName()});
    EXPECT_EQ(execute.exitCode, 0) << execute.output.toStdString();
}

TEST_F(GeneratorLanguages, LanguageFilesAreTextsNotCode)
{
    // A base folder of the test's own: a language whose id is no language id, one whose name
    // and phrases hold markup, and a locale whose date separator would end a VBScript literal.
    const QString base = m_dir.filePath("base") + '/';
    ASSERT_TRUE(QDir().mkpath(base + "languages"));
    ASSERT_TRUE(QDir().mkpath(base + "locales"));
    // The file is closed when the lambda returns, so its content is on disk before the generator
    // reads it. ASSERT_TRUE leaves just the lambda, not the test.
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(base + "languages/en.xml",
          R"(<hv-language id="en" name="English"><phrase id="Add" value="Add"/></hv-language>)");
    // After XML decoding the name is "<Português>", one phrase holds a bold tag and a quote, and
    // the other holds a closing script tag. client="1" marks the phrase that goes to the browser's
    // scripts. The id "pt-BR" is used in lower case in the site.
    write(
        base + "languages/pt.xml",
        R"(<hv-language id="pt-BR" name="&lt;Português&gt;"><phrase id="Add" value="&lt;b&gt;Adicionar&quot;"/><phrase id="Cancel" value="x&lt;/script&gt;" client="1"/></hv-language>)");
    // Single quotes around the id allow a double quote inside it, which would end an attribute in
    // the header. Such a language is left out of the site altogether.
    write(base + "languages/bad.xml", R"(<hv-language id='x" onmouseover="alert(1)' name="Bad"/>)");
    // Well-formed XML, but with another root element, so it does not count as a language file.
    write(base + "languages/notone.xml", "<other id=\"zz\"/>");
    // Decoded, the separator is a quote followed by an ampersand, which would end the literal it
    // is written into. The generated site is expected to use "/" in its place.
    write(base + "locales/pt-BR.json", R"({"locale":"pt-BR","date_separator":"\"&"})");
    m_engine->SetBaseFolder(base);
    // Of the five names, two give a language: en.xml and pt.xml. The bad id, the other root
    // element and the file that does not exist are passed over without failing the run.
    useLanguages("en.xml,pt.xml,bad.xml,notone.xml,missing.xml", "pt.xml", true);

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString header = page("header.asp");
    expectContains(
        header,
        R"~(<option value="pt-br"<%= hv_Selected(hv_Lang, "pt-br") %>>&lt;Português&gt;</option>)~",
        "language name");
    EXPECT_FALSE(header.contains("onmouseover"));
    EXPECT_FALSE(header.contains("Bad"));
    const QString functions = sharedRoutines();
    // The phrases of the site's scripts cannot end their script block.
    const QMap<QString, QString> phrases = readPhrasesFile(destination(), "pt-br");
    const QString clientLine = phrases.value(QStringLiteral("C|phrases"));
    expectContains(clientLine, R"~("Cancel":"x\u003c/script>")~", "client phrase");
    EXPECT_FALSE(clientLine.contains("</script>"));
    expectContains(functions, R"~(hv_ChooseLanguage(Array("en", "pt-br"), "pt-br"))~", "languages");
    const int pt = functions.indexOf("Case \"pt-br\"");
    ASSERT_GT(pt, 0);
    const QString portuguese = functions.mid(pt);
    // The locale file written above holds no such number, so 1046 for Brazilian Portuguese is
    // derived from the language and not read from that file.
    expectContains(portuguese, "Session.LCID = 1046", "locale");
    expectContains(portuguese, "hv_DateSep = \"/\"", "separator that is no separator");
    // The phrase file keeps the markup as plain text, bold tag and quote included. It becomes
    // harmless to the page at output, where the lookup is wrapped in hv_Html.
    EXPECT_EQ(phrases.value(QStringLiteral("P|Add")), QStringLiteral("<b>Adicionar\""))
        << "phrase as text";
    expectBalancedScript(functions, "functions");
    // The page writes the phrase HTML-encoded.
    expectContains(page("customerslist.asp"), R"~(<%= hv_Html(hv_P("P|Add")) %>)~", "encoded");
}

TEST_F(GeneratorLanguages, MessagesLookupsAndDatesSpeakTheDefaultLanguage)
{
    useLanguages("english.xml,french.xml", "french.xml", false);
    BVPLanguage& lang = *project()->Language();
    // No message of its own is set, so one is built from the French phrase, " - " and the caption.
    // Phone has no French caption and keeps its name, whereas Email below gives "Valeur incorrecte
    // - Courriel".
    field("customers", "Phone")->SetFldRequired(true);
    field("customers", "Email")->SetFldValidate("EMAIL");
    lang.SetFieldPhrase("fr", "customers", "Email", "FldCaption", "Courriel");
    // The field's own message stays its own.
    field("customers", "City")->SetFldRequired(true);
    field("customers", "City")->SetFldErrorMsg("City!");
    // The lookup shows the French display field in place of the field's own.
    useCustomerLookup();
    // The first phrase replaces the display field CompanyName, and the second adds another one.
    // The query therefore selects CustomerID, ContactName and City.
    lang.SetFieldPhrase("fr", "orders", "CustomerID", "FldTagLnkDisplay", "ContactName");
    lang.SetFieldPhrase("fr", "orders", "CustomerID", "FldTagLnkDisp2", "City");

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString add = page("customersadd.asp");
    struct Case {
        QString page;
        const char* text;
    };
    const QString functions = sharedRoutines();
    // In the write routine's description the message for a wrong value comes first, then the one
    // for an empty required field, then the caption. Phone is just required and leaves the first
    // empty, Email is just validated and leaves the second empty, and City's own message fills
    // both.
    const Case cases[] = {
        {page("customerswrite.asp"),
         R"~(, "", "Veuillez renseigner le champ obligatoire - Phone", "Phone", )~"},
        {add, R"~(data-hv-message="Veuillez renseigner le champ obligatoire - Phone")~"},
        {page("customerswrite.asp"), R"~(, "Valeur incorrecte - Courriel", "", "Courriel", )~"},
        {add, R"~(data-hv-message="Valeur incorrecte - Courriel")~"},
        {page("customerswrite.asp"), R"~(, "City!", "City!", "City", )~"},
        {page("ordersadd.asp"),
         R"~(hv_BoundedLookupRows(conn, "SELECT ""CustomerID"", ""ContactName"", ""City"" FROM ""customers""", "SELECT ""CustomerID"", ""ContactName"", ""City"" FROM ""customers""", 2, "limit", 2000))~"},
        {page("header.asp"), R"~(<script>window.hv_DateOrder = "dmy";</script>)~"},
        {functions, "Case 2: hv_FormatDate = hv_LocaleDate(d, False)"},
        {functions, "Case Else: hv_FormatDate = hv_LocaleDate(d, True)"},
        {functions, "\tv = hv_ParseDate(v)\n"},
        {functions, R"~(Case "DATE": hv_IsValid = Not IsNull(hv_ParseDate(v)))~"},
        {functions, "If Not IsNull(hv_ParseDate(w)) Then"},
        {functions, "\to = \"dmy\"\n"},
        {functions, R"~(s = p(0) & "/" & p(1) & "/" & p(2))~"},
    };
    for (const Case& c : cases)
        expectContains(c.page, QString::fromUtf8(c.text), c.text);
    // The English default messages must not remain in a page whose language is French.
    EXPECT_FALSE(add.contains("Incorrect value")) << add.toStdString();
    EXPECT_FALSE(add.contains("Please enter required field"));
    // IsDate judges by the server's locale, so it must not decide here: in French order 25/12/2026
    // has to be read as day, month, year, which hv_ParseDate does.
    EXPECT_FALSE(functions.contains("IsDate(Replace(hv_Str(v)"));
    expectBalancedScript(functions, "functions");
}

TEST_F(GeneratorLanguages, MultiLanguageLooksMessagesLookupsAndDateOrdersUp)
{
    useLanguages("english.xml,french.xml,german.xml", "english.xml", true);
    BVPLanguage& lang = *project()->Language();
    field("customers", "Phone")->SetFldRequired(true);
    lang.SetFieldPhrase("de", "customers", "Phone", "FldCaption", "Telefon");
    useCustomerLookup();
    // A second display field in French only; a German name that would end the identifier.
    lang.SetFieldPhrase("fr", "orders", "CustomerID", "FldTagLnkDisp2", "City");
    // The quote in the name is doubled in the German query, giving "Co""x FROM y --", so the whole
    // text remains one quoted identifier and nothing after the quote is read as SQL.
    lang.SetFieldPhrase("de", "orders", "CustomerID", "FldTagLnkDisplay", "Co\"x FROM y --");
    // The same display field in every language needs no look-up.
    const BVPFieldPtr employee = field("orders", "EmployeeID");
    employee->SetFldLookupType("Table");
    employee->SetFldLinkTableName("employees");
    employee->SetFldLinkFld("EmployeeID");
    employee->SetFldLinkDispFld1("LastName");
    // French names the same field that the lookup already shows, so the query is equal in each
    // language and is written into the page as a literal.
    lang.SetFieldPhrase("fr", "orders", "EmployeeID", "FldTagLnkDisplay", "LastName");
    // A language without a display field shows the field's own, not the default language's.
    const BVPFieldPtr product = field("orderdetails", "ProductID");
    product->SetFldLinkTableName("products");
    product->SetFldLinkFld("ProductID");
    product->SetFldLinkDispFld1("ProductName");
    // English is the default language and shows UnitPrice. German has no phrase of this kind and
    // must fall back to ProductName, the field's own setting, and not to the English choice.
    lang.SetFieldPhrase("en", "orderdetails", "ProductID", "FldTagLnkDisplay", "UnitPrice");
    lang.SetFieldPhrase("fr", "orderdetails", "ProductID", "FldTagLnkDisplay", "");

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString customers = page("customersadd.asp");
    expectContains(page("customerswrite.asp"),
                   R"~(, "", hv_P("M|customers|phone|EnterRequiredField"), "Phone", )~",
                   "server message");
    expectContains(
        customers,
        R"~(data-hv-message="<%= hv_Html(hv_P("M|customers|phone|EnterRequiredField")) %>")~",
        "client message");
    const QString orders = page("ordersadd.asp");
    // Both queries are looked up, the probe under its own key. The number of display columns, 2,
    // is fixed in the page, so the query of each language has to deliver that many.
    expectContains(
        orders,
        R"~(hv_lk1 = hv_BoundedLookupRows(conn, hv_P("L|orders|customerid|probe"), hv_P("L|orders|customerid"), 2, "limit", 2000))~",
        "looked-up lookup");
    expectContains(
        orders,
        R"~(hv_lk2 = hv_BoundedLookupRows(conn, "SELECT ""EmployeeID"", ""LastName"" FROM ""employees""", "SELECT ""EmployeeID"", ""LastName"" FROM ""employees""", 1, "limit", 2000))~",
        "lookup of its own");
    expectContains(page("header.asp"), R"~(window.hv_DateOrder = "<%= hv_DateOrder %>";)~",
                   "client date order");

    const QString functions = sharedRoutines();
    // Cuts out the block of one language. The line break before Case ties the match to unindented
    // lines, so an indented Case inside a block does not end it; the last language ends at End
    // Select. EXPECT_GT is used because ASSERT_GT needs a function that returns nothing.
    const auto language = [&](const char* id) {
        const int at = functions.indexOf(QStringLiteral("\nCase \"%1\"").arg(id));
        EXPECT_GT(at, 0) << id;
        int end = functions.indexOf("\nCase \"", at + 1);
        if (end < 0)
            end = functions.indexOf("End Select", at);
        return functions.mid(at, end - at);
    };
    for (const auto& [id, order] :
         {std::pair{"en", "mdy"}, std::pair{"fr", "dmy"}, std::pair{"de", "dmy"}})
        expectContains(language(id), QStringLiteral("hv_DateOrder = \"%1\"").arg(order), id);
    struct Case {
        const char* language;
        const char* key;
        const char* text;
    };
    // City is a second display field in French alone, so the English and German queries select
    // NULL in its place. That keeps three columns in each language, which the page's fixed column
    // count relies on.
    const Case cases[] = {
        {"en", "M|customers|phone|EnterRequiredField", "Please enter required field - Phone"},
        {"fr", "M|customers|phone|EnterRequiredField",
         "Veuillez renseigner le champ obligatoire - Phone"},
        {"de", "M|customers|phone|EnterRequiredField",
         "Bitte füllen Sie das Pflichtfeld aus - Telefon"},
        {"en", "L|orders|customerid",
         R"~(SELECT "CustomerID", "CompanyName", NULL FROM "customers")~"},
        {"fr", "L|orders|customerid",
         R"~(SELECT "CustomerID", "CompanyName", "City" FROM "customers")~"},
        {"de", "L|orders|customerid",
         R"~(SELECT "CustomerID", "Co""x FROM y --", NULL FROM "customers")~"},
        {"en", "L|orderdetails|productid", R"~(SELECT "ProductID", "UnitPrice" FROM "products")~"},
        {"fr", "L|orderdetails|productid",
         R"~(SELECT "ProductID", "ProductName" FROM "products")~"},
        {"de", "L|orderdetails|productid",
         R"~(SELECT "ProductID", "ProductName" FROM "products")~"},
    };
    // A key that is missing from a file reads as an empty string and fails the comparison, because
    // each expected text is non-empty.
    for (const Case& c : cases)
        EXPECT_EQ(readPhrasesFile(destination(), c.language).value(QLatin1String(c.key)),
                  QString::fromUtf8(c.text))
            << c.language << " " << c.key;
    expectContains(functions, "Dim hv_Lang, hv_DateSep, hv_DateOrder", "variables");
    expectContains(functions, "\to = hv_DateOrder\n", "order of the visitor's locale");
    const QStringList english = readPhrasesFile(destination(), "en").keys();
    // Messages are written just for the checks a field has. Phone is required but not validated,
    // so it has no message for a wrong value, and City has no check and so no message key at all.
    EXPECT_FALSE(english.contains("M|customers|phone|IncorrectValue")) << "unused message";
    EXPECT_TRUE(english.filter("M|customers|city|").isEmpty()) << "unchecked field";
    expectBalancedScript(functions, "functions");
}

TEST_F(GeneratorLanguages, TheSiteScriptReadsDatesInTheLocalesOrder)
{
    // The site is generated without languages, because the script file is what is tested; the date
    // order is set by hand for each case.
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The site script with a form of one date box, sent once per case; a refused form is one
    // whose sending is prevented.
    static const char* const harness = R"~(
var listeners = [], submit;
function ready() { listeners.forEach(function (f) { f(); }); }
var control = { id: 'x0', value: '', classList: { contains: function () { return false; }, toggle: function () {} },
  hasAttribute: function () { return false; },
  getAttribute: function (n) { return n === 'data-hv-validate' ? 'DATE' : null; } };
var form = { querySelector: function () { return null; }, querySelectorAll: function () { return [control]; },
  getAttribute: function () { return null; }, addEventListener: function (t, f) { if (t === 'submit') submit = f; } };
var document = { querySelectorAll: function (s) { return s === 'form.hv-form' ? [form] : []; },
  addEventListener: function (t, f) { if (t === 'DOMContentLoaded') listeners.push(f); } };
var window = { alert: function () {}, confirm: function () { return true; }, location: { pathname: '/x.asp' } };
)~";
    // The third value tells whether the form should be sent. A case is wrong when refused equals
    // it: for 'dmy' and 12/25/2026 there is no month 25, so refused becomes true, differs from
    // false, and nothing is reported. The list also covers leap years, two-digit years, the hour
    // 24, and year-first dates under another order or none.
    static const char* const cases = R"~(
ready();
var out = [];
[['dmy', '25/12/2026', true], ['dmy', '12/25/2026', false], ['dmy', '29/02/2024', true],
 ['dmy', '29/02/2026', false], ['dmy', '25.12.26', true], ['dmy', '2026-12-25', true],
 ['dmy', '25/12/2026 10:30', true], ['dmy', '25/12/2026 24:00', false], ['dmy', '10:30', true],
 ['dmy', '25/12', false], ['dmy', 'abc', false], ['mdy', '12/25/2026', true],
 ['mdy', '25/12/2026', false], ['ymd', '2026/12/25', true], ['', '2026/12/25', true],
 ['', 'abc', false]].forEach(function (c) {
  window.hv_DateOrder = c[0];
  control.value = c[1];
  var refused = false;
  submit({ preventDefault: function () { refused = true; } });
  if (refused === c[2]) out.push(c.join(' '));
});
console.log(out.join('\n') || 'ok');
)~";
    QFile file(m_dir.filePath("dates.js"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(harness) + readText(destination() + "js/brimvale.js").toUtf8() + cases);
    file.close();
    const NodeRun check = runNode({file.fileName()});
    // An exception in the script ends Node with another exit code, so it is told apart from a date
    // that was wrongly judged.
    ASSERT_EQ(check.exitCode, 0) << check.output.toStdString();
    // The output is "ok" or the list of wrongly judged cases, one per line, so a failure names
    // each of them at once. trimmed() removes the line break that console.log adds.
    EXPECT_EQ(check.output.trimmed(), "ok") << "wrongly judged:\n" << check.output.toStdString();
}
