#pragma once

#include "generation/ConsoleText.h"

#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <QTimer>

#include <vector>

namespace brimvale::generation
{

// The lines of a console with their kinds. Appending is cheap, so a run that prints a hundred
// thousand lines costs little more than the child itself.
class ConsoleModel : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Line {
        QString text;
        TFontType kind;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Lines in order; a text holding CR LF is shown as several rows of the same kind.
    void Append(const std::vector<Line>& lines);
    void Clear();
    const std::vector<Line>& Lines() const { return m_lines; }
    // Every row, joined by LF.
    QString Text() const;

private:
    std::vector<Line> m_lines;
};

// The console's text box: read-only lines in the colour of their kind, no word wrap; selected
// lines can be copied.
class ConsoleView : public QListView
{
    Q_OBJECT

public:
    explicit ConsoleView(QWidget* parent = nullptr);

    // Lines shown at once, after those still queued.
    void Append(const std::vector<ConsoleModel::Line>& lines);
    // Lines shown within a tenth of a second: a fast child's lines are shown together, so the
    // view lays itself out a few times per second rather than once per block of output.
    void Queue(std::vector<ConsoleModel::Line> lines);
    // Shows the queued lines now.
    void Flush();
    void Clear();

    const ConsoleModel& Model() const;
    QString toPlainText() const { return Model().Text(); }
    // The kind of the row (0-based).
    TFontType KindAt(int row) const { return Model().Lines().at(size_t(row)).kind; }
    void CopySelection() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    mutable ConsoleModel m_model;
    mutable std::vector<ConsoleModel::Line> m_queued;
    QTimer* m_flushTimer;
};

// The colours of the three kinds of line.
QColor KindColour(TFontType kind);

} // namespace brimvale::generation
