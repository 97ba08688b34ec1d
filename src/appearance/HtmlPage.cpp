#include "appearance/HtmlPage.h"

#include "platform/gui/CommandRegistry.h"
#include "platform/gui/LayoutStore.h"

#include "appearance/ThemeEditorDefinition.h"
#include "platform/Paths.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::appearance
{

namespace
{

constexpr int RowIdRole = Qt::UserRole + 1;
constexpr int RowTypeRole = Qt::UserRole + 2;
constexpr int RowOptionsRole = Qt::UserRole + 3;

QWidget* NamedPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

} // namespace

HtmlPage::HtmlPage(QWidget* parent)
    : QWidget(parent), m_pcHTML(new QTabWidget(this)), m_tabGeneral(NamedPage("TabHTMLGeneral")),
      m_tabTheme(NamedPage("TabTheme")), m_tabStylesheet(NamedPage("TabStylesheet")),
      m_cbTheme(new QComboBox), m_vgTheme(new QTreeWidget), m_plWB(new QWidget),
      m_fontList(new QListWidget), m_mmStyles(new QPlainTextEdit),
      m_mmUserStyles(new QPlainTextEdit), m_splHTML(new QSplitter(Qt::Horizontal))
{
    setObjectName("TabHTML");
    m_pcHTML->setObjectName("pcHTML");
    m_cbTheme->setObjectName("cbTheme");
    m_vgTheme->setObjectName("vgTheme");
    m_vgTheme->setHeaderLabels({tr("Setting"), tr("Value")});
    m_plWB->setObjectName("plWB");
    m_fontList->setObjectName("LMDFontListBox1");
    m_mmStyles->setObjectName("mmStyles");
    m_mmStyles->setReadOnly(true);
    m_mmUserStyles->setObjectName("mmUserStyles");

    auto* general = new QFormLayout(m_tabGeneral);
    general->addRow(tr("Font"), m_fontList);

    m_splHTML->setObjectName("splHTML");
    m_splHTML->addWidget(m_vgTheme);
    m_splHTML->addWidget(m_plWB);
    auto* theme = new QVBoxLayout(m_tabTheme);
    theme->addWidget(m_cbTheme);
    theme->addWidget(m_splHTML, 1);

    auto* styles = new QVBoxLayout(m_tabStylesheet);
    styles->addWidget(m_mmStyles, 1);
    styles->addWidget(m_mmUserStyles, 1);

    m_pcHTML->addTab(m_tabGeneral, tr("General"));
    m_pcHTML->addTab(m_tabTheme, tr("Theme"));
    m_pcHTML->addTab(m_tabStylesheet, tr("Styles"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pcHTML);

    // The font list starts with an empty entry (no font chosen).
    m_fontList->addItem(QString());
    m_pcHTML->setCurrentWidget(m_tabGeneral);
}

void HtmlPage::RegisterCommands(platform::CommandRegistry& registry)
{
    registry.AddLayout(
        [this](const platform::SettingsStore& store) {
            platform::RestoreSplitterLayout(store, QStringLiteral("splHTML"), m_splHTML);
        },
        [this](platform::SettingsStore& store) {
            platform::SaveSplitterLayout(store, QStringLiteral("splHTML"), m_splHTML);
        });
}

void HtmlPage::LoadThemeList(const QString& baseFolder)
{
    m_themes = ListThemes(baseFolder);
    const QSignalBlocker blocker(m_cbTheme);
    m_cbTheme->clear();
    for (const TTheme& theme : m_themes)
        m_cbTheme->addItem(theme.Name, theme.XmlFile);
    m_cbTheme->setCurrentIndex(-1);
}

void HtmlPage::LoadThemeEditor(const QString& baseFolder)
{
    const QString file = platform::JoinPath(baseFolder, "themes/theme.xml");
    if (!QFileInfo(file).isFile())
        return;
    const std::vector<ThemeEditorRow> rows = LoadThemeEditorRows(file);
    m_vgTheme->clear();
    QTreeWidgetItem* category = nullptr;
    for (const ThemeEditorRow& row : rows) {
        if (row.category) {
            category = new QTreeWidgetItem(m_vgTheme, {row.caption});
            continue;
        }
        auto* item = new QTreeWidgetItem(category, {row.caption});
        item->setData(0, RowIdRole, row.id);
        item->setData(0, RowTypeRole, row.type);
        item->setData(0, RowOptionsRole, row.options);
    }
    m_vgTheme->expandAll();
}

void HtmlPage::LoadPreview(const QString& baseFolder)
{
    m_preview = LoadThemePreviewSources(baseFolder);
}

void HtmlPage::ReleasePreview()
{
    m_preview = {};
}

} // namespace brimvale::appearance
