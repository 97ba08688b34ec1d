#pragma once

#include "engine/BVPFwd.h"

#include <QString>

namespace brimvale::shell
{

class ObjectKindList;
class TMainForm;

// The base name followed by the first number n = 1, 2, ... that no object has (letter case
// ignored).
QString NewObjectName(const ObjectKindList& objects, const QString& base);

// The engine's current object and its current field; null when there is none.
BVPTablePtr CurrentTable(TMainForm& form);
BVPFieldPtr CurrentField(TMainForm& form);

// After an add command created the object `name` of `category`: its tree node, grid row and
// object-kind entry, the object order, the node selected, the category's grid row expanded, the
// group checks. False when the engine has no such object.
bool AfterAdd(TMainForm& form, const QString& category, const QString& name);

// Renames an object in the engine (references rewritten), the object-kind list, its tree node
// and its grid row under `category`. False (the engine's message shown) when it cannot.
bool RenameObjectEverywhere(TMainForm& form, const QString& category, const QString& oldName,
                            const QString& newName);

// Re-reads a report or custom file (ReloadReport), sets its icons and sort cell, refreshes its
// node and grid row and runs the tree's selection handler for the node.
void RefreshObject(TMainForm& form, const QString& category, const QString& name);

} // namespace brimvale::shell
