#include "shell/BrimvaleApp.h"

#include "configuration/UserLevelDialog.h"
#include "database/DataModule.h"
#include "database/QueryBuilder.h"
#include "engine/BVP.h"
#include "engine/Waits.h"
#include "platform/gui/MessageService.h"
#include "shell/Main.h"
#include "shell/ProductIcon.h"
#include "shell/ProductInfo.h"
#include "shell/SharedStyles.h"

#include <QApplication>

#include <csignal>

namespace brimvale::shell
{

QString TBrimvaleApp::DefaultSettingsFile()
{
    const QString overridden = qEnvironmentVariable("BRIMVALE_SETTINGS_FILE");
    return overridden.isEmpty() ? platform::SettingsStore::DefaultPath() : overridden;
}

TBrimvaleApp::TBrimvaleApp(const QString& settingsFile)
    : m_settings(settingsFile.isEmpty() ? DefaultSettingsFile() : settingsFile),
      m_programFolder(QCoreApplication::applicationDirPath()),
      m_arguments(QCoreApplication::arguments().mid(1)),
      m_engineFactory([] { return std::make_shared<BVP>(); })
{
    // A write past the file-size limit (ulimit -f) must fail with its reason, as on a full
    // disk, instead of ending the program with the unsaved edits.
    std::signal(SIGXFSZ, SIG_IGN);
    m_mainFormOnTaskbar = m_settings.ReadBool("Settings\\General", "MainFormOnTaskbar", false);
    // The application's title: the caption of every message box without one of its own.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        SetApplicationTitle(Title());
        QApplication::setWindowIcon(ProductIcon());
    }
}

// Members go in reverse order of creation: dialogs and data modules, then the main window
// (which releases the engine), then the store.
TBrimvaleApp::~TBrimvaleApp()
{
    if (m_waitBox)
        engine::SetWaitHandler({});
}

QString TBrimvaleApp::Title() const
{
    return QString::fromLatin1(product::ApplicationTitle);
}

const BVPPtr& TBrimvaleApp::CreateEngine()
{
    m_engine.reset();
    m_engine = m_engineFactory();
    return m_engine;
}

void TBrimvaleApp::ReleaseEngine()
{
    m_engine.reset();
}

TMainForm& TBrimvaleApp::CreateWindows()
{
    m_mainForm = std::make_unique<TMainForm>(*this);
    // A wait of the engine for another program (a save lock, a locked database) shows itself.
    m_waitBox = std::make_unique<platform::WaitBox>(m_mainForm.get());
    engine::SetWaitHandler(
        [box = m_waitBox.get()](const QString& what) { return box->Step(what); });
    m_dmUniDac = std::make_unique<database::TdmUniDac>();
    m_frmUserLevel = std::make_unique<configuration::TfrmUserLevel>();
    m_dataModuleStyle = std::make_unique<TDataModuleStyle>();
    m_frmQueryBuilder = std::make_unique<database::TfrmQueryBuilder>();
    m_frmQueryBuilder->SetPlacementStore(&m_settings);
    return *m_mainForm;
}

} // namespace brimvale::shell
