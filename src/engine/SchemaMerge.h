#pragma once

#include "engine/SchemaReader.h"

#include <vector>

class BVPDatabase;
class BVPProject;
class BVPTable;

namespace brimvale::engine
{

// Brings the project's objects in line with what was read from the database, keeping the
// developer's settings of every object and field that still exists (matched by name, exactly
// first, then ignoring letter case). Full synchronisation, with its report, is built on top.
class SchemaMerge
{
public:
    // The tables and views of the database: objects still there keep their settings and are
    // refreshed, new ones are appended in the database's order, tables and views no longer
    // there are removed; the project's own objects (custom views, reports, custom files,
    // linked tables) are kept. With `withFields` every listed object's fields are applied
    // (TblLoaded on); otherwise listed objects are marked not loaded and keep their fields
    // until they are loaded.
    // With `tickNew`, objects and fields met for the first time start with the pages and
    // forms a working site of them needs (see SchemaMerge.cpp); otherwise with nothing ticked.
    static void applyObjects(BVPDatabase& db, const std::vector<SchemaTable>& tables,
                             bool withFields, bool tickNew = false);

    // The fields of one object, in column order. Fields that still exist keep their settings,
    // custom fields (FldSQL set) are kept after them, others are removed. Sets TblKeyFields of
    // a table to its primary-key fields, TblError, and TblLoaded.
    static void applyFields(BVPTable& table, const SchemaTable& schema, bool tickNew = false);

    // What an object read from the database for the first time starts with: the project's
    // global page options ("Use global settings"), and with `tickNew` its pages (see
    // SchemaMerge.cpp). Its fields start through applyFields.
    static void startNewObject(BVPTable& table, bool tickNew);

    // Whether objects and fields read for the first time start ticked in the project: its
    // named setting "TickNewObjects" ("0" or "False" turns it off; unset is on).
    static bool ticksNewObjects(const BVPProject* project);

    // ADO codes the program cannot show or edit.
    static bool isSupportedAdoType(int adoType);
};

} // namespace brimvale::engine
