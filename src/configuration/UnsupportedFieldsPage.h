#pragma once

#include <QWidget>

#include <functional>

class QTreeView;

namespace brimvale::configuration
{

class FieldGridModel;

// The Unsupported Fields tab: the fields of the current object whose type the engine does not
// support, read-only, sorted by name (UnSupFieldGrid, a view over a model of those fields).
class UnsupportedFieldsPage : public QWidget
{
    Q_OBJECT

public:
    explicit UnsupportedFieldsPage(QWidget* parent = nullptr);

    QTreeView* UnSupFieldGrid() const { return m_grid; }
    FieldGridModel* UnsupportedModel() const { return m_model; }
    // Released mouse buttons over the grid's cells go to the field grid's handler.
    void SetMouseHandler(std::function<void(Qt::MouseButton, const QPoint&)> handler);
    // Sizes the columns to their content.
    void BestFit();

private:
    QTreeView* m_grid;
    FieldGridModel* m_model;
};

} // namespace brimvale::configuration
