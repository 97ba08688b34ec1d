/*
 * Edits the site's title, fonts, images, theme and stylesheets and shows their effect in a preview
 * below the tabs. Field edits go straight to the current project, and theme grid values are copied
 * to the engine by StoreThemeSettings. UpdatePreview does that copy and restarts a short timer,
 * whose tick queues ShowThemePreview; this compiles the styles into a temporary folder, builds a
 * page there and hands it to the browser. LoadThemeList, LoadThemeEditor and LoadPreview supply
 * the theme list, the grid's rows and the preview's sources. When the page is shown, showEvent
 * fills the controls from the project again.
 */
#include "appearance/HtmlPage.h"
#include "platform/Numbers.h"

#include "platform/gui/CommandRegistry.h"
#include "platform/gui/LayoutStore.h"

#include "appearance/CodeEditorDialog.h"
#include "appearance/CodePageBox.h"
#include "appearance/CodePageList.h"
#include "appearance/ThemeEditorDefinition.h"
#include "appearance/ThemeGrid.h"
#include "appearance/ThemePreviewBrowser.h"
#include "appearance/WebColorForm.h"
#include "engine/BVP.h"
#include "engine/BVPProject.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "shell/ProductInfo.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::appearance
{

namespace
{

// The height the theme preview keeps however the splitter bar is dragged.
constexpr int PreviewMinimumHeight = 120;

// The font list's entries: each font's name, and at the right the example text "Abc" in that
// font.
class FontSampleDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class draws the entry with its name first, and the sample goes over it at the right
    // edge. The empty entry at the head of the list gets no sample.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QString family = index.data(Qt::DisplayRole).toString();
        if (family.isEmpty())
            return;
        QFont sample(family);
        sample.setPointSizeF(option.font.pointSizeF());
        const QRect text = option.rect.adjusted(0, 0, -4, 0);
        // The view uses the same painter for the entries that follow, so the changed font and pen
        // are put back afterwards.
        painter->save();
        painter->setFont(sample);
        painter->setPen(option.palette.color(
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Abc"));
        painter->restore();
    }

    // Leaves room for the sample beside the name. Its own font may be wider than the list's, so
    // the width of "Abc" counts twice: 20 pixels add 20 * 2 + 16 = 56.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(size.width() +
                      option.fontMetrics.horizontalAdvance(QStringLiteral("Abc")) * 2 + 16);
        return size;
    }
};

// Caption and patterns are separated by a bar; DialogFilter keeps the part before it, where Qt
// finds the pattern in the brackets.
const QString XmlFilter = QStringLiteral("XML Files (*.xml)|*.XML");

// The filter in the dialog's own form: "XML Files (*.xml)".
QString DialogFilter(const QString& filter)
{
    return filter.section('|', 0, 0);
}

// Whether a row's value equals the value a theme file gives it: texts without regard to letter
// case, and colours as colours ("#fff" is "#ffffff").
bool SameThemeValue(const ThemeRow& row, const QString& fileValue, const QString& value)
{
    // Colours are compared only when both texts can be read as colours; otherwise the texts
    // decide. The file's value is trimmed, the row's is taken as it is.
    int fileColor = 0;
    int color = 0;
    if (row.colorRow && ThemeColorFromText(fileValue.trimmed(), fileColor) &&
        ThemeColorFromText(value, color))
        return fileColor == color;
    return fileValue.trimmed().compare(value, Qt::CaseInsensitive) == 0;
}

// The page gets its parent when a tab widget takes it. Its object name matters beyond lookup:
// pcStylesChange recognises the user styles tab by it.
QWidget* NamedPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

// Where a file dialog for a file starts: the file's folder when it exists, else nowhere in
// particular.
QString StartFolder(const QString& file)
{
    // A name without a folder is resolved against the program's working directory.
    if (file.isEmpty())
        return QString();
    const QString folder = QFileInfo(file).absolutePath();
    return QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace

// Builds the tabs, the splitter and the preview, then connects the signals. Most widgets are
// created without a parent and get one from the layout, tab widget or splitter that takes them.
// The fields stay empty here; showEvent fills them once the page is shown.
HtmlPage::HtmlPage(QWidget* parent)
    : QWidget(parent), m_pcHTML(new QTabWidget(this)),
      m_cbCharSet(new CodePageBox(CodePageBox::CharsetColumn, QStringLiteral("LMDListBox2"))),
      m_tabGeneral(NamedPage("TabHTMLGeneral")), m_tabTheme(NamedPage("TabTheme")),
      m_tabStylesheet(NamedPage("TabStylesheet")), m_cbTheme(new QComboBox),
      m_vgTheme(new ThemeGrid), m_btnImport(new QToolButton), m_btnExport(new QToolButton),
      m_webColor(new TWebColordlg(this)), m_plWB(new QWidget), m_fontList(new QListWidget),
      m_mmStyles(new QPlainTextEdit), m_mmUserStyles(new QPlainTextEdit),
      m_splHTML(new QSplitter(Qt::Vertical)), m_timer5(new QTimer(this)),
      m_browser(new ThemePreviewBrowser)
{
    setObjectName("TabHTML");
    m_pcHTML->setObjectName("pcHTML");
    m_cbTheme->setObjectName("cbTheme");
    m_btnImport->setObjectName("btnImportTheme");
    m_btnImport->setText(tr("Import"));
    m_btnImport->setToolTip(tr("Import theme"));
    m_btnExport->setObjectName("btnExportTheme");
    m_btnExport->setText(tr("Export"));
    m_btnExport->setToolTip(tr("Export theme"));
    m_webColor->setObjectName("WebColordlg1");
    m_vgTheme->SetColorPicker(m_webColor);
    // An edit in the grid takes the same way as the other changes: the values are stored, then the
    // preview is scheduled.
    m_vgTheme->valueChanged = [this] { UpdatePreview(); };
    m_plWB->setObjectName("plWB");
    auto* browserLayout = new QVBoxLayout(m_plWB);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->addWidget(m_browser);
    m_timer5->setObjectName("Timer5");
    m_timer5->setInterval(250);
    // Single-shot, so one pause in the editing gives one rebuild; UpdatePreview starts the wait
    // again at each change.
    m_timer5->setSingleShot(true);
    connect(m_timer5, &QTimer::timeout, this, platform::Guarded([this] { Timer5Timer(); }));
    m_fontList->setObjectName("LMDFontListBox1");
    m_mmStyles->setObjectName("mmStyles");
    m_mmStyles->setReadOnly(true);
    m_mmUserStyles->setObjectName("mmUserStyles");

    m_cbCharSet->setObjectName("CbBxCharSet");
    auto* general = new QFormLayout(m_tabGeneral);
    auto lineEdit = [this](const char* name) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    auto withButton = [](QLineEdit* edit, QToolButton* button) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        return row;
    };
    m_editTitle = lineEdit("EditHTMLTitle");
    m_cbFontName = new QComboBox;
    m_cbFontName->setObjectName("cbFontName");
    // Editable, so a font that is not installed on this machine can still be named. It also gives
    // the box the line edit that is connected further down.
    m_cbFontName->setEditable(true);
    // The drop-down shares m_fontList's model, so without this a typed name confirmed with Enter
    // would be added to the font list.
    m_cbFontName->setInsertPolicy(QComboBox::NoInsert);
    m_edFontSize = lineEdit("CbBxFontSize");
    m_edSiteIcon = lineEdit("edSiteIcon");
    m_edHeaderLogo = lineEdit("edHeaderSiteLogo");
    m_edFooterText = lineEdit("edFooterText");
    m_edCSS = lineEdit("edCSS");
    auto* iconButton = new QToolButton;
    iconButton->setObjectName("edSiteIconButton");
    iconButton->setText(QStringLiteral("..."));
    auto* logoButton = new QToolButton;
    logoButton->setObjectName("edHeaderSiteLogoButton");
    logoButton->setText(QStringLiteral("..."));
    const auto languagesButton = [](const char* name) {
        auto* button = new QToolButton;
        button->setObjectName(QLatin1String(name));
        button->setText(QStringLiteral("..."));
        button->setToolTip(tr("Multi-Language Property Editor"));
        return button;
    };
    QToolButton* titleButton = languagesButton("EditHTMLTitleButton");
    QToolButton* footerButton = languagesButton("edFooterTextButton");
    auto* cssChoose = new QToolButton;
    cssChoose->setObjectName("edCSSChooseButton");
    cssChoose->setText(QStringLiteral("..."));
    cssChoose->setToolTip(tr("Choose the stylesheet"));
    auto* cssEdit = new QToolButton;
    cssEdit->setObjectName("edCSSEditButton");
    cssEdit->setText(tr("Edit"));
    cssEdit->setToolTip(tr("Edit the stylesheet"));
    auto* cssRow = withButton(m_edCSS, cssChoose);
    cssRow->addWidget(cssEdit);
    general->addRow(tr("Title"), withButton(m_editTitle, titleButton));
    general->addRow(tr("Charset"), m_cbCharSet);
    general->addRow(tr("Font"), m_cbFontName);
    general->addRow(tr("Size (px)"), m_edFontSize);
    general->addRow(tr("Site icon"), withButton(m_edSiteIcon, iconButton));
    general->addRow(tr("Site header logo"), withButton(m_edHeaderLogo, logoButton));
    general->addRow(tr("Site footer text"), withButton(m_edFooterText, footerButton));
    general->addRow(tr("User stylesheet"), cssRow);

    // The pages above, the preview of the site's look below them.
    m_splHTML->setObjectName("splHTML");
    m_splHTML->addWidget(m_pcHTML);
    m_splHTML->addWidget(m_plWB);
    // The preview grows with the window as the pages do (the tab widget expands of its own),
    // and neither side can be pushed out of sight.
    m_plWB->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_plWB->setMinimumHeight(PreviewMinimumHeight);
    m_splHTML->setStretchFactor(0, 1);
    m_splHTML->setStretchFactor(1, 1);
    m_splHTML->setChildrenCollapsible(false);
    m_splHTML->setSizes({600, 400}); // until a stored layout says otherwise
    auto* theme = new QVBoxLayout(m_tabTheme);
    auto* picker = new QHBoxLayout;
    picker->addWidget(m_cbTheme, 1);
    picker->addWidget(m_btnImport);
    picker->addWidget(m_btnExport);
    theme->addLayout(picker);
    theme->addWidget(m_vgTheme, 1);

    auto* styles = new QVBoxLayout(m_tabStylesheet);
    m_pcStyles = new QTabWidget;
    m_pcStyles->setObjectName("pcStyles");
    QWidget* system = NamedPage("tsSystemStyles");
    auto* systemLayout = new QVBoxLayout(system);
    systemLayout->addWidget(m_mmStyles);
    QWidget* user = NamedPage("tsUserStyles");
    auto* userLayout = new QVBoxLayout(user);
    userLayout->addWidget(m_mmUserStyles, 1);
    m_pcStyles->addTab(system, tr("System"));
    m_pcStyles->addTab(user, tr("User"));
    m_btnCompileUserStyles = new QPushButton(tr("Compile styles"));
    m_btnCompileUserStyles->setObjectName("btnCompileUserStyles");
    // The System tab is the first one on show; pcStylesChange enables the button on the User tab.
    m_btnCompileUserStyles->setEnabled(false);
    styles->addWidget(m_pcStyles, 1);
    styles->addWidget(m_btnCompileUserStyles, 0, Qt::AlignLeft);

    m_pcHTML->addTab(m_tabGeneral, tr("General"));
    m_pcHTML->addTab(m_tabTheme, tr("Theme"));
    m_pcHTML->addTab(m_tabStylesheet, tr("Styles"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splHTML);

    // The font list starts with an empty entry (no font chosen), then the installed fonts.
    m_fontList->addItem(QString());
    m_fontList->addItems(QFontDatabase::families());
    // The model still belongs to m_fontList, so the list widget has to live as long as the combo
    // box uses it. That is why it becomes a child of the page below, though hidden.
    m_cbFontName->setModel(m_fontList->model());
    m_cbFontName->setItemDelegate(new FontSampleDelegate(m_cbFontName));
    m_fontList->setParent(this); // the drop-down's list, not shown by itself
    m_fontList->hide();
    m_pcHTML->setCurrentWidget(m_tabGeneral);

    // The default file chooser, which can be replaced from outside. The callers take an empty
    // result as cancelled, and also cope with no chooser being set.
    chooseFile = [this](bool save, const QString& filter, const QString& folder) {
        return save ? QFileDialog::getSaveFileName(this, QString(), folder, DialogFilter(filter),
                                                   nullptr, QFileDialog::DontConfirmOverwrite)
                    : QFileDialog::getOpenFileName(this, QString(), folder, DialogFilter(filter));
    };
    // Every edit goes straight to the project.
    const auto write = [this](QLineEdit* edit, void (BVPProject::*setter)(const QString&),
                              bool trimmed, bool preview) {
        // textChanged also comes when code sets the text, so filling a field in TabHTMLShow writes
        // the shown value to the project as well.
        connect(edit, &QLineEdit::textChanged, this,
                platform::Guarded<const QString&>([=, this](const QString& text) {
                    // Asked for at each edit, since another project, or none, may be open by then.
                    const BVPProjectPtr project = CurrentProject();
                    if (!project)
                        return;
                    (project.get()->*setter)(trimmed ? text.trimmed() : text);
                    // Set for the font, its size and the stylesheet; the title, images and footer
                    // text do not start a rebuild.
                    if (preview)
                        UpdatePreview();
                }));
    };
    write(m_editTitle, &BVPProject::SetHtmlTitle, false, false);
    // Connected to the box's line edit, so that typing a name and picking one from the list arrive
    // the same way.
    write(m_cbFontName->lineEdit(), &BVPProject::SetFontName, false, true);
    write(m_edFontSize, &BVPProject::SetFontSize, false, true);
    write(m_edSiteIcon, &BVPProject::SetSiteIcon, false, false);
    write(m_edHeaderLogo, &BVPProject::SetHeaderLogo, false, false);
    write(m_edFooterText, &BVPProject::SetFooterText, false, false);
    write(m_edCSS, &BVPProject::SetStyleSheet, true, true);
    connect(iconButton, &QToolButton::clicked, this,
            platform::Guarded([this] { edSiteIconButtonClick(); }));
    connect(logoButton, &QToolButton::clicked, this,
            platform::Guarded([this] { edHeaderSiteLogoButtonClick(); }));
    for (QToolButton* button : {titleButton, footerButton})
        connect(button, &QToolButton::clicked, this,
                platform::Guarded([this] { EditHTMLTitleButtonClick(); }));
    connect(cssChoose, &QToolButton::clicked, this,
            platform::Guarded([this] { edCSSButtonClick(0); }));
    connect(cssEdit, &QToolButton::clicked, this,
            platform::Guarded([this] { edCSSButtonClick(1); }));
    connect(m_pcStyles, &QTabWidget::currentChanged, this,
            platform::Guarded<int>([this](int) { pcStylesChange(); }));
    connect(m_btnCompileUserStyles, &QPushButton::clicked, this,
            platform::Guarded([this] { btnCompileUserStylesClick(); }));
    // The charset has two handlers: this one for any change of the text, typed or picked, and the
    // next for the row chosen from the list.
    connect(m_cbCharSet, &QComboBox::editTextChanged, this,
            platform::Guarded<>([this] { CbBxCharSetChange(); }));
    connect(m_cbCharSet, &CodePageBox::RowChosen, this,
            platform::Guarded<int>([this](int row) { CbBxCharSetCloseUp(row); }));
    // activated is not emitted when code selects an entry, so TabHTMLShow calls cbThemeChange
    // itself.
    connect(m_cbTheme, &QComboBox::activated, this,
            platform::Guarded<int>([this](int) { cbThemeChange(); }));
    connect(m_btnImport, &QToolButton::clicked, this,
            platform::Guarded([this] { btnImportThemeClick(); }));
    connect(m_btnExport, &QToolButton::clicked, this,
            platform::Guarded([this] { btnExportThemeClick(); }));
}

QTreeWidget* HtmlPage::vgTheme() const
{
    return m_vgTheme;
}

// Only the pointer is passed on, so the store has to outlive its use by this page and the colour
// form. Null is allowed as far as the default theme's name goes.
void HtmlPage::SetSettings(platform::SettingsStore* settings)
{
    m_settings = settings;
    m_webColor->RegPath = settings;
}

void HtmlPage::RegisterCommands(platform::CommandRegistry& registry)
{
    registry.AddCommand({.name = "dxBarBtnHTMLGeneral",
                         .caption = tr("HTML General Settings"),
                         .menu = "ViewMenu",
                         .group = "Options"},
                        this, [this] { dxBarBtnHTMLGeneralClick(); });
    registry.AddCommand(
        {.name = "dxBarBtnTbl", .caption = tr("Theme"), .menu = "ViewMenu", .group = "Options"},
        this, [this] { dxBarBtnTblClick(); });
    // Both functions use the same key, "splHTML", and have to change together, or a saved layout
    // would no longer be found. They hold a pointer to this page, so the page must exist whenever
    // the registry calls them.
    registry.AddLayout(
        [this](const platform::SettingsStore& store) {
            platform::RestoreSplitterLayout(store, QStringLiteral("splHTML"), m_splHTML);
        },
        [this](platform::SettingsStore& store) {
            platform::SaveSplitterLayout(store, QStringLiteral("splHTML"), m_splHTML);
        });
}

// A hidden page is brought up first, if showPage is set, and the tab is chosen afterwards, so it
// ends up in front in either case.
void HtmlPage::dxBarBtnHTMLGeneralClick()
{
    if (!isVisible() && showPage)
        showPage();
    m_pcHTML->setCurrentWidget(m_tabGeneral);
}

void HtmlPage::dxBarBtnTblClick()
{
    if (!isVisible() && showPage)
        showPage();
    m_pcHTML->setCurrentWidget(m_tabTheme);
}

void HtmlPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    platform::RunGuarded([this] {
        const BVPProjectPtr project = CurrentProject();
        // Without the blocker, filling in the text would run CbBxCharSetChange. That derives the
        // code page from the charset again and could replace a different one stored in the
        // project.
        const QSignalBlocker blocker(m_cbCharSet);
        m_cbCharSet->setCurrentIndex(-1);
        m_cbCharSet->setEditText(project ? project->Charset() : QString());
        TabHTMLShow();
    });
}

// Fills the page from the project and leaves it untouched without one. The theme comes first, then
// the single fields; the preview is asked for last, once the values are in place.
void HtmlPage::TabHTMLShow()
{
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project)
        return;
    // The project's theme; a project without any theme values takes the program's default. A
    // value of the editor's rows counts, so a custom theme is never replaced; the family colours
    // do not, since every compile (a first generation among them) fills them by itself.
    QString themeName = project->Theme();
    if (themeName.isEmpty() && !HasOwnThemeValues(*engine, ThemeRowIds()))
        themeName = ApplicationThemeName();
    // The search ignores letter case. A name that is not in the list gives -1, which stands for a
    // custom theme below.
    const int themeIndex = m_cbTheme->findText(themeName, Qt::MatchFixedString);
    // The theme's file is loaded only when the selection changes. If the list stands at -1 and the
    // project's theme is entry 3, entry 3 is selected and cbThemeChange loads it; with -1
    // cbThemeChange returns at once.
    if (themeIndex != m_cbTheme->currentIndex()) {
        {
            const QSignalBlocker blocker(m_cbTheme);
            m_cbTheme->setCurrentIndex(themeIndex);
        }
        cbThemeChange();
    }
    if (m_cbTheme->currentIndex() < 0) {
        // A custom theme: the editor shows the project's own values.
        m_vgTheme->setUpdatesEnabled(false);
        // Turns painting on again however the block is left, also when an exception passes
        // through.
        const auto resume = qScopeGuard([this] { m_vgTheme->setUpdatesEnabled(true); });
        for (const ThemeRow& row : m_vgTheme->Values().Rows())
            if (!row.category)
                m_vgTheme->SetThemeRowText(row.id, engine->GetSetting(row.id).toString());
    }
    m_editTitle->setText(project->HtmlTitle());
    m_cbFontName->setEditText(project->FontName());
    // The project itself is corrected, before the size is read again for the box.
    if (!platform::IsFloat(project->FontSize()))
        project->SetFontSize(QStringLiteral("14"));
    m_edFontSize->setText(project->FontSize());
    m_edCSS->setText(project->StyleSheet());
    // Through the box's change handler the path returned by GetExactPath reaches the project too,
    // if it differs from the text shown before.
    m_edHeaderLogo->setText(platform::GetExactPath(project->HeaderLogo()));
    m_edFooterText->setText(project->FooterText());
    m_edSiteIcon->setText(platform::GetExactPath(project->SiteIcon()));
    {
        // Replaces what the editor holds. Typed user styles reach the project through
        // btnCompileUserStylesClick, not while typing.
        const QSignalBlocker quiet(m_mmUserStyles);
        m_mmUserStyles->setPlainText(project->UserStyles());
    }
    pcStylesChange();
    ShowHeaderLogo();
    TryUpdatePreview();
}

// Reads the logo from the project again, so the box can be refreshed without filling the whole
// page.
void HtmlPage::ShowHeaderLogo()
{
    const BVPProjectPtr project = CurrentProject();
    m_edHeaderLogo->setEnabled(true);
    m_edFooterText->setEnabled(true);
    if (project)
        m_edHeaderLogo->setText(platform::GetExactPath(project->HeaderLogo()));
}

void HtmlPage::EditHTMLTitleButtonClick()
{
    if (showPropertyEditor)
        showPropertyEditor(7);
}

// Button 0 picks a stylesheet file, any other value opens the named one in the code editor.
// Editing needs an existing file; an empty box does nothing.
void HtmlPage::edCSSButtonClick(int button)
{
    const QString file = m_edCSS->text().trimmed();
    if (button == 0) {
        const QString chosen =
            chooseFile ? chooseFile(false, QStringLiteral("Cascading Style Sheet (*.css)|*.CSS"),
                                    StartFolder(file))
                       : QString();
        // Setting the text stores the path through the box's change handler. A cancelled choice
        // leaves path and project alone.
        if (!chosen.isEmpty())
            m_edCSS->setText(chosen);
        TryUpdatePreview();
        return;
    }
    if (file.isEmpty())
        return;
    if (!QFileInfo(file).isFile()) {
        ShowMessageDialog(QStringLiteral("File does not exist."), MsgDlgType::Error, mbOK);
        return;
    }
    {
        TfrmCodeEditor editor([this] { return CurrentProject(); }, this);
        editor.SetPlacementStore(m_settings);
        editor.SetLanguage(TpsLanguage::psCSS);
        editor.EditFile(file);
    }
    // The file's content may differ while its path stays the same, so no text change would ask for
    // the new preview.
    TryUpdatePreview();
}

namespace
{
// The steps shared by the icon and the logo; getter and setter must belong to the same project
// value. The dialog starts in the folder of the stored image, and cancelling changes nothing.
void ChooseImage(HtmlPage& page, QLineEdit* edit, const QString& filter,
                 QString (BVPProject::*getter)() const, void (BVPProject::*setter)(const QString&),
                 const BVPProjectPtr& project)
{
    if (!page.chooseFile || !project)
        return;
    const QString file = page.chooseFile(false, filter, StartFolder((project.get()->*getter)()));
    if (file.isEmpty())
        return;
    // A changed text is already stored by the box's handler. The setter below also covers picking
    // the path that is already shown, for which no signal comes.
    edit->setText(file);
    if (QFileInfo::exists(file))
        (project.get()->*setter)(file);
}
} // namespace

void HtmlPage::edSiteIconButtonClick()
{
    ChooseImage(*this, m_edSiteIcon, QStringLiteral("Icon files (*.ico)|*.ICO"),
                &BVPProject::SiteIcon, &BVPProject::SetSiteIcon, CurrentProject());
}

void HtmlPage::edHeaderSiteLogoButtonClick()
{
    ChooseImage(*this, m_edHeaderLogo,
                QStringLiteral("Web images (*.bmp, *.gif, *.jpg, *.jpeg, *.png)|"
                               "*.BMP;*.GIF;*.JPG;*.JPEG;*.PNG"),
                &BVPProject::HeaderLogo, &BVPProject::SetHeaderLogo, CurrentProject());
}

// The comparison uses the object name given in the constructor, so renaming that page means
// changing the text here. The button stays disabled when there is no current tab.
void HtmlPage::pcStylesChange()
{
    m_btnCompileUserStyles->setEnabled(m_pcStyles->currentWidget() &&
                                       m_pcStyles->currentWidget()->objectName() ==
                                           QLatin1String("tsUserStyles"));
}

void HtmlPage::btnCompileUserStylesClick()
{
    const BVPProjectPtr project = CurrentProject();
    if (!project)
        return;
    const platform::WaitCursor wait;
    // Has to come before the rebuild, which reads the user styles from the project and not from
    // the editor.
    project->SetUserStyles(m_mmUserStyles->toPlainText());
    // Called directly rather than through the timer, because the next lines need the new styles in
    // m_mmStyles already. User styles are added after the theme's, so the view is scrolled to its
    // end and the System tab, widget 0, brought forward.
    ShowThemePreview();
    m_mmStyles->moveCursor(QTextCursor::End);
    m_mmStyles->ensureCursorVisible();
    m_pcStyles->setCurrentWidget(m_pcStyles->widget(0));
}

// Follows each change of the text and stores the charset as typed, together with the code page of
// the row found for it.
void HtmlPage::CbBxCharSetChange()
{
    const BVPProjectPtr project = CurrentProject();
    if (!project)
        return;
    const QString charset = m_cbCharSet->currentText();
    project->SetCharset(charset);
    project->SetCodePage(CodePageOfRow(FindCharsetRow(charset)));
    TryUpdatePreview();
}

// Takes the code page of the very row picked, where CbBxCharSetChange looks a row up by its text.
// It is written only if both it and the project's present code page are above 0; a row outside the
// table is ignored.
void HtmlPage::CbBxCharSetCloseUp(int row)
{
    const BVPProjectPtr project = CurrentProject();
    if (!project || row < 0 || row >= int(CodePageEntries().size()))
        return;
    const int codePage = CodePageOfRow(row);
    if (codePage > 0 && project->CodePage() > 0)
        project->SetCodePage(codePage);
}

// Each entry carries the path of its XML file as item data, which cbThemeChange and
// StoreThemeSettings read back.
void HtmlPage::LoadThemeList(const QString& baseFolder)
{
    m_baseFolder = baseFolder;
    m_themes = ListThemes(baseFolder);
    const QSignalBlocker blocker(m_cbTheme);
    m_cbTheme->clear();
    for (const TTheme& theme : m_themes)
        m_cbTheme->addItem(theme.Name, theme.XmlFile);
    // Qt selects the first item added to an empty box. Going back to -1 makes TabHTMLShow see a
    // difference and load the project's theme.
    m_cbTheme->setCurrentIndex(-1);
}

// Without the definition file the grid stays as it is.
void HtmlPage::LoadThemeEditor(const QString& baseFolder)
{
    m_baseFolder = baseFolder;
    const QString file = platform::JoinPath(baseFolder, "themes/theme.xml");
    if (!QFileInfo(file).isFile())
        return;
    std::vector<ThemeEditorRow> rows;
    try {
        LoadThemeEditorRows(file, rows);
    } catch (...) {
        // The rows read before the error are still shown, and the error goes on to the caller.
        m_vgTheme->Build(rows);
        throw;
    }
    m_vgTheme->Build(rows);
}

// Only marks the theme in the list: the grid and the project keep their values. A name that is not
// found, or no project, clears the selection.
void HtmlPage::SelectProjectTheme()
{
    const BVPProjectPtr project = CurrentProject();
    const QSignalBlocker blocker(m_cbTheme);
    m_cbTheme->setCurrentIndex(project ? m_cbTheme->findText(project->Theme()) : -1);
}

// Makes the selected theme the project's and loads its values into the grid. The name is stored
// before the file is looked for, so it stays with the project even when the file is missing and
// the grid is left alone.
void HtmlPage::cbThemeChange()
{
    const int index = m_cbTheme->currentIndex();
    if (index < 0)
        return;
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    if (engine && engine->Project())
        engine->Project()->SetTheme(m_cbTheme->currentText());
    const QString file = m_cbTheme->itemData(index).toString();
    if (!QFileInfo(file).isFile()) {
        ShowMessageDialog(QStringLiteral("File ") + file + QStringLiteral(" not found,"),
                          MsgDlgType::Error, mbOK);
        return;
    }
    ApplyThemeToGrid(LoadTheme(file));
    // These come after the theme's own file, so for an id found in both the value from here is the
    // one that stays. A missing file is passed over.
    for (const char* family : {"themes/bootstrap.xml", "themes/adminlte.xml"}) {
        const QString path = platform::JoinPath(m_baseFolder, QString::fromLatin1(family));
        if (QFileInfo(path).isFile())
            ApplyThemeToGrid(LoadTheme(path));
    }
    // The list gets the focus back whether the update succeeds or fails; a failure is then passed
    // on.
    try {
        UpdatePreview();
    } catch (...) {
        if (m_cbTheme->isEnabled())
            m_cbTheme->setFocus();
        throw;
    }
    if (m_cbTheme->isEnabled())
        m_cbTheme->setFocus();
}

// Sets just the rows named in the theme, so the others keep their values. The small Resume type
// turns painting on again when the function is left, also by an exception.
void HtmlPage::ApplyThemeToGrid(const TXMLThemeType& theme)
{
    const platform::WaitCursor wait;
    m_vgTheme->setUpdatesEnabled(false);
    struct Resume {
        QWidget* grid;
        ~Resume() { grid->setUpdatesEnabled(true); }
    } resume{m_vgTheme};
    for (const TXMLStyleType& style : theme.Styles)
        m_vgTheme->SetThemeRowText(style.Id, style.Value);
}

// An imported file becomes a custom theme: its values go into the grid, while the list's selection
// and the project's theme name are cleared.
void HtmlPage::btnImportThemeClick()
{
    const QString file = chooseFile ? chooseFile(false, XmlFilter, QString()) : QString();
    if (file.isEmpty())
        return;
    if (!QFileInfo(file).isFile()) {
        ShowMessageDialog(QStringLiteral("File ") + file + QStringLiteral(" does not exist."),
                          MsgDlgType::Error, mbOK);
        return;
    }
    ApplyThemeToGrid(LoadTheme(file));
    {
        const QSignalBlocker blocker(m_cbTheme);
        // Cleared before UpdatePreview, because StoreThemeSettings would otherwise compare the
        // imported values with the file of the theme selected until now.
        m_cbTheme->setCurrentIndex(-1);
    }
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    if (engine && engine->Project())
        engine->Project()->SetTheme(QString());
    UpdatePreview();
    if (m_cbTheme->isEnabled())
        m_cbTheme->setFocus();
}

// Collects the grid's present values, leaving out the category rows, before the file dialog opens.
// Cancelling the dialog drops them.
void HtmlPage::btnExportThemeClick()
{
    TXMLThemeType theme = CreateThemeDocument();
    for (const ThemeRow& row : m_vgTheme->Values().Rows())
        if (!row.category)
            theme.Add(row.id, GetThemeRowValue(&row));
    const QString chosen = chooseFile ? chooseFile(true, XmlFilter, QString()) : QString();
    if (chosen.isEmpty())
        return;
    const QString file = ThemeExportFileName(chosen);
    // The theme is named after its file without the last extension: "my.blue.xml" gives "my.blue".
    theme.Name = QFileInfo(file).completeBaseName();
    theme.Version = QString::fromLatin1(shell::product::Version);
    SaveThemeDocument(theme, file);
}

// Copies the grid's values to the engine and checks whether they still match the selected theme.
// One row that differs from the theme's file is enough to make the theme a custom one, with no
// list entry and no theme name in the project. A row the file does not mention has no say in this.
void HtmlPage::StoreThemeSettings()
{
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    if (!engine || !engine->Project())
        return;
    for (const ThemeRow& row : m_vgTheme->Values().Rows()) {
        if (row.category)
            continue;
        const QString value = GetThemeRowValue(&row);
        engine->SetSetting(row.id, value);
        // Read again for each row, since an earlier row may have cleared the selection. From then
        // on the remaining rows are stored without a comparison.
        const int index = m_cbTheme->currentIndex();
        const QString file = index < 0 ? QString() : m_cbTheme->itemData(index).toString();
        if (file.isEmpty() || !QFileInfo(file).isFile())
            continue;
        for (const TXMLStyleType& style : LoadTheme(file).Styles) {
            if (style.Id != row.id)
                continue;
            // In a colour row "#fff" in the file and "#ffffff" in the grid count as equal and the
            // theme stays. "12px" against "14px" clears it.
            if (!SameThemeValue(row, style.Value, value)) {
                const QSignalBlocker blocker(m_cbTheme);
                m_cbTheme->setCurrentIndex(-1);
                engine->Project()->SetTheme(QString());
            }
            break;
        }
    }
}

// The temporary preview folder goes with m_previewFolder: QTemporaryDir deletes it together with
// the page and stylesheets in it.
HtmlPage::~HtmlPage() = default;

// Stores the theme values first, so they are kept even when no preview follows, as with an open
// project that has no database.
void HtmlPage::UpdatePreview()
{
    StoreThemeSettings();
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    if (engine && engine->ProjectOpen() && !engine->Project()->hasDatabase())
        return;
    // Starts the 250 ms wait afresh: changes at 0, 100 and 200 ms give a single tick at about 450
    // ms.
    m_timer5->stop();
    m_timer5->start();
}

// For callers whose own work should not fail because of the preview, such as filling the page.
// Choosing or importing a theme calls UpdatePreview itself, so errors are reported there.
void HtmlPage::TryUpdatePreview()
{
    try {
        UpdatePreview();
    } catch (...) {
        // The preview follows on the next change.
    }
}

// Null when no engine getter is set, or when there is no engine or no project. It is asked anew at
// each call, so callers hold on to the result while they work with it.
BVPProjectPtr HtmlPage::CurrentProject() const
{
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    return engine ? engine->Project() : nullptr;
}

void HtmlPage::Timer5Timer()
{
    m_timer5->stop();
    // The rebuild runs once the timer's handler has returned; a tick while one is queued adds
    // none, and the queued one shows the state at the time it runs.
    if (m_previewQueued)
        return;
    m_previewQueued = true;
    QMetaObject::invokeMethod(this, platform::Guarded([this] {
                                  // Cleared before the rebuild and not after it, so a change made
                                  // during the rebuild can queue the next one, and an exception
                                  // cannot leave the flag set.
                                  m_previewQueued = false;
                                  ShowThemePreview();
                              }),
                              Qt::QueuedConnection);
}

// Created at the first call and then kept for the life of the page; the path returned ends with
// "/". After a failure nothing is kept, so the next call tries again.
QString HtmlPage::PreviewFolder()
{
    if (!m_previewFolder) {
        auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                      QStringLiteral("/brimvale-preview-XXXXXX"));
        if (!folder->isValid())
            return QString();
        m_previewFolder = std::move(folder);
    }
    return m_previewFolder->path() + QLatin1Char('/');
}

// Rebuilds the preview from the grid, the project and the loaded sources: it compiles the styles,
// builds the page, shows it and puts the CSS into the System tab. It does nothing until the
// sources are available and compileStyles is set, and a step that fails ends it early.
void HtmlPage::ShowThemePreview()
{
    if (!m_preview.available || !compileStyles)
        return;
    const QString folder = PreviewFolder();
    if (folder.isEmpty())
        return;
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    const QString page = ThemePreviewPageName(QString::fromLatin1(shell::product::Name));
    // Each rebuild compiles into a new file, so the browser cannot show a stale copy; the one
    // before is removed.
    QString compiled;
    {
        // Used just to reserve a unique name. With automatic removal off, the empty file stays and
        // is closed at the end of this block, so the compiler can write to it.
        QTemporaryFile file(folder + QStringLiteral("themeXXXXXX.css"));
        file.setAutoRemove(false);
        if (!file.open())
            return;
        compiled = file.fileName();
    }
    QString scss = ThemePreviewScss(
        m_preview, [this](const QString& text) { return ReplaceThemeVariables(text); });
    // The project's user styles follow the theme's, as on the site.
    const BVPProjectPtr styled = engine ? engine->Project() : nullptr;
    if (styled && !styled->UserStyles().trimmed().isEmpty())
        scss += QStringLiteral("\r\n/*BEGIN_USER_STYLES*/\r\n") + styled->UserStyles() +
                QStringLiteral("\r\n/*END_USER_STYLES*/\r\n");
    // An empty result counts as a failure too. The new file is removed, and m_compiledFile still
    // names the one the shown preview uses.
    if (!compileStyles(scss, compiled) || !QFileInfo(compiled).size()) {
        QFile::remove(compiled);
        return;
    }
    if (!m_compiledFile.isEmpty() && m_compiledFile != compiled)
        QFile::remove(m_compiledFile);
    m_compiledFile = compiled;
    QString userStylesheet;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const QString own = project ? project->StyleSheet() : QString();
    if (!own.isEmpty() && QFileInfo(own).isFile()) {
        userStylesheet = folder + QFileInfo(own).fileName();
        // QFile::copy does not overwrite, so the copy left by the rebuild before has to go first.
        // If copying fails, the page is built without the user stylesheet.
        QFile::remove(userStylesheet);
        if (!QFile::copy(own, userStylesheet))
            userStylesheet.clear();
    }
    const QString skin =
        engine ? engine->GetSetting(QStringLiteral("ThemeSkinClass")).toString() : QString();
    const QString text =
        BuildThemePreviewPage(m_preview.pageTemplate, ThemePreviewFrameworkStyles(m_baseFolder),
                              compiled, userStylesheet, skin);
    // The page's name stays the same from one rebuild to the next. QSaveFile replaces the old page
    // only at commit, so the browser is not given a half-written one.
    QSaveFile out(folder + page);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        return;
    m_browser->ShowFile(folder + page);
    ++m_previewCount;
    emit PreviewRebuilt(folder + page);
    // The view gets the compiled CSS, so it shows the values that took effect and not the
    // templates.
    const QString css = platform::LoadUTF8File(compiled);
    m_mmStyles->setUpdatesEnabled(false);
    m_mmStyles->setPlainText(SystemAndUserStyles(css));
    m_mmStyles->setUpdatesEnabled(true);
}

// The ids that can hold a value, without the categories. TabHTMLShow uses them to tell whether the
// project has theme values of its own.
QStringList HtmlPage::ThemeRowIds() const
{
    QStringList ids;
    for (const ThemeRow& row : m_vgTheme->Values().Rows())
        if (!row.category)
            ids << row.id;
    return ids;
}

// "Silver" serves both when there is no store and when the store has no entry.
QString HtmlPage::ApplicationThemeName() const
{
    return m_settings ? m_settings->ReadString(QStringLiteral("Settings\\Project"),
                                               QStringLiteral("ApplicationTheme"),
                                               QStringLiteral("Silver"))
                      : QStringLiteral("Silver");
}

// Gathers the values for the templates from the grid's rows, the engine's settings and the
// project's font. Without an engine just the rows are given. The source points at the grid's own
// values, so it is good for this call only.
QString HtmlPage::ReplaceThemeVariables(const QString& templateText) const
{
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    ThemeVariableSource source;
    source.rows = &m_vgTheme->Values();
    if (engine) {
        source.setting = [engine](const QString& name) { return engine->GetSetting(name); };
        if (const BVPProjectPtr project = engine->Project()) {
            source.fontName = project->FontName();
            source.fontSize = project->FontSize();
        }
    }
    // The namespace is needed: inside the class the plain name would find this member function
    // instead.
    return appearance::ReplaceThemeVariables(templateText, source);
}

void HtmlPage::LoadPreview(const QString& baseFolder)
{
    m_preview = LoadThemePreviewSources(baseFolder);
}

// Drops the loaded sources; LoadPreview brings them back.
void HtmlPage::ReleasePreview()
{
    m_preview = {};
}

} // namespace brimvale::appearance
