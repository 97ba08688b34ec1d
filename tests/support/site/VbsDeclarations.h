#pragma once

// What the Windows script engine refuses and the test engine lets through: a name declared twice
// in one scope (a variable and a procedure of one name, letter case ignored, or two procedures of
// one name); and a site name (hv_...) the program uses that neither the page nor its includes
// declare, which the engine reports only when the line runs. Also gives the program in the form
// the test engine compiles: a class's "Dim a, b" declares one name per statement there.

#include "site/AspPage.h"

namespace brimvale::site
{

struct DeclarationCheck {
    QVector<SiteProblem> problems;
    QString code; // the program, with class member lists split for the test engine
};

DeclarationCheck CheckDeclarations(const AspProgram& program);

} // namespace brimvale::site
