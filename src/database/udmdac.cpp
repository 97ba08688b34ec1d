/*
 * Constructs the data module and gives it a fixed object name.
 */
#include "database/udmdac.h"

namespace brimvale::database
{

TdmUniDac::TdmUniDac(QObject* parent) : QObject(parent)
{
    setObjectName("dmUniDac");
}

} // namespace brimvale::database
