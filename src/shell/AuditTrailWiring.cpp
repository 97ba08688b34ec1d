#include "shell/AuditTrailWiring.h"

#include "appearance/AspOptionsPage.h"
#include "appearance/AuditTrailPage.h"
#include "database/DatabasePage.h"
#include "engine/BVP.h"
#include "shell/BrimvaleApp.h"
#include "shell/CurrentSelection.h"
#include "shell/Main.h"
#include "shell/SettingCommands.h"

#include <memory>

namespace brimvale::shell
{

void WireAuditTrailPage(TMainForm& form)
{
    auto selection =
        std::make_shared<CurrentSelection>([&form] { return form.Engine(); }, form.ObjectKinds());
    appearance::AuditTrailServices services;
    services.engine = [&form] { return form.Engine(); };
    services.baseFolder = [&form] { return form.BaseFolder(); };
    services.programFolder = [&form] { return form.App().ProgramFolder(); };
    services.showStatusHint = [&form](const QObject* control, const QString& text) {
        form.ShowStatusHint(control, text);
    };
    services.tableChoices = [&form, selection]() -> std::optional<QStringList> {
        const BVPPtr engine = form.Engine();
        if (!engine || !engine->Project())
            return std::nullopt;
        QStringList names;
        const ObjectKindList& objects = form.ObjectKinds();
        for (int i = 0; i < objects.Count(); ++i) {
            const ObjectKind kind = objects.KindAt(i);
            if ((kind == ObjectKind::Table || kind == ObjectKind::View ||
                 kind == ObjectKind::CustomView || kind == ObjectKind::LinkTable) &&
                selection->IsLoaded(objects.NameAt(i)))
                names << objects.NameAt(i);
        }
        return names;
    };
    services.connectionString = [&form] { return form.DatabasePage().GetConnStr(true); };
    services.synchronize = [&form] { return form.SynchronizeDB(false); };
    services.settingServices = [&form] { return form.SettingCommands().DialogServices(); };
    form.AspOptionsPage().auditTrailPage()->SetServices(std::move(services));
}

} // namespace brimvale::shell
