#pragma once

// What the benchmarks that run pages of a generated site share.

#include "site/WineEngine.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace brimvale::bench
{

// Whether the site was made (`siteError` empty) and the script engine runs its pages; else the
// benchmark is skipped with the reason.
inline bool SiteRunnable(benchmark::State& state, const QString& siteError)
{
    if (!siteError.isEmpty()) {
        state.SkipWithError(siteError.toUtf8().constData());
        return false;
    }
    if (!site::WineEngine::shared().ready()) {
        state.SkipWithError(site::WineEngine::shared().error().toUtf8().constData());
        return false;
    }
    return true;
}

} // namespace brimvale::bench
