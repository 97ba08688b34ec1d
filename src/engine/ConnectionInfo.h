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

// The fifteen values in the order BVP::ConnectDatabase and BVP::NewLinkDatabase take them.
inline TConnectionInfo
ConnectionInfoOf(const QString& dbName, const QString& dbType, const QString& dbPath,
                 const QString& dbPhyPath, bool dbUseServerMappath, const QString& dbConnStr,
                 const QString& dbSchema, const QString& dbHost, const QString& dbPort,
                 const QString& dbUID, const QString& dbPWD, const QString& dbSID,
                 const QString& dbConnectMethod, const QString& URL, const QString& Encoding)
{
    TConnectionInfo info;
    info.dbName = dbName;
    info.dbType = dbType;
    info.dbPath = dbPath;
    info.dbPhyPath = dbPhyPath;
    info.dbUseServerMappath = dbUseServerMappath;
    info.dbConnStr = dbConnStr;
    info.dbSchema = dbSchema;
    info.dbHost = dbHost;
    info.dbPort = dbPort;
    info.dbUID = dbUID;
    info.dbPWD = dbPWD;
    info.dbSID = dbSID;
    info.dbConnectMethod = dbConnectMethod;
    info.URL = URL;
    info.Encoding = Encoding;
    return info;
}

} // namespace brimvale::engine
