// site-check: compiles every page of a generated site with the real script engine, or runs one
// page of it.
//   site-check <web root>                     prints what is refused, by page and line; exit 1
//                                             if anything is
//   site-check <web root> --run <page> --database <ODBC connection string>
//              [--get name=value ...] [--post name=value ...] [--session <file>]
//                                             runs the page (web-root relative) as one request
//                                             and prints its status, the bytes it
//                                             compiles, its type, location and body (a
//                                             body of a type that is not text as its bytes);
//                                             with --session, as a visitor whose session,
//                                             cookies and form token the file keeps from run
//                                             to run; with --database page, on the
//                                             database the page's own connection string opens
//   site-check --stop-engine                  stops the engine's server kept for a test run

#include "site/PageRunner.h"
#include "site/SiteCompiler.h"
#include "site/WineEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace
{

int usage(QTextStream& err)
{
    err << "usage: site-check <folder of the generated site>\n"
           "       site-check <folder> --run <page> --database <ODBC connection string>"
           " [--get name=value ...] [--post name=value ...] [--session <file>]\n"
           "       (--database page: the connection the page itself opens)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args == QStringList{QStringLiteral("--stop-engine")}) {
        brimvale::site::WineEngine::stopServer();
        return 0;
    }
    if (args.isEmpty() || !QFileInfo(args[0]).isDir())
        return usage(err);
    if (args.size() > 1) {
        brimvale::site::PageRequest request;
        QString database;
        QString sessionFile;
        for (int i = 1; i + 1 < args.size(); i += 2) {
            const QString value = args[i + 1];
            const auto pair = qMakePair(value.section(QLatin1Char('='), 0, 0),
                                        value.section(QLatin1Char('='), 1));
            if (args[i] == QLatin1String("--run"))
                request.page = value;
            else if (args[i] == QLatin1String("--database"))
                database = value;
            else if (args[i] == QLatin1String("--session"))
                sessionFile = value;
            else if (args[i] == QLatin1String("--get"))
                request.query << pair;
            else if (args[i] == QLatin1String("--post")) {
                request.method = QStringLiteral("POST");
                request.form << pair;
            } else
                return usage(err);
        }
        if (request.page.isEmpty() || database.isEmpty() || args.size() % 2 == 0)
            return usage(err);
        brimvale::site::PageRunner runner(args[0], database);
        if (!sessionFile.isEmpty()) {
            QFile saved(sessionFile);
            if (saved.open(QIODevice::ReadOnly))
                runner.setVisit(saved.readAll());
            // A post from the page's own form: with the visit's form token, which a first
            // look at the page gives when the visit has none yet.
            const bool tokenGiven =
                std::any_of(request.form.begin(), request.form.end(),
                            [](const auto& f) { return f.first == "hv_token"; });
            if (request.method == QLatin1String("POST") && !tokenGiven) {
                if (runner.sessionText(QStringLiteral("hv_FormToken")).isEmpty())
                    runner.get(request.page, request.query);
                request.form.append({QStringLiteral("hv_token"),
                                     runner.sessionText(QStringLiteral("hv_FormToken"))});
            }
        }
        const auto r = runner.run(request);
        if (!sessionFile.isEmpty()) {
            QFile saved(sessionFile);
            if (!saved.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                saved.write(runner.visit()) < 0) {
                err << "cannot keep the session in " << sessionFile << "\n";
                return 2;
            }
        }
        if (!r.failure.isEmpty()) {
            err << r.failure << "\n";
            return 2;
        }
        for (const auto& p : r.problems)
            err << p.text() << "\n";
        out << "status: " << r.statusText << "\n";
        // what the page compiles per request: the page with its includes
        out << "compiled: " << brimvale::site::ReadAspPage(args[0], request.page).code.size()
            << " bytes\n";
        out << "type: " << r.contentType << "\n";
        if (!r.location.isEmpty())
            out << "location: " << r.location << "\n";
        if (r.contentType.startsWith(QLatin1String("text/"))) {
            out << "\n" << r.body << "\n";
        } else {
            out << "\n";
            out.flush();
            QFile bytes;
            if (bytes.open(stdout, QIODevice::WriteOnly))
                bytes.write(r.bytes());
        }
        return r.problems.isEmpty() ? 0 : 1;
    }
    QElapsedTimer timer;
    timer.start();
    const auto report = brimvale::site::CompileSite(args[0]);
    if (!report.failure.isEmpty()) {
        err << report.failure << "\n";
        return 2;
    }
    for (const auto& p : report.problems)
        out << p.text() << "\n";
    out << report.pages.size() << " pages compiled, " << report.problems.size() << " problems ("
        << timer.elapsed() << " ms)\n";
    return report.problems.isEmpty() ? 0 : 1;
}
