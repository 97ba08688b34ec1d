#pragma once

#include <QWidget>

class QTreeWidget;

namespace brimvale::configuration
{

// The Unsupported Fields tab: the fields of the current object whose type the engine does not
// support, read-only.
class UnsupportedFieldsPage : public QWidget
{
    Q_OBJECT

public:
    explicit UnsupportedFieldsPage(QWidget* parent = nullptr);

    QTreeWidget* UnSupFieldGrid() const { return m_grid; }

private:
    QTreeWidget* m_grid;
};

} // namespace brimvale::configuration
