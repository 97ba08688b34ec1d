#pragma once

namespace brimvale::generation
{

// The task-bar button's progress. The desktops this program runs on offer no common
// counterpart, so the calls are kept and do nothing.
class TaskbarProgress
{
public:
    void SetProgressValue(int /*percent*/, int /*total*/) {}
    void SetNoProgress() {}
};

} // namespace brimvale::generation
