#pragma once

#include <QString>

#include <sys/types.h>

namespace brimvale::generation
{

// Empty when the path is a folder of its own (not a link) that belongs to this user and that
// nobody else may enter, read or write; else the reason.
QString PrivateFolderError(const QString& path);

// A work folder only this user can enter: made fresh in `parent` under a name nobody can
// foresee (the prefix's first three characters and random ones), never an existing folder or a
// link. It is removed with everything in it when the object ends; the removal never follows a
// link and removes nothing when the path no longer leads to the folder that was made.
class PrivateFolder
{
public:
    PrivateFolder(const QString& parent, const QString& prefix);
    ~PrivateFolder() { Remove(); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Empty when the folder could not be made (Error() says why).
    const QString& Path() const { return m_path; }
    const QString& Error() const { return m_error; }

    // Removes the folder and its content now; false when anything was left.
    bool Remove();

private:
    QString m_path;
    QString m_error;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

} // namespace brimvale::generation
