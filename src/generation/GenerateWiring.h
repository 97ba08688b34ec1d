#pragma once

#include "engine/BVPFwd.h"
#include "generation/GenerateCommand.h"

#include <QString>

#include <functional>

class QWidget;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::generation
{

class GeneratePage;

// What the generate command takes from the window around it.
struct GenerateWorkbench {
    BVPPtr engine;
    platform::SettingsStore* settings = nullptr;
    // The window that owns the progress console.
    QWidget* window = nullptr;
    GeneratePage* page = nullptr;
    // The node folder and the base folder (the stylesheet templates), read at each run.
    std::function<QString()> nodeFolder;
    std::function<QString()> baseFolder;
    // The stored definition of a view; empty when it cannot be read.
    std::function<QString(const QString& view)> viewSql;
    // The show-again flags and questions of the window.
    std::function<bool(int id)> showAgainFlag;
    std::function<std::optional<int>(int id, MsgDlgType type, const QString& text,
                                     MsgDlgButtons buttons)>
        askShowAgain;
    std::function<void()> focusUploadFolder;
    std::function<void(const QString& control)> focusSecurity;
    // The theme: whether its settings are complete (filling what can be filled first) and the
    // placeholders of a stylesheet template filled with its values.
    std::function<bool()> themeSettingsComplete;
    std::function<QString(const QString&)> replaceThemeVariables;
};

// The generate command's hooks over the program's own pieces: the Generate page's values, the
// output folders, the progress console with the execute worker running node, the post-steps
// and the window's questions.
GenerateHost MakeGenerateHost(const GenerateWorkbench& workbench);

} // namespace brimvale::generation
