#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QDialogButtonBox;
class QPlainTextEdit;
class QTabWidget;
class QsciScintilla;

namespace brimvale::database
{

// The definition (SQL) and the load error of an object, read-only, each on its own page that
// shows only when it has text.
class TfrmProperties : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmProperties(QWidget* parent = nullptr);

    QString SQL;
    QString Error;
    // The object's name (caption) and whether it is a report (closed with the window's button).
    QString ObjectName;
    bool Report = false;

    bool Execute(const std::function<int(QDialog&)>& runner = {});

    QTabWidget* PageControl() const { return m_pages; }
    QsciScintilla* mmSQL() const { return m_sql; }
    QPlainTextEdit* mmError() const { return m_error; }
    QDialogButtonBox* DlgButtons() const { return m_buttons; }

private:
    void FormShow();

    QTabWidget* m_pages;
    QWidget* m_sqlPage;
    QWidget* m_errorPage;
    QsciScintilla* m_sql;
    QPlainTextEdit* m_error;
    QDialogButtonBox* m_buttons;
};

} // namespace brimvale::database
