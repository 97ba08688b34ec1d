#pragma once

// What the Windows script engine refuses and the test engine lets through: a name declared twice
// in one scope (a variable and a procedure of one name, letter case ignored, or two procedures of
// one name); and a routine or variable of the site's shared files (functions.asp and its groups)
// that the program uses but none of the files it includes declares, which the engine reports
// only when the line runs. Also gives the program in the form
// the test engine compiles: a class's "Dim a, b" declares one name per statement there.

#include "site/AspPage.h"

#include <QSet>

namespace brimvale::site
{

struct DeclarationCheck {
    QVector<SiteProblem> problems;
    QString code; // the program, with class member lists split for the test engine
};

// `sharedRoutines`: the names the site's shared files declare (lower case; see SharedRoutines).
DeclarationCheck CheckDeclarations(const AspProgram& program,
                                   const QSet<QString>& sharedRoutines = {});

// The routines and variables the site's shared files declare: functions.asp, as the program
// includes it, and the functions*.asp files beside it.
QSet<QString> SharedRoutines(const QString& webRoot, const AspProgram& program);

} // namespace brimvale::site
