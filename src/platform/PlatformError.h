#pragma once

#include <QString>
#include <stdexcept>

namespace brimvale::platform
{

// Thrown by the platform layer for failures that end the command that caused them: a settings
// write the file refuses, a value of the wrong type, a file that cannot be opened. The
// application's handler shows message().
class PlatformError : public std::runtime_error
{
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace brimvale::platform
