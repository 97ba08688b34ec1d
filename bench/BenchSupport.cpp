/*
 * Makes the inputs the benchmarks work on and measures memory around a piece of work. A SQLite
 * file with varied tables is written first, then a project is connected to that file and saved;
 * what benchmarks make once sits in a keyed map until it is released explicitly. Table and column
 * definitions come from arithmetic on their numbers, so two runs at the same sizes get the same
 * schema. A database that cannot be opened, a table that cannot be created or a project that
 * cannot be connected or saved ends the process through qFatal, while the node script writer
 * returns an empty path.
 */
#include "BenchSupport.h"

#include "engine/BVP.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <fstream>
#include <vector>

namespace brimvale::bench
{

const char* const OdbcDriverLibrary = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

void ScaleArgs(benchmark::internal::Benchmark* b)
{
    for (const int n : ScaleSizes())
        b->Arg(n);
}

void ScaleArgsDynamic(benchmark::internal::Benchmark* b)
{
    for (const int n : ScaleSizes())
        b->Args({n, 0})->Args({n, 1});
}

QApplication& Application()
{
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication, so either case ends the process here.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        qFatal("the benchmarks need the application object main() makes");
    return *app;
}

namespace
{
std::map<std::string, std::shared_ptr<void>>& Fixtures()
{
    // Made on first use, so it does not depend on the order in which static objects start. A
    // shared_ptr<void> made from a shared_ptr<T> keeps T's deleter, which lets one map own
    // unrelated types.
    static std::map<std::string, std::shared_ptr<void>> fixtures;
    return fixtures;
}
} // namespace

std::shared_ptr<void>& FixtureSlot(const std::string& key)
{
    // An unknown key gets an empty slot, which Fixture() takes as the sign to make the object.
    // References into a std::map stay valid when other keys are added, so making one fixture may
    // ask for another while this slot is held.
    return Fixtures()[key];
}

void ReleaseFixtures()
{
    // Later fixtures may use earlier ones: release in the reverse order of the keys' creation
    // is not known here, so clear each slot before the map goes.
    for (auto& [key, fixture] : Fixtures())
        fixture.reset();
    // Drops the emptied slots too; a fixture asked for after this is made anew.
    Fixtures().clear();
}

namespace
{

// One column of a real-looking table: its definition, from the table and column numbers.
QString ColumnDefinition(int table, int column)
{
    // The marker in a type selects the rule for its numbers below: %1 gives a length of 10 to 249,
    // %2 a precision of 8 to 17, %3 a length of 1 to 12.
    static const char* const types[] = {"VARCHAR(%1)",   "INTEGER",   "TEXT",     "NUMERIC(%2,2)",
                                        "DATE",          "DATETIME",  "BOOLEAN",  "NVARCHAR(%1)",
                                        "REAL",          "BLOB",      "CHAR(%3)", "SMALLINT",
                                        "DECIMAL(%2,4)", "TIMESTAMP", "BIGINT",   "VARCHAR(%1)",
                                        "DOUBLE",        "MEMO",      "TINYINT",  "CLOB"};
    constexpr int typeCount = int(std::size(types));
    // 7 and the 20 types share no factor, so 20 columns in a row get 20 different entries, and the
    // table number shifts where they start. Table 2, column 3: (21 + 6) % 20 = 7, NVARCHAR, with
    // length 10 + (39 + 2) % 240 = 51.
    const int pick = (column * 7 + table * 3) % typeCount;
    QString type = QString::fromLatin1(types[pick]);
    if (type.contains(QLatin1String("%1")))
        type = type.arg(10 + (column * 13 + table) % 240);
    else if (type.contains(QLatin1String("%2")))
        type = type.arg(8 + (column + table) % 10);
    else if (type.contains(QLatin1String("%3")))
        type = type.arg(1 + (table + column) % 12);
    // Tables 97 apart share these names. The type goes in last, its own marker already filled.
    // Table 2, column 3 ends as "col_3_2 NVARCHAR(51) NOT NULL DEFAULT 1", since (3 + 2) % 9 is 5.
    QString def = QStringLiteral("col_%1_%2 %3").arg(column).arg(table % 97).arg(type);
    switch ((column + table) % 9) {
    case 0:
        def += QStringLiteral(" NOT NULL");
        break;
    case 3:
        def += type.startsWith(QLatin1String("VARCHAR")) || type.startsWith(QLatin1String("TEXT"))
                   ? QStringLiteral(" DEFAULT 'none'")
                   : QStringLiteral(" DEFAULT 0");
        break;
    case 5:
        def += QStringLiteral(" NOT NULL DEFAULT 1");
        break;
    default:
        break;
    }
    return def;
}

} // namespace

void MakeRealDatabase(const QString& path, int tables, int changed)
{
    // Tables left from an earlier run would make CREATE TABLE fail on the same names.
    QFile::remove(path);
    const QString name = QStringLiteral("bench-make-real");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot make %s: %s", qPrintable(path), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // Journal and disk syncs only cost time for a file that is made anew on each call. Both
        // settings have to come before the transaction, as SQLite does not change them inside one.
        q.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        db.transaction();
        // The distance between changed tables. With 1000 tables and 10 changed it is 100, so
        // tables 1, 101, ... 901 get the extra column; 0 means none do.
        const int every = changed > 0 ? std::max(1, tables / changed) : 0;
        for (int t = 0; t < tables; ++t) {
            QString sql = QStringLiteral("CREATE TABLE %1_%2 (")
                              .arg(QLatin1String(t % 3 == 0   ? "orders"
                                                 : t % 3 == 1 ? "Customer"
                                                              : "stock_item"))
                              .arg(t);
            const int keyKind = t % 7;
            // 0-3: an INTEGER PRIMARY KEY (a rowid alias); 4: a text key; 5: a composite key;
            // 6: a table without rowid.
            if (keyKind <= 3)
                sql += QStringLiteral("id INTEGER PRIMARY KEY");
            else if (keyKind == 4)
                sql += QStringLiteral("code VARCHAR(20) NOT NULL PRIMARY KEY");
            else
                sql += QStringLiteral("id INTEGER NOT NULL");
            // Starts at 1 because the key column above counts as column 0, which makes
            // RealColumnCount columns in all.
            for (int c = 1; c < RealColumnCount; ++c)
                sql += QStringLiteral(", ") + ColumnDefinition(t, c);
            // (Not the tables the views read: a changed view would count as one more.)
            if (every > 1 && t % every == 1 && t / every < changed)
                sql += QStringLiteral(", added_later VARCHAR(40)");
            // SQLite wants table constraints after the last column, so this follows added_later.
            // The second key column is column 1 as ColumnDefinition names it (col_1_5 in table 5);
            // the two must change together.
            if (keyKind == 5)
                sql += QStringLiteral(", PRIMARY KEY (id, col_1_%1)").arg(t % 97);
            if (keyKind == 6)
                sql += QStringLiteral(", PRIMARY KEY (id)) WITHOUT ROWID");
            else
                sql += QLatin1Char(')');
            if (!q.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
        // Has to agree with RealViewCount: 1000 tables give views on 0, 50, ... 950, which is 20,
        // and (1000 - 2) / 50 + 1 is 20 as well. The table name repeats the expression used for
        // CREATE TABLE.
        for (int t = 0; t + 1 < tables; t += 50) {
            const QString table = QStringLiteral("%1_%2")
                                      .arg(QLatin1String(t % 3 == 0   ? "orders"
                                                         : t % 3 == 1 ? "Customer"
                                                                      : "stock_item"))
                                      .arg(t);
            q.exec(QStringLiteral("CREATE VIEW report_%1 AS SELECT * FROM %2").arg(t).arg(table));
        }
        db.commit();
        db.close();
    }
    // The block above has ended the query and the connection object; Qt warns that the connection
    // is still in use if either is alive here.
    QSqlDatabase::removeDatabase(name);
}

void MakeConnectedProject(const QString& databaseFile, const QString& projectFile)
{
    BVP engine;
    engine.NewProject(QStringLiteral("bench"));
    if (!engine.ConnectDatabase(QString(), QStringLiteral("SQLITE"), QString(), databaseFile, false,
                                QString(), QString(), QString(), QString(), QString(), QString(),
                                QString(), QString(), QString(), QString()))
        qFatal("cannot connect %s: %s", qPrintable(databaseFile), qPrintable(engine.LastError()));
    BVPProject& project = *engine.Project();
    project.SetHtmlTitle(QStringLiteral("Shop"));
    // A few settings a user makes: some objects not generated, some captions.
    int i = 0;
    for (const BVPTablePtr& table : project.Database()->Tables()->items()) {
        if (i % 4 == 0)
            table->SetTblGen(false);
        if (i % 5 == 0)
            table->SetTblCaption(QStringLiteral("Caption of ") + table->TblName());
        int f = 0;
        for (const BVPFieldPtr& field : table->Fields()->items()) {
            // Adding the table number moves the captions along from table to table: fields 0, 6,
            // 12 in the first, 5, 11, 17 in the second.
            if ((f + i) % 6 == 0)
                field->SetFldCaption(QStringLiteral("Field ") + field->FldName());
            ++f;
        }
        ++i;
    }
    engine.SetMaxBackupCount(0);
    if (!engine.SaveProject(projectFile))
        qFatal("cannot save %s: %s", qPrintable(projectFile), qPrintable(engine.LastError()));
}

namespace
{

// Finds a line such as "VmRSS:   204800 kB" by its start; stol skips the blanks and stops before
// the unit. Gives -1 when the file cannot be read, as on systems without /proc, or has no such
// line.
long StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

} // namespace

double PeakMegabytes(const std::function<void()>& work)
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    // Writing 5 resets the peak (VmHWM) to the present size.
    bool reset = false;
    {
        std::ofstream clear("/proc/self/clear_refs");
        // False when the file could not be opened. The text may stay in the stream's buffer until
        // the stream closes at the end of this block, so the block must end before the sizes are
        // read.
        reset = bool(clear << "5");
    }
    const long before = StatusKilobytes("VmRSS");
    work();
    const long peak = StatusKilobytes("VmHWM");
    if (!reset || before < 0 || peak < 0)
        return -1;
    // Kilobytes to megabytes: 204800 before and a peak of 256000 give 50.
    return double(peak - before) / 1024.0;
}

namespace
{
bool KeepsFolders()
{
    // Tests only that the variable exists, so a value of 0 or an empty one also keeps the folders.
    return qEnvironmentVariableIsSet("BRIMVALE_BENCH_KEEP");
}
} // namespace

void KeepFolder(QTemporaryDir& dir, const char* what)
{
    if (!KeepsFolders())
        return;
    dir.setAutoRemove(false);
    qInfo("%s kept: %s", what, qPrintable(dir.path()));
}

void KeepScript(const QString& script, const QString& folder)
{
    if (!KeepsFolders() || script.isEmpty())
        return;
    const QDir scriptDir = QFileInfo(script).dir();
    // Takes the files directly in the folder, not those in subfolders. QFile::copy does not
    // replace a file that is already there.
    for (const QString& name : scriptDir.entryList(QDir::Files))
        QFile::copy(scriptDir.filePath(name), QDir(folder).filePath(name));
}

QString WriteBaseline(const QString& folder, const QString& site, bool waitsForStart)
{
    QFile blob(folder + "/baseline.bin");
    if (!blob.open(QIODevice::WriteOnly))
        return {};
    QJsonArray index;
    // Hidden is needed for names that begin with a dot, which Files alone leaves out.
    QDirIterator it(site, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = f.readAll();
        blob.write(data);
        // The index holds no offsets: the script adds up the lengths, so entries must stand in the
        // order their bytes went into the blob. Files of 3 and 5 bytes are read back as bytes 0 to
        // 3 and 3 to 8.
        index.append(QJsonArray{path, double(data.size())});
    }
    blob.close();
    QFile idx(folder + "/baseline.json");
    if (!idx.open(QIODevice::WriteOnly))
        return {};
    idx.write(QJsonDocument(index).toJson(QJsonDocument::Compact));
    idx.close();
    const QString script = folder + "/baseline.js";
    QFile js(script);
    if (!js.open(QIODevice::WriteOnly))
        return {};
    js.write("'use strict';\n"
             "const fs = require('fs');\n"
             "const path = require('path');\n"
             "const index = JSON.parse(fs.readFileSync(__dirname + '/baseline.json', 'utf8'));\n"
             "const blob = fs.readFileSync(__dirname + '/baseline.bin');\n");
    // By now the index and the blob are in memory. The read on descriptor 0 blocks until input
    // comes or the input is closed.
    if (waitsForStart)
        js.write("process.stdout.write('ready\\n');\n"
                 "fs.readSync(0, Buffer.alloc(8), 0, 8, null);\n");
    js.write("const folders = new Set();\n"
             "let at = 0;\n"
             "for (const [file, length] of index) {\n"
             "  const folder = path.dirname(file);\n"
             "  if (!folders.has(folder)) {\n"
             "    fs.mkdirSync(folder, { recursive: true });\n"
             "    folders.add(folder);\n"
             "  }\n"
             "  fs.writeFileSync(file, blob.subarray(at, at + length));\n"
             "  at += length;\n"
             "}\n");
    // The stream js closes when the function returns, so the script is complete on disk before the
    // caller can start it.
    return script;
}

} // namespace brimvale::bench
