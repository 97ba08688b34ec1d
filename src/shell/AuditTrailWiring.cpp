/*
 * Bundles the workbench's services and the host's own into one AuditTrailServices and moves it
 * into the page. The table list and the connection string are handed over as lambdas, so their
 * work happens when they are called, not during wiring.
 */
#include "shell/AuditTrailWiring.h"

#include "appearance/AuditTrailPage.h"
#include "configuration/SettingDialog.h"
#include "database/DatabasePage.h"
#include "engine/BVP.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"

#include <memory>

namespace brimvale::shell
{

void WireAuditTrailPage(const AuditTrailHost& host)
{
    const WorkbenchServices w = host.workbench;
    // Held by shared_ptr because the lambda below keeps using it after this function returns.
    auto selection = std::make_shared<CurrentSelection>(w.engine, *w.objectKinds);
    appearance::AuditTrailServices services;
    services.engine = w.engine;
    services.baseFolder = w.baseFolder;
    services.programFolder = w.programFolder;
    services.showStatusHint = w.showStatusHint;
    services.tableChoices = [w, selection]() -> std::optional<QStringList> {
        const BVPPtr engine = w.engine();
        // No value means no open project; an empty list means a project without a matching loaded
        // table.
        if (!engine || !engine->Project())
            return std::nullopt;
        QStringList names;
        const ObjectKindList& objects = *w.objectKinds;
        for (int i = 0; i < objects.Count(); ++i) {
            const ObjectKind kind = objects.KindAt(i);
            // The kind is tested first, so IsLoaded is asked only about these four kinds.
            if ((kind == ObjectKind::Table || kind == ObjectKind::View ||
                 kind == ObjectKind::CustomView || kind == ObjectKind::LinkTable) &&
                selection->IsLoaded(objects.NameAt(i)))
                names << objects.NameAt(i);
        }
        return names;
    };
    services.connectionString = [databasePage = host.databasePage] {
        return databasePage->GetConnStr(true);
    };
    services.synchronize = w.synchronize;
    services.settingServices = host.settingServices;
    host.page->SetServices(std::move(services));
}

} // namespace brimvale::shell
