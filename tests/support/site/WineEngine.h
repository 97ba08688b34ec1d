#pragma once

// The Windows script engine of the tests: Wine's, in a private 64-bit prefix made once per run
// (the folder BRIMVALE_WINE_PREFIX names, else "wine" in the test build folder), with one
// wineserver kept for the run. Scripts are run by Wine's cscript with a JScript host of ours;
// their output is read through files, never pipes (Wine's helper processes keep pipes open).

#include <QString>
#include <QStringList>

namespace brimvale::site
{

class WineEngine
{
public:
    // The engine of this process (made ready on first use).
    static WineEngine& shared();

    // False with error() when Wine is missing or the prefix cannot be made.
    bool ready() const { return m_ready; }
    QString error() const { return m_error; }

    // Runs `cscript //nologo <host> <arguments>`; true when it ended within the time.
    bool runHost(const QString& host, const QStringList& arguments, int timeoutMs,
                 QString* failure) const;

    // A Linux path as the engine sees it ("Z:\tmp\x").
    static QString windowsPath(const QString& path);
    // The folder of the host scripts and the stand-ins (this source tree's host folder).
    static QString hostFolder();

    // The files the host scripts read and write: UTF-16 with its byte-order mark.
    static bool writeText(const QString& path, const QString& text);
    static QString readText(const QString& path);

    // Stops the run's wineserver (the end of a test run).
    static void stopServer();

private:
    WineEngine();
    QStringList environment() const;

    bool m_ready = false;
    QString m_error;
    QString m_prefix;
    QString m_wine;
};

} // namespace brimvale::site
