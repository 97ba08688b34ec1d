#pragma once

#include <QObject>

class QSocketNotifier;

namespace brimvale::platform
{

// The signals that end a program from outside (SIGTERM at a logout or a shutdown, SIGHUP when
// its terminal goes, SIGINT from Ctrl+C), delivered as a Qt signal on the thread that made the
// object, where the program can put away what it must not leave behind and end in order. One
// object at a time; the signals take their default action again when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void Terminated(int signal);

private:
    void Read();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace brimvale::platform
