#pragma once

#include "generation/ConsoleText.h"

#include <QAbstractScrollArea>
#include <QString>
#include <QTimer>

#include <vector>

namespace brimvale::generation
{

// The colours of the three kinds of line.
QColor KindColour(TFontType kind);

// The console's text box: read-only lines in the colour of their kind, without word wrap. It
// keeps the lines in a plain list and paints only the rows in sight, so a run that prints a
// hundred thousand lines costs little more than the child itself. Ctrl+C copies the whole
// text.
class ConsoleView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    struct Line {
        QString text;
        TFontType kind;
    };

    explicit ConsoleView(QWidget* parent = nullptr);

    // Lines shown at once, after those still queued. A text holding CR LF is shown as several
    // rows of the same kind.
    void Append(const std::vector<Line>& lines);
    // Lines shown within a tenth of a second, so a fast child's lines are shown together.
    void Queue(std::vector<Line> lines);
    // Shows the queued lines now.
    void Flush();
    void Clear();

    const std::vector<Line>& Lines() const;
    int LineCount() const { return int(Lines().size()); }
    TFontType KindAt(int row) const { return Lines().at(size_t(row)).kind; }
    // Every row, joined by LF.
    QString toPlainText() const;
    // Scrolls to the last row.
    void ScrollToEnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddRows(const std::vector<Line>& lines) const;
    void UpdateScrollBars();
    int RowHeight() const;

    mutable std::vector<Line> m_lines;
    mutable std::vector<Line> m_queued;
    mutable int m_widest = 0; // the widest row's width in pixels, as far as measured
    QTimer* m_flushTimer;
};

} // namespace brimvale::generation
