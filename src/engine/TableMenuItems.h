#pragma once

#include "engine/BVPFwd.h"

namespace brimvale::engine
{

// Gives every generated table and view (custom views and linked tables among them), report and
// custom file that no table item stands for an item of its own at the end of the top level: its
// caption (its name when it has none) as text, its name as link, shown, open to the anonymous
// user as far as the table's permissions allow. Returns the number of items added.
int AddTableMenuItems(BVPProject& project);

} // namespace brimvale::engine
