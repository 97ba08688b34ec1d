#pragma once

#include "engine/BVPFwd.h"

#include <QString>

namespace brimvale::generation
{

// The checks of the generate command that read only the project, without the pages.

// Whether an object marked for generation has a file-upload field in use: edit tag "FILE" and
// on the Add or Edit page or in Multi-Update, or on the List page of an object with inline
// edit, add or copy. Walks by position, so the current object stays as it was.
bool HasUploadFieldInUse(const BVP& engine);

// A security setting the generated site cannot work with, the message that says so and the
// control of the Security page to focus (its object name; empty when none applies).
struct SecurityCheck {
    QString message; // empty: nothing wrong
    QString focus;
    bool ok() const { return message.isEmpty(); }
};
// "Hard Code" or "Both" needs the administrator's name and password; "Use Table" or "Both" the
// user table, login name field and password field; a user level field needs user levels.
SecurityCheck CheckSecurity(const BVPProject& project);

// The path that leads from the destination folder to the application root, folder names
// joined by "\": ".." for each name of the destination below what the two share, then the
// root's own remaining names; "." for the same folder; the root itself when the two are on
// different drives.
QString RootRelativePath(const QString& destination, const QString& root);

} // namespace brimvale::generation
