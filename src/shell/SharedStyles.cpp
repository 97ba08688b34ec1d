/*
 * Gives an otherwise plain QObject a fixed object name.
 */
#include "shell/SharedStyles.h"

namespace brimvale::shell
{

TDataModuleStyle::TDataModuleStyle(QObject* parent) : QObject(parent)
{
    setObjectName("DataModuleStyle");
}

} // namespace brimvale::shell
