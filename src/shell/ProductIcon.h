#pragma once

#include <QIcon>

namespace brimvale::shell
{

// The product's logo: the first image of the logo list, shown by the About box and used as
// the windows' icon.
QIcon ProductIcon();

} // namespace brimvale::shell
