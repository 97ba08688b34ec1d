/*
 * Runs the picker and the HTML editor behind a field's custom tag row. Each confirmed action
 * writes two places that have to stay in step: a property of the field, holding the settings text
 * or a marker, and the template code in the engine, keyed by table and field name. The dialogs
 * come in as callbacks of the context, and the returned text is what the row shows next.
 */
#include "configuration/CustomTagButtons.h"

#include "configuration/FieldTagRules.h"
#include "engine/BVP.h"
#include "platform/gui/PropertyGrid.h"

#include <QCoreApplication>

namespace brimvale::configuration
{

void SetCustomTagButtonTexts(platform::PropertyGridRow* row)
{
    row->SetButtonText(0, QStringLiteral("Tag"),
                       QCoreApplication::translate("CustomTagButtons", "Choose a custom tag"));
    row->SetButtonText(1, QStringLiteral("..."),
                       QCoreApplication::translate("CustomTagButtons", "Edit the HTML"));
}

std::optional<QString> CustomTagButtonClick(const FieldTagContext& context, CustomTagKind kind,
                                            int button)
{
    const BVPTablePtr table = context.currentTable ? context.currentTable() : nullptr;
    const BVPFieldPtr field = context.currentField ? context.currentField() : nullptr;
    const BVPPtr engine = context.engine ? context.engine() : nullptr;
    // Table, field and engine are all needed to form the storage key and write to it, so nothing
    // is opened without them.
    if (!table || !field || !engine)
        return std::nullopt;
    const bool view = kind == CustomTagKind::View;
    const QString codeName = view ? QStringLiteral("ViewTemplate") : QStringLiteral("EditTemplate");
    // The field property carries a prefix that the engine key lacks: FldViewTemplate against
    // ViewTemplate.
    const QString member = QStringLiteral("Fld") + codeName;
    const QString tableName = table->TblName();
    const QString fieldName = field->FldName();
    auto store = [&](const QString& code) {
        engine->SetCustomTemplate(QStringLiteral("Template"), QStringLiteral("Field"), codeName,
                                  QString(), tableName, fieldName, code);
    };
    const QString caption =
        view ? QStringLiteral("Custom View Tag") : QStringLiteral("Custom Edit Tag");

    if (button == 0) {
        if (!context.pickCustomTag)
            return std::nullopt;
        const std::optional<CustomTagChoice> choice =
            context.pickCustomTag(caption, field->GetProperty(member).toString());
        // No value means leave the row as it is, unlike an empty string, which says the tag was
        // cleared.
        if (!choice)
            return std::nullopt;
        field->SetProperty(member, choice->settings);
        // No template: the stored code goes too.
        store(choice->settings.isEmpty() ? QString() : choice->code);
        return choice->settings;
    }
    if (button != 1 || !context.editCode)
        return std::nullopt;
    const BVPProjectPtr project = engine->Project();
    CodeEditRequest request;
    request.language = CodeLanguage::Html;
    request.caption = caption + QStringLiteral(" (HTML)");
    request.text = engine->GetCustomTemplate(QStringLiteral("Template"), QStringLiteral("Field"),
                                             codeName, QString(), tableName, fieldName);
    request.globalLists = true;
    if (project) {
        request.scripts = project->GlobalScripts();
        request.stylesheets = project->GlobalStylesheet();
    }
    // The request carries the edits back: its text, scripts and stylesheets are read again after
    // this call.
    const bool confirmed = context.editCode(request);
    // The global lists are written back whether the editor was confirmed or not.
    if (project) {
        project->SetGlobalScripts(request.scripts);
        project->SetGlobalStylesheet(request.stylesheets);
    }
    if (!confirmed)
        return std::nullopt;
    // Trimming serves the test only; a template with content is stored with its blanks as typed.
    if (!request.text.trimmed().isEmpty()) {
        // The property gets just the marker for hand-made code, while the HTML itself goes to the
        // engine.
        field->SetProperty(member, fieldtags::HandMadeTemplateMarker());
        store(request.text);
    } else {
        // Only blanks: the field has no custom tag any more.
        field->SetProperty(member, QString());
        store(QString());
    }
    return field->GetProperty(member).toString();
}

} // namespace brimvale::configuration
