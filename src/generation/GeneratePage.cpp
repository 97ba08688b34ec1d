#include "generation/GeneratePage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace brimvale::generation
{

namespace
{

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
}

} // namespace brimvale::generation
