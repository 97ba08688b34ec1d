/*
 * Reads and writes preference values in an ini file without regard to the letter case of sections
 * and names. The store keeps just the file path; a read or write builds a short-lived Session that
 * loads the file, enters the section and resolves stored spellings. Reads then pass the stored
 * variant through a conversion to text, number or Boolean, and the direct reads also decode raw
 * bytes. Writes change the session's settings and must end in commit, which is where a refused
 * write turns into an exception.
 */
#include "platform/SettingsStore.h"

#include "platform/Numbers.h"
#include "platform/PlatformError.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QtEndian>

#include <cstring>
#include <optional>

namespace brimvale::platform
{

namespace
{

// Empty parts are dropped, so "\Settings\\General\" gives "Settings" and "General". An empty
// section gives no parts, which leaves a session at the root of the file.
QStringList sectionParts(const QString& section)
{
    QString path = section;
    path.replace(u'\\', u'/');
    return path.split(u'/', Qt::SkipEmptyParts);
}

// An exact match wins over one that differs in case; without it the first candidate in list order
// is taken. An empty result means not found.
QString findIgnoringCase(const QStringList& names, const QString& name)
{
    if (names.contains(name))
        return name;
    for (const QString& candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return QString();
}

// One call's view of the file: the section's group entered with the spelling already stored
// (or the caller's where it does not exist yet).
class Session
{
public:
    Session(const QString& filePath, const QString& section)
        : m_settings(filePath, QSettings::IniFormat)
    {
        // Brings in changes that others have written to the file before any name is looked up.
        m_settings.sync();
        // Turns false at the first part that is not stored. Deeper parts then keep the caller's
        // spelling without a look-up, as their parent does not exist. With "Settings/General"
        // stored, "settings/GENERAL/Fonts" enters "Settings", "General" and "Fonts" and counts as
        // missing.
        bool exists = true;
        for (const QString& part : sectionParts(section)) {
            QString stored = exists ? findIgnoringCase(m_settings.childGroups(), part) : QString();
            if (stored.isEmpty()) {
                exists = false;
                stored = part;
            }
            m_settings.beginGroup(stored);
        }
        m_exists = exists;
    }

    QSettings& settings() { return m_settings; }
    bool sectionExists() const { return m_exists; }

    // The stored spelling of a value name; empty when the value does not exist.
    QString storedKey(const QString& name)
    {
        if (!m_exists || name.isEmpty())
            return QString();
        return findIgnoringCase(m_settings.childKeys(), name);
    }

    // No value at all is kept apart from a stored empty text, so callers use their default just
    // for the former.
    std::optional<QVariant> value(const QString& name)
    {
        const QString key = storedKey(name);
        if (key.isEmpty())
            return std::nullopt;
        return m_settings.value(key);
    }

    // Writes through to the file; a refused write is reported with the value's name.
    void commit(const QString& name)
    {
        // Setting a value changes memory first; the sync forces it to the file now, so that the
        // status tells about this write.
        m_settings.sync();
        if (m_settings.status() == QSettings::AccessError)
            throw PlatformError(QStringLiteral("Failed to set data for '%1'").arg(name));
    }

private:
    QSettings m_settings;
    bool m_exists = false;
};

[[noreturn]] void invalidType(const QString& name)
{
    throw PlatformError(QStringLiteral("Invalid data type for '%1'").arg(name));
}

// The text form of a stored value. Texts with commas come back from the ini reader as a list
// when they were written by hand without quotes; they are joined again.
std::optional<QString> textOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        // A hand-written a,b arrives as the list "a" and "b" and leaves as "a,b".
        return value.toStringList().join(u',');
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Bool:
        return QString(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    default:
        // An invalid variant reads as empty text. Other types, such as raw bytes or a double, have
        // no text form here, and the callers turn that into the invalid type error.
        if (!value.isValid())
            return QString();
        return std::nullopt;
    }
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath) : m_filePath(filePath) {}

QString SettingsStore::DefaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Brimvale/15.0.ini"));
}

// The default stands in for a missing value alone: a stored empty text comes back empty, and a
// value without a text form throws.
QString SettingsStore::ReadString(const QString& section, const QString& name,
                                  const QString& defaultValue) const
{
    Session session(m_filePath, section);
    const std::optional<QVariant> value = session.value(name);
    if (!value)
        return defaultValue;
    const std::optional<QString> text = textOf(*value);
    if (!text)
        invalidType(name);
    return *text;
}

void SettingsStore::WriteString(const QString& section, const QString& name, const QString& value)
{
    Session session(m_filePath, section);
    const QString stored = session.storedKey(name);
    // Writing under the stored spelling keeps a second key from appearing that differs only in
    // letter case.
    session.settings().setValue(stored.isEmpty() ? name : stored, value);
    session.commit(name);
}

int SettingsStore::ReadInteger(const QString& section, const QString& name, int defaultValue) const
{
    Session session(m_filePath, section);
    const std::optional<QVariant> value = session.value(name);
    if (!value)
        return defaultValue;
    const std::optional<QString> text = textOf(*value);
    if (!text)
        invalidType(name);
    int number = 0;
    // Text that is not a number gives the default and no exception; "$1F" gives 31.
    return TryTextToInt(*text, number) ? number : defaultValue;
}

void SettingsStore::WriteInteger(const QString& section, const QString& name, int value)
{
    WriteString(section, name, QString::number(value));
}

bool SettingsStore::ReadBool(const QString& section, const QString& name, bool defaultValue) const
{
    Session session(m_filePath, section);
    const std::optional<QVariant> value = session.value(name);
    if (!value)
        return defaultValue;
    const std::optional<QString> text = textOf(*value);
    if (!text)
        invalidType(name);
    // The two words are compared without surrounding blanks. Anything else must parse as an
    // integer, where zero is false and other numbers, such as 2, are true.
    const QString trimmed = text->trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    int number = 0;
    return TryTextToInt(*text, number) ? number != 0 : defaultValue;
}

void SettingsStore::WriteBool(const QString& section, const QString& name, bool value)
{
    WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::DeleteKey(const QString& section, const QString& name)
{
    Session session(m_filePath, section);
    const QString stored = session.storedKey(name);
    // This return is essential: QSettings takes an empty key in remove as the whole current group,
    // so going on with an unknown name would wipe the section.
    if (stored.isEmpty())
        return;
    session.settings().remove(stored);
    session.commit(name);
}

bool SettingsStore::KeyExists(const QString& section) const
{
    Session session(m_filePath, section);
    // The list includes keys of nested groups, so a section whose values lie only in subsections
    // counts as existing.
    return session.sectionExists() && !session.settings().allKeys().isEmpty();
}

bool SettingsStore::ValueExists(const QString& section, const QString& name) const
{
    Session session(m_filePath, section);
    return !session.storedKey(name).isEmpty();
}

QStringList SettingsStore::ValueNames(const QString& section) const
{
    Session session(m_filePath, section);
    if (!session.sectionExists())
        return {};
    return session.settings().childKeys();
}

void SettingsStore::EraseSection(const QString& section)
{
    Session session(m_filePath, section);
    if (!session.sectionExists())
        return;
    // An empty key removes the entered group with its subgroups. For an empty section text the
    // group is the root, so the whole file is emptied.
    session.settings().remove(QString());
    session.commit(section);
}

void SettingsStore::ReplaceSection(const QString& section,
                                   const QList<std::pair<QString, QString>>& values)
{
    Session session(m_filePath, section);
    // The old content goes first, so names absent from the new list do not survive. Removal and
    // new values reach the file through the one commit below.
    if (session.sectionExists())
        session.settings().remove(QString());
    for (const auto& [name, value] : values)
        session.settings().setValue(name, value);
    // One commit covers the whole list, so a refusal is reported under the first name, or under
    // the section when the list is empty.
    session.commit(values.isEmpty() ? section : values.front().first);
}

void SettingsStore::WriteDword(const QString& section, const QString& name, qint32 value)
{
    Session session(m_filePath, section);
    const QString stored = session.storedKey(name);
    session.settings().setValue(stored.isEmpty() ? name : stored, value);
    session.commit(name);
}

qint64 SettingsStore::ReadIntegerDirect(const QString& section, const QString& name,
                                        qint64 defaultValue) const
{
    Session session(m_filePath, section);
    const std::optional<QVariant> value = session.value(name);
    if (!value)
        return defaultValue;
    // A number parsed from an ini file arrives as text, so the text case matters as much as the
    // number cases. Types not listed give the default.
    switch (value->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value->toLongLong();
    case QMetaType::QByteArray: {
        const QByteArray data = value->toByteArray();
        // Four bytes are read as signed: 2A 00 00 00 gives 42 and FF FF FF FF gives -1. Lengths
        // other than 4 and 8 give the default.
        if (data.size() == 4)
            return qFromLittleEndian<qint32>(data.constData());
        if (data.size() == 8)
            return qFromLittleEndian<qint64>(data.constData());
        return defaultValue;
    }
    case QMetaType::QString: {
        qint64 number = 0;
        return TryTextToInt64(value->toString(), number) ? number : defaultValue;
    }
    default:
        return defaultValue;
    }
}

double SettingsStore::ReadFloatDirect(const QString& section, const QString& name,
                                      double defaultValue) const
{
    Session session(m_filePath, section);
    const std::optional<QVariant> value = session.value(name);
    if (!value)
        return defaultValue;
    switch (value->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value->toDouble();
    case QMetaType::QByteArray: {
        const QByteArray data = value->toByteArray();
        if (data.size() != 8)
            return defaultValue;
        // The bytes are first put in host order as an integer, then copied bit by bit into the
        // double, as a pointer cast would break the aliasing rules. 00 00 00 00 00 00 F8 3F gives
        // 1.5.
        const quint64 bits = qFromLittleEndian<quint64>(data.constData());
        double number = 0;
        std::memcpy(&number, &bits, sizeof number);
        return number;
    }
    case QMetaType::QString: {
        double number = 0;
        return TryTextToFloat(value->toString(), number) ? number : defaultValue;
    }
    default:
        return defaultValue;
    }
}

} // namespace brimvale::platform
