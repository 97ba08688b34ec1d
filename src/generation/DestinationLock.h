#pragma once

#include <QString>

namespace brimvale::generation
{

// One generation writes a destination at a time. The lock is the file
// ".<destination name>.brimvale.lock" beside the destination (as it is on disk), holding
// {"pid": <process>, "start": <when it started>}; the generator takes the same lock for its run
// and accepts the one its workbench holds, so a workbench's whole road (the pages, then the
// stylesheets and scripts of the post-steps) keeps out every other. A lock whose process has
// ended (its id now names another process, or none), one without a start whose process is no
// running generation (a node whose command line names none) or workbench, or started only after
// the lock was written, or one left empty for more than a few seconds, is stale and taken over.
class DestinationLock
{
public:
    DestinationLock() = default;
    ~DestinationLock() { Unlock(); }
    DestinationLock(const DestinationLock&) = delete;
    DestinationLock& operator=(const DestinationLock&) = delete;

    static QString LockFile(const QString& destination);
    // The lock's text for the running process `pid`.
    static QByteArray LockText(qint64 pid);

    // Takes the lock when it is free or stale; else false, with the process holding it in
    // `owner` (0 when the lock names none yet).
    bool TryLock(const QString& destination, qint64* owner = nullptr);
    void Unlock();
    bool Locked() const { return !m_file.isEmpty(); }

private:
    QString m_file;
};

} // namespace brimvale::generation
