#pragma once

#include "engine/BVPFwd.h"
#include "platform/SettingsStore.h"
#include "platform/gui/WaitBox.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace brimvale::configuration
{
class TfrmUserLevel;
}
namespace brimvale::database
{
class TdmUniDac;
class TfrmQueryBuilder;
} // namespace brimvale::database

namespace brimvale::shell
{

class TDataModuleStyle;
class TMainForm;

// Creates the project engine; throws EngineError when it cannot.
using EngineFactory = std::function<BVPPtr()>;

// The application: owns the settings store, the project engine, the main window and the data
// modules and dialogs that live for the whole run. The main window reaches them through it.
class TBrimvaleApp
{
public:
    // settingsFile: the settings file; empty means BRIMVALE_SETTINGS_FILE when that is set,
    // else the user's default file.
    explicit TBrimvaleApp(const QString& settingsFile = QString());
    ~TBrimvaleApp();
    TBrimvaleApp(const TBrimvaleApp&) = delete;
    TBrimvaleApp& operator=(const TBrimvaleApp&) = delete;

    platform::SettingsStore& Settings() { return m_settings; }
    // "Brimvale 2018".
    QString Title() const;
    // Whether the task-bar button belongs to the main window (read at start).
    bool MainFormOnTaskbar() const { return m_mainFormOnTaskbar; }

    // The program's folder (the default base folder and the home of the node folder).
    const QString& ProgramFolder() const { return m_programFolder; }
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }
    // The command-line arguments after the program name.
    const QStringList& Arguments() const { return m_arguments; }
    void SetArguments(const QStringList& arguments) { m_arguments = arguments; }

    // The engine, null before it was created, after it was released or when its creation
    // failed.
    const BVPPtr& Engine() const { return m_engine; }
    void SetEngineFactory(EngineFactory factory) { m_engineFactory = std::move(factory); }
    // Creates the engine through the factory; an EngineError leaves no engine and propagates.
    const BVPPtr& CreateEngine();
    void ReleaseEngine();

    // Creates, in this order, the main window, the database data module, the user-level
    // dialog, the style data module and the custom-view dialog.
    TMainForm& CreateWindows();
    TMainForm* MainForm() const { return m_mainForm.get(); }
    database::TdmUniDac* dmUniDac() const { return m_dmUniDac.get(); }
    configuration::TfrmUserLevel* frmUserLevel() const { return m_frmUserLevel.get(); }
    TDataModuleStyle* DataModuleStyle() const { return m_dataModuleStyle.get(); }
    database::TfrmQueryBuilder* frmQueryBuilder() const { return m_frmQueryBuilder.get(); }

    // The settings file used when none is given.
    static QString DefaultSettingsFile();

private:
    platform::SettingsStore m_settings;
    bool m_mainFormOnTaskbar = false;
    QString m_programFolder;
    QStringList m_arguments;
    EngineFactory m_engineFactory;
    BVPPtr m_engine;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<database::TdmUniDac> m_dmUniDac;
    std::unique_ptr<configuration::TfrmUserLevel> m_frmUserLevel;
    std::unique_ptr<TDataModuleStyle> m_dataModuleStyle;
    std::unique_ptr<database::TfrmQueryBuilder> m_frmQueryBuilder;
    // The box of the engine's waits for other programs, over the main window.
    std::unique_ptr<platform::WaitBox> m_waitBox;
};

} // namespace brimvale::shell
