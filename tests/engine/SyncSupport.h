#pragma once

// What a synchronisation test compares: the project's tables, fields, keys and attributes.

#include "engine/BVP.h"

#include <QStringList>

#include <algorithm>
#include <string>

namespace brimvale::test
{

// Every object's fields with their type, attributes and key flag, one line each.
inline QStringList ProjectSchema(const BVP& engine)
{
    QStringList lines;
    const BVPDatabase& db = *engine.Project()->Database();
    for (int i = 1; i <= db.TableCount(); ++i) {
        const BVPTablePtr t = db.TableAt(i);
        for (const BVPFieldPtr& f : t->Fields()->items())
            lines << QStringLiteral("%1.%2 %3 %4 %5")
                         .arg(t->TblName(), f->FldName())
                         .arg(f->FldType())
                         .arg(f->FldAttributes())
                         .arg(f->FldPrimaryKey());
    }
    return lines;
}

inline qsizetype KeyCount(const QStringList& schema)
{
    return std::count_if(schema.begin(), schema.end(),
                         [](const QString& line) { return line.endsWith(QLatin1String(" 1")); });
}

// The first line in which two schemas differ; empty when they are the same.
inline std::string SchemaDifference(const QStringList& now, const QStringList& before)
{
    for (qsizetype i = 0; i < std::max(now.size(), before.size()); ++i) {
        if (now.value(i) != before.value(i))
            return "line " + std::to_string(i) + ": \"" + now.value(i).toStdString() +
                   "\", was \"" + before.value(i).toStdString() + "\" (" +
                   std::to_string(now.size()) + " lines, were " + std::to_string(before.size()) +
                   ")";
    }
    return {};
}

} // namespace brimvale::test
