#pragma once

#include <QWidget>

namespace brimvale::database
{

// Content of the Relationships dock panel: the master/detail relationships of the current
// object.
class RelationshipsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RelationshipsPanel(QWidget* parent = nullptr);
};

} // namespace brimvale::database
