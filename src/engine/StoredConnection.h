#pragma once

#include "engine/DbConnection.h"

namespace brimvale::engine
{

// The connection values stored on the project's database or on a linked database.
template <typename Db> TConnectionInfo storedConnection(const Db& db)
{
    TConnectionInfo v;
    v.dbName = db.DatabaseName();
    v.dbType = db.DatabaseType();
    v.dbPath = db.DatabasePath();
    v.dbPhyPath = db.PhysicalPath();
    v.dbUseServerMappath = db.UseServerMappath();
    v.dbConnStr = db.ConnectionString();
    v.dbSchema = db.Schema();
    v.dbHost = db.Host();
    v.dbPort = db.Port();
    v.dbUID = db.UserId();
    v.dbPWD = db.Password();
    v.dbSID = db.Sid();
    v.dbConnectMethod = db.ConnectMethod();
    v.URL = db.Url();
    v.Encoding = db.Encoding();
    return v;
}

} // namespace brimvale::engine
