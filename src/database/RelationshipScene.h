#pragma once

#include "database/RelationshipDiagram.h"

#include <QGraphicsObject>
#include <QGraphicsPathItem>
#include <QGraphicsScene>

#include <functional>

namespace brimvale::database
{

// MIME types of the editor's drags: a table name from the table list, and "item:line" of a
// field line of the diagram.
inline constexpr const char* TableMimeType = "application/x-brimvale-table";
inline constexpr const char* FieldMimeType = "application/x-brimvale-field";

// The picture of one table of the diagram: its caption above its field lines. Dragged by the
// caption it moves; a field line dragged from it starts a link.
class TableGraphicsItem : public QGraphicsObject
{
    Q_OBJECT

public:
    TableGraphicsItem(const DiagramItem& item, QGraphicsItem* parent = nullptr);

    int Id() const { return m_id; }
    const QString& Caption() const { return m_caption; }
    int LineCount() const { return int(m_lines.size()); }
    // The field line under a point of the item; -1 when none.
    int LineAt(const QPointF& local) const;
    // Where a link meets a field line, on its left or right edge, in scene coordinates.
    QPointF Anchor(int line, bool right) const;
    int SelectedLine() const { return m_selectedLine; }
    void SetSelectedLine(int line);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    static constexpr double Width = 180;
    static constexpr double CaptionHeight = 22;
    static constexpr double LineHeight = 18;

signals:
    void Moved(int id, const QPointF& position);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    int m_id;
    QString m_caption;
    QStringList m_lines;
    bool m_duplicate;
    int m_selectedLine = -1;
    int m_pressedLine = -1;
    QPointF m_pressAt;
};

// The picture of one link: a line from the master's field line (marked "1") to the detail's
// (marked with the infinity sign).
class LinkGraphicsItem : public QGraphicsPathItem
{
public:
    LinkGraphicsItem(int id, TableGraphicsItem* begin, int beginLine, TableGraphicsItem* end,
                     int endLine);
    int Id() const { return m_id; }
    // Follows the two tables after one of them moved.
    void UpdatePath();
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QPainterPath shape() const override;
    // The line with room for its end marks.
    QRectF boundingRect() const override;

private:
    int m_id;
    TableGraphicsItem* m_begin;
    int m_beginLine;
    TableGraphicsItem* m_end;
    int m_endLine;
    QPointF m_from;
    QPointF m_to;
};

// The scene of the diagram: takes the drops of tables and field lines and hands them on.
class DiagramScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit DiagramScene(QObject* parent = nullptr);

    // The table item at a scene point; null when none.
    TableGraphicsItem* TableAt(const QPointF& at) const;

    std::function<bool(const QString& name)> canDropTable;
    std::function<bool(const QString& name, const QPointF& at)> dropTable;
    std::function<bool(int fromItem, int fromLine, int toItem, int toLine)> canDropField;
    std::function<bool(int fromItem, int fromLine, int toItem, int toLine)> dropField;

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    bool Accepts(QGraphicsSceneDragDropEvent* event, bool drop);
};

} // namespace brimvale::database
