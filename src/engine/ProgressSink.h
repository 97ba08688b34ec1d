#pragma once

#include <QString>

namespace brimvale::engine
{

// Where the engine reports while a generation runs: the progress window implements it and is
// handed to the project as its ProgressWindow. Lines reach it in the order they are sent.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    // One console line; `error` lines are shown as errors and keep the window open.
    virtual void AddProgressLine(const QString& text, bool error) = 0;
    // The share of the run done, 0 to 100.
    virtual void SetProgressPercent(int percent) = 0;
};

} // namespace brimvale::engine
