#pragma once

#include <QWidget>

namespace brimvale::configuration
{

// Content of the Table-specific Options dock panel.
class TableOptionsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TableOptionsPanel(QWidget* parent = nullptr);
};

} // namespace brimvale::configuration
