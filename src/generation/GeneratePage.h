#pragma once

#include "engine/BVPFwd.h"

#include <QWidget>

#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::generation
{

// Whether the testing-address box is enabled: "Other" chosen, a project name that is not blank
// and browsing after generation on.
bool TestingUrlEnabled(bool otherServer, const QString& projectName, bool browseAfterGeneration);

// What the Generate page needs of the main window.
struct GeneratePageHost {
    std::function<BVPPtr()> engine;
    // The open project's name; empty when none is open.
    std::function<QString()> projectName;
};

// The Generate tab of the settings pages: destination, start page, testing address, the web
// server choice and the Generate button. Its edits write straight to the project.
class GeneratePage : public QWidget
{
    Q_OBJECT

public:
    explicit GeneratePage(QWidget* parent = nullptr);

    void SetHost(GeneratePageHost host) { m_host = std::move(host); }
    // Registers the generate commands into the Tools menu's "Generate" group ("Generate ASP"
    // also on the main toolbar).
    void RegisterCommands(platform::CommandRegistry& registry);

    QPushButton* BtnGenerate() const { return m_btnGenerate; }
    QLineEdit* edStartPage() const { return m_edStartPage; }
    QLineEdit* edTestingURL() const { return m_edTestingURL; }
    QCheckBox* chkClearFolder() const { return m_chkClearFolder; }
    // The testing web server: button 0 "IIS Express", 1 "Other".
    QGroupBox* rgWebServer() const { return m_rgWebServer; }
    QButtonGroup* WebServerButtons() const { return m_webServerButtons; }
    // The layout items of the file extension, default page, publish and clear-folder options.
    QWidget* lciFileExt() const { return m_lciFileExt; }
    QWidget* lciDefPage() const { return m_lciDefPage; }
    QWidget* lciPublish() const { return m_lciPublish; }
    QWidget* lciClearFolder() const { return m_lciClearFolder; }

    // Show handler of the tab: fills the start page, testing address, clear-folder box and
    // web-server choice from the open project, then applies the web-server rule.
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    BVPPtr engine() const;
    BVPProjectPtr project() const;

    GeneratePageHost m_host;
    QPushButton* m_btnGenerate;
    QLineEdit* m_edStartPage;
    QLineEdit* m_edTestingURL;
    QCheckBox* m_chkClearFolder;
    QGroupBox* m_rgWebServer;
    QButtonGroup* m_webServerButtons;
    QWidget* m_lciFileExt;
    QWidget* m_lciDefPage;
    QWidget* m_lciPublish;
    QWidget* m_lciClearFolder;
};

} // namespace brimvale::generation
