#pragma once

#include "appearance/ThemeFile.h"
#include "appearance/ThemeList.h"
#include "appearance/ThemePreview.h"

#include <QWidget>

#include "engine/BVPFwd.h"

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTemporaryDir;
class QTimer;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::appearance
{

class CodePageBox;
class ThemeGrid;
class ThemePreviewBrowser;
class TWebColordlg;

// The HTML tab of the settings pages: general options, the theme (picker, settings editor,
// preview) and the stylesheets.
class HtmlPage : public QWidget
{
    Q_OBJECT

public:
    explicit HtmlPage(QWidget* parent = nullptr);
    ~HtmlPage() override;

    QTabWidget* pcHTML() const { return m_pcHTML; }
    QWidget* TabHTMLGeneral() const { return m_tabGeneral; }
    QWidget* TabTheme() const { return m_tabTheme; }
    QWidget* TabStylesheet() const { return m_tabStylesheet; }
    // The splitter between the theme grid and the preview.
    QSplitter* splHTML() const { return m_splHTML; }
    // Registers the page's layout (the splitter bars) and the page commands "HTML General
    // Settings" and "Theme".
    void RegisterCommands(platform::CommandRegistry& registry);
    // Brings the HTML tab forward on the settings page (the page commands use it).
    std::function<void()> showPage;
    void dxBarBtnHTMLGeneralClick();
    void dxBarBtnTblClick();

    // The site's charset over the code-page list; typing a charset the list knows keeps the
    // project's code page in step with it.
    CodePageBox* CbBxCharSet() const { return m_cbCharSet; }
    void CbBxCharSetChange();
    void CbBxCharSetCloseUp(int row);
    QComboBox* cbTheme() const { return m_cbTheme; }
    QTreeWidget* vgTheme() const;
    ThemeGrid* ThemeEditor() const { return m_vgTheme; }
    QToolButton* btnImportTheme() const { return m_btnImport; }
    QToolButton* btnExportTheme() const { return m_btnExport; }
    TWebColordlg* WebColordlg1() const { return m_webColor; }

    // The engine whose open project the theme is stored in, the base folder of the definition
    // files and where the palette of the colour picker is kept.
    void SetEngine(std::function<BVPPtr()> engine) { m_engine = std::move(engine); }
    void SetBaseFolder(const QString& baseFolder) { m_baseFolder = baseFolder; }
    void SetSettings(platform::SettingsStore* settings);
    // Chooses the file of an import (save false) or export (save true), starting in folder
    // when it is not empty; empty for cancel. By default a file dialog.
    std::function<QString(bool save, const QString& filter, const QString& folder)> chooseFile;
    // Opens the multi-language property editor on a property (7: the site title).
    std::function<void(int property)> showPropertyEditor;

    // The picker's change handler: stores the theme's name and applies its file and the two
    // family files to the editor.
    void cbThemeChange();
    void ApplyThemeToGrid(const TXMLThemeType& theme);
    void btnImportThemeClick();
    void btnExportThemeClick();
    // Stores every editor row's value under its name in the project; when a value differs from
    // the chosen theme's file, the project's theme becomes a custom one.
    void StoreThemeSettings();
    // Runs after every change of the theme's values: stores them and asks for a new preview
    // (none for an open project without a database). Requests within 250 ms of each other
    // lead to one rebuild, 250 ms after the last.
    void UpdatePreview();
    // Rebuilds the preview at once: compiles the theme's stylesheet, writes the page and shows
    // it. Nothing happens without the preview's sources or a compiler, and a stylesheet that
    // does not compile leaves the page shown as it was.
    void ShowThemePreview();
    // Compiles SCSS text into a stylesheet file; false when it did not compile (the compiler
    // reports why). The preview is not rebuilt without it.
    std::function<bool(const QString& scss, const QString& cssFile)> compileStyles;
    QTimer* Timer5() const { return m_timer5; }
    ThemePreviewBrowser* Browser() const { return m_browser; }
    // The folder of the preview's files (the page, the compiled and the project's stylesheet):
    // a private folder of the temporary folder, made on first use; empty when it cannot be.
    QString PreviewFolder();
    // How many times the preview was rebuilt.
    int PreviewCount() const { return m_previewCount; }

signals:
    // The preview page was written anew (and handed to the browser, where there is one).
    void PreviewRebuilt(const QString& pageFile);

public:
    // Selects the picker's entry of the project's theme (none when it is not listed).
    void SelectProjectTheme();
    // The template with its placeholders filled from the project's theme values.
    QString ReplaceThemeVariables(const QString& templateText) const;
    // The ids of the theme editor's rows, and the program's default theme ("Silver" unless the
    // preferences name another).
    QStringList ThemeRowIds() const;
    QString ApplicationThemeName() const;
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

    // The tab's show handler: the general and style values of the project, each control's
    // change handler writing back what it shows (file paths in the letter case on disk, a font
    // size that is no number as "14").
    void TabHTMLShow();
    // Chooses the site icon or the header logo (through chooseFile) and stores it.
    void edSiteIconButtonClick();
    void edHeaderSiteLogoButtonClick();
    // The buttons of the title and footer text: the site title in every language.
    void EditHTMLTitleButtonClick();
    // The user stylesheet's buttons: 0 chooses the file, 1 edits it in the code editor.
    void edCSSButtonClick(int button);
    // Makes the header logo and footer text editable and shows the logo's path.
    void ShowHeaderLogo();
    // The Styles pages: "Compile styles" is enabled on the "User" page only, and stores the
    // user styles and rebuilds the preview with them.
    void pcStylesChange();
    void btnCompileUserStylesClick();
    QTabWidget* pcStyles() const { return m_pcStyles; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Timer5Timer();
    // UpdatePreview for an edit of the page: a preview that fails follows on the next change.
    void TryUpdatePreview();
    BVPProjectPtr CurrentProject() const;

    QTabWidget* m_pcHTML;
    CodePageBox* m_cbCharSet;
    QWidget* m_tabGeneral;
    QWidget* m_tabTheme;
    QWidget* m_tabStylesheet;
    QComboBox* m_cbTheme;
    ThemeGrid* m_vgTheme;
    QToolButton* m_btnImport;
    QToolButton* m_btnExport;
    TWebColordlg* m_webColor;
    std::function<BVPPtr()> m_engine;
    QString m_baseFolder;
    QWidget* m_plWB;
    QListWidget* m_fontList;
    QPlainTextEdit* m_mmStyles;
    QPlainTextEdit* m_mmUserStyles;
    QSplitter* m_splHTML;
    std::vector<TTheme> m_themes;
    ThemePreviewSources m_preview;
    QTimer* m_timer5;
    ThemePreviewBrowser* m_browser;
    platform::SettingsStore* m_settings = nullptr;
    std::unique_ptr<QTemporaryDir> m_previewFolder;
    QString m_compiledFile;
    bool m_previewQueued = false;
    int m_previewCount = 0;
    QLineEdit* m_editTitle = nullptr;
    QComboBox* m_cbFontName = nullptr;
    QLineEdit* m_edFontSize = nullptr;
    QLineEdit* m_edSiteIcon = nullptr;
    QLineEdit* m_edHeaderLogo = nullptr;
    QLineEdit* m_edFooterText = nullptr;
    QLineEdit* m_edCSS = nullptr;
    QTabWidget* m_pcStyles = nullptr;
    QPushButton* m_btnCompileUserStyles = nullptr;
};

} // namespace brimvale::appearance
