// The engine's side of a generation: the output files and the generation script with the
// project data the site generator reads (generator/README.md describes both).
#include "engine/AdoTypes.h"
#include "engine/BVP.h"
#include "engine/BVPDatabases.h"
#include "engine/BVPLinkDatabase.h"
#include "engine/BVPRelationship.h"
#include "engine/GeneratorPaths.h"
#include "engine/VariantText.h"

#include "engine/OutputFileSelection.h"
#include "engine/SiteDefinitions.h"
#include "engine/SiteFolders.h"
#include "platform/CommaText.h"
#include "platform/ConnectionString.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <string_view>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

using namespace brimvale::engine;

namespace
{

// One project file of the generated site: its id (the path under the destination), whether it
// has the no-header/footer option.
struct ProjectFileEntry {
    const char* id;
    const char* outputName;
    bool headerFooterOption;
};

// The project's "Other files". Ids starting with "@" are written by the stylesheet and script
// post-steps, not by the generator.
constexpr ProjectFileEntry ProjectFiles[] = {
    {"default.asp", "default.asp", true},      {"header.asp", "header.asp", false},
    {"footer.asp", "footer.asp", false},       {"functions.asp", "functions.asp", false},
    {"conn.asp", "conn.asp", false},           {"js/brimvale.js", "js/brimvale.js", false},
    {"css/site.scss", "css/site.scss", false}, {"@css", "css/brimvale.css", false},
    {"@bundlejs", "js/bundle.min.js", false},  {"@bundlecss", "css/bundle.min.css", false},
    {"js/fields.js", "js/fields.js", false},   {"js/addoption.js", "js/addoption.js", false},
    {"js/dialog.js", "js/dialog.js", false},
};

// The page kinds of an object, in output order.
constexpr const char* PageKinds[] = {"list", "view", "add", "edit", "delete", "search"};

bool isPageObject(const BVPTable& t)
{
    const QString kind = t.TblType();
    for (const char* k : {"TABLE", "VIEW", "CUSTOMVIEW", "LINKTABLE"})
        if (kind.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A report (one page over its source object's records) and a custom file (a page of the
// developer's own, named by the object): both of kind "REPORT", told apart by the sub-kind.
// A column of a table that the database fills (a generated column, PostgreSQL's tsvector) or of
// a type the site cannot write: the site writes it nowhere, on no form.
bool databaseFills(const BVPTable& t, const BVPField& f)
{
    const bool writableObject =
        t.TblType().compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 ||
        t.TblType().compare(QLatin1String("LINKTABLE"), Qt::CaseInsensitive) == 0;
    const bool updatable =
        (f.FldAttributes() & (ado::adFldUpdatable | ado::adFldUnknownUpdatable)) != 0;
    return writableObject && !updatable && !f.FldAutoIncrement() && f.FldSQL().trimmed().isEmpty();
}

// A column the database fills by its default where a new record leaves it out (an
// auto-increment key is filled by its sequence instead).
bool filledByDefault(const BVPField& f)
{
    return !f.FldAutoIncrement() && !f.FldDbDefault().isEmpty();
}

bool isCustomFile(const BVPTable& t)
{
    return t.TblType().compare(QLatin1String("REPORT"), Qt::CaseInsensitive) == 0 &&
           t.TblCustomType().compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0;
}

bool isReport(const BVPTable& t)
{
    return t.TblType().compare(QLatin1String("REPORT"), Qt::CaseInsensitive) == 0 &&
           t.TblCustomType().trimmed().isEmpty();
}

QStringList keyFields(const BVPTable& t)
{
    QStringList keys;
    for (const QString& k : brimvale::platform::ParseCommaText(t.TblKeyFields()))
        if (!k.trimmed().isEmpty())
            keys << k.trimmed();
    if (keys.isEmpty())
        for (const BVPFieldPtr& f : t.Fields()->items())
            if (f->FldPrimaryKey())
                keys << f->FldName();
    return keys;
}

// Which pages the object's flags ask for.
bool wantsPage(const BVPTable& t, const char* page, bool hasKey)
{
    const QLatin1String p(page);
    if (p == QLatin1String("list"))
        return true;
    if (p == QLatin1String("add"))
        return t.TblAdd();
    if (p == QLatin1String("search"))
        return t.TblSearch();
    if (!hasKey)
        return false;
    if (p == QLatin1String("view"))
        return t.TblView();
    if (p == QLatin1String("edit"))
        return t.TblEdit();
    return t.TblDelete();
}

// The object name as a file name: letters, digits and "_" kept, everything else "_".
QString fileNamePart(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == '_' ? c : QChar('_');
    return out;
}

// The file name of an object's page; `name` is the object's file-name part (fileNameParts).
QString pageFileName(const BVPProject& p, const QString& name, const QString& page)
{
    const QString mode = p.OutputFileNameMode();
    const QString part = fileNamePart(p.OutputFileNamePart());
    QString file;
    if (mode.compare(QLatin1String("Prefix"), Qt::CaseInsensitive) == 0)
        file = part + name + page;
    else if (mode.compare(QLatin1String("Infix"), Qt::CaseInsensitive) == 0)
        file = name + part + page;
    else if (mode.compare(QLatin1String("Suffix"), Qt::CaseInsensitive) == 0)
        file = name + page + part;
    else
        file = name + page;
    file += QLatin1String(".asp");
    return p.LowercaseFileNames() ? file.toLower() : file;
}

// The longest file-name part of an object: its pages' names (the part, the page's kind, the
// project's own part and ".asp") and the names of their copies while a run puts them in place
// stay well below the 255 bytes a file name may have.
constexpr qsizetype MaxFileNamePart = 64;

// The file-name part of each object (fileNamePart of its name) that the site gives files.
using FileNameParts = QHash<const BVPTable*, QString>;

// The one file of a report or custom file, and its page kind ("report" or "custom"); an
// empty name for any other object.
QString singlePageFile(const BVPProject& p, const BVPTable& t, const FileNameParts& parts,
                       QString& page)
{
    if (isReport(t)) {
        page = QStringLiteral("report");
        return pageFileName(p, parts.value(&t, fileNamePart(t.TblName())), QStringLiteral("rpt"));
    }
    if (isCustomFile(t)) {
        page = QStringLiteral("custom");
        return t.TblName().trimmed();
    }
    page.clear();
    return {};
}

QString withSlash(QString folder)
{
    folder.replace('\\', '/');
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder;
}

// The object's output folder below the destination ("" or "a/b/"); false when it leaves it.
bool relativeFolder(const QString& folder, QString& out)
{
    QString f = folder.trimmed();
    f.replace('\\', '/');
    if (f.isEmpty()) {
        out.clear();
        return true;
    }
    if (f.startsWith('/') || (f.size() > 1 && f[1] == ':'))
        return false;
    const QString clean = QDir::cleanPath(f);
    if (clean == QLatin1String(".")) {
        out.clear();
        return true;
    }
    if (clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")))
        return false;
    out = clean + '/';
    return true;
}

// Whether the site gives the object files (UpdateOutputFiles lists them).
bool hasSiteFiles(const BVPTable& t)
{
    return (t.TblGen() || !t.SavedOutputFileList().isEmpty()) && (isPageObject(t) || isReport(t));
}

// The digest of the object's name, which tells apart the objects whose names make one file name.
QString nameDigest(const BVPTable& t)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(t.TblName().toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The object's file-name part (fileNamePart of its name); one longer than MaxFileNamePart is cut,
// and its end is the start of the digest of the name.
QString cappedFileNamePart(const BVPTable& t)
{
    QString part = fileNamePart(t.TblName());
    if (part.size() > MaxFileNamePart)
        part = part.left(MaxFileNamePart - 9) + '_' + nameDigest(t).left(8);
    return part;
}

// The file-name parts of the objects with files. Two objects whose pages would have one name in
// one folder (letter case aside, as on Windows: "a b" and "a-b", "Müller" and "M_ller") are
// told apart: an object whose name is its file-name part keeps it, then the first in the
// project's order; each other one gets "_" and the start of a digest of its own name, so its
// files keep their names from run to run.
FileNameParts fileNameParts(const BVPProject& p)
{
    FileNameParts parts;
    QSet<QString> taken; // folder, kind and file-name part, in lower case
    struct Later {
        const BVPTable* table;
        QString part;
        QString scope;
    };
    std::vector<Later> later;
    const std::vector<BVPTablePtr>& tables = p.Database()->Tables()->items();
    parts.reserve(qsizetype(tables.size()));
    taken.reserve(qsizetype(tables.size()));
    auto take = [&taken](const QString& key) {
        const qsizetype before = taken.size();
        taken.insert(key);
        return taken.size() > before;
    };
    for (const BVPTablePtr& t : tables) {
        if (!hasSiteFiles(*t))
            continue;
        QString folder;
        relativeFolder(t->TblOutputFolder(), folder);
        const QLatin1String kind = isReport(*t) ? QLatin1String("\nrpt\n") : QLatin1String("\n");
        QString scope = folder.isEmpty() ? QString(kind) : (folder + kind).toLower();
        QString part = cappedFileNamePart(*t);
        if (part == t->TblName() && take(scope + part.toLower()))
            parts.insert(t.get(), part);
        else
            later.push_back({t.get(), std::move(part), std::move(scope)});
    }
    for (const Later& l : later) {
        QString unique = l.part;
        if (!take(l.scope + unique.toLower())) {
            const QString digest = nameDigest(*l.table);
            unique = l.part + '_' + digest.left(4);
            if (!take(l.scope + unique.toLower())) {
                unique = l.part + '_' + digest.left(8);
                for (int n = 2; !take(l.scope + unique.toLower()); ++n)
                    unique = l.part + '_' + digest.left(8) + QString::number(n);
            }
        }
        parts.insert(l.table, unique);
    }
    return parts;
}

// The stored selection "id=n,...": id -> n.
QHash<QString, int> storedSelection(const QString& list)
{
    QHash<QString, int> out;
    for (const brimvale::engine::OutputFileChoice& choice :
         brimvale::engine::ParseOutputFileList(list))
        out.insert(choice.id.trimmed().toLower(), choice.flags);
    return out;
}

void setFile(BVPFile& file, const QString& caption, const QString& outputName,
             const QString& destination, bool headerFooterOption, bool byDefault,
             const QHash<QString, int>& selection)
{
    file.SetCaption(caption);
    file.SetOutputName(outputName);
    file.SetOutputFile(destination + outputName);
    file.SetHeaderFooterOption(headerFooterOption);
    const auto it = selection.constFind(file.Id().toLower());
    const int n = it == selection.constEnd() ? (byDefault ? 1 : 0) : *it;
    file.SetGenerate((n & 1) != 0);
    file.SetNoHeaderFooter(headerFooterOption && (n & 2) != 0);
}

// Rebuilds `files` with the given ids in order, keeping the objects of ids that stay.
void reshape(BVPFiles& files, const QStringList& ids)
{
    bool same = files.Count() == ids.size();
    for (int i = 0; same && i < ids.size(); ++i)
        same = files.Item(i)->Id().compare(ids[i], Qt::CaseInsensitive) == 0;
    if (same)
        return;
    std::vector<BVPFilePtr> old = files.items();
    files.Clear();
    for (const QString& id : ids) {
        BVPFilePtr keep;
        for (const BVPFilePtr& f : old)
            if (f->Id().compare(id, Qt::CaseInsensitive) == 0)
                keep = f;
        if (keep)
            files.append(keep);
        else
            files.Add(id);
    }
}

template <typename Db> QString databaseKind(const Db& db)
{
    const QString p = db.DatabaseVersion();
    const QString t = db.DatabaseType();
    auto has = [&](const char* w) { return p.contains(QLatin1String(w), Qt::CaseInsensitive); };
    auto is = [&](const char* w) { return t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
    if (has("MySQL") || is("MySQL"))
        return QStringLiteral("mysql");
    if (has("PostgreSQL") || is("PostgreSQL"))
        return QStringLiteral("postgresql");
    if (has("JET") || has("ACCESS") || is("ACCESS"))
        return QStringLiteral("access");
    if (has("SQL") && has("MICROSOFT"))
        return QStringLiteral("mssql");
    if (has("Oracle") || is("Oracle"))
        return QStringLiteral("oracle");
    if (has("SQLite") || is("SQLITE"))
        return QStringLiteral("sqlite");
    if (has("ODBC") || is("ODBC"))
        return QStringLiteral("odbc");
    return QStringLiteral("other");
}

// The identifier quotes of the generated SQL: the project's choice, else the connected
// database's, else those of its kind.
template <typename Db>
void identifierQuotes(const BVPProject& p, const Db& db, const QString& kind, QString& start,
                      QString& end)
{
    const QString q = p.SqlQuote();
    auto has = [&](const char* w) { return q.contains(QLatin1String(w), Qt::CaseInsensitive); };
    if (has("Bracket")) {
        start = QStringLiteral("[");
        end = QStringLiteral("]");
    } else if (has("Double")) {
        start = end = QStringLiteral("\"");
    } else if (has("Single")) {
        start = end = QStringLiteral("'");
    } else if (has("Back")) {
        start = end = QStringLiteral("`");
    } else if (has("None")) {
        start.clear();
        end.clear();
    } else if (!db.QuoteStart().isEmpty() || !db.QuoteEnd().isEmpty()) {
        start = db.QuoteStart();
        end = db.QuoteEnd();
    } else if (kind == QLatin1String("access") || kind == QLatin1String("mssql")) {
        start = QStringLiteral("[");
        end = QStringLiteral("]");
    } else if (kind == QLatin1String("mysql")) {
        start = end = QStringLiteral("`");
    } else if (kind == QLatin1String("odbc") || kind == QLatin1String("other")) {
        start.clear();
        end.clear();
    } else {
        start = end = QStringLiteral("\"");
    }
}

// A VBScript string literal of the text: double quotes doubled, line breaks and other control
// characters as ChrW() calls (a literal cannot span lines), "%>" split so the literal cannot
// end the server script block.
QString vbsLiteral(const QString& text)
{
    QStringList parts;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty())
            parts << '"' + literal + '"';
        literal.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '"') {
            literal += QLatin1String("\"\"");
        } else if (c.unicode() < 32 || c.unicode() == 127) {
            flush();
            parts << QStringLiteral("ChrW(%1)").arg(c.unicode());
        } else if (c == '>' && i > 0 && text[i - 1] == '%') {
            flush();
            literal = c;
        } else {
            literal += c;
        }
    }
    flush();
    return parts.isEmpty() ? QStringLiteral("\"\"") : parts.join(QLatin1String(" & "));
}

bool isAbsoluteWindowsPath(const QString& path)
{
    if (path.size() >= 3 && path[0].isLetter() && path[1] == ':' && path[2] == '\\')
        return true;
    return path.startsWith(QLatin1String("\\\\"));
}

// The Access folder relative to the site, as the Database page normalises it: empty or ending
// in its delimiter ("\" for an absolute folder, "/" otherwise).
QString accessFolder(QString folder)
{
    folder = folder.trimmed();
    if (folder.size() >= 2 && ((folder.startsWith('"') && folder.endsWith('"')) ||
                               (folder.startsWith('\'') && folder.endsWith('\''))))
        folder = folder.mid(1, folder.size() - 2);
    const bool absolute = isAbsoluteWindowsPath(folder);
    const QChar delim = absolute ? QChar('\\') : QChar('/');
    QString out;
    for (int i = 0; i < folder.size(); ++i) {
        QChar c = folder[i];
        if (c == '/' || c == '\\') {
            if (absolute && i < 2 && folder.startsWith(QLatin1String("\\\\"))) {
                out += c;
                continue;
            }
            if (out.endsWith(delim) && !(absolute && out == QLatin1String("\\\\")))
                continue;
            c = delim;
        }
        out += c;
    }
    while (out.endsWith(delim) && out.size() > 0)
        out.chop(1);
    return out.isEmpty() ? out : out + delim;
}

// The folder the site's hv_AppRoot() names: the destination with the path from it to the
// application root (the root itself when that path is another drive's).
QString siteRootFolder(const BVPProject& p)
{
    const QString destination = p.DestinationFolder().trimmed();
    QString rel = p.RootRelativePath().trimmed();
    rel.replace('\\', '/');
    if (destination.isEmpty() || isAbsoluteWindowsPath(p.RootRelativePath().trimmed()) ||
        QDir::isAbsolutePath(rel))
        return p.ApplicationRoot();
    return QDir::cleanPath(QDir(destination).filePath(rel.isEmpty() ? QStringLiteral(".") : rel));
}

// A SQLite file as the workbench opens it: relative to the project's folder.
QString workbenchFile(const QString& file, const SiteDatabasePlace& place)
{
    if (isAbsoluteWindowsPath(file) || QDir::isAbsolutePath(file) || place.projectFolder.isEmpty())
        return file;
    return QDir::cleanPath(QDir(place.projectFolder).filePath(file));
}

// The site's expression of a SQLite file: the file the workbench opens, from the application root
// (a Windows path as it stands); without a place, a relative file from the site's folder.
QString siteFileExpression(const QString& file, const SiteDatabasePlace& place)
{
    if (isAbsoluteWindowsPath(file))
        return vbsLiteral(file);
    if (place.projectFolder.isEmpty() || place.applicationRoot.trimmed().isEmpty()) {
        if (QDir::isRelativePath(file))
            return QStringLiteral("hv_ServerMapPath(") + vbsLiteral(file) + ')';
        return vbsLiteral(file);
    }
    QString rel =
        QDir(place.applicationRoot.trimmed()).relativeFilePath(workbenchFile(file, place));
    rel.replace('/', '\\');
    return QStringLiteral("hv_AppRoot() & ") + vbsLiteral(rel);
}

// A SQLite connection string with the options the site adds: the database's foreign keys kept
// (FKSupport), and no empty database made where the file is missing (NoCreat).
QString withSiteSqliteOptions(QString cs)
{
    const QList<brimvale::platform::ConnStrPair> pairs =
        brimvale::platform::ParseConnectionString(cs);
    for (const auto& [key, value] : {std::pair{"FKSupport", "True"}, std::pair{"NoCreat", "1"}}) {
        if (!brimvale::platform::LookupValue(pairs, {key}).trimmed().isEmpty())
            continue;
        while (cs.endsWith(QLatin1Char(' ')))
            cs.chop(1);
        if (!cs.isEmpty() && !cs.endsWith(QLatin1Char(';')))
            cs += QLatin1Char(';');
        cs += QLatin1String(key) + QLatin1Char('=') + QLatin1String(value);
    }
    return cs;
}

bool isSqliteConnection(const QList<brimvale::platform::ConnStrPair>& pairs)
{
    return brimvale::platform::LookupValue(pairs, {"Provider"}).trimmed().isEmpty() &&
           brimvale::platform::LookupValue(pairs, {"Driver"})
               .contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
}

// The site's connection expression of the project's database or of a linked one: both hold
// the same connection values.
template <typename Db> QString connectionExpression(const Db& db, const SiteDatabasePlace& place)
{
    const QString type = db.DatabaseType();
    if (type == QLatin1String("ACCESS")) {
        const QString file = db.PhysicalPath().trimmed();
        const QString name = file.mid(std::max(file.lastIndexOf('/'), file.lastIndexOf('\\')) + 1);
        const bool ace = file.endsWith(QLatin1String(".accdb"), Qt::CaseInsensitive);
        const QString folder = accessFolder(db.DatabasePath());
        // Text pieces become string literals, joined with the site's path functions.
        QStringList parts;
        QString text = QStringLiteral("Provider=") +
                       (ace ? QLatin1String("Microsoft.ACE.OLEDB.12.0")
                            : QLatin1String("Microsoft.Jet.OLEDB.4.0")) +
                       QLatin1String(";Data Source=");
        auto code = [&](const QString& piece) {
            if (!text.isEmpty())
                parts << vbsLiteral(text);
            text.clear();
            parts << piece;
        };
        if (folder.isEmpty())
            code(QStringLiteral("Server.MapPath(") + vbsLiteral(name) + ')');
        else if (folder.startsWith('.'))
            code(QStringLiteral("hv_ServerMapPath(") + vbsLiteral(folder + name) + ')');
        else if (isAbsoluteWindowsPath(folder))
            text += folder + name;
        else {
            code(QStringLiteral("hv_AppRoot()"));
            text += folder + name;
        }
        if (!db.Password().trimmed().isEmpty())
            text += QLatin1String(";Jet OLEDB:Database Password=") + db.Password();
        else if (ace)
            text += QLatin1String(";Persist Security Info=False;");
        if (!text.isEmpty())
            parts << vbsLiteral(text);
        return parts.join(QLatin1String(" & "));
    }
    const QString stored = db.ConnectionString().trimmed();
    if (!stored.isEmpty()) {
        // The file of the SQLite ODBC driver (the demo's "Driver={SQLite3};Database=demo.db")
        // is the one the workbench opens, a relative one beside the project.
        QString cs = db.ConnectionString();
        QList<brimvale::platform::ConnStrPair> pairs =
            brimvale::platform::ParseConnectionString(cs);
        if (isSqliteConnection(pairs)) {
            cs = withSiteSqliteOptions(cs);
            pairs = brimvale::platform::ParseConnectionString(cs);
            for (const brimvale::platform::ConnStrPair& p : pairs) {
                const QString file = p.value.trimmed();
                if (p.key.trimmed().compare(QLatin1String("Database"), Qt::CaseInsensitive) != 0 ||
                    file.isEmpty() || isAbsoluteWindowsPath(file))
                    continue;
                const QString expression = siteFileExpression(file, place);
                if (expression == vbsLiteral(file))
                    break;
                QStringList parts;
                if (p.valueStart > 0)
                    parts << vbsLiteral(cs.left(p.valueStart));
                parts << expression;
                if (p.valueEnd < cs.size())
                    parts << vbsLiteral(cs.mid(p.valueEnd));
                return parts.join(QLatin1String(" & "));
            }
        }
        return vbsLiteral(cs);
    }
    if (type.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0 &&
        !db.PhysicalPath().trimmed().isEmpty()) {
        QString file = db.PhysicalPath().trimmed();
        file.replace('\\', '/');
        const QString name = file.section('/', -1);
        return vbsLiteral(QStringLiteral("Driver={SQLite3 ODBC Driver};Database=")) +
               QStringLiteral(" & ") +
               siteFileExpression(place.projectFolder.isEmpty() ? name : file, place) +
               QStringLiteral(" & ") + vbsLiteral(QStringLiteral(";FKSupport=True;NoCreat=1"));
    }
    return {};
}

} // namespace

QString brimvale::engine::SiteConnectionExpression(const BVPDatabase& db,
                                                   const SiteDatabasePlace& place)
{
    return connectionExpression(db, place);
}

QString brimvale::engine::SiteConnectionExpression(const BVPLinkDatabase& db,
                                                   const SiteDatabasePlace& place)
{
    return connectionExpression(db, place);
}

QString brimvale::engine::SiteDatabaseFile(const BVPDatabase& db, const SiteDatabasePlace& place)
{
    const QList<brimvale::platform::ConnStrPair> pairs =
        brimvale::platform::ParseConnectionString(db.ConnectionString());
    if (!db.ConnectionString().trimmed().isEmpty()) {
        if (!isSqliteConnection(pairs))
            return {};
        const QString file = brimvale::platform::LookupValue(pairs, {"Database"}).trimmed();
        return file.isEmpty() ? file : workbenchFile(file, place);
    }
    if (db.DatabaseType().compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) != 0)
        return {};
    return workbenchFile(db.PhysicalPath().trimmed(), place);
}

QString BVP::InstallFolder() const
{
    if (!m_installFolder.isEmpty())
        return m_installFolder;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString BVP::BaseFolder() const
{
    QString folder = m_baseFolder.isEmpty() ? InstallFolder() : m_baseFolder;
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder;
}

QString BVP::UserFolder() const
{
    if (!m_userFolder.isEmpty())
        return withSlash(m_userFolder);
    QString docs = qEnvironmentVariable("BRIMVALE_DOCUMENTS_FOLDER");
    if (docs.isEmpty())
        docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return withSlash(docs) + QStringLiteral("Brimvale/");
}

bool BVP::UpdateOutputFiles()
{
    BVPProject& p = requireProject("UpdateOutputFiles");
    beginOperation();
    m_aborted = false;
    LoadingScope quiet(*p.state());
    const QString destination = withSlash(p.DestinationFolder().trimmed());

    {
        const QHash<QString, int> selection = storedSelection(p.OutputFileList());
        QStringList ids;
        for (const ProjectFileEntry& e : ProjectFiles)
            ids << QString::fromLatin1(e.id);
        reshape(*p.Files(), ids);
        for (const ProjectFileEntry& e : ProjectFiles) {
            const QString outputName = QString::fromLatin1(e.outputName);
            setFile(*p.Files()->Item(QString::fromLatin1(e.id)), outputName.section('/', -1),
                    outputName, destination, e.headerFooterOption, true, selection);
        }
    }

    QString error;
    const FileNameParts parts = fileNameParts(p);
    for (const BVPTablePtr& t : p.Database()->Tables()->items()) {
        const bool listed = t->TblGen() || !t->SavedOutputFileList().isEmpty();
        QString folder, single;
        const QString singleFile = singlePageFile(p, *t, parts, single);
        if (!listed || (!isPageObject(*t) && singleFile.isEmpty())) {
            t->Files()->Clear();
            continue;
        }
        if (!relativeFolder(t->TblOutputFolder(), folder)) {
            if (error.isEmpty())
                error = QStringLiteral("The output folder \"") + t->TblOutputFolder() +
                        QStringLiteral("\" of ") + t->TblName() +
                        QStringLiteral(" is outside the destination folder.");
            t->Files()->Clear();
            continue;
        }
        const bool hasKey = !keyFields(*t).isEmpty();
        QStringList ids, pages;
        if (!singleFile.isEmpty()) {
            ids << singleFile;
            pages << single;
        } else
            for (const char* page : PageKinds)
                if (wantsPage(*t, page, hasKey)) {
                    ids << pageFileName(p, parts.value(t.get()), QString::fromLatin1(page));
                    pages << QString::fromLatin1(page);
                }
        reshape(*t->Files(), ids);
        const QHash<QString, int> selection = storedSelection(
            t->OutputFileList().isEmpty() ? t->SavedOutputFileList() : t->OutputFileList());
        // A custom file's header and footer follow its "Include common files" alone.
        for (const QString& id : ids)
            setFile(*t->Files()->Item(id), id, folder + id, destination, !isCustomFile(*t),
                    t->TblGen(), selection);
    }
    if (!error.isEmpty())
        return fail(error);
    return true;
}

namespace
{

// A JSON text written straight into UTF-8 (the project data is large: a document tree would
// cost more than the generator's whole run).
class JsonWriter
{
public:
    QByteArray out;

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    JsonWriter& key(const char* name)
    {
        item();
        out += '"';
        out += name;
        out += "\":";
        m_afterKey = true;
        return *this;
    }
    JsonWriter& key(const QString& name)
    {
        item();
        string(name);
        out += ':';
        m_afterKey = true;
        return *this;
    }
    void value(const QString& text)
    {
        item();
        string(text);
    }
    void value(bool b)
    {
        item();
        out += b ? "true" : "false";
    }
    void value(qint64 n)
    {
        item();
        out += QByteArray::number(n);
    }
    void value(double d)
    {
        item();
        out += std::isfinite(d) ? QByteArray::number(d, 'g', 17) : QByteArray("null");
    }
    void value(int n) { value(qint64(n)); }
    void null()
    {
        item();
        out += "null";
    }
    void value(const char* text) { value(QString::fromUtf8(text)); }
    void value(const QStringList& list)
    {
        beginArray();
        for (const QString& s : list)
            value(s);
        endArray();
    }

private:
    void open(char c)
    {
        item();
        out += c;
        m_first.push_back(true);
    }
    void close(char c)
    {
        out += c;
        m_first.pop_back();
    }
    void item()
    {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (!m_first.empty()) {
            if (!m_first.back())
                out += ',';
            m_first.back() = false;
        }
    }
    void string(const QString& text)
    {
        // Most texts are plain ASCII: copied in one step.
        const char16_t* u16 = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype n = text.size();
        bool plain = true;
        for (qsizetype i = 0; i < n && plain; ++i)
            plain = u16[i] >= 0x20 && u16[i] < 0x80 && u16[i] != '"' && u16[i] != '\\';
        if (plain) {
            const qsizetype at = out.size();
            out.resize(at + n + 2);
            char* d = out.data() + at;
            *d++ = '"';
            for (qsizetype i = 0; i < n; ++i)
                *d++ = char(u16[i]);
            *d = '"';
            return;
        }
        static const char hex[] = "0123456789abcdef";
        out += '"';
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == '"' || u == '\\') {
                out += '\\';
                out += char(u);
            } else if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 15];
            } else if (u < 0x80) {
                out += char(u);
            } else {
                // Code units beyond ASCII are escaped too: lone surrogates stay intact.
                out += "\\u";
                out += hex[(u >> 12) & 15];
                out += hex[(u >> 8) & 15];
                out += hex[(u >> 4) & 15];
                out += hex[u & 15];
            }
        }
        out += '"';
    }

    std::vector<bool> m_first;
    bool m_afterKey = false;
};

// The developer's settings of an object that differ from their defaults, as one JSON object;
// the values read from the database and the settings in `given` have keys of their own.
void writeSettings(JsonWriter& json, const BVPObject& o,
                   std::initializer_list<std::string_view> given = {})
{
    json.beginObject();
    const PropertySet& props = o.properties();
    props.forEachStored([&](int i) {
        const PropertyDef& def = props.table().at(i);
        if (def.kind == PropKind::Schema)
            return;
        for (const std::string_view name : given)
            if (name == def.name)
                return;
        json.key(def.name);
        switch (def.type) {
        case PropType::Text:
            json.value(props.text(i));
            break;
        case PropType::Integer:
            json.value(props.integer(i));
            break;
        case PropType::Boolean:
            json.value(props.boolean(i));
            break;
        case PropType::Float:
            json.value(props.real(i));
            break;
        }
    });
    json.endObject();
}

void writeVariantValue(JsonWriter& json, const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        json.value(v.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        json.value(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        json.value(v.toDouble());
        break;
    default:
        json.value(variantToText(v));
        break;
    }
}

// An extension's settings: "project" {name: value}, "tables" {table: {name: value}} and
// "fields" {table: {field: {name: value}}}, in the order they were stored.
void writeExtensionSettings(JsonWriter& json, const BVPExtension& e)
{
    using Scope = BVPExtension::Scope;
    json.key("project").beginObject();
    for (const BVPExtension::Setting& s : e.settings())
        if (s.scope == Scope::Project) {
            json.key(s.name);
            writeVariantValue(json, s.value);
        }
    json.endObject();
    // Tables and fields in the order they first appear.
    QStringList tables;
    std::vector<std::pair<QString, QStringList>> fields;
    for (const BVPExtension::Setting& s : e.settings()) {
        if (s.scope == Scope::Table && !tables.contains(s.table))
            tables << s.table;
        if (s.scope == Scope::Field) {
            auto it = std::find_if(fields.begin(), fields.end(),
                                   [&](const auto& entry) { return entry.first == s.table; });
            if (it == fields.end())
                fields.push_back({s.table, {s.field}});
            else if (!it->second.contains(s.field))
                it->second << s.field;
        }
    }
    json.key("tables").beginObject();
    for (const QString& table : tables) {
        json.key(table).beginObject();
        for (const BVPExtension::Setting& s : e.settings())
            if (s.scope == Scope::Table && s.table == table) {
                json.key(s.name);
                writeVariantValue(json, s.value);
            }
        json.endObject();
    }
    json.endObject();
    json.key("fields").beginObject();
    for (const auto& [table, names] : fields) {
        json.key(table).beginObject();
        for (const QString& field : names) {
            json.key(field).beginObject();
            for (const BVPExtension::Setting& s : e.settings())
                if (s.scope == Scope::Field && s.table == table && s.field == field) {
                    json.key(s.name);
                    writeVariantValue(json, s.value);
                }
            json.endObject();
        }
        json.endObject();
    }
    json.endObject();
}

// The values an ENUM, SET or enum type allows, which are the field's options (a SET takes
// several); nothing for another type.
void writeEnumValues(JsonWriter& json, const BVPField& f)
{
    const QString values = f.FldEnumValues();
    if (values.isEmpty())
        return;
    json.key("enumValues").value(brimvale::platform::ParseCommaText(values));
    if (f.FldTypeName().startsWith(QLatin1String("set("), Qt::CaseInsensitive))
        json.key("enumMultiple").value(true);
}

// What the registration, password and login-limit pages read of the user table: the profile
// field and the user table's fields. Written only when one of those pages is on, so the data of
// a project without them stays as it was.
void writeAccountData(JsonWriter& json, const BVPProject& p, const BVPDatabase& db)
{
    const bool account = p.RegisterPage() || p.ChangePasswordPage() || p.PasswordRecoveryPage() ||
                         p.CheckLoginRetry() || p.LoginPageCaptcha();
    if (!account)
        return;
    json.key("profileField").value(db.ProfileField());
    json.key("userFields").beginArray();
    if (const BVPTablePtr t = db.Tables()->Find(p.SecurityTable())) {
        for (const BVPFieldPtr& f : t->Fields()->items()) {
            json.beginObject();
            json.key("name").value(f->FldName());
            json.key("caption").value(f->FldCaption().isEmpty() ? f->FldName() : f->FldCaption());
            json.key("adoType").value(f->FldType());
            json.key("size").value(f->FldSize());
            writeEnumValues(json, *f);
            json.key("autoIncrement").value(f->FldAutoIncrement());
            // (a column the database fills is never offered for registration)
            json.key("notUpdatable").value(databaseFills(*t, *f));
            json.key("notNull").value(f->FldNotNull());
            json.key("hasDefault").value(filledByDefault(*f));
            json.key("required").value(f->FldRequired());
            json.key("register").value(f->FldRegister());
            json.key("editTag").value(f->FldEditTag());
            json.key("checkPwdStrength").value(f->FldCheckPwdStrength());
            json.key("genPwd").value(f->FldGenPwd());
            json.key("pageNo").value(f->FldPageNo());
            json.endObject();
        }
    }
    json.endArray();
    json.key("userMultiPage").beginObject();
    if (const BVPTablePtr t = db.Tables()->Find(p.SecurityTable())) {
        json.key("type").value(t->TblMultiPageType());
        json.key("labels").value(t->TblMultiPageLabels());
    }
    json.endObject();
}

// The object a report reads its records from: its name and kind, a custom view's SQL and the
// object's own filter (a report has none of its own).
void writeReportSource(JsonWriter& json, const BVPDatabase& db, const BVPTable& report)
{
    const BVPTablePtr source = db.Tables()->Find(report.TblSrcTable());
    json.key("source").beginObject();
    json.key("name").value(source ? source->TblName() : report.TblSrcTable());
    json.key("found").value(source != nullptr && !isCustomFile(*source) && !isReport(*source));
    json.key("kind").value(source ? source->TblType().toUpper() : QString());
    json.key("sql").value(
        source && source->TblType().compare(QLatin1String("CUSTOMVIEW"), Qt::CaseInsensitive) == 0
            ? source->TblCustomSQL()
            : QString());
    json.key("filter").value(source ? source->TblFilter() : QString());
    json.endObject();
}

void writeFile(JsonWriter& json, const BVPFile& f, const QString& page, bool generate)
{
    json.beginObject();
    json.key("id").value(f.Id());
    json.key("page").value(page);
    json.key("caption").value(f.Caption());
    json.key("outputName").value(f.OutputName());
    json.key("outputFile").value(f.OutputFile());
    json.key("generate").value(generate);
    json.key("noHeaderFooter").value(f.NoHeaderFooter());
    json.endObject();
}

// The site's languages: the project's choice, the language files it names with their phrases
// and locales, and the developer's phrases of tables, fields, the project and menu items.
void writeLanguages(JsonWriter& json, const BVPProject& p, const QString& baseFolder)
{
    json.key("languages").beginObject();
    json.key("multiLanguage").value(p.MultiLanguage());
    json.key("defaultLanguage").value(p.DefaultLanguage());
    json.key("files").beginArray();
    for (const SiteLanguage& l :
         ReadSiteLanguages(baseFolder, brimvale::platform::ParseCommaText(p.LanguageFiles()))) {
        json.beginObject();
        json.key("file").value(l.file);
        json.key("id").value(l.id);
        json.key("name").value(l.name);
        json.key("desc").value(l.desc);
        json.key("phrases").beginObject();
        for (const SitePhrase& ph : l.phrases)
            json.key(ph.id).value(ph.value);
        json.endObject();
        json.key("clientPhrases").beginArray();
        for (const SitePhrase& ph : l.phrases)
            if (ph.client)
                json.value(ph.id);
        json.endArray();
        json.key("locale").beginObject();
        for (const auto& [name, value] : l.locale) {
            json.key(name);
            if (value.isNull())
                json.null();
            else
                writeVariantValue(json, value);
        }
        json.endObject();
        json.endObject();
    }
    json.endArray();
    json.key("phrases").beginArray();
    for (const auto& [key, text] : p.Language()->phrases()) {
        json.beginObject();
        json.key("kind").value(BVPLanguage::KindName(BVPLanguage::Kind(std::get<0>(key))));
        json.key("lang").value(std::get<2>(key));
        json.key("owner").value(std::get<3>(key));
        json.key("field").value(std::get<4>(key));
        json.key("id").value(std::get<1>(key));
        json.key("text").value(text);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// The custom view and edit tags of the base folder: their code and the defaults of their
// settings, for the fields that use them.
void writeCustomTags(JsonWriter& json, const QString& baseFolder)
{
    json.key("customTags").beginObject();
    for (const char* kind : {"view", "edit"}) {
        json.key(kind).beginArray();
        for (const CustomTagDefinition& tag :
             ReadCustomTags(baseFolder + QStringLiteral("custom") + QLatin1String(kind) +
                            QStringLiteral("tags/"))) {
            json.beginObject();
            json.key("id").value(tag.id);
            json.key("name").value(tag.name);
            json.key("code").value(tag.code);
            json.key("settings").beginArray();
            for (const CustomTagSetting& s : tag.settings) {
                json.beginObject();
                json.key("name").value(s.name);
                json.key("type").value(s.type);
                if (s.hasDefault)
                    json.key("default").value(s.defaultValue);
                json.endObject();
            }
            json.endArray();
            json.endObject();
        }
        json.endArray();
    }
    json.endObject();
}

} // namespace

QByteArray BVP::GenerationData() const
{
    const BVPProject& p = requireProject("GenerationData");
    const BVPDatabase& db = *p.Database();
    const FileNameParts parts = fileNameParts(p);
    const QString genAll = variantToText(p.Setting(QStringLiteral("GenAll"))).trimmed().toLower();
    const bool all = genAll == QLatin1String("true") || genAll == QLatin1String("-1") ||
                     genAll == QLatin1String("1") || genAll == QLatin1String("yes");

    JsonWriter json;
    json.out.reserve(1 << 20);
    json.beginObject();
    json.key("format").value(1);

    json.key("project").beginObject();
    json.key("name").value(p.ProjectName());
    json.key("htmlTitle").value(p.HtmlTitle());
    json.key("charset").value(p.Charset());
    json.key("startPage").value(p.StartPage());
    json.key("lowercaseFileNames").value(p.LowercaseFileNames());
    json.key("settings");
    writeSettings(json, p);
    json.key("namedSettings").beginObject();
    for (const auto& [name, value] : p.settings())
        json.key(name).value(variantToText(value));
    json.endObject();
    json.endObject();

    const QString templateFile = p.TemplateFile().trimmed();
    json.key("paths").beginObject();
    json.key("templateFile").value(templateFile);
    json.key("templateCache").value(TemplateCacheFolder(UserFolder(), templateFile));
    json.key("destination").value(withSlash(p.DestinationFolder().trimmed()));
    json.key("applicationRoot").value(withSlash(p.ApplicationRoot().trimmed()));
    json.key("rootRelativePath").value(p.RootRelativePath());
    // The folders the pages write into, relative to the application root whatever the
    // destination, as the folder step creates them.
    json.key("uploadFolder").value(SiteFolderBelowRoot(p.UploadFolder()));
    json.key("auditTrailFolder").value(SiteFolderBelowRoot(p.AuditTrailFolder()));
    // "Clear project folder first": the generator removes what its run did not write once the
    // run's pages are in place, but for what the project keeps.
    const QString clear = variantToText(p.Setting(QStringLiteral("ClearFolder"))).trimmed();
    json.key("clearDestination").value(clear == QLatin1String("1"));
    json.key("keep").value(ProjectKeptPaths(p));
    json.endObject();

    const QString kind = databaseKind(db);
    QString quoteStart, quoteEnd;
    identifierQuotes(p, db, kind, quoteStart, quoteEnd);
    json.key("database").beginObject();
    json.key("type").value(db.DatabaseType());
    json.key("kind").value(kind);
    json.key("version").value(db.DatabaseVersion());
    json.key("quoteStart").value(quoteStart);
    json.key("quoteEnd").value(quoteEnd);
    json.key("schema").value(db.Schema());
    const SiteDatabasePlace place{projectFolder(), siteRootFolder(p)};
    json.key("connectionString").value(SiteConnectionExpression(db, place));
    // (the console names the file a SQLite site opens)
    json.key("databaseFile").value(SiteDatabaseFile(db, place));
    json.key("maxFileSize").value(qint64(db.MaxFileSize()));
    json.endObject();

    // The linked databases, each opened by the pages of its linked tables.
    json.key("linkDatabases").beginArray();
    for (const BVPLinkDatabasePtr& link : p.LinkDatabases()->items()) {
        const QString linkKind = databaseKind(*link);
        QString linkStart, linkEnd;
        identifierQuotes(p, *link, linkKind, linkStart, linkEnd);
        json.beginObject();
        json.key("id").value(link->Id());
        json.key("name").value(link->DatabaseName());
        json.key("varName").value(link->VarName());
        json.key("type").value(link->DatabaseType());
        json.key("kind").value(linkKind);
        json.key("version").value(link->DatabaseVersion());
        json.key("quoteStart").value(linkStart);
        json.key("quoteEnd").value(linkEnd);
        json.key("schema").value(link->Schema());
        json.key("connectionString").value(SiteConnectionExpression(*link, place));
        // Every linked table of it, generated or not: a lookup into one reads it here.
        json.key("tables").beginArray();
        for (const BVPTablePtr& t : db.Tables()->items()) {
            if (t->TblType().compare(QLatin1String("LINKTABLE"), Qt::CaseInsensitive) != 0 ||
                t->TblLinkDatabase() != link->Id())
                continue;
            json.beginObject();
            json.key("name").value(t->TblName());
            json.key("sourceTable").value(t->TblSrcTable());
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();

    // What the login page and the pages' permission checks read besides the project settings.
    json.key("security").beginObject();
    json.key("projectId").value(p.ProjectId());
    json.key("userLevelField").value(db.UserLevelField());
    json.key("userLevels").value(db.UserLevels());
    json.key("dynamicUserLevel").value(db.DynamicUserLevel());
    json.key("userLevelTable").value(db.UserLevelTable());
    json.key("userLevelIdField").value(db.UserLevelIdField());
    json.key("userLevelNameField").value(db.UserLevelNameField());
    json.key("permissionTable").value(db.PermissionTable());
    json.key("permissionTableNameField").value(db.PermissionTableNameField());
    json.key("permissionUserLevelField").value(db.PermissionUserLevelField());
    json.key("permissionField").value(db.PermissionField());
    // The user table's owner fields: the records of a table with an owner field are the user's
    // (or their child users') only.
    json.key("userIdField").value(db.UserIdField());
    json.key("parentUserIdField").value(db.ParentUserIdField());
    writeAccountData(json, p, db);
    json.endObject();

    json.key("files").beginArray();
    for (const BVPFilePtr& f : p.Files()->items())
        writeFile(json, *f, QString(), all || f->Generate());
    json.endArray();

    // The master/detail relationships in their order, each with its field pairs.
    json.key("relationships").beginArray();
    {
        std::vector<BVPRelationshipPtr> rels = p.relationships();
        std::stable_sort(rels.begin(), rels.end(),
                         [](const BVPRelationshipPtr& a, const BVPRelationshipPtr& b) {
                             return a->Seq() < b->Seq();
                         });
        for (const BVPRelationshipPtr& r : rels) {
            json.beginObject();
            json.key("master").value(r->MasterTable());
            json.key("detail").value(r->DetailTable());
            json.key("masterFields").beginArray();
            for (const auto& pair : r->fieldPairs())
                json.value(pair.first);
            json.endArray();
            json.key("detailFields").beginArray();
            for (const auto& pair : r->fieldPairs())
                json.value(pair.second);
            json.endArray();
            json.endObject();
        }
    }
    json.endArray();

    // Each object on a line of its own, its fields last: the generator reads an object's fields
    // only when it writes its pages (a JSON text holds no line break inside a string).
    json.key("objects").beginArray();
    for (const BVPTablePtr& t : db.Tables()->items()) {
        const BVPFiles& files = *t->Files();
        bool any = false;
        for (const BVPFilePtr& f : files.items())
            any = any || f->Generate() || (all && t->TblGen());
        if (!any)
            continue;
        const QStringList keys = keyFields(*t);
        json.out += '\n';
        json.beginObject();
        json.key("name").value(t->TblName());
        json.key("kind").value(t->TblType().toUpper());
        json.key("customType").value(t->TblCustomType());
        json.key("caption").value(t->TblCaption().isEmpty() ? t->TblName() : t->TblCaption());
        QString folder;
        relativeFolder(t->TblOutputFolder(), folder);
        json.key("outputFolder").value(folder);
        json.key("keyFields").value(keys);
        json.key("sql").value(
            t->TblType().compare(QLatin1String("CUSTOMVIEW"), Qt::CaseInsensitive) == 0
                ? t->TblCustomSQL()
                : QString());
        // The owner field, the rights every user keeps on others' records, and whether the
        // object is on the site's permission setup page.
        json.key("userIdField").value(t->TblUserIDFld());
        json.key("allowViewAll").value(t->TblAllowViewAll());
        json.key("userLevelPriv").value(t->TblUserLevelPriv());
        json.key("pages").beginObject();
        QHash<QString, QString> pageOfFile;
        QString single;
        const QString singleFile = singlePageFile(p, *t, parts, single);
        if (!singleFile.isEmpty()) {
            json.key(single).value(true);
            pageOfFile.insert(singleFile.toLower(), single);
        }
        for (const char* page : PageKinds) {
            if (!singleFile.isEmpty())
                break;
            const bool wanted = wantsPage(*t, page, !keys.isEmpty());
            json.key(page).value(wanted);
            if (wanted)
                pageOfFile.insert(
                    pageFileName(p, parts.value(t.get()), QString::fromLatin1(page)).toLower(),
                    QString::fromLatin1(page));
        }
        json.endObject();
        if (isReport(*t))
            writeReportSource(json, db, *t);
        json.key("settings");
        writeSettings(json, *t);
        json.key("files").beginArray();
        for (const BVPFilePtr& f : files.items())
            writeFile(json, *f, pageOfFile.value(f->Id().toLower()),
                      f->Generate() || (all && t->TblGen()));
        json.endArray();
        json.key("fields").beginArray();
        // The fields in the developer's order (FldOrder, 1-based; the stored position on a tie).
        std::vector<BVPFieldPtr> ordered = t->Fields()->items();
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const BVPFieldPtr& a, const BVPFieldPtr& b) {
                             return a->FldOrder() < b->FldOrder();
                         });
        for (const BVPFieldPtr& f : ordered) {
            json.beginObject();
            json.key("name").value(f->FldName());
            json.key("caption").value(f->FldCaption().isEmpty() ? f->FldName() : f->FldCaption());
            json.key("adoType").value(f->FldType());
            json.key("size").value(f->FldSize());
            writeEnumValues(json, *f);
            // An exact number's digits, which the write routine checks against the column.
            if (const int type = f->FldType();
                (type == 14 || type == 131 || type == 139) && f->FldPrecision() > 0) {
                json.key("precision").value(f->FldPrecision());
                json.key("scale").value(f->FldScale());
            }
            // Flags that are off are left out (the data of a large project stays small).
            auto flag = [&](const char* name, bool on) {
                if (on)
                    json.key(name).value(true);
            };
            flag("primaryKey", keys.contains(f->FldName(), Qt::CaseInsensitive));
            flag("autoIncrement", f->FldAutoIncrement());
            // A table's lone INTEGER PRIMARY KEY on SQLite (its rowid), which SQLite numbers
            // where a record leaves it out: the form may leave it empty.
            flag("rowidKey",
                 !f->FldAutoIncrement() && kind == QLatin1String("sqlite") &&
                     t->TblType().compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 &&
                     keys.size() == 1 &&
                     keys.first().compare(f->FldName(), Qt::CaseInsensitive) == 0 &&
                     f->FldTypeName().trimmed().compare(QLatin1String("INTEGER"),
                                                        Qt::CaseInsensitive) == 0);
            flag("notUpdatable", databaseFills(*t, *f));
            flag("notNull", f->FldNotNull());
            flag("hasDefault", filledByDefault(*f));
            // A text column whose declared type also names bytes (SQLite's "BLOB SUB_TYPE
            // TEXT"): its driver hands it over as bytes, so the pages read it as text.
            flag("textInBytes",
                 isTextAdoType(int(f->FldType())) &&
                     (f->FldTypeName().contains(QLatin1String("BLOB"), Qt::CaseInsensitive) ||
                      f->FldTypeName().contains(QLatin1String("BINARY"), Qt::CaseInsensitive)));
            flag("list", f->FldList());
            flag("view", f->FldView());
            flag("add", f->FldAdd());
            flag("edit", f->FldEdit());
            flag("search", f->FldSearch());
            // The order is the array's own; a field without settings of its own has none here.
            const qsizetype before = json.out.size();
            json.key("settings");
            writeSettings(
                json, *f,
                {"FldCaption", "FldList", "FldView", "FldAdd", "FldEdit", "FldSearch", "FldOrder"});
            if (json.out.endsWith(",\"settings\":{}"))
                json.out.truncate(before);
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.out += '\n';
    json.endArray();

    // The enabled extensions with their settings by scope, for the generator to honour.
    json.key("extensions").beginArray();
    for (const BVPExtensionPtr& e : p.Extensions()->items()) {
        if (!e->Enabled())
            continue;
        json.beginObject();
        json.key("name").value(e->Name());
        json.key("file").value(e->File());
        json.key("manifestFile").value(e->ManifestFile());
        writeExtensionSettings(json, *e);
        json.endObject();
    }
    json.endArray();

    // The site's menu as the project holds it; an item for a table (no link of its own, not
    // imported) names the table's list page in "page", empty when the table has none.
    json.key("menu").beginArray();
    for (const BVPMenuPtr& m : p.Menus()->items()) {
        json.beginObject();
        json.key("id").value(m->Id());
        json.key("parentId").value(m->ParentId());
        json.key("text").value(m->Text());
        json.key("url").value(m->Url());
        json.key("customUrl").value(m->CustomUrl());
        json.key("source").value(m->Source());
        json.key("group").value(m->Group());
        json.key("show").value(m->Show());
        json.key("displayOrder").value(m->DisplayOrder());
        json.key("iconClass").value(m->IconClass());
        QString page;
        qint64 anonymous = m->Anonymous();
        if (!m->CustomUrl() && m->Source().isEmpty()) {
            const BVPTablePtr t = db.Tables()->Find(m->Url());
            // A table's item is open to the anonymous user as far as the table's list is.
            anonymous = t ? t->TblAnonymousPermission() & 8 : 0;
            QString folder;
            QString single;
            const QString singleFile = t ? singlePageFile(p, *t, parts, single) : QString();
            if (t && t->TblGen() && (isPageObject(*t) || !singleFile.isEmpty()) &&
                relativeFolder(t->TblOutputFolder(), folder))
                page = folder + (singleFile.isEmpty()
                                     ? pageFileName(p, parts.value(t.get()), QStringLiteral("list"))
                                     : singleFile);
        }
        json.key("anonymous").value(anonymous);
        json.key("page").value(page);
        json.endObject();
    }
    json.endArray();

    // The developer's event and template code, for the generator to place in the pages.
    json.key("codes").beginArray();
    for (const BVPCodePtr& c : p.codes()) {
        json.beginObject();
        json.key("scriptType").value(c->ScriptType());
        json.key("codeType").value(c->CodeType());
        json.key("name").value(c->Name());
        json.key("id").value(c->Id());
        json.key("table").value(c->TableName());
        json.key("field").value(c->FieldName());
        json.key("code").value(c->Code());
        json.endObject();
    }
    json.endArray();
    writeLanguages(json, p, BaseFolder());
    writeCustomTags(json, BaseFolder());
    json.endObject();
    return json.out;
}

namespace
{

// Whether a process of that id runs (one of another user counts).
bool processRuns(qint64 pid)
{
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

// Removes the script folders that workbenches no longer running left behind (one stopped during
// a generation cannot remove its own); each folder's name holds the process id of its workbench.
void removeLeftScriptFolders()
{
    static const QRegularExpression name(QStringLiteral("^brimvale-gen-(\\d+)-[A-Za-z0-9]{6}$"));
    const QDir temp(QDir::tempPath());
    for (const QFileInfo& entry : temp.entryInfoList({QStringLiteral("brimvale-gen-*")},
                                                     QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = name.match(entry.fileName());
        if (!m.hasMatch() || entry.isSymLink())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid > 0 && pid != QCoreApplication::applicationPid() && !processRuns(pid))
            QDir(entry.filePath()).removeRecursively();
    }
}

} // namespace

void BVP::RemoveScript()
{
    m_scriptFolder.reset();
}

QString BVP::CreateScript()
{
    requireProject("CreateScript");
    beginOperation();
    BVPProject& p = *m_project;
    if (p.DestinationFolder().trimmed().isEmpty()) {
        fail(QStringLiteral("The destination folder is not set."));
        return {};
    }
    const QString module = GeneratorModuleFile(InstallFolder());
    if (!QFileInfo(module).isFile()) {
        fail(module + QStringLiteral(" not found."));
        return {};
    }

    m_scriptFolder.reset();
    removeLeftScriptFolders();
    auto folder = std::make_unique<QTemporaryDir>(
        QDir::tempPath() + QStringLiteral("/brimvale-gen-") +
        QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
    if (!folder->isValid()) {
        fail(QStringLiteral("Failed to create a folder for the generation script: ") +
             folder->errorString());
        return {};
    }
    const QString dataFile = folder->filePath(QStringLiteral("project.json"));
    const QString scriptFile = folder->filePath(QStringLiteral("generate.js"));

    // The two paths enter the script as JSON string literals, so no path can change its code.
    auto literal = [](const QString& s) {
        QByteArray json = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
        return json.mid(1, json.size() - 2);
    };
    const QByteArray script = "// Generation script of the project \"" +
                              p.ProjectName().toUtf8().replace('\n', ' ').replace('\r', ' ') +
                              "\": runs the site generator on the data beside it.\n"
                              "'use strict';\n"
                              "require(" +
                              literal(module) + ").run(" + literal(dataFile) + ");\n";

    // The folder is new and private: nothing reads the two files before node does, so they are
    // written straight (no temporary name, no flush to disk).
    auto write = [this](const QString& file, const QByteArray& data) {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            out.write(data) != data.size() || !out.flush()) {
            fail(QStringLiteral("Failed to write ") + file + QStringLiteral(": ") +
                 out.errorString());
            return false;
        }
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    };
    if (!write(dataFile, GenerationData()) || !write(scriptFile, script))
        return {};
    m_scriptFolder = std::move(folder);
    if (ProgressSink* sink = p.Progress())
        sink->AddProgressLine(QStringLiteral("Generation script: ") + scriptFile, false);
    return scriptFile;
}
