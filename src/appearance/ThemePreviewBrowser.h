#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace brimvale::appearance
{

// Sets up what the embedded browser needs, best before the application object exists (shared
// OpenGL contexts) and in any case before the first page is shown (when the program runs as
// root, the browser's sandbox switched off: it refuses to start otherwise). Until it has run
// no browser is made. Does nothing in a build without the browser.
void PrepareWebEngine();

// The browser of the theme preview: shows a page file and reloads it. The browser itself is
// made when the first page is shown; where there is none (a build without it, or a run not
// prepared for it) the panel shows "Internet Explorer not installed".
class ThemePreviewBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit ThemePreviewBrowser(QWidget* parent = nullptr);
    ~ThemePreviewBrowser() override;

    // Whether a browser can be made in this run.
    static bool Supported();
    // The page shown; empty before the first.
    QString Location() const { return m_location; }
    // Navigates to the file, or reloads it bypassing the cache when it is the page shown.
    void ShowFile(const QString& file);
    // The browser widget once made; null before (and always without a browser).
    QWidget* View() const { return m_view; }

signals:
    // A page finished loading (ok false when it failed).
    void LoadFinished(bool ok);

private:
    QStackedLayout* m_stack;
    QLabel* m_none;
    QWidget* m_view = nullptr;
    QString m_location;
};

} // namespace brimvale::appearance
