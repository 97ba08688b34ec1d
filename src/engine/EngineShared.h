#pragma once

#include "engine/BVPFwd.h"

#include <QString>
#include <vector>

namespace brimvale::engine
{

// What the engine object and every project it opened share: the one error slot (read through
// BVP::LastError and BVPProject::LastError, cleared when an operation starts) and the versions
// listed by the last LoadHistory.
struct EngineShared {
    QString lastError;
    std::vector<BVPHistoryItemPtr> history;
};

} // namespace brimvale::engine
