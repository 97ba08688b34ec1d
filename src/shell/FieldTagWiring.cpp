#include "shell/FieldTagWiring.h"

#include "configuration/FieldTagPanels.h"
#include "configuration/FieldsPage.h"
#include "engine/BVP.h"
#include "platform/CommaText.h"
#include "platform/SettingsStore.h"
#include "shell/BrimvaleApp.h"
#include "shell/CurrentSelection.h"
#include "shell/Main.h"
#include "shell/ShowAgainMessages.h"

#include <memory>

namespace brimvale::shell
{

void WireFieldTagPanels(TMainForm& form)
{
    auto selection =
        std::make_shared<CurrentSelection>([&form] { return form.Engine(); }, form.ObjectKinds());
    configuration::FieldTagContext c;
    c.engine = [&form] { return form.Engine(); };
    c.currentTable = [selection] { return selection->GetCurrentTable(); };
    c.currentField = [selection] { return selection->GetCurrentField(); };
    c.showAgainMessage = [&form](int id, MsgDlgType type, const QString& text) {
        const std::optional<ShowAgainText> entry = showAgainEntry(id);
        form.ShowAgainMessage(id, entry ? entry->type : type,
                              text.isEmpty() ? showAgainMessageText(id) : text);
    };
    c.showExpressionHint = [&form](const QString& text, int id) {
        if (text.trimmed().isEmpty())
            return;
        form.ShowAgainMessage(id, MsgDlgType::Information, expressionHintText(id));
    };
    c.fieldNames = [selection](const QString& table,
                               const std::function<bool(const BVPField&)>& filter) {
        FieldNameList list;
        TCheckFieldFunc check;
        if (filter)
            check = [filter](const BVPFieldPtr& field, const BVPFieldPtr&) {
                return field && filter(*field);
            };
        selection->GetFld(table, list, check);
        return list.names;
    };
    c.customValidationFunctions = [&form] {
        return platform::ParseCommaText(form.App().Settings().ReadString(
            QStringLiteral("Settings\\General"), QStringLiteral("CustomValidationFunctions")));
    };
    form.FieldsPage().TagPanels()->SetContext(std::move(c));
}

} // namespace brimvale::shell
