#include "generation/GeneratePage.h"

#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace brimvale::generation
{

namespace
{

constexpr int WebServerIisExpress = 1;
constexpr int WebServerOther = 2;

QWidget* LayoutItem(const char* name, QWidget* content)
{
    auto* item = new QWidget;
    item->setObjectName(name);
    auto* layout = new QFormLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addRow(content);
    return item;
}

} // namespace

bool TestingUrlEnabled(bool otherServer, const QString& projectName, bool browseAfterGeneration)
{
    return otherServer && !projectName.trimmed().isEmpty() && browseAfterGeneration;
}

GeneratePage::GeneratePage(QWidget* parent)
    : QWidget(parent), m_btnGenerate(new QPushButton(tr("&Generate"))),
      m_edStartPage(new QLineEdit), m_edTestingURL(new QLineEdit),
      m_chkClearFolder(new QCheckBox(tr("Clear project folder first"))),
      m_rgWebServer(new QGroupBox(tr("Testing web server"))),
      m_webServerButtons(new QButtonGroup(this))
{
    setObjectName("TabGenerate");
    m_btnGenerate->setObjectName("BtnGenerate");
    m_edStartPage->setObjectName("edStartPage");
    m_edTestingURL->setObjectName("edTestingURL");
    m_chkClearFolder->setObjectName("chkClearFolder");
    m_rgWebServer->setObjectName("rgWebServer");
    auto* serverLayout = new QHBoxLayout(m_rgWebServer);
    int id = 0;
    for (const QString& caption : {tr("IIS Express"), tr("Other")}) {
        auto* button = new QRadioButton(caption, m_rgWebServer);
        m_webServerButtons->addButton(button, id++);
        serverLayout->addWidget(button);
    }
    m_webServerButtons->button(0)->setChecked(true);
    m_lciFileExt = LayoutItem("lciFileExt", nullptr);
    m_lciDefPage = LayoutItem("lciDefPage", nullptr);
    m_lciPublish = LayoutItem("lciPublish", nullptr);
    m_lciClearFolder = LayoutItem("lciClearFolder", m_chkClearFolder);

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Start page"), m_edStartPage);
    layout->addRow(m_rgWebServer);
    layout->addRow(tr("Testing URL"), m_edTestingURL);
    layout->addRow(m_lciFileExt);
    layout->addRow(m_lciDefPage);
    layout->addRow(m_lciPublish);
    layout->addRow(m_lciClearFolder);
    layout->addRow(QString(), m_btnGenerate);

    // The file extension, default page, publish and clear-folder options are not offered.
    for (QWidget* item : {m_lciFileExt, m_lciDefPage, m_lciPublish, m_lciClearFolder})
        item->setVisible(false);

    connect(m_edStartPage, &QLineEdit::textChanged, this,
            platform::Guarded([this] { edStartPageChange(); }));
    connect(m_edTestingURL, &QLineEdit::textChanged, this,
            platform::Guarded([this] { edTestingURLChange(); }));
    connect(m_chkClearFolder, &QCheckBox::clicked, this,
            platform::Guarded([this] { chkClearFolderClick(); }));
    connect(m_webServerButtons, &QButtonGroup::idToggled, this,
            platform::Guarded<int, bool>([this](int, bool checked) {
                if (checked)
                    rgWebServerChange();
            }));
}

void GeneratePage::RegisterCommands(platform::CommandRegistry& registry)
{
    QAction* generate = registry.AddCommand({.name = "dxBarBtnGen",
                                             .caption = tr("Generate ASP"),
                                             .menu = "ToolsMenu",
                                             .group = "Generate",
                                             .toolbar = "tbMain"});
    generate->setToolTip(tr("Generate ASP"));
    registry.AddCommand({.name = "dxBarBtnGenAll",
                         .caption = tr("&Generate all scripts"),
                         .menu = "ToolsMenu",
                         .group = "Generate"});
    registry.AddCommand({.name = "dxBarBtnGenLast",
                         .caption = tr("Ge&nerate last selected files"),
                         .menu = "ToolsMenu",
                         .group = "Generate"});
}

BVPPtr GeneratePage::engine() const
{
    return m_host.engine ? m_host.engine() : nullptr;
}

BVPProjectPtr GeneratePage::project() const
{
    const BVPPtr e = engine();
    return e ? e->Project() : nullptr;
}

void GeneratePage::TabGenerateShow()
{
    const BVPProjectPtr p = project();
    if (!p)
        return;
    {
        const QSignalBlocker startPage(m_edStartPage);
        const QSignalBlocker testingUrl(m_edTestingURL);
        const QSignalBlocker clearFolder(m_chkClearFolder);
        const QSignalBlocker server(m_webServerButtons);
        m_edStartPage->setText(p->StartPage());
        m_edTestingURL->setText(p->TestingUrl());
        m_chkClearFolder->setChecked(engine()->GetSetting(QStringLiteral("ClearFolder")).toInt() ==
                                     1);
        m_webServerButtons->button(p->WebServer() == WebServerOther ? 1 : 0)->setChecked(true);
    }
    rgWebServerChange();
}

void GeneratePage::edStartPageChange()
{
    if (const BVPProjectPtr p = project())
        p->SetStartPage(m_edStartPage->text());
}

void GeneratePage::edTestingURLChange()
{
    if (const BVPProjectPtr p = project())
        p->SetTestingUrl(m_edTestingURL->text().trimmed());
}

void GeneratePage::chkClearFolderClick()
{
    if (const BVPPtr e = engine(); e && e->ProjectOpen())
        e->SetSetting(QStringLiteral("ClearFolder"), m_chkClearFolder->isChecked() ? 1 : 0);
}

void GeneratePage::rgWebServerChange()
{
    const bool other = m_webServerButtons->checkedId() == 1;
    const BVPProjectPtr p = project();
    if (p)
        p->SetWebServer(other ? WebServerOther : WebServerIisExpress);
    const QString name = m_host.projectName ? m_host.projectName() : QString();
    m_edTestingURL->setEnabled(TestingUrlEnabled(other, name, p && p->BrowseAfterGeneration()));
}

void GeneratePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    platform::RunGuarded([this] { TabGenerateShow(); });
}

} // namespace brimvale::generation
