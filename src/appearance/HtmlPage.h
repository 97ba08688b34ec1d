#pragma once

#include "appearance/ThemeList.h"
#include "appearance/ThemePreview.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTreeWidget;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::appearance
{

// The HTML tab of the settings pages: general options, the theme (picker, settings editor,
// preview) and the stylesheets.
class HtmlPage : public QWidget
{
    Q_OBJECT

public:
    explicit HtmlPage(QWidget* parent = nullptr);

    QTabWidget* pcHTML() const { return m_pcHTML; }
    QWidget* TabHTMLGeneral() const { return m_tabGeneral; }
    QWidget* TabTheme() const { return m_tabTheme; }
    QWidget* TabStylesheet() const { return m_tabStylesheet; }
    // The splitter between the theme grid and the preview.
    QSplitter* splHTML() const { return m_splHTML; }
    // Registers the page's layout (the splitter bars).
    void RegisterCommands(platform::CommandRegistry& registry);
    QComboBox* cbTheme() const { return m_cbTheme; }
    QTreeWidget* vgTheme() const { return m_vgTheme; }
    QWidget* plWB() const { return m_plWB; }
    QListWidget* LMDFontListBox1() const { return m_fontList; }
    QPlainTextEdit* mmStyles() const { return m_mmStyles; }
    QPlainTextEdit* mmUserStyles() const { return m_mmUserStyles; }

    // Fills the theme picker from "themes/*.xml" of the base folder.
    void LoadThemeList(const QString& baseFolder);
    const std::vector<TTheme>& Themes() const { return m_themes; }

    // Builds the theme settings editor from "themes/theme.xml" of the base folder; a missing
    // file leaves it empty, a malformed one throws PlatformError.
    void LoadThemeEditor(const QString& baseFolder);

    // The preview page template and stylesheet sources.
    void LoadPreview(const QString& baseFolder);
    const ThemePreviewSources& Preview() const { return m_preview; }
    void ReleasePreview();

private:
    QTabWidget* m_pcHTML;
    QWidget* m_tabGeneral;
    QWidget* m_tabTheme;
    QWidget* m_tabStylesheet;
    QComboBox* m_cbTheme;
    QTreeWidget* m_vgTheme;
    QWidget* m_plWB;
    QListWidget* m_fontList;
    QPlainTextEdit* m_mmStyles;
    QPlainTextEdit* m_mmUserStyles;
    QSplitter* m_splHTML;
    std::vector<TTheme> m_themes;
    ThemePreviewSources m_preview;
};

} // namespace brimvale::appearance
