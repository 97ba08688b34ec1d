/*
 * Compares what a SchemaReader returns with expectations written as rows, and compares the
 * reader's two ways of reading with each other. ExpectFields walks a table's fields and the
 * FieldRow list in step, so the rows must stand in the order the fields were read. FindTable picks
 * the table to pass to it out of a read result. ExpectSomeTablesMatchAll needs no rows, because it
 * takes readAllTables as the reference for readTables.
 */
#pragma once

// Shared pieces of the schema tests against the real servers (tests/support/DbServers.h): a
// compact description of a read field, so each route's expectations are one table of rows.

#include "engine/AdoTypes.h"
#include "engine/DbConnection.h"
#include "engine/SchemaReader.h"
#include "support/DbServers.h"
#include "support/OdbcEnvironment.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace brimvale::test
{

using namespace brimvale::engine;
using namespace brimvale::engine::ado;

// The attribute bits in short.
constexpr int U = adFldUpdatable;
constexpr int F = adFldFixed;
// Two bits together: attributes are compared for equality, so a field that carries just one of
// them doesn't match a row written with N.
constexpr int N = adFldIsNullable | adFldMayBeNull;
constexpr int L = adFldLong;
constexpr int K = adFldKeyColumn;

// One expected field: name, ADO type, size, attributes; precision and scale (-1: not checked).
struct FieldRow {
    const char* name;
    int adoType;
    int size;
    int attributes;
    int precision = -1;
    // A row with four values leaves both at -1; 0 is a checked value, so a scale of 0 has to be
    // written out to be tested.
    int scale = -1;
};

inline void ExpectFields(const SchemaTable& table, const std::vector<FieldRow>& rows)
{
    // The loop indexes both lists with the same i, so a difference in length has to end the
    // function here. ASSERT leaves this helper only, and the calling test carries on.
    ASSERT_EQ(table.fields.size(), rows.size()) << table.object.name.toStdString();
    for (size_t i = 0; i < rows.size(); ++i) {
        const SchemaField& f = table.fields[i];
        const FieldRow& r = rows[i];
        SCOPED_TRACE(std::string(r.name) + " (" + f.nativeType.toStdString() + ")");
        EXPECT_EQ(f.name.toStdString(), r.name);
        // Comparing the names first makes a failure readable; the comparison of the numbers below
        // still tells apart two codes that might share a name.
        EXPECT_EQ(adoTypeName(f.adoType).toStdString(), adoTypeName(r.adoType).toStdString());
        EXPECT_EQ(f.adoType, r.adoType);
        EXPECT_EQ(f.size, r.size);
        EXPECT_EQ(f.attributes, r.attributes)
            << "got 0x" << std::hex << f.attributes << ", want 0x" << r.attributes;
        if (r.precision >= 0) {
            EXPECT_EQ(f.precision, r.precision);
        }
        if (r.scale >= 0) {
            EXPECT_EQ(f.scale, r.scale);
        }
    }
}

// The name must match exactly, letter case included. The pointer refers into the caller's vector,
// so it is valid only while that vector lives and isn't resized; check it for null before use.
inline const SchemaTable* FindTable(const std::vector<SchemaTable>& tables, const QString& name)
{
    for (const SchemaTable& t : tables) {
        if (t.object.name == name)
            return &t;
    }
    return nullptr;
}

// readTables with no pick, one pick and every object gives each picked object the fields it
// has in readAllTables, and the others none.
inline void ExpectSomeTablesMatchAll(SchemaReader& reader, const QString& onePick)
{
    std::vector<SchemaTable> all;
    ASSERT_TRUE(reader.readAllTables(all)) << reader.errorText().toStdString();
    using Pick = std::function<bool(const SchemaObject&)>;
    // The three picks cover none, one and all. If onePick names no object, the second pick behaves
    // like the first and the single-table case goes untested.
    const std::vector<Pick> picks = {[](const SchemaObject&) { return false; },
                                     [&](const SchemaObject& o) { return o.name == onePick; },
                                     [](const SchemaObject&) { return true; }};
    for (const Pick& pick : picks) {
        std::vector<SchemaTable> some;
        ASSERT_TRUE(reader.readTables(pick, some)) << reader.errorText().toStdString();
        // Objects that aren't picked still take their place in the result, in the same order,
        // which is what lets the loop compare by index.
        ASSERT_EQ(some.size(), all.size());
        for (size_t i = 0; i < all.size(); ++i) {
            SCOPED_TRACE(all[i].object.name.toStdString());
            EXPECT_EQ(some[i].object.name, all[i].object.name);
            if (!pick(some[i].object)) {
                EXPECT_TRUE(some[i].fields.empty());
                continue;
            }
            ASSERT_EQ(some[i].fields.size(), all[i].fields.size());
            for (size_t f = 0; f < all[i].fields.size(); ++f) {
                EXPECT_EQ(some[i].fields[f].name, all[i].fields[f].name);
                EXPECT_EQ(some[i].fields[f].adoType, all[i].fields[f].adoType);
                EXPECT_EQ(some[i].fields[f].attributes, all[i].fields[f].attributes);
                EXPECT_EQ(some[i].fields[f].size, all[i].fields[f].size);
                EXPECT_EQ(some[i].fields[f].autoIncrement, all[i].fields[f].autoIncrement);
            }
        }
    }
}

} // namespace brimvale::test
