#pragma once

#include <QObject>

namespace brimvale::database
{

// The database data module: the connections the database page and the dialogs use for server
// lists and schema queries. Lives for the whole run.
class TdmUniDac : public QObject
{
    Q_OBJECT

public:
    explicit TdmUniDac(QObject* parent = nullptr);
};

} // namespace brimvale::database
