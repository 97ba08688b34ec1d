#pragma once

// The compile check of a generated site: every page, with its includes, turned into the
// program the server would run and compiled by the real script engine, plus the rule that the
// test engine lacks (a name declared twice in one scope).

#include "site/AspPage.h"

namespace brimvale::site
{

struct CompileReport {
    QStringList pages;             // the pages compiled, web-root relative
    QVector<SiteProblem> problems; // what was refused, by page or include and line
    QString failure;               // the engine could not run at all
    bool passed() const { return failure.isEmpty() && problems.isEmpty(); }
    QString text() const; // one line per problem
};

// The pages of a site: its ".asp" files that no other file includes.
QStringList SitePages(const QString& webRoot);

// Compiles the given programs in one engine run.
CompileReport CompilePrograms(const QVector<AspProgram>& programs);

// Compiles every page under `webRoot`.
CompileReport CompileSite(const QString& webRoot);

} // namespace brimvale::site
