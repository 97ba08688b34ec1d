#pragma once

#include <QObject>

namespace brimvale::shell
{

// The shared edit and check-box styles the forms link to. Lives for the whole run.
class TDataModuleStyle : public QObject
{
    Q_OBJECT

public:
    explicit TDataModuleStyle(QObject* parent = nullptr);
};

} // namespace brimvale::shell
