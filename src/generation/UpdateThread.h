#pragma once

#include <QObject>
#include <QString>

namespace brimvale::generation
{

// Whether the machine may reach the template service: a "CheckInternetConnection" setting that
// reads false skips the test (true); otherwise the platform's connection state decides.
bool IsInternetConnected(const QString& checkInternetConnection, bool connectionState);

// The worker that brings the project's template package up to date. Its Tag holds the origin
// of a run: 1 started by the user, -1 by start-up, 0 after the download step ended.
class TUpdateThread : public QObject
{
    Q_OBJECT

public:
    explicit TUpdateThread(QObject* parent = nullptr);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    bool Running() const { return m_running; }

    // Starts a run with the given origin. The template service is not contacted yet, so a run
    // ends at once.
    void Start(int origin);

private:
    int m_tag = 0;
    bool m_running = false;
};

} // namespace brimvale::generation
