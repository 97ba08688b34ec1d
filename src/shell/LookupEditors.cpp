#include "shell/LookupEditors.h"

#include "configuration/FieldsPage.h"
#include "configuration/LookupTablePanel.h"
#include "configuration/UserValuesPanel.h"
#include "shell/Main.h"
#include "shell/ShowAgainMessages.h"
#include "shell/TableEditors.h"

namespace brimvale::shell
{

void WireLookupPanels(TMainForm& form)
{
    configuration::LookupPanelContext context;
    context.tables = form.TableEditors().Context();
    context.showAgainEnabled = [&form](int id) { return form.ShowAgain().flag(id); };
    context.objectNames = [&form] { return form.ObjectKinds().Names(); };
    configuration::FieldsPage& page = form.FieldsPage();
    context.fieldGrid = page.FieldGrid();
    context.fieldColumns = &page.Columns();
    page.UserValues().SetContext(context);
    page.LookupTable().SetContext(context);
}

} // namespace brimvale::shell
