// site-check: compiles every page of a generated site with the real script engine.
//   site-check <web root folder>     prints what is refused, by page and line; exit 1 if any
//   site-check --stop-engine         stops the engine's server kept for a test run

#include "site/SiteCompiler.h"
#include "site/WineEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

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
    if (args.size() != 1 || !QFileInfo(args[0]).isDir()) {
        err << "usage: site-check <folder of the generated site>\n";
        return 2;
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
