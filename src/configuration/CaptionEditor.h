#pragma once

#include "configuration/LanguageFile.h"
#include "engine/BVPFwd.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::platform
{
class SettingsStore;
} // namespace brimvale::platform

namespace brimvale::configuration
{

// One editable property of the caption editor.
struct CaptionProperty {
    enum class Kind { Table, Field, UserValue, Project, Menu, Page };
    int Number = 0;
    QString PhraseId;
    QString Caption;
    Kind Serves = Kind::Table;
    QString FirstHeader;
};

// The properties in tree order; Property(n) is null for a number that is not offered.
const QList<CaptionProperty>& CaptionProperties();
const CaptionProperty* FindCaptionProperty(int number);

// The labelled user values of a field: item n (1-based, counting every non-empty item of the
// "|" list) that splits at commas into exactly a value and a label.
struct UserValueCaption {
    int Number = 0;
    QString Value;
    QString Label;
};
QList<UserValueCaption> UserValueCaptions(const QString& userValues);

// Which phrase a cell of the editor holds.
struct TCellProp {
    QString TableName;
    QString FieldName;
    QString PropId;
    QString LangId;
};

// What the editor uses of the program besides the engine.
struct CaptionEditorServices {
    std::function<BVPPtr()> engine;
    QString baseFolder; // ends with "/"
    platform::SettingsStore* store = nullptr;
    std::function<void()> setBookmark;
    std::function<void()> gotoBookmark;
    // The fields a display field may name in a lookup table.
    std::function<QStringList(const QString& table)> linkFields;
    // File choosers (filter, save?) -> the chosen file or empty; empty: the standard dialogs.
    std::function<QString(const QString& filter, bool save)> chooseFile;
};

// The multi-language property editor: a tree of the editable properties and a grid with one
// row per object that has the selected property and one column per chosen language.
class TfrmCaptions : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCaptions(CaptionEditorServices services, QWidget* parent = nullptr);
    ~TfrmCaptions() override;

    QTreeWidget* tvProperty() const { return m_tree; }
    QTreeWidget* Grid() const { return m_grid; }
    QLineEdit* miFind() const { return m_find; }
    QAction* action(const char* name) const;
    // The language columns (file and its TLangProp).
    const QList<TLangProp>& Languages() const { return m_languages; }

    // Selects the property's node (which loads it); false for a number not offered.
    bool SelectProperty(int number);
    int CurrentProperty() const { return m_current; }
    void LoadProperty(int number);
    // Writes the grid back after asking, when it changed; true unless a failure stopped it.
    void SaveProperty(int number);
    const TCellProp* Cell(QTreeWidgetItem* row, int column) const;

    void miResetClick();
    void miExportClick();
    void miImportClick();
    void miNextClick();
    void miPrevClick();
    void FindChange(const QString& text);

    bool Execute(const std::function<int(QDialog&)>& runner = {});

    // The search text, shared by all openings during one run.
    static QString& SearchText();

protected:
    void done(int result) override;

private:
    QStringList Snapshot() const;
    void AddCells(QTreeWidgetItem* row, const QString& table, const QString& field,
                  const QString& propId);
    QString ReadCell(const CaptionProperty& property, const TCellProp& cell) const;
    void FillLinkFields(QTreeWidgetItem* row);
    void FindFrom(QTreeWidgetItem* start, bool forward, bool includeStart);
    void UpdateTreeFonts();
    void TreeSelectionChanged();
    QString ChooseFile(const QString& filter, bool save);

    CaptionEditorServices m_services;
    QTreeWidget* m_tree;
    QTreeWidget* m_grid;
    QLineEdit* m_find;
    QList<TLangProp> m_languages;
    QHash<QTreeWidgetItem*, QList<TCellProp>> m_cells;
    QStringList m_old;
    int m_current = 0;
    bool m_loading = false;
    QStringList m_linkFields;
};

} // namespace brimvale::configuration
