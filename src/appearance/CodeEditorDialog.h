#pragma once

#include "engine/BVPFwd.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QTabWidget;
class QToolBar;
class QsciScintilla;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::appearance
{

enum class TpsLanguage { psCSS, psVBScript, psPHP, psHTML, psJavaScript };

// The items of a "|"-separated list (empty items dropped), and back.
QStringList SplitFileList(const QString& list);
QString JoinFileList(const QString& lines);
// Moves the line at index by delta (-1 up, +1 down), kept within the list; the moved line's
// new index.
int MoveLine(QStringList& lines, int index, int delta);
// The text with every line followed by CR LF.
QString LinesWithCrLf(const QString& text);

// The modal dialog in which one piece of text (a template, client code, a stylesheet file)
// is edited with highlighting by language; its second use edits the project's lists of
// script and stylesheet files, one per line.
class TfrmCodeEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCodeEditor(std::function<BVPProjectPtr()> project, QWidget* parent = nullptr);
    ~TfrmCodeEditor() override;

    TpsLanguage Language() const { return m_language; }
    void SetLanguage(TpsLanguage language);
    bool Modified() const;

    // Edits the text; true when closed with OK. The text changes only when the dialog was
    // closed with OK and the document was changed.
    bool EditString(QString& text);
    // Edits a file (read and written as UTF-8); true when closed with OK. The file is
    // rewritten only when it was changed.
    bool EditFile(const QString& fileName);
    // Shows the dialog modally (fills the list pages first when they are shown).
    int exec() override;
    void done(int result) override;

    // The store of the window's placement ("frmCssEditor" in "Common"): read when the dialog
    // opens, written when it closes. Without one the dialog opens at its designed size.
    void SetPlacementStore(platform::SettingsStore* store) { m_placementStore = store; }

    QTabWidget* pcCodeEdit() const { return m_pages; }
    QWidget* tsCode() const { return m_tsCode; }
    QWidget* tsScript() const { return m_tsScript; }
    QWidget* tsStylesheet() const { return m_tsStylesheet; }
    QsciScintilla* smEditor() const { return m_smEditor; }
    QsciScintilla* smScript() const { return m_smScript; }
    QsciScintilla* smStylesheet() const { return m_smStylesheet; }
    void SetPageVisible(QWidget* page, bool visible);
    bool PageVisible(QWidget* page) const;

    // The buttons of the list pages on the line holding the cursor.
    static void MoveCurrentLine(QsciScintilla* editor, int delta);
    static void DeleteCurrentLine(QsciScintilla* editor);

private:
    QWidget* ListPage(const char* name, const char* toolbarName, QsciScintilla* editor);
    void FillLists();

    std::function<BVPProjectPtr()> m_project;
    platform::SettingsStore* m_placementStore = nullptr;
    TpsLanguage m_language = TpsLanguage::psHTML;
    QTabWidget* m_pages;
    QWidget* m_tsCode;
    QWidget* m_tsScript;
    QWidget* m_tsStylesheet;
    QsciScintilla* m_smEditor;
    QsciScintilla* m_smScript;
    QsciScintilla* m_smStylesheet;
};

// "Scripts & Stylesheets": edits the project's global script and stylesheet lists; on OK each
// changed list is written back joined by "|".
void EditScriptsAndStylesheets(const BVPProjectPtr& project, QWidget* parent,
                               platform::SettingsStore* placementStore = nullptr);

} // namespace brimvale::appearance
