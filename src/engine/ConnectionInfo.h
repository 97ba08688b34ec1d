#pragma once

#include <QString>

namespace brimvale::engine
{

// One connection: the linked database's id, then the fifteen connection values that
// BVP::ConnectDatabase takes. The Database page and the linked-database dialog fill it; the
// engine stores it on the project's database and opens the database from it. A value that is
// not set is an empty text.
struct TConnectionInfo {
    QString dbID;
    QString dbName;
    QString dbType;
    QString dbUID;
    QString dbPWD;
    QString dbSchema;
    QString dbConnStr;
    QString dbPhyPath;
    QString dbPath;
    bool dbUseServerMappath = false;
    QString dbHost;
    QString dbPort;
    QString URL;
    QString Encoding;
    QString dbConnectMethod;
    QString dbSID;
    // Folder that relative database files are resolved against (the project file's folder);
    // the engine sets it, it is never stored.
    QString baseFolder;
};

} // namespace brimvale::engine
