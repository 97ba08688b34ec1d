#pragma once

#include "engine/BVPFwd.h"
#include "platform/gui/MessageService.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brimvale::configuration
{

// The focused row of the field grid as the tag toolbars read it.
struct FocusedFieldRow {
    QString editTag;  // the "Edit Tag" cell ("NO" shows empty)
    QString viewTag;  // the "View Tag" cell (empty shows "FORMATTED TEXT")
    QString dataType; // the "Data Type" text
    bool editCellEmpty = false;
};

// A custom tag chosen in the picker: the settings text and the chosen template's code.
struct CustomTagChoice {
    QString settings;
    QString code;
};

// The kinds of text the code editor highlights for the tag rows.
enum class CodeLanguage { Html, JavaScript };

// What the code editor edits for a row: the text and, for a custom tag, the project's global
// scripts and stylesheets (as the project stores them, "|"-separated) that its two other pages
// show. The editor's caption is the
// language's own, or caption when given, followed by " - " and captionSuffix when that is given.
struct CodeEditRequest {
    CodeLanguage language = CodeLanguage::Html;
    QString caption;
    QString captionSuffix;
    QString text;
    // Shows the "Scripts (Global)" and "Stylesheets (Global)" pages; scripts and stylesheets
    // hold what they show afterwards, whether the editor was confirmed or not.
    bool globalLists = false;
    QString scripts;
    QString stylesheets;
};

// What the View Tag and Edit Tag panels use of the main window. The shell fills it once; any
// member may be empty, and the panels then do without.
struct FieldTagContext {
    std::function<BVPPtr()> engine;
    std::function<BVPTablePtr()> currentTable;
    std::function<BVPFieldPtr()> currentField;
    // A message the user may silence for the rest of the run (empty text: the id's own).
    std::function<void(int id, MsgDlgType type, const QString& text)> showAgainMessage;
    // The expression hint of an id for a typed value (nothing for an empty value).
    std::function<void(const QString& text, int id)> showExpressionHint;
    // The fields of the named object in field order, filtered (all without a filter); the
    // first entry is the empty choice.
    std::function<QStringList(const QString& table,
                              const std::function<bool(const BVPField&)>& filter)>
        fieldNames;
    // The focused row of the field grid; empty: read from the current field.
    std::function<FocusedFieldRow()> focusedRow;
    // Writes a cell ("Edit Tag" or "View Tag") of the field grid's focused row.
    std::function<void(const QString& column, const QString& text)> setFocusedCell;
    // Suspends and resumes the field grid's repainting.
    std::function<void(bool frozen)> freezeFieldGrid;
    // The custom validation functions of the settings store.
    std::function<QStringList()> customValidationFunctions;
    // The User Values and Lookup Table panels' fills.
    std::function<void()> loadUserValues;
    std::function<void()> refreshLookupPanel;
    // The custom tag picker (caption, settings text); none when cancelled. Empty: the picker is
    // not at hand and its button stays disabled.
    std::function<std::optional<CustomTagChoice>(const QString& caption, const QString& settings)>
        pickCustomTag;
    // The code editor; true when confirmed (the text is then the edited one). Empty: the
    // buttons that open it stay disabled.
    std::function<bool(CodeEditRequest& request)> editCode;
    // The multi-language property editor on a property (4 error message, 5 image alt). Empty:
    // the buttons that open it stay disabled.
    std::function<void(int property)> showPropertyEditor;
};

} // namespace brimvale::configuration
