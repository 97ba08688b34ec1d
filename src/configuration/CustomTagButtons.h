#pragma once

#include "configuration/FieldTagContext.h"

#include <QString>

#include <optional>

namespace brimvale::platform
{
class PropertyGridRow;
}

namespace brimvale::configuration
{

// The two buttons of a field's custom tag row ("Custom View Tag" on the view-tag page,
// "Custom Edit Tag" on the edit-tag page): button 0 picks a template in the custom tag picker,
// button 1 edits the field's own HTML. Both store the settings text in the field and the
// template code in the engine under ("Template", "Field", kind, "", table, field).
enum class CustomTagKind { View, Edit };

// Captions the row's two buttons: the template picker, then the ellipsis of the HTML editor.
void SetCustomTagButtonTexts(platform::PropertyGridRow* row);

// Runs a button for the current table's field; the text the row shows afterwards, none when
// nothing was stored (cancelled, or the dialog is not at hand).
std::optional<QString> CustomTagButtonClick(const FieldTagContext& context, CustomTagKind kind,
                                            int button);

} // namespace brimvale::configuration
