#pragma once

#include "platform/gui/MessageService.h"

#include <memory>

class ThvMessageBoxDlg;

// The service the shell installs at start-up: a request that comes from a message box is shown
// by that box; the standard dialogs are shown through a message box of their own.
class ShellMessageService : public MessageService
{
public:
    ShellMessageService();
    ~ShellMessageService() override;

    int execute(MessageRequest& request) override;

    // Installs a process-wide instance (idempotent); the shell calls it once at start-up.
    static void install();

private:
    std::unique_ptr<ThvMessageBoxDlg> m_standardBox;
};
