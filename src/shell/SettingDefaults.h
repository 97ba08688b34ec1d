#pragma once

#include <QString>
#include <QVariant>

namespace brimvale::shell
{

// The value that applies to a program-wide setting of "Settings\General" while the store does
// not hold it: the default its reader uses (the base and installation folders are the
// program's folder, the template check is on, the extension folder is "ext", ...). Booleans
// as "True" or "False". Invalid for a setting without a fixed reader or with an empty default.
QVariant GeneralValueInForce(const QString& id, const QString& programFolder);

} // namespace brimvale::shell
