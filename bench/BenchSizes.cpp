#include "BenchSupport.h"

// The sizes the benchmarks run at (BenchSupport.h); the check of the smoke run's counters
// reads them too.
namespace brimvale::bench
{

bool SmokeMode()
{
    static const bool smoke = qEnvironmentVariableIntValue("BRIMVALE_BENCH_SMOKE") != 0;
    return smoke;
}

int BaseTableCount()
{
    return SmokeMode() ? 20 : 1000;
}

std::vector<int> ScaleSizes()
{
    return SmokeMode() ? std::vector<int>{20, 100} : std::vector<int>{1000, 5000};
}

int ChangedTableCount()
{
    return SmokeMode() ? 2 : 10;
}

int WideFieldCount()
{
    return SmokeMode() ? 30 : 300;
}

int ManyFieldCount()
{
    return SmokeMode() ? 50 : 1000;
}

int SelectedFieldCount()
{
    return SmokeMode() ? 20 : 1000;
}

int RealViewCount(int tables)
{
    return tables > 1 ? (tables - 2) / 50 + 1 : 0;
}

} // namespace brimvale::bench
