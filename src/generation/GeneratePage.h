#pragma once

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace brimvale::generation
{

// The Generate tab of the settings pages: destination, start page, testing address, the web
// server choice and the Generate button.
class GeneratePage : public QWidget
{
    Q_OBJECT

public:
    explicit GeneratePage(QWidget* parent = nullptr);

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

private:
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
