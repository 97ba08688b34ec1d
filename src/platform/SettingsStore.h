#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace brimvale::platform
{

// The program's preference store: one ini file, sections as groups. A section may be written
// with "\" or "/" as separator ("Settings\General" and "Settings/General" are the same group).
// Every call opens the file for that one call, so a read always sees what the file holds now.
// Names are matched without regard to letter case; a write keeps the spelling already stored.
//
// Forms of values: text as written; integers as decimal text; Booleans as "1"/"0"; WriteDword
// stores a number. ReadInteger accepts an optional sign, decimal digits or hexadecimal after
// "$" or "0x"; ReadBool also accepts "True"/"False" in any letter case. Anything else reads as
// the caller's default.
//
// Failures (PlatformError): "Failed to set data for '%s'" when the file refuses a write,
// "Invalid data type for '%s'" when a text, integer or Boolean read meets a value that is not
// stored as text (raw data).
class SettingsStore
{
public:
    explicit SettingsStore(const QString& filePath);

    // <GenericConfigLocation>/Brimvale/15.0.ini
    static QString DefaultPath();
    const QString& FilePath() const { return m_filePath; }

    QString ReadString(const QString& section, const QString& name,
                       const QString& defaultValue = QString()) const;
    void WriteString(const QString& section, const QString& name, const QString& value);
    int ReadInteger(const QString& section, const QString& name, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& name, int value);
    bool ReadBool(const QString& section, const QString& name, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& name, bool value);

    // Deletes one value; a missing value is no error.
    void DeleteKey(const QString& section, const QString& name);
    // True when the section (a key path under the root) holds at least one value.
    bool KeyExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& name) const;
    // The value names directly in the section, sorted.
    QStringList ValueNames(const QString& section) const;
    // Removes the section with everything in it.
    void EraseSection(const QString& section);
    // Clears the section and writes the given text values in one go.
    void ReplaceSection(const QString& section, const QList<std::pair<QString, QString>>& values);

    // Direct forms used by the setting-definition dialog and Advanced Settings.
    // WriteDword stores a 32-bit number. ReadIntegerDirect accepts a stored number, raw data of
    // 4 or 8 bytes (little-endian) or a decimal text; ReadFloatDirect accepts a text or raw data
    // of 8 bytes (an IEEE double). Neither ever fails: anything unreadable gives the default.
    void WriteDword(const QString& section, const QString& name, qint32 value);
    qint64 ReadIntegerDirect(const QString& section, const QString& name,
                             qint64 defaultValue) const;
    double ReadFloatDirect(const QString& section, const QString& name, double defaultValue) const;

private:
    QString m_filePath;
};

} // namespace brimvale::platform
