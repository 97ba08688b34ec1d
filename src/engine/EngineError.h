#pragma once

#include <QString>
#include <stdexcept>

// Thrown by the engine on misuse (an undeclared property name, a call that needs an open
// project without one). Expected failures do not throw: they set the engine's LastError.
class EngineError : public std::runtime_error
{
public:
    explicit EngineError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
