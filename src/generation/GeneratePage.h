#pragma once

#include "engine/BVPFwd.h"
#include "generation/GenerateCommand.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::generation
{

// Whether the testing-address box is enabled: "Other" chosen, a project name that is not blank
// and browsing after generation on.
bool TestingUrlEnabled(bool otherServer, const QString& projectName, bool browseAfterGeneration);

// What the Generate page needs from the window around it.
struct GeneratePageHost {
    std::function<BVPPtr()> engine;
    std::function<QString()> projectName;
    // The user folder (ending with "/"), under which the default site folder lies.
    std::function<QString()> userFolder;
    // The settings store's "Template" under "Settings\Project", or the program's own package.
    std::function<QString()> storedTemplate;
    // The open dialog for a template package: filter and initial folder; empty when cancelled.
    std::function<QString(const QString& filter, const QString& initialFolder)> chooseFile;
    // The folder browser: title and browsing root (empty: none); empty when cancelled.
    std::function<QString(const QString& title, const QString& root)> chooseFolder;
    // Brings the page forward (the settings pages, then this tab).
    std::function<void()> showPage;
};

// The Generate tab of the settings pages: the template package, the application root and
// destination, how output file names are formed, the testing web server and browsing, and the
// Generate button. Every edit is written straight into the project; showing the page
// (TabGenerateShow) reads the values back with the page's signals blocked. The file extension,
// default page, publish and clear-folder options are not offered (hidden).
class GeneratePage : public QWidget
{
    Q_OBJECT

public:
    explicit GeneratePage(QWidget* parent = nullptr);

    void SetHost(GeneratePageHost host) { m_host = std::move(host); }
    // The command that BtnGenerate, Generate All and Generate Last run.
    void SetGenerateCommand(GenerateCommand* command) { m_command = command; }
    GenerateCommand* Command() const { return m_command; }
    // Registers the generate commands into the Tools menu's "Generate" group ("Generate ASP"
    // also on the main toolbar), and "&Template Source" and "&Destination Folder" after them.
    // "Generate ASP" brings the page forward; Generate All and Generate Last bring it forward
    // and run the generate command without the file selection.
    void RegisterCommands(platform::CommandRegistry& registry);
    void dxBarBtnGenClick();
    void dxBarBtnGenerateAllClick();
    void dxBarBtnGenerateLastClick();
    void BtnGenerateClick();

    QLineEdit* TemplateFileOpenEdit() const { return m_templateFile; }
    QLineEdit* edAppRoot() const { return m_appRoot; }
    QLineEdit* BrowEditDestFolder() const { return m_destFolder; }
    QComboBox* cbOutputFileName() const { return m_outputFileName; }
    QLineEdit* EditOutFileExt() const { return m_outFileExt; }
    QCheckBox* chkbxLowercase() const { return m_lowercase; }
    QPushButton* BtnGenerate() const { return m_btnGenerate; }
    QLineEdit* edStartPage() const { return m_edStartPage; }
    QLineEdit* edTestingURL() const { return m_edTestingURL; }
    QCheckBox* chkClearFolder() const { return m_chkClearFolder; }
    QCheckBox* chkPublish() const { return m_chkPublish; }
    QCheckBox* chkbxBrowse() const { return m_chkbxBrowse; }
    // The testing web server: button 0 "IIS Express", 1 "Other".
    QGroupBox* rgWebServer() const { return m_rgWebServer; }
    QButtonGroup* WebServerButtons() const { return m_webServerButtons; }
    // The layout items of the file extension, default page, publish and clear-folder options.
    QWidget* lciFileExt() const { return m_lciFileExt; }
    QWidget* lciDefPage() const { return m_lciDefPage; }
    QWidget* lciPublish() const { return m_lciPublish; }
    QWidget* lciClearFolder() const { return m_lciClearFolder; }
    QWidget* lciOutFileExt() const { return m_lciOutFileExt; }
    QWidget* lciBrowse() const { return m_lciBrowse; }
    QWidget* lciTestingURL() const { return m_lciTestingURL; }
    // "&Template Source" and "&Destination Folder".
    QAction* TemplateSource1() const { return m_templateSource; }
    QAction* DestinationFolder1() const { return m_destinationFolder; }

    // Show handler of the tab: fills the page from the open project (a new project gets the
    // default site folder and template), then applies the web-server rule.
    void TabGenerateShow();
    // Change handlers: the start page as typed, the testing address trimmed, the named setting
    // "ClearFolder" 1 or 0.
    void edStartPageChange();
    void edTestingURLChange();
    void chkClearFolderClick();
    // Writes the web-server choice (1 IIS Express, 2 Other) and enables the testing address
    // exactly when "Other" is chosen, a project name is set and browsing after generation is
    // on.
    void rgWebServerChange();
    void TemplateFileOpenEditChange();
    void BrowEditDestFolderChange();
    void edAppRootChange();
    void TemplateSource1Click();
    void DestinationFolder1Click() { ExeBrowDestFolderDlg(m_destFolder); }
    void BrowEditDestFolderButtonClick() { ExeBrowDestFolderDlg(m_destFolder); }
    void edAppRootButtonClick() { ExeBrowDestFolderDlg(m_appRoot); }
    void ExeBrowDestFolderDlg(QLineEdit* edit);
    void cbOutputFileNameChange();
    void EditOutFileExtChange();
    void chkbxLowercaseClick();
    void chkbxBrowseClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    BVPPtr Engine() const;
    BVPProjectPtr Project() const;
    QString ProjectName() const;
    void SetText(QLineEdit* edit, const QString& text);
    void UpdateTestingUrl(bool other, bool browse);

    GeneratePageHost m_host;
    QPointer<GenerateCommand> m_command;
    QLineEdit* m_templateFile;
    QLineEdit* m_appRoot;
    QLineEdit* m_destFolder;
    QComboBox* m_outputFileName;
    QLineEdit* m_outFileExt;
    QCheckBox* m_lowercase;
    QLineEdit* m_edPHPFileExt;
    QLineEdit* m_edPHPDefaultPage;
    QPushButton* m_btnGenerate;
    QLineEdit* m_edStartPage;
    QLineEdit* m_edTestingURL;
    QCheckBox* m_chkClearFolder;
    QCheckBox* m_chkPublish;
    QCheckBox* m_chkbxBrowse;
    QGroupBox* m_rgWebServer;
    QButtonGroup* m_webServerButtons;
    QWidget* m_lciFileExt;
    QWidget* m_lciDefPage;
    QWidget* m_lciPublish;
    QWidget* m_lciClearFolder;
    QWidget* m_lciOutFileExt;
    QWidget* m_lciBrowse;
    QWidget* m_lciTestingURL;
    QAction* m_templateSource;
    QAction* m_destinationFolder;
};

} // namespace brimvale::generation
