#pragma once

#include <QIcon>

namespace brimvale::shell
{

// The picture of an image index of the shared image list (tree, table grid, status bar),
// taken from the style's standard icons; a null icon for an index without a picture.
QIcon ObjectTreeIcon(int imageIndex);

} // namespace brimvale::shell
