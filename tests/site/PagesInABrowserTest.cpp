/*
 * Checks how the demo site's pages are laid out by having headless Chromium measure them and
 * comparing the figures with what a finished page should give. A test first sets the project's
 * properties, then calls startThemed, which copies the theme's rows into the project, starts the
 * site and compiles the stylesheets from the same rows; pages are fetched only after that. render
 * puts a measuring script into the answered HTML, shows it in a frame of the wanted size and reads
 * the figures back as JSON from the browser's DOM dump. expectLooksFinished holds the rules the
 * pages share, and each test adds its own on the same figures. The order matters, because
 * compileStyles reads a stylesheet source that has to be written by then.
 */
#include "site/DemoPages.h"

#include "MissingTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

// The demo's list, add, edit and view pages as a visitor sees them: rendered with the site's
// stylesheets by a real browser at a desktop's and a phone's width, then measured. A form's
// labels and boxes stand in one column, its actions are buttons, nothing is wider than the
// phone, and a light and a dark theme keep their colours in the header, the content and the
// footer.

using namespace brimvale;
using namespace brimvale::test;

namespace
{

// The path is fixed, not searched for: SetUp checks that this very file is executable and
// browser() starts the same one.
const QString Chromium = QStringLiteral("/usr/bin/chromium");

// Measures the page once it has loaded and hands the figures to the frame around it.
const char* const Probe = R"~(<script>
window.addEventListener("load", function () {
  function rect(e) { if (!e) return null; var r = e.getBoundingClientRect(); return { l: r.left, r: r.right, t: r.top, b: r.bottom, h: r.height, w: r.width }; }
  function shown(sel) { var e = document.querySelector(sel); return !!e && e.getBoundingClientRect().height > 0; }
  function bg(sel) { var e = document.querySelector(sel); return e ? getComputedStyle(e).backgroundColor : ""; }
  function control(e) { var s = getComputedStyle(e); return { text: e.textContent.trim(), rect: rect(e), bg: s.backgroundColor,
    border: parseFloat(s.borderTopWidth), pad: parseFloat(s.paddingLeft), font: parseFloat(s.fontSize) }; }
  var out = { width: window.innerWidth, height: window.innerHeight, scroll: document.documentElement.scrollWidth,
    pageHeight: document.documentElement.scrollHeight,
    header: bg(".main-header .navbar"), content: bg(".content-wrapper"), footer: bg(".main-footer"),
    box: bg(".box"), text: getComputedStyle(document.body).color,
    heading: (document.querySelector("h1") || { textContent: "" }).textContent,
    menu: shown("#hv-navbar"), toggle: shown(".navbar-toggle"), bar: bg(".navbar-toggle .icon-bar"),
    footerRect: rect(document.querySelector(".main-footer")), mainRect: rect(document.querySelector(".hv-main")),
    boxRect: rect(document.querySelector(".hv-box")), tableOverflow: 0,
    rows: [], buttons: [], operators: [], inputs: [], pager: null };
  var groups = document.querySelectorAll("form.form-horizontal .form-group");
  for (var i = 0; i < groups.length; i++) {
    var l = groups[i].querySelector(".control-label"), c = groups[i].querySelector(".form-control");
    if (l && c) out.rows.push({ label: rect(l), control: rect(c) });
  }
  var buttons = document.querySelectorAll(".hv-main button, .hv-main a.btn, .hv-main summary.btn");
  for (var k = 0; k < buttons.length; k++) {
    var b = buttons[k], s = getComputedStyle(b), r = b.getBoundingClientRect();
    if (r.width === 0) continue;
    out.buttons.push({ text: b.textContent.trim(), bg: s.backgroundColor, border: parseFloat(s.borderTopWidth),
      pad: parseFloat(s.paddingLeft), display: s.display, float: s.cssFloat, parent: getComputedStyle(b.parentElement).display, line: s.textDecorationLine,
      font: parseFloat(s.fontSize), right: r.right, left: r.left, top: r.top, bottom: r.bottom, height: r.height,
      boxed: !!b.closest(".hv-box"), row: !!b.closest("table.hv-table") });
  }
  var scrollers = document.querySelectorAll(".table-responsive");
  for (var j = 0; j < scrollers.length; j++)
    out.tableOverflow = Math.max(out.tableOverflow, scrollers[j].scrollWidth - scrollers[j].clientWidth);
  var ops = document.querySelectorAll("span.hv-operator");
  for (var o = 0; o < ops.length; o++) {
    var op = control(ops[o]);
    op.control = rect(ops[o].nextElementSibling);
    out.operators.push(op);
  }
  var inputs = document.querySelectorAll(".hv-search-controls input.form-control");
  for (var q = 0; q < inputs.length; q++) out.inputs.push(rect(inputs[q]));
  var pager = document.querySelector(".hv-pager-dropdown > summary");
  if (pager) out.pager = control(pager);
  out.headerRect = rect(document.querySelector(".main-header"));
  out.menuRect = rect(document.querySelector("#hv-navbar"));
  // What stands where the title, the quick search and the first record are, scrolled into the
  // window: they themselves, unless something covers them (null when the page has none).
  function uncovered(sel) {
    var e = document.querySelector(sel); if (!e) return null;
    var r = e.getBoundingClientRect(); if (!r.height) return null;
    window.scrollTo(0, Math.max(0, window.scrollY + r.top - window.innerHeight / 2));
    r = e.getBoundingClientRect();
    var at = document.elementFromPoint(r.left + Math.min(r.width / 2, 10), r.top + r.height / 2);
    return !!at && (e === at || e.contains(at));
  }
  out.uncovered = { heading: uncovered(".hv-main > h1"), search: uncovered(".hv-quick-search > input"),
    row: uncovered(".hv-list-box table.hv-table > tbody > tr > td") };
  window.scrollTo(0, 0);
  var heads = document.querySelectorAll("table.hv-detail-table > thead > tr > th");
  out.detailHeads = [];
  for (var d = 0; d < heads.length; d++) {
    var hs = getComputedStyle(heads[d]);
    out.detailHeads.push({ rect: rect(heads[d]), pad: parseFloat(hs.paddingLeft), border: parseFloat(hs.borderLeftWidth) });
  }
  parent.postMessage(JSON.stringify(out), "*");
});
</script>
)~";

// The size of the frame a page is shown in, in CSS pixels. The name goes into file names, trace
// messages and the keys renderAll returns, and the theme test looks for the ending "phone" in
// those keys, so a new name has to be followed there.
struct Size {
    const char* name;
    int width;
    int height;
};
// The two sizes lie on either side of the 768 pixels the checks below use as their limit, so 1280
// is measured as a desktop and 390 as a phone.
const Size Desktop{"desktop", 1280, 900};
const Size Phone{"phone", 390, 740};

// The theme rows of a theme file of the workbench (id -> value).
QMap<QString, QString> themeRows(const QString& name)
{
    QMap<QString, QString> rows;
    QFile file(QStringLiteral(BRIMVALE_SOURCE_DIR "/base/themes/") + name + QStringLiteral(".xml"));
    // A file that cannot be opened gives an empty map. startThemed asserts that the map has rows,
    // so a mistyped theme name stops there and not later in wrong colours.
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader xml(&file);
    // readNextStartElement also returns false at a closing tag, so a false result alone does not
    // end the loop; atEnd decides that, and it is true after a parse error too.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("style"))
            rows.insert(xml.attributes().value(QLatin1String("id")).toString(),
                        xml.attributes().value(QLatin1String("value")).toString());
        // Only a theme element is entered. Any other element is skipped to its end once its
        // attributes have been read, so a style counts only as a direct child of a theme, and a
        // file whose root is not a theme gives no rows.
        if (!xml.isStartElement() || xml.name() != QLatin1String("theme"))
            xml.skipCurrentElement();
    }
    return rows;
}

// "rgb(r, g, b)" as its relative luminance (0 black, 1 white); -1 when it is no colour or
// transparent.
double luminance(const QString& css)
{
    static const QRegularExpression rgb(QStringLiteral("rgba?\\((\\d+), (\\d+), (\\d+)"));
    // A fully transparent colour also fits the first pattern, so it needs this second one:
    // "rgba(0, 0, 0, 0)" fits both and gives -1, while "rgba(0, 0, 0, 0.5)" fits only the first
    // and is taken as black, its alpha left out.
    static const QRegularExpression clear(QStringLiteral("^rgba\\(.*, 0\\)$"));
    const QRegularExpressionMatch m = rgb.match(css);
    if (!m.hasMatch() || clear.match(css).hasMatch())
        return -1;
    // The channels are weighted as they stand, with no gamma step, and the limits in the tests are
    // on this scale. The weights add up to 1, so a grey gives its channel over 255: rgb(43, 43,
    // 43) is 43 / 255, about 0.17. The light theme's header, rgb(51, 122, 183), is (10.8 + 87.3 +
    // 13.2) / 255, about 0.44.
    return (0.2126 * m.captured(1).toInt() + 0.7152 * m.captured(2).toInt() +
            0.0722 * m.captured(3).toInt()) /
           255.0;
}

// Adds to DemoPages the way from an answered page to its figures: compileStyles and sass write the
// CSS, render and browser measure, expectLooksFinished judges. Helpers that use ASSERT macros
// return void, as GoogleTest requires, and a failed one leaves only that helper; a caller that
// must not go on asks HasFatalFailure.
class PagesInABrowser : public DemoPages
{
protected:
    void SetUp() override
    {
        // Both tools are looked for before the base fixture sets anything up, since no test here
        // can measure a page without them.
        if (!QFileInfo(Chromium).isExecutable())
            BRIMVALE_MISSING_TOOL("chromium is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("sassc")).isEmpty())
            BRIMVALE_MISSING_TOOL("sassc is not installed");
        DemoPages::SetUp();
    }

    // The site's two stylesheets compiled with the theme's rows, as a generation compiles them.
    void compileStyles(const QMap<QString, QString>& theme)
    {
        const QString themes = QStringLiteral(BRIMVALE_SOURCE_DIR "/templates/brmv20180/themes/");
        // The template holds its values as placeholders such as {ThemeBaseFontSize}; what the
        // braces enclose is the id that is looked up in the theme's rows.
        QString variables = readText(themes + QStringLiteral("variables.scss"));
        static const QRegularExpression placeholder(QStringLiteral("\\{(Theme[A-Za-z]+)\\}"));
        QMap<QString, QString> values = theme;
        // Inserted after the copy, these two replace any font rows of the theme, so text is
        // measured in the same font and size whichever theme is in use.
        values.insert(QStringLiteral("ThemeBaseFontFamily"), QStringLiteral("Arial"));
        values.insert(QStringLiteral("ThemeBaseFontSize"), QStringLiteral("14"));
        QString filled;
        qsizetype at = 0;
        // The text is rebuilt piece by piece, so a filled-in value is never searched for
        // placeholders itself. In "a{ThemeA}b" the match runs from 1 to 9: "a" and the value are
        // appended, at becomes 9, and the "b" is added after the loop. An id with no row is filled
        // with nothing.
        for (auto it = placeholder.globalMatch(variables); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            filled += variables.mid(at, m.capturedStart() - at) + values.value(m.captured(1));
            at = m.capturedEnd();
        }
        filled += variables.mid(at);
        const QString css = webRoot() + QStringLiteral("/demo/css/");
        // This source is not a template but part of the site's own folder, so the site must have
        // been started before this runs; an empty text means it was not there.
        const QString site = readText(css + QStringLiteral("site.scss"));
        ASSERT_FALSE(site.isEmpty()) << "the site's own stylesheet source is written";
        // The filled variables go in front of each source because Sass needs a variable to be
        // defined above the place that uses it. The two outputs are compiled apart, so each gets
        // its own copy.
        sass(filled + readText(themes + QStringLiteral("hv.scss")),
             css + QStringLiteral("brimvale.css"));
        sass(filled + site, css + QStringLiteral("site.css"));
    }
    // Feeds the source to sassc through standard input and lets it write the CSS to out itself. A
    // syntax error shows as a non-zero exit code, and sassc's own message is put into the failure.
    void sass(const QString& source, const QString& out)
    {
        QProcess p;
        p.start(QStringLiteral("sassc"), {QStringLiteral("--stdin"), out});
        ASSERT_TRUE(p.waitForStarted());
        p.write(source.toUtf8());
        // sassc reads until its input ends, so without closing the channel it would go on waiting
        // and the 60 seconds below would run out.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    // Gives an empty text for a file that cannot be opened as well as for an empty one; a caller
    // that needs the difference has to check for itself.
    static QString readText(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The page as the site answered it, saved beside the site's pages and measured in the
    // browser at `size`; with BRIMVALE_SITE_SHOTS set, also a screenshot into that folder.
    QJsonObject render(const QString& name, const site::PageResponse& r, const Size& size)
    {
        QString body = r.body;
        // The script goes in front of the last closing body tag, so it is part of the page and
        // sees the same styles. It waits for the load event, when the stylesheets are in and the
        // boxes have their final places.
        body.insert(body.lastIndexOf(QLatin1String("</body>")), QLatin1String(Probe));
        const QString file =
            webRoot() + QStringLiteral("/demo/hv-shown-") + name + QStringLiteral(".html");
        QFile out(file);
        // An empty object stands for a page that could not be measured. expectLooksFinished
        // asserts against it first, so a failed write is reported and not taken for a page of
        // zeros.
        if (!out.open(QIODevice::WriteOnly) || out.write(body.toUtf8()) < 0)
            return {};
        out.close();
        // The page in a frame of the width asked for (the browser's own window is no narrower
        // than 500 pixels), which writes the page's figures into itself for the DOM dump.
        const QString frame = webRoot() + QStringLiteral("/demo/hv-frame-") + name +
                              QLatin1Char('-') + QLatin1String(size.name) + QStringLiteral(".html");
        QFile host(frame);
        if (!host.open(QIODevice::WriteOnly))
            return {};
        // The two pages talk by message because Chromium treats file: pages as separate origins,
        // so the frame's document could not be read from outside. The host writes the text into a
        // pre element, which makes it part of what the DOM dump prints.
        host.write(
            QStringLiteral("<!DOCTYPE html><html><body style=\"margin:0\"><iframe src=\"%1\" "
                           "style=\"border:0;display:block;width:%2px;height:%3px\"></iframe>"
                           "<script>window.addEventListener(\"message\", function (e) { var p = "
                           "document.createElement(\"pre\"); p.id = \"hv-probe\"; p.textContent = "
                           "e.data; document.body.appendChild(p); });</script></body></html>")
                .arg(QFileInfo(file).fileName())
                .arg(size.width)
                .arg(size.height)
                .toUtf8());
        host.close();
        const QString url = QUrl::fromLocalFile(frame).toString();
        const QString shots = qEnvironmentVariable("BRIMVALE_SITE_SHOTS");
        // A screenshot is a browser run of its own, made before the measuring run, so setting the
        // variable doubles the number of runs. The picture has the window's size, so a phone's
        // shows empty space beside the 390 pixel frame.
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            browser(size, {QStringLiteral("--screenshot=") + shots + QLatin1Char('/') + name +
                               QLatin1Char('-') + QLatin1String(size.name) + QStringLiteral(".png"),
                           url});
        }
        const QString dom = browser(size, {QStringLiteral("--dump-dom"), url});
        // The dot does not match a line break, and it need not: JSON.stringify without an indent
        // writes one line and escapes the breaks inside texts.
        static const QRegularExpression probe(QStringLiteral("<pre id=\"hv-probe\">(.*?)</pre>"));
        const QRegularExpressionMatch m = probe.match(dom);
        if (!m.hasMatch()) {
            // The start of the dump goes into the message, since it tells an empty answer from a
            // host page that received no figures.
            ADD_FAILURE() << name.toStdString() << ": the page was not measured\n"
                          << dom.left(2000).toStdString();
            return {};
        }
        QString json = m.captured(1);
        // The dump escapes these three characters in text, and the ampersand must be put back
        // last. A label that really reads "&lt;" is dumped as "&amp;lt;"; with the ampersand done
        // first it would become "&lt;" and then wrongly "<".
        json.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        return QJsonDocument::fromJson(json.toUtf8()).object();
    }
    // Runs Chromium once for the options in what and returns its standard output, which is the
    // page's DOM for --dump-dom. It waits until the process is over, so runs follow one another.
    QString browser(const Size& size, const QStringList& what)
    {
        // Each run gets a new profile folder, deleted on return, so no cache, cookie or lock of
        // another run, or of a browser the user has open, can touch the result.
        QTemporaryDir profile;
        QProcess p;
        // Chromium writes its log lines to standard error; kept apart, they do not end up in the
        // middle of the dumped DOM.
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(Chromium,
                QStringList{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                            QStringLiteral("--disable-gpu"),
                            QStringLiteral("--disable-background-networking"),
                            QStringLiteral("--no-first-run"), QStringLiteral("--hide-scrollbars"),
                            QStringLiteral("--user-data-dir=") + profile.path(),
                            QStringLiteral("--window-size=%1,%2")
                                .arg(std::max(size.width, 500))
                                .arg(size.height),
                            QStringLiteral("--virtual-time-budget=5000")} +
                    what);
        // This also returns false when the browser could not be started. After a kill the second
        // wait lets the process end before the QProcess and the profile folder are destroyed. What
        // was printed so far is still returned, so render may add a failure of its own.
        if (!p.waitForFinished(90000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the browser did not finish";
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The pages of one customer's record, with the heading each must carry.
    struct Shown {
        // The page is both the address that is fetched and, up to its dot, part of the saved
        // files' names.
        const char* page;
        const char* heading;
        bool form;   // its labels and boxes are measured
        bool record; // opened for a record
        // Names are parted by "|". Each must be among the visible buttons, but others may stand
        // there too, so a test lists only those it cares about. At least one name is needed,
        // because an empty text would be split into one empty name that is then looked for.
        const char* buttons;
        const char* boxed; // of them, those that stand in the page's box
    };
    // Only the add and edit pages have their columns measured, and the pages that show one record
    // get its key. On the list and delete pages no button has to stand in the box, so their last
    // text is empty.
    static constexpr Shown Pages[] = {
        {"customerslist.asp", "Customers", false, false,
         "Add|Search|Advanced Search|View|Edit|Delete", ""},
        {"customersadd.asp", "Customers: add", true, false, "Add|Cancel", "Add|Cancel"},
        {"customersedit.asp", "Customers: edit", true, true, "Save|Cancel", "Save|Cancel"},
        {"customersview.asp", "Customers: view", false, true, "Edit|Copy|Delete|Back to list",
         "Edit|Copy|Delete|Back to list"},
        {"customerssearch.asp", "Customers: search", false, false, "Search|Cancel",
         "Search|Cancel"},
        {"customersdelete.asp", "Customers: delete", false, true, "Delete|Cancel", ""}};

    // The site generated with a theme of the workbench, its stylesheets compiled.
    void startThemed(const char* theme)
    {
        const QMap<QString, QString> rows = themeRows(QLatin1String(theme));
        // Without this check an unreadable theme would start a site with no rows set, and the
        // cause would be hard to see from the colours that fail later.
        ASSERT_FALSE(rows.isEmpty());
        // The rows must be in the project before start(), so that the site and the stylesheets
        // compiled after it rest on the same theme.
        for (auto it = rows.begin(); it != rows.end(); ++it)
            project()->SetSetting(it.key(), it.value());
        start();
        compileStyles(rows);
    }

    // Every page at both widths: what the person sees, and the page's colours (for the theme).
    QList<QPair<QString, QJsonObject>> renderAll(const char* theme)
    {
        QList<QPair<QString, QJsonObject>> out;
        // The smallest key is asked from the database, so the test does not depend on a certain
        // customer number in the demo's data.
        const QString key =
            scalar(QStringLiteral("SELECT MIN(CustomerID) FROM customers")).toString();
        for (const Shown& s : Pages) {
            // The page is fetched once and the same answer is measured at both sizes, so a
            // difference between the two comes from the stylesheets and not from the server.
            const site::PageResponse r =
                s.record ? get(s.page, {{QStringLiteral("k0"), key}}) : get(s.page);
            EXPECT_PAGE_RAN(r);
            for (const Size& size : {Desktop, Phone}) {
                // The part before the dot is kept: with the silver theme "customerslist.asp"
                // becomes "silver-customerslist", and the result is stored as
                // "silver-customerslist-phone" for the phone.
                const QString name = QLatin1String(theme) + QLatin1Char('-') +
                                     QString::fromLatin1(s.page).section(QLatin1Char('.'), 0, 0);
                const QJsonObject m = render(name, r, size);
                SCOPED_TRACE(name.toStdString() + " at the " + size.name + "'s width");
                expectLooksFinished(s, size, m);
                // The figures are added even when the checks above have failed, so the caller's
                // colour checks still run for this page.
                out.append({name + QLatin1Char('-') + QLatin1String(size.name), m});
            }
        }
        return out;
    }

    // Judges one measured page against its Shown. The ASSERTs guard the figures that later lines
    // build on, and the EXPECTs let one run report several faults of a page at once.
    static void expectLooksFinished(const Shown& s, const Size& size, const QJsonObject& m)
    {
        ASSERT_FALSE(m.isEmpty());
        // This is the inner width the page itself reported, and it serves below as the right-hand
        // limit for buttons and boxes.
        const int width = m.value(QLatin1String("width")).toInt();
        EXPECT_NEAR(width, size.width, 20) << "the browser takes the width asked for";
        EXPECT_LE(m.value(QLatin1String("scroll")).toInt(), width)
            << "nothing is wider than the window";
        EXPECT_EQ(m.value(QLatin1String("heading")).toString().trimmed(), QLatin1String(s.heading));
        // The menu folds under its toggle on a phone, and stands open on a desktop.
        const bool phone = size.width < 768;
        EXPECT_EQ(m.value(QLatin1String("menu")).toBool(), !phone);
        EXPECT_EQ(m.value(QLatin1String("toggle")).toBool(), phone);

        // The footer closes the page: at the window's foot under a short page, after the content
        // of a long one.
        const QJsonObject footer = m.value(QLatin1String("footerRect")).toObject();
        // The script took these rectangles before it scrolled, so their distances from the
        // window's top are also distances from the page's top and can be compared with the page's
        // height.
        const QJsonObject main = m.value(QLatin1String("mainRect")).toObject();
        ASSERT_FALSE(footer.isEmpty());
        // With a window of 740 pixels, a page 500 high must have its footer end at 740 and one
        // 1600 high at 1600, give or take one pixel for rounding.
        EXPECT_NEAR(footer.value(QLatin1String("b")).toDouble(),
                    std::max(m.value(QLatin1String("height")).toDouble(),
                             m.value(QLatin1String("pageHeight")).toDouble()),
                    1)
            << "the footer stands at the page's foot";
        EXPECT_GE(footer.value(QLatin1String("t")).toDouble(),
                  main.value(QLatin1String("b")).toDouble() - 1);
        EXPECT_LE(m.value(QLatin1String("tableOverflow")).toDouble(), 1)
            << "no table scrolls sideways";

        const QJsonArray buttons = m.value(QLatin1String("buttons")).toArray();
        const QJsonObject box = m.value(QLatin1String("boxRect")).toObject();
        // Empty parts are dropped because an empty text would otherwise give a list with one empty
        // name, and a button showing only an icon would then be expected in the box.
        const QStringList boxed =
            QString::fromLatin1(s.boxed).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        QStringList texts;
        QStringList pageTexts; // the page's own buttons, not a record's
        // The script lists only buttons in the page's main part that have a width, so menu links
        // and hidden buttons are not judged here.
        for (const QJsonValue& v : buttons) {
            const QJsonObject b = v.toObject();
            const QString text = b.value(QLatin1String("text")).toString();
            texts << text;
            // A record's buttons repeat with every record of the list, so only those outside the
            // table's rows must have different texts.
            if (!b.value(QLatin1String("row")).toBool()) {
                EXPECT_FALSE(pageTexts.contains(text))
                    << "two of the page's buttons read " << text.toStdString();
                pageTexts << text;
            }
            // Being inside the box's element is not enough, as a floated button can hang out of
            // its parent; its top and bottom are therefore compared with the box's edges too.
            if (boxed.contains(text)) {
                EXPECT_TRUE(b.value(QLatin1String("boxed")).toBool())
                    << text.toStdString() << " stands in the box";
                EXPECT_GE(b.value(QLatin1String("top")).toDouble(),
                          box.value(QLatin1String("t")).toDouble());
                EXPECT_LE(b.value(QLatin1String("bottom")).toDouble(),
                          box.value(QLatin1String("b")).toDouble());
            }
            EXPECT_GT(b.value(QLatin1String("border")).toDouble(), 0)
                << text.toStdString() << " has a button's border";
            EXPECT_GE(b.value(QLatin1String("pad")).toDouble(), 4)
                << text.toStdString() << " has a button's padding";
            EXPECT_NE(b.value(QLatin1String("line")).toString(), QLatin1String("underline"))
                << text.toStdString();
            // Three signs are accepted because a browser reports a floated button, or one in a
            // flex container, as display block even when its style says inline-block. For those
            // the float or the parent's display shows that they stand side by side; the ending
            // "flex" covers inline-flex as well.
            EXPECT_TRUE(
                b.value(QLatin1String("display")).toString().startsWith(QLatin1String("inline")) ||
                b.value(QLatin1String("float")).toString() == QLatin1String("left") ||
                b.value(QLatin1String("parent")).toString().endsWith(QLatin1String("flex")))
                << text.toStdString() << " stands in a line of buttons";
            EXPECT_LE(b.value(QLatin1String("right")).toDouble(), width)
                << text.toStdString() << " stays in the window";
            EXPECT_GE(b.value(QLatin1String("left")).toDouble(), 0) << text.toStdString();
        }
        // Texts of row buttons count here too, which is how View, Edit and Delete are found on a
        // list.
        for (const QString& wanted : QString::fromLatin1(s.buttons).split(QLatin1Char('|')))
            EXPECT_TRUE(texts.contains(wanted))
                << wanted.toStdString() << " among " << texts.join(' ').toStdString();

        if (!s.form)
            return;
        // One column: every label and every box starts where the others do; on a desktop the
        // label stands left of its box on the box's line, on a phone above it.
        const QJsonArray rows = m.value(QLatin1String("rows")).toArray();
        ASSERT_GE(rows.size(), 4);
        // Reads one edge of a row's label or box; the edges are l, r, t and b as the script names
        // them. A missing part or edge reads as 0.
        const auto at = [](const QJsonValue& row, const char* part, const char* edge) {
            return row.toObject()
                .value(QLatin1String(part))
                .toObject()
                .value(QLatin1String(edge))
                .toDouble();
        };
        for (const QJsonValue& row : rows) {
            // The first row is the measure for the others, with one pixel allowed for rounding.
            EXPECT_NEAR(at(row, "control", "l"), at(rows[0], "control", "l"), 1);
            EXPECT_NEAR(at(row, "label", "l"), at(rows[0], "label", "l"), 1);
            EXPECT_LE(at(row, "control", "r"), width);
            if (phone) {
                EXPECT_LE(at(row, "label", "b"), at(row, "control", "t") + 1);
            } else {
                // The two lines after this one ask for an overlap in height, not for equal tops,
                // as a label is lower than its box. A label from 107 to 127 beside a box from 100
                // to 134 passes, since 107 is less than 134 and 127 more than 100; a label ending
                // at 95 fails.
                EXPECT_LE(at(row, "label", "r"), at(row, "control", "l"));
                EXPECT_LT(at(row, "label", "t"), at(row, "control", "b"));
                EXPECT_GT(at(row, "label", "b"), at(row, "control", "t"));
            }
        }
    }
};

} // namespace

// Goes through six pages at two widths for each theme, 24 measurements in all. The shared checks
// run inside renderAll, so only the colours are left to judge here.
TEST_F(PagesInABrowser, ThePagesLookFinishedAtADesktopsAndAPhonesWidthInALightAndADarkTheme)
{
    struct Theme {
        const char* name;
        bool dark;
    };
    // The list with its quick search and a numbered pager over two records a page.
    table("customers")->SetProperty(QStringLiteral("TblBasicSearch"), true);
    field("customers", "CompanyName")->SetProperty(QStringLiteral("FldBasicSearch"), true);
    table("customers")->SetProperty(QStringLiteral("TblRecPerPage"), 2);
    table("customers")->SetProperty(QStringLiteral("TblPagerStyle"), 1);
    table("customers")->SetProperty(QStringLiteral("TblCopy"), true);
    // The properties above are set once and hold for both themes; each round sets its theme's rows
    // and starts the site again with them.
    for (const Theme theme : {Theme{"silver", false}, Theme{"charcoal", true}}) {
        SCOPED_TRACE(theme.name);
        startThemed(theme.name);
        // A failed ASSERT in startThemed returns only from there, so without this the test would
        // go on with a site that has no stylesheets.
        if (HasFatalFailure())
            return;
        for (const auto& [name, m] : renderAll(theme.name)) {
            SCOPED_TRACE(name.toStdString());
            const double header = luminance(m.value(QLatin1String("header")).toString());
            const double content = luminance(m.value(QLatin1String("content")).toString());
            const double footer = luminance(m.value(QLatin1String("footer")).toString());
            const double box = luminance(m.value(QLatin1String("box")).toString());
            const double text = luminance(m.value(QLatin1String("text")).toString());
            if (name.endsWith(QLatin1String("phone"))) // the menu's toggle stands out of the bar
            {
                const double bar = luminance(m.value(QLatin1String("bar")).toString());
                // A colour that could not be read is -1 and would pass the distance check below
                // with ease, so it is ruled out first. Over the light theme's header of about 0.44
                // a white bar has a distance of 0.56 and passes.
                EXPECT_GE(bar, 0);
                EXPECT_GT(std::abs(bar - header), 0.4);
            }
            if (theme.dark) {
                // Dark all through: no white bar over the dark page, light text on it.
                EXPECT_EQ(m.value(QLatin1String("content")).toString(),
                          QLatin1String("rgb(43, 43, 43)"));
                // The dark page's own grey is about 0.17 on this scale, so 0.3 leaves room for
                // slightly lighter bars and boxes but not for a light one.
                EXPECT_LT(header, 0.3);
                EXPECT_LT(footer, 0.3);
                EXPECT_LT(box, 0.3);
                EXPECT_GT(text, 0.7);
            } else {
                // The primary colour's header bar over a white page and footer, dark text.
                EXPECT_EQ(m.value(QLatin1String("header")).toString(),
                          QLatin1String("rgb(51, 122, 183)"));
                EXPECT_EQ(m.value(QLatin1String("content")).toString(),
                          QLatin1String("rgb(255, 255, 255)"));
                EXPECT_GT(footer, 0.9);
                EXPECT_GT(box, 0.9);
                EXPECT_LT(text, 0.2);
            }
            (void)content;
        }
    }
}

// The login page is not among Pages, as it needs a project with accounts. It goes through the same
// shared checks and then through those for its narrow box.
TEST_F(PagesInABrowser, TheLoginFormIsABoxOfItsOwnAtBothWidths)
{
    // The accounts are set up before the site is started, so that the site is made with its login
    // page.
    withAccounts("Both");
    startThemed("silver");
    if (HasFatalFailure())
        return;
    const site::PageResponse r = get("login.asp");
    EXPECT_PAGE_RAN(r);
    // form is false although the page has a form: the column checks ask for at least four rows of
    // label and box.
    static constexpr Shown login{"login.asp", "Login", false, false, "Login", "Login"};
    for (const Size& size : {Desktop, Phone}) {
        SCOPED_TRACE(size.name);
        const QJsonObject m = render(QStringLiteral("silver-login"), r, size);
        expectLooksFinished(login, size, m);
        // The white box on the grey of the theme family's login page, as wide as the window
        // allows.
        EXPECT_EQ(m.value(QLatin1String("content")).toString(),
                  QLatin1String("rgb(210, 214, 222)"));
        EXPECT_EQ(m.value(QLatin1String("box")).toString(), QLatin1String("rgb(255, 255, 255)"));
        const QJsonObject box = m.value(QLatin1String("boxRect")).toObject();
        EXPECT_GT(box.value(QLatin1String("l")).toDouble(), 0);
        EXPECT_LT(box.value(QLatin1String("r")).toDouble(),
                  m.value(QLatin1String("width")).toDouble());
        // Both widths come to the same limit here: the smaller of 300 and 1240 on the desktop, and
        // of 300 and 350 on the phone, is 300. The second figure would count only for a window
        // narrower than 340.
        EXPECT_GE(box.value(QLatin1String("w")).toDouble(), std::min(300, size.width - 40));
    }
}

// Measures a list page and a search page of one site. Both are fetched before the loop, so the two
// widths judge the same answers.
TEST_F(PagesInABrowser, RowButtonsPagerAndSearchOperatorsStandAsControlsAtBothWidths)
{
    // Inline delete among the row's buttons, the pager in a drop-down, and a search page whose
    // fields carry a fixed operator and the visitor's choice.
    table("customers")->SetProperty(QStringLiteral("TblInlineDelete"), true);
    // Two records a page also fix how many View and Delete buttons the checks below expect.
    table("customers")->SetProperty(QStringLiteral("TblRecPerPage"), 2);
    table("customers")->SetProperty(QStringLiteral("TblPagerStyle"), 1);
    table("customers")->SetProperty(QStringLiteral("TblPagerBtnDropdown"), true);
    field("customers", "City")
        ->SetProperty(QStringLiteral("FldSrchOpr"), QStringLiteral("BETWEEN"));
    field("customers", "Country")
        ->SetProperty(QStringLiteral("FldSrchOpr"), QStringLiteral("USER SELECT"));
    startThemed("silver");
    if (HasFatalFailure())
        return;
    const site::PageResponse list = get("customerslist.asp");
    EXPECT_PAGE_RAN(list);
    const site::PageResponse search = get("customerssearch.asp");
    EXPECT_PAGE_RAN(search);
    // Search is not asked for, since this test does not turn the quick search on as the theme test
    // does.
    static constexpr Shown listShown{
        "customerslist.asp", "Customers", false, false, "Add|Advanced Search|View|Edit|Delete", ""};
    static constexpr Shown searchShown{"customerssearch.asp", "Customers: search", false, false,
                                       "Search|Cancel",       "Search|Cancel"};
    for (const Size& size : {Desktop, Phone}) {
        SCOPED_TRACE(size.name);
        const QJsonObject m = render(QStringLiteral("silver-inline-list"), list, size);
        expectLooksFinished(listShown, size, m);
        const auto number = [](const QJsonObject& o, const char* key) {
            return o.value(QLatin1String(key)).toDouble();
        };

        // A row's Delete is one of its small buttons, on their line and of their size.
        QList<QJsonObject> view, del;
        for (const QJsonValue& v : m.value(QLatin1String("buttons")).toArray()) {
            const QJsonObject b = v.toObject();
            // Only buttons inside the table count, so a Delete elsewhere on the page would not
            // upset the pairs.
            if (!b.value(QLatin1String("row")).toBool())
                continue;
            if (b.value(QLatin1String("text")).toString() == QLatin1String("View"))
                view << b;
            if (b.value(QLatin1String("text")).toString() == QLatin1String("Delete"))
                del << b;
        }
        // The pairs are read by index below, so a wrong number has to stop the test here. The
        // script lists buttons in the order of the document, so the first View and the first
        // Delete belong to the same record, and so do the second ones.
        ASSERT_EQ(view.size(), 2);
        ASSERT_EQ(del.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(number(del[i], "height"), number(view[i], "height"), 1);
            EXPECT_NEAR(number(del[i], "top"), number(view[i], "top"), 1);
            EXPECT_EQ(number(del[i], "font"), number(view[i], "font"));
            EXPECT_LT(number(view[i], "height"), 26) << "a row's buttons are the small ones";
        }

        // The pager's drop-down is a button naming the page.
        const QJsonObject pager = m.value(QLatin1String("pager")).toObject();
        // The script reports null when the page has no drop-down pager, and that becomes an empty
        // object here.
        ASSERT_FALSE(pager.isEmpty());
        EXPECT_EQ(pager.value(QLatin1String("text")).toString(), QLatin1String("Page 1"));
        EXPECT_GT(number(pager, "border"), 0);
        EXPECT_GE(number(pager, "pad"), 8);
        // This is how a browser reports an element without a background, so the check asks for a
        // fill of some kind and leaves the colour open.
        EXPECT_NE(pager.value(QLatin1String("bg")).toString(), QLatin1String("rgba(0, 0, 0, 0)"));
        EXPECT_GE(number(pager.value(QLatin1String("rect")).toObject(), "h"), 28);

        // The search page: each fixed operator a grey tag level with its box, the boxes as wide
        // as the line allows.
        const QJsonObject sm = render(QStringLiteral("silver-operators-search"), search, size);
        expectLooksFinished(searchShown, size, sm);
        const QJsonArray operators = sm.value(QLatin1String("operators")).toArray();
        // Country is set to the visitor's choice, so it adds no fixed tag and the count stays at
        // two.
        ASSERT_EQ(operators.size(), 2) << "CompanyName's LIKE and City's BETWEEN";
        QStringList texts;
        for (const QJsonValue& v : operators) {
            const QJsonObject op = v.toObject();
            texts << op.value(QLatin1String("text")).toString();
            const QJsonObject at = op.value(QLatin1String("rect")).toObject();
            // The script takes the element right after the tag as its box, so the markup has to
            // keep the two next to each other.
            const QJsonObject box = op.value(QLatin1String("control")).toObject();
            // The pair of limits admits a light grey only: rgb(238, 238, 238) gives 0.93 and
            // passes, white gives 1, and a tag without a background gives -1.
            EXPECT_GT(luminance(op.value(QLatin1String("bg")).toString()), 0.8);
            EXPECT_LT(luminance(op.value(QLatin1String("bg")).toString()), 0.98) << "not white";
            EXPECT_GT(number(op, "border"), 0);
            EXPECT_GE(number(op, "pad"), 6);
            EXPECT_NEAR(number(at, "h"), number(box, "h"), 2) << "as tall as its box";
            EXPECT_NEAR(number(at, "t"), number(box, "t"), 2) << "on its box's line";
            EXPECT_LE(number(at, "r"), number(box, "l"));
        }
        // The tags are collected in the order of the document, so this also checks that
        // CompanyName stands before City.
        EXPECT_EQ(texts, QStringList({QStringLiteral("LIKE"), QStringLiteral("BETWEEN")}));
        const QJsonArray inputs = sm.value(QLatin1String("inputs")).toArray();
        ASSERT_GE(inputs.size(), 4);
        for (const QJsonValue& v : inputs) {
            const QJsonObject box = v.toObject();
            EXPECT_LE(number(box, "r"), size.width);
            // The lower limit follows the window, as a phone's line has less room: 120 pixels
            // there and 240 on the desktop.
            EXPECT_GE(number(box, "w"), size.width < 768 ? 120 : 240) << "wider than a bare box";
        }
    }
}

// A project of about thirty menu items: the menu wraps to rows of its own at a desktop's width,
// and the header grows with it, so the title, the quick search and the first records stand below
// it, uncovered, as they do under the phone's folded menu. The master's detail records are a
// table of the list's look, and a delete the database refuses is a page of the site.
TEST_F(PagesInABrowser, TheTitleSearchAndRecordsStandBelowAWrappingMenuAtBothWidths)
{
    // The items get the numbers 1001 to 1027. An item that is refused ends the test at once, since
    // a shorter menu might not wrap and the later checks would prove nothing.
    for (int i = 1; i <= 27; ++i)
        ASSERT_TRUE(project()->AddMenu(1000 + i, QStringLiteral("Catalogue section %1").arg(i), -1,
                                       false, QString(), QString(), 8, QString(),
                                       QStringLiteral("default.asp?section=%1").arg(i), true, 0,
                                       true, 100 + i, QString()));
    table("customers")->SetProperty(QStringLiteral("TblBasicSearch"), true);
    field("customers", "CompanyName")->SetProperty(QStringLiteral("FldBasicSearch"), true);
    ASSERT_TRUE(project()->AddRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
    // The relationship is made first and its fields are set on the object found afterwards; both
    // tables are joined by their CustomerID.
    project()
        ->FindRelationship(QStringLiteral("customers"), QStringLiteral("orders"))
        ->SetFields(QStringLiteral("CustomerID"), QStringLiteral("CustomerID"));
    table("orders")->SetProperty(QStringLiteral("TblDetailView"), true);
    startThemed("silver");
    if (HasFatalFailure())
        return;
    const QString key = scalar(QStringLiteral("SELECT MIN(CustomerID) FROM customers")).toString();
    const site::PageResponse list = get("customerslist.asp");
    EXPECT_PAGE_RAN(list);
    // The titles are counted in the answer itself, so a menu that lacks items is told apart from
    // one that is only laid out wrongly. More than 27 is allowed, as a title may occur more than
    // once.
    EXPECT_GE(list.body.count(QLatin1String("Catalogue section ")), 27);
    const site::PageResponse view = get("customersview.asp", {{QStringLiteral("k0"), key}});
    EXPECT_PAGE_RAN(view);
    // The delete is posted after the list and the view have been fetched, so those answers cannot
    // be changed by it. The customer's orders are what makes the database refuse.
    const site::PageResponse refused =
        post("customersdelete.asp", {{QStringLiteral("k0"), key}}, {{QStringLiteral("k0"), key}});
    EXPECT_PAGE_RAN(refused);
    EXPECT_EQ(refused.status, 409) << refused.body.toStdString();
    // The status tells only what the site answered; counting the record shows that the customer is
    // really still there.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE CustomerID = ") + key).toInt(),
        1);
    static constexpr Shown listShown{"customerslist.asp",       "Customers", false, false,
                                     "Search|View|Edit|Delete", ""};
    static constexpr Shown viewShown{
        "customersview.asp",        "Customers: view",         false, true,
        "Edit|Delete|Back to list", "Edit|Delete|Back to list"};
    // The refusal comes from the delete page's own address, so it keeps that page's heading but
    // offers a way back in place of the Delete and Cancel buttons.
    static constexpr Shown refusedShown{"customersdelete.asp", "Customers: delete", false, true,
                                        "Back to list",        "Back to list"};
    const auto number = [](const QJsonObject& o, const char* key) {
        return o.value(QLatin1String(key)).toDouble();
    };
    for (const Size& size : {Desktop, Phone}) {
        SCOPED_TRACE(size.name);
        const bool phone = size.width < 768;
        const QJsonObject m = render(QStringLiteral("silver-wrapping-menu"), list, size);
        expectLooksFinished(listShown, size, m);
        const QJsonObject header = m.value(QLatin1String("headerRect")).toObject();
        const QJsonObject menu = m.value(QLatin1String("menuRect")).toObject();
        if (!phone) { // (the menu's rows: more than one line of items)
            // Checked on the desktop only, since a phone's folded menu has no height.
            EXPECT_GT(number(menu, "h"), 100) << "the menu wraps";
        }
        // A header of fixed height would end above the last row of its menu, and that row would
        // then lie over the content.
        EXPECT_GE(number(header, "b"), number(menu, "b") - 1) << "the header holds its menu";
        // For each of the three the script scrolls the element to the middle of the window and
        // asks what lies at a point inside it. An element that is missing or has no height gives
        // null, which reads as false here, so absence fails as well as being covered.
        const QJsonObject uncovered = m.value(QLatin1String("uncovered")).toObject();
        for (const char* what : {"heading", "search", "row"})
            EXPECT_TRUE(uncovered.value(QLatin1String(what)).toBool())
                << "the " << what << " stands uncovered";

        // The customer's orders under the customer: headings apart, each with its padding and
        // the table's borders.
        const QJsonObject vm = render(QStringLiteral("silver-detail-rows"), view, size);
        expectLooksFinished(viewShown, size, vm);
        const QJsonArray heads = vm.value(QLatin1String("detailHeads")).toArray();
        ASSERT_GE(heads.size(), 3);
        for (const QJsonValue& h : heads) {
            EXPECT_GE(number(h.toObject(), "pad"), 4);
            if (!phone) { // (a phone stacks the rows, its headings a line of their own)
                EXPECT_GT(number(h.toObject(), "border"), 0);
            }
        }
        // (side by side on a desktop, none over the one before it)
        for (qsizetype i = 1; !phone && i < heads.size(); ++i) {
            // Reads one side of a heading's rectangle by its place in the list. Headings come in
            // the order of the document, so the one before in the list is the left-hand neighbour
            // within a table's row.
            const auto edge = [&](qsizetype at, const char* side) {
                return number(heads[at].toObject().value(QLatin1String("rect")).toObject(), side);
            };
            // One pixel of overlap is allowed, as neighbouring cells may share a border or be
            // rounded.
            EXPECT_GE(edge(i, "l"), edge(i - 1, "r") - 1);
        }

        // The refusal: the site's page, the message in the box, and the way back.
        const QJsonObject rm = render(QStringLiteral("silver-refused-delete"), refused, size);
        expectLooksFinished(refusedShown, size, rm);
    }
}
