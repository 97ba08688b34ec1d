#include "shell/EventEditors.h"

#include "appearance/EventsPage.h"
#include "shell/CurrentSelection.h"
#include "shell/Main.h"

#include <memory>

namespace brimvale::shell
{

void AttachEventEditors(TMainForm& form)
{
    auto selection =
        std::make_shared<CurrentSelection>([&form] { return form.Engine(); }, form.ObjectKinds());
    appearance::EventsPageContext context;
    context.engine = [&form] { return form.Engine(); };
    context.currentTable = [selection] { return selection->GetCurrentTable(); };
    context.setBookmark = [selection] { selection->SetBookmark(); };
    context.gotoBookmark = [selection] { selection->GotoBookmark(); };
    form.EventsPage().SetContext(std::move(context));
}

} // namespace brimvale::shell
