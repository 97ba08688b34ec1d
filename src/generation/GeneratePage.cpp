/*
 * Builds the page where a project's generation settings are edited and passes the generate actions
 * on to a command object. Widget signals run handlers that store a choice in the project at once,
 * or in the engine's settings for "ClearFolder", so there is no separate save step. In the other
 * direction, showEvent runs TabGenerateShow, which loads the stored values and fills in missing
 * ones. Loading must not set off the handlers that store, so it blocks signals or relies on
 * signals that fire for user clicks alone. The engine, project name and dialogs come through the
 * host's functions, which may be unset, so helpers turn a missing one into a null pointer or an
 * empty string.
 */
#include "generation/GeneratePage.h"

#include "engine/BVP.h"
#include "generation/GenerateCommand.h"
#include "generation/GenerateRules.h"
#include "platform/Paths.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace brimvale::generation
{

namespace
{

// The values the project stores for the web server are one higher than the radio button ids: id 0
// goes with 1 and id 1 with 2. Convert between them and do not pass an id to SetWebServer.
constexpr int WebServerIisExpress = 1;
constexpr int WebServerOther = 2;

// A layout item: a caption (may be empty) and its control, one object to enable or hide.
QWidget* LayoutItem(const char* name, const QString& caption, QWidget* content)
{
    // Created without a parent; the layout that later receives the item takes it over. The
    // caption's label lives inside the item, so hiding or disabling the item covers the label and
    // the control together.
    auto* item = new QWidget;
    item->setObjectName(name);
    auto* layout = new QFormLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    // A null control gives an empty item. An empty caption takes the other addRow, which lets the
    // control span the full width with no label column.
    if (content) {
        if (caption.isEmpty())
            layout->addRow(content);
        else
            layout->addRow(caption, content);
    }
    return item;
}

// An edit with a browse button beside it.
QWidget* EditWithButton(QLineEdit* edit, QToolButton* button)
{
    // The box becomes the parent of both widgets when it joins the page's layout. The stretch of 1
    // gives spare width to the edit, and the button keeps its own size.
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    button->setText(QStringLiteral("..."));
    return box;
}

QLineEdit* NamedEdit(const char* name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

QCheckBox* NamedCheck(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

} // namespace

// The name is trimmed first, so a name of three spaces counts as no name and gives false even with
// "Other" chosen and browsing on.
bool TestingUrlEnabled(bool otherServer, const QString& projectName, bool browseAfterGeneration)
{
    return otherServer && !projectName.trimmed().isEmpty() && browseAfterGeneration;
}

// Widgets are created, given their starting state and laid out before the handlers are connected.
// Filling the combo box and checking the first radio button therefore store nothing.
GeneratePage::GeneratePage(QWidget* parent)
    : QWidget(parent), m_templateFile(NamedEdit("TemplateFileOpenEdit")),
      m_appRoot(NamedEdit("edAppRoot")), m_destFolder(NamedEdit("BrowEditDestFolder")),
      m_outputFileName(new QComboBox), m_outFileExt(NamedEdit("EditOutFileExt")),
      m_lowercase(NamedCheck("chkbxLowercase", tr("Lowercase"))),
      m_edPHPFileExt(NamedEdit("edPHPFileExt")), m_edPHPDefaultPage(NamedEdit("edPHPDefaultPage")),
      m_btnGenerate(new QPushButton(tr("&Generate"))), m_edStartPage(NamedEdit("edStartPage")),
      m_edTestingURL(NamedEdit("edTestingURL")),
      m_chkClearFolder(NamedCheck("chkClearFolder", tr("Clear project folder first"))),
      m_chkPublish(NamedCheck("chkPublish", tr("Publish"))),
      m_chkbxBrowse(NamedCheck("chkbxBrowse", tr("Browse after generation"))),
      m_rgWebServer(new QGroupBox(tr("Testing web server"))),
      m_webServerButtons(new QButtonGroup(this)),
      m_templateSource(new QAction(tr("&Template Source"), this)),
      m_destinationFolder(new QAction(tr("&Destination Folder"), this))
{
    setObjectName("TabGenerate");
    m_btnGenerate->setObjectName("BtnGenerate");
    m_outputFileName->setObjectName("cbOutputFileName");
    // The order matters: the index is what OutputFileNameMode and OutputFileNameIndex translate,
    // and index 0 is the one that switches the name part off.
    m_outputFileName->addItems({tr("None"), tr("Prefix"), tr("Infix"), tr("Suffix")});
    m_rgWebServer->setObjectName("rgWebServer");
    m_templateSource->setObjectName("TemplateSource1");
    m_destinationFolder->setObjectName("DestinationFolder1");
    // Starts disabled; UpdateTestingUrl enables it once the server choice, project name and
    // browsing option are known.
    m_edTestingURL->setEnabled(false);
    auto* serverLayout = new QHBoxLayout(m_rgWebServer);
    int id = 0;
    // The ids follow the caption order, so "IIS Express" gets 0 and "Other" gets 1.
    // TabGenerateShow and rgWebServerChange rely on these numbers.
    for (const QString& caption : {tr("IIS Express"), tr("Other")}) {
        auto* button = new QRadioButton(caption, m_rgWebServer);
        m_webServerButtons->addButton(button, id++);
        serverLayout->addWidget(button);
    }
    m_webServerButtons->button(0)->setChecked(true);

    auto* templateButton = new QToolButton;
    templateButton->setObjectName("TemplateFileOpenEditButton");
    auto* rootButton = new QToolButton;
    rootButton->setObjectName("edAppRootButton");
    auto* destButton = new QToolButton;
    destButton->setObjectName("BrowEditDestFolderButton");

    // These wrappers are what the page enables, disables or hides; the controls inside keep their
    // own enabled state, which matters for the testing URL.
    m_lciFileExt = LayoutItem("lciFileExt", tr("Extension"), m_edPHPFileExt);
    m_lciDefPage = LayoutItem("lciDefPage", tr("Default page"), m_edPHPDefaultPage);
    m_lciPublish = LayoutItem("lciPublish", QString(), m_chkPublish);
    m_lciClearFolder = LayoutItem("lciClearFolder", QString(), m_chkClearFolder);
    m_lciOutFileExt = LayoutItem("lciOutFileExt", tr("Prefix/Infix/Suffix"), m_outFileExt);
    m_lciBrowse = LayoutItem("lciBrowse", QString(), m_chkbxBrowse);
    m_lciTestingURL = LayoutItem("lciTestingURL", tr("Testing root URL"), m_edTestingURL);

    auto* names = new QGroupBox(tr("Output filename"));
    auto* namesLayout = new QFormLayout(names);
    namesLayout->addRow(m_outputFileName);
    namesLayout->addRow(m_lciOutFileExt);
    namesLayout->addRow(m_lowercase);
    namesLayout->addRow(m_lciFileExt);
    namesLayout->addRow(m_lciDefPage);
    namesLayout->addRow(tr("Start page"), m_edStartPage);

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Template file"), EditWithButton(m_templateFile, templateButton));
    layout->addRow(tr("Application root folder"), EditWithButton(m_appRoot, rootButton));
    layout->addRow(tr("Destination folder"), EditWithButton(m_destFolder, destButton));
    layout->addRow(names);
    layout->addRow(m_lciClearFolder);
    layout->addRow(m_rgWebServer);
    layout->addRow(m_lciPublish);
    layout->addRow(m_lciBrowse);
    layout->addRow(m_lciTestingURL);
    layout->addRow(QString(), m_btnGenerate);
    connect(m_btnGenerate, &QPushButton::clicked, this, [this] { BtnGenerateClick(); });

    // The file extension, default page and publish options are not offered.
    for (QWidget* item : {m_lciFileExt, m_lciDefPage, m_lciPublish})
        item->setVisible(false);

    using platform::Guarded;
    // textChanged also fires when code sets the text, unlike textEdited. Loading code must
    // therefore go through SetText, while code that wants the new value stored calls setText on
    // the edit.
    connect(m_templateFile, &QLineEdit::textChanged, this,
            Guarded<const QString&>([this](const QString&) { TemplateFileOpenEditChange(); }));
    connect(m_destFolder, &QLineEdit::textChanged, this,
            Guarded<const QString&>([this](const QString&) { BrowEditDestFolderChange(); }));
    connect(m_appRoot, &QLineEdit::textChanged, this,
            Guarded<const QString&>([this](const QString&) { edAppRootChange(); }));
    connect(m_outFileExt, &QLineEdit::textChanged, this,
            Guarded<const QString&>([this](const QString&) { EditOutFileExtChange(); }));
    connect(m_outputFileName, &QComboBox::currentIndexChanged, this,
            Guarded<int>([this](int) { cbOutputFileNameChange(); }));
    // clicked does not fire for setChecked, so TabGenerateShow can set this box and the browse box
    // without blocking their signals.
    connect(m_lowercase, &QCheckBox::clicked, this, Guarded([this] { chkbxLowercaseClick(); }));
    connect(m_chkbxBrowse, &QCheckBox::clicked, this, Guarded([this] { chkbxBrowseClick(); }));
    connect(m_edStartPage, &QLineEdit::textChanged, this, Guarded([this] { edStartPageChange(); }));
    connect(m_edTestingURL, &QLineEdit::textChanged, this,
            Guarded([this] { edTestingURLChange(); }));
    connect(m_chkClearFolder, &QCheckBox::clicked, this,
            Guarded([this] { chkClearFolderClick(); }));
    // Moving from one radio button to the other emits twice, once for the button switched off and
    // once for the one switched on. Acting on the checked one stores the choice once.
    connect(m_webServerButtons, &QButtonGroup::idToggled, this,
            Guarded<int, bool>([this](int, bool checked) {
                if (checked)
                    rgWebServerChange();
            }));
    connect(templateButton, &QToolButton::clicked, this,
            Guarded([this] { TemplateSource1Click(); }));
    connect(m_templateSource, &QAction::triggered, this,
            Guarded([this] { TemplateSource1Click(); }));
    connect(rootButton, &QToolButton::clicked, this, Guarded([this] { edAppRootButtonClick(); }));
    connect(destButton, &QToolButton::clicked, this,
            Guarded([this] { BrowEditDestFolderButtonClick(); }));
    connect(m_destinationFolder, &QAction::triggered, this,
            Guarded([this] { DestinationFolder1Click(); }));
}

void GeneratePage::dxBarBtnGenClick()
{
    if (m_host.showPage)
        m_host.showPage();
}

// The page is brought forward before the command runs. If that makes it visible, showEvent has
// TabGenerateShow put a missing template or destination into the project first. The command
// pointer is a QPointer, so the test also covers a command that has been destroyed.
void GeneratePage::dxBarBtnGenerateAllClick()
{
    dxBarBtnGenClick();
    if (m_command)
        m_command->dxBarBtnGenerateAllClick();
}

void GeneratePage::dxBarBtnGenerateLastClick()
{
    dxBarBtnGenClick();
    if (m_command)
        m_command->dxBarBtnGenerateLastClick();
}

void GeneratePage::BtnGenerateClick()
{
    if (m_command)
        m_command->BtnGenerateClick();
}

void GeneratePage::RegisterCommands(platform::CommandRegistry& registry)
{
    QAction* generate = registry.AddCommand({.name = "dxBarBtnGen",
                                             .caption = tr("Generate ASP"),
                                             .menu = "ToolsMenu",
                                             .group = "Generate",
                                             .toolbar = "tbMain",
                                             .needsEngine = true},
                                            this, [this] { dxBarBtnGenClick(); });
    generate->setToolTip(tr("Generate ASP"));
    // Until a database is connected there is nothing to generate.
    generate->setEnabled(false);
    registry.AddCommand({.name = "dxBarBtnGenAll",
                         .caption = tr("&Generate all scripts"),
                         .menu = "ToolsMenu",
                         .group = "Generate",
                         .toolbar = "tbMain",
                         .needsEngine = true},
                        this, [this] { dxBarBtnGenerateAllClick(); });
    registry.AddCommand({.name = "dxBarBtnGenLast",
                         .caption = tr("Ge&nerate last selected files"),
                         .menu = "ToolsMenu",
                         .group = "Generate",
                         .toolbar = "tbMain",
                         .needsEngine = true},
                        this, [this] { dxBarBtnGenerateLastClick(); });
    // The page's own commands: they edit the open project's template and destination.
    registry.Place(m_templateSource, "ToolsMenu", "GenerateSettings");
    registry.Place(m_destinationFolder, "ToolsMenu", "GenerateSettings");
    // The two actions get their enabled state each time the menu is about to open, so opening or
    // closing a project needs no notice to this page.
    if (QMenu* tools = registry.Menu("ToolsMenu"))
        connect(tools, &QMenu::aboutToShow, this, [this] {
            const BVPPtr engine = Engine();
            const bool open = engine && engine->ProjectOpen();
            m_templateSource->setEnabled(open);
            m_destinationFolder->setEnabled(open);
        });
}

BVPPtr GeneratePage::Engine() const
{
    return m_host.engine ? m_host.engine() : nullptr;
}

// Null when there is no engine as well as when the engine has no project; the handlers use this
// one test for both cases.
BVPProjectPtr GeneratePage::Project() const
{
    const BVPPtr engine = Engine();
    return engine ? engine->Project() : nullptr;
}

QString GeneratePage::ProjectName() const
{
    return m_host.projectName ? m_host.projectName() : QString();
}

// Sets the text without running the edit's change handler. Without the block, loading the
// application root would run edAppRootChange, which could move the destination while the page is
// still being filled.
void GeneratePage::SetText(QLineEdit* edit, const QString& text)
{
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

// With no project the page keeps what it showed before. Otherwise the order counts:
// rgWebServerChange near the end reads the radio buttons, so they must be set by then.
void GeneratePage::TabGenerateShow()
{
    const BVPProjectPtr project = Project();
    if (!project)
        return;
    const BVPPtr engine = Engine();

    QString templateFile = project->TemplateFile();
    // An empty template is replaced by the host's stored one and written to the project here,
    // since SetText does not trigger the handler. A template that is already set is shown as an
    // exact path, but the project's own string stays as it was.
    if (templateFile.isEmpty()) {
        templateFile = m_host.storedTemplate ? m_host.storedTemplate() : QString();
        templateFile = platform::GetExactPath(templateFile);
        project->SetTemplateFile(templateFile);
    }
    SetText(m_templateFile, platform::GetExactPath(templateFile));

    SetText(m_appRoot, project->ApplicationRoot());
    const QString destination = project->DestinationFolder();
    SetText(m_destFolder, destination);
    const QString userFolder = m_host.userFolder ? m_host.userFolder() : QString();
    // An unset destination replaces both folders with the same default site folder, including an
    // application root the project already had. The project is written directly because the change
    // handlers are blocked.
    if (IsUnsetDestination(destination, userFolder)) {
        const QString site = DefaultSiteFolder(userFolder, ProjectName());
        SetText(m_appRoot, site);
        SetText(m_destFolder, site);
        project->SetApplicationRoot(site);
        project->SetDestinationFolder(site);
    }

    const int index = OutputFileNameIndex(project->OutputFileNameMode());
    {
        const QSignalBlocker blocker(m_outputFileName);
        m_outputFileName->setCurrentIndex(index);
    }
    // Repeats what cbOutputFileNameChange does, because that handler was blocked while the index
    // was set.
    m_lciOutFileExt->setEnabled(index > 0);
    if (index > 0)
        SetText(m_outFileExt, project->OutputFileNamePart());
    m_lowercase->setChecked(project->LowercaseFileNames());

    // A blank project name disables these groups; the testing URL row needs the "Other" server as
    // well.
    const bool named = !ProjectName().trimmed().isEmpty();
    for (QWidget* item :
         {m_lciClearFolder, static_cast<QWidget*>(m_rgWebServer), m_lciPublish, m_lciBrowse})
        item->setEnabled(named);
    m_lciTestingURL->setEnabled(named && project->WebServer() == WebServerOther);

    {
        const int server = project->WebServer();
        const QSignalBlocker blocker(m_webServerButtons);
        // Any stored value except 2 selects button 0. The rgWebServerChange call below then writes
        // the choice back, so a stored 0 checks "IIS Express" and becomes 1 in the project.
        m_webServerButtons->button(server == WebServerOther ? 1 : 0)->setChecked(true);
    }
    m_chkbxBrowse->setChecked(project->BrowseAfterGeneration());
    {
        const QSignalBlocker blocker(m_chkClearFolder);
        m_chkClearFolder->setChecked(engine->GetSetting(QStringLiteral("ClearFolder")).toInt() ==
                                     1);
    }
    rgWebServerChange();
    SetText(m_edTestingURL, project->TestingUrl());
    SetText(m_edStartPage, project->StartPage());

    // Evaluated when the page is shown, so a database added while it stays visible counts from the
    // next show.
    m_btnGenerate->setEnabled(engine->DatabaseCount() > 0);
}

// Runs for each change of the text, so partly typed paths are stored too. A box left empty stores
// an empty path, which TabGenerateShow replaces with the stored template next time.
void GeneratePage::TemplateFileOpenEditChange()
{
    if (const BVPProjectPtr project = Project())
        project->SetTemplateFile(m_templateFile->text());
}

void GeneratePage::BrowEditDestFolderChange()
{
    if (const BVPProjectPtr project = Project())
        project->SetDestinationFolder(m_destFolder->text());
}

// The destination may follow the root: FollowedDestination gets the destination now in the box and
// the new root, and returns a value when the box should change. With no project, neither is
// touched.
void GeneratePage::edAppRootChange()
{
    const BVPProjectPtr project = Project();
    if (!project)
        return;
    const QString root = m_appRoot->text();
    project->SetApplicationRoot(root);
    if (const std::optional<QString> destination = FollowedDestination(m_destFolder->text(), root))
        m_destFolder->setText(*destination); // writes itself through its change handler
}

void GeneratePage::TemplateSource1Click()
{
    if (!m_host.chooseFile)
        return;
    const QFileInfo current(m_templateFile->text());
    // The dialog starts in the current template's folder if that folder exists, even when the file
    // itself does not: "C:/t/a.zip" gives "C:/t". An empty box gives no starting folder.
    const QString initial = current.absoluteDir().exists() && !m_templateFile->text().isEmpty()
                                ? current.absolutePath()
                                : QString();
    const QString file = m_host.chooseFile(tr("Zip file (*.zip *.ZIP)"), initial);
    if (file.isEmpty())
        return;
    // The edit is set silently and the project written directly, so choosing the file already
    // shown still stores it.
    SetText(m_templateFile, file);
    const BVPPtr engine = Engine();
    if (engine && engine->ProjectOpen())
        engine->Project()->SetTemplateFile(file);
}

// Serves both folder edits; which one is passed decides the title and the root. The destination
// browser is rooted at the application root if that is an existing folder, and otherwise has no
// root.
void GeneratePage::ExeBrowDestFolderDlg(QLineEdit* edit)
{
    if (!m_host.chooseFolder)
        return;
    QString title = tr("Select folder");
    QString root;
    if (edit == m_destFolder) {
        title = tr("Select destination folder");
        const QString appRoot = m_appRoot->text().trimmed();
        if (!appRoot.isEmpty() && QFileInfo(appRoot).isDir())
            root = appRoot;
    } else if (edit == m_appRoot) {
        title = tr("Select application root folder");
    }
    const QString folder = m_host.chooseFolder(title, root);
    if (folder.isEmpty())
        return;
    if (edit->text() == folder) {
        // The same text emits no change; the handler still runs.
        if (edit == m_destFolder)
            BrowEditDestFolderChange();
        else if (edit == m_appRoot)
            edAppRootChange();
        return;
    }
    // Uses the edit's own setText so that the change handler stores the folder; SetText would
    // change the box and leave the project behind.
    edit->setText(folder);
}

void GeneratePage::cbOutputFileNameChange()
{
    const int index = m_outputFileName->currentIndex();
    m_lciOutFileExt->setEnabled(index > 0);
    if (const BVPProjectPtr project = Project())
        project->SetOutputFileNameMode(OutputFileNameMode(index));
}

// The project receives only text that passes OutputNamePartError. Rejected text is replaced by the
// last stored part, set silently so that this handler does not run again on it, and the cursor
// goes to the end so typing can continue.
void GeneratePage::EditOutFileExtChange()
{
    const BVPProjectPtr project = Project();
    const QString error = OutputNamePartError(m_outFileExt->text());
    if (!error.isEmpty()) {
        ShowError(error);
        SetText(m_outFileExt, project ? project->OutputFileNamePart() : QString());
        m_outFileExt->setCursorPosition(int(m_outFileExt->text().size()));
        return;
    }
    if (project)
        project->SetOutputFileNamePart(m_outFileExt->text());
}

void GeneratePage::chkbxLowercaseClick()
{
    if (const BVPProjectPtr project = Project())
        project->SetLowercaseFileNames(m_lowercase->isChecked());
}

// The server choice is read from the project, which rgWebServerChange keeps in step with the radio
// buttons.
void GeneratePage::chkbxBrowseClick()
{
    const BVPProjectPtr project = Project();
    if (!project)
        return;
    project->SetBrowseAfterGeneration(m_chkbxBrowse->isChecked());
    UpdateTestingUrl(project->WebServer() == WebServerOther, m_chkbxBrowse->isChecked());
}

// The row depends on the name and server, the edit on browsing too. With the name "shop", "Other"
// chosen and browsing off, the caption is enabled while the edit is disabled.
void GeneratePage::UpdateTestingUrl(bool other, bool browse)
{
    // The row and its box change together, as soon as either choice does.
    m_lciTestingURL->setEnabled(!ProjectName().trimmed().isEmpty() && other);
    m_edTestingURL->setEnabled(TestingUrlEnabled(other, ProjectName(), browse));
}

void GeneratePage::edStartPageChange()
{
    if (const BVPProjectPtr project = Project())
        project->SetStartPage(m_edStartPage->text());
}

// The project gets the trimmed address, while the box keeps the spaces typed until the page is
// loaded again.
void GeneratePage::edTestingURLChange()
{
    if (const BVPProjectPtr project = Project())
        project->SetTestingUrl(m_edTestingURL->text().trimmed());
}

// This choice is kept as a named engine setting, not a project property, so it checks for an open
// project itself. TabGenerateShow treats 1 as checked and any other value as unchecked.
void GeneratePage::chkClearFolderClick()
{
    if (const BVPPtr engine = Engine(); engine && engine->ProjectOpen())
        engine->SetSetting(QStringLiteral("ClearFolder"), m_chkClearFolder->isChecked() ? 1 : 0);
}

// Called for a user's choice and at the end of loading, so it must give the same result when
// repeated. Without a project nothing is stored, and browsing counts as off, which disables the
// address edit.
void GeneratePage::rgWebServerChange()
{
    const bool other = m_webServerButtons->checkedId() == 1;
    const BVPProjectPtr project = Project();
    if (project)
        project->SetWebServer(other ? WebServerOther : WebServerIisExpress);
    UpdateTestingUrl(other, project && project->BrowseAfterGeneration());
}

// Reloads on every show event, so project changes made elsewhere while the page was hidden appear
// when it returns.
void GeneratePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    platform::RunGuarded([this] { TabGenerateShow(); });
}

} // namespace brimvale::generation
