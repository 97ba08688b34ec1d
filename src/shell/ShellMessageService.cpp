/*
 * Shows a message request through the presenter it names or, if it names none, through a box the
 * service owns.
 */
#include "shell/ShellMessageService.h"

#include "shell/MessageBox.h"

ShellMessageService::ShellMessageService() : m_standardBox(std::make_unique<ThvMessageBoxDlg>()) {}

ShellMessageService::~ShellMessageService() = default;

int ShellMessageService::execute(MessageRequest& request)
{
    MessagePresenter* presenter = request.presenter ? request.presenter : m_standardBox.get();
    return presenter->present(request);
}

void ShellMessageService::install()
{
    // Static, because setMessageService receives its address and the object must outlast this
    // call.
    static ShellMessageService service;
    setMessageService(&service);
}
