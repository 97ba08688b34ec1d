#pragma once

#include "database/LinkDatabaseRules.h"

#include <QString>
#include <QStringList>

namespace brimvale::database
{

class TdmUniDac;

// Where the tables of a linked database are listed from, besides its stored values.
struct LinkListingContext {
    QString sqlServerProvider; // the SQL Server native client found at start-up
    QString baseFolder;        // folder that relative SQLite files are resolved against
    // The installed ODBC drivers the OLE DB providers are mapped to; empty: unixODBC's list.
    QStringList odbcDrivers;
};

// The tables and views of a linked database, as plain names (quotes of the kind removed), in
// the order the database delivers them. MySQL, PostgreSQL, SQL Server and Oracle databases are
// read through the data module (PostgreSQL and SQL Server without their system schemas and,
// with a schema given, of that schema only); the others through the connection string they are
// listed with (LinkListingConnectionString), without system tables. The connection is closed
// again in every case. False with the driver's message (password masked) in error.
bool ListLinkTables(const StoredLink& link, const QString& databaseVersion, TdmUniDac& dataModule,
                    const LinkListingContext& context, QStringList& names, QString& error);

} // namespace brimvale::database
