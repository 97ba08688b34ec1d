#include "generation/UpdateThread.h"

#include "platform/Numbers.h"

namespace brimvale::generation
{

bool IsInternetConnected(const QString& checkInternetConnection, bool connectionState)
{
    const QString text = checkInternetConnection.trimmed();
    const bool isBoolean = text.compare("True", Qt::CaseInsensitive) == 0 ||
                           text.compare("False", Qt::CaseInsensitive) == 0 ||
                           platform::IsInteger(text);
    if (isBoolean && !platform::TextToBool(text))
        return true;
    return connectionState;
}

TUpdateThread::TUpdateThread(QObject* parent) : QObject(parent)
{
    setObjectName("UpdateThread");
}

void TUpdateThread::Start(int origin)
{
    m_tag = origin;
}

} // namespace brimvale::generation
