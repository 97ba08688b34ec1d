#pragma once

#include <optional>

namespace brimvale::platform
{

// value (pixels at 96 dots per inch) * dpi / 96, rounded half away from zero. Without dpi the
// primary screen's logical dots per inch apply (96 without a screen).
int DPIScale(int value, std::optional<double> dpi = std::nullopt);

} // namespace brimvale::platform
