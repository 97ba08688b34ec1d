/*
 * Shows the SQL text and the error text of a database object on two read-only pages. The
 * constructor builds the widgets once; FormShow copies ObjectName, SQL, Error and Report into them
 * and hides a page whose text is empty. Execute calls FormShow first, so these values must be set
 * before it.
 */
#include "database/ObjectPropertiesDialog.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace brimvale::database
{

TfrmProperties::TfrmProperties(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Properties"));
    resize(592, 406);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_pages);
    m_sqlPage = new QWidget;
    m_sqlPage->setObjectName(QStringLiteral("tsSQL"));
    auto* sqlLayout = new QVBoxLayout(m_sqlPage);
    m_sql = new QsciScintilla;
    m_sql->setObjectName(QStringLiteral("mmSQL"));
    // The editor sizes its styles by points: 13 pixels at 96 dots per inch.
    QFont font(QStringLiteral("Courier New"));
    // This gives 9.75 points; setPointSizeF keeps the fraction that an integer size would lose.
    font.setPointSizeF(13 * 72.0 / 96.0);
    // The editor does not take ownership of its lexer, so it is made the parent.
    auto* lexer = new QsciLexerSQL(m_sql);
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    m_sql->setLexer(lexer);
    m_sql->setWrapMode(QsciScintilla::WrapWord);
    m_sql->setReadOnly(true);
    sqlLayout->addWidget(m_sql);
    m_errorPage = new QWidget;
    m_errorPage->setObjectName(QStringLiteral("tsError"));
    auto* errorLayout = new QVBoxLayout(m_errorPage);
    m_error = new QPlainTextEdit;
    m_error->setObjectName(QStringLiteral("mmError"));
    m_error->setReadOnly(true);
    m_error->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_error->setBackgroundRole(QPalette::Button);
    errorLayout->addWidget(m_error);
    m_pages->addTab(m_sqlPage, QStringLiteral("SQL"));
    m_pages->addTab(m_errorPage, QStringLiteral("Error"));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    m_buttons->setObjectName(QStringLiteral("DlgButtons"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Close"));
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
}

void TfrmProperties::FormShow()
{
    setWindowTitle(QStringLiteral("Properties - ") + ObjectName);
    // Scintilla refuses changes to a read-only document, so the lock is lifted while the text is
    // replaced.
    m_sql->setReadOnly(false);
    m_sql->setText(SQL);
    m_sql->setReadOnly(true);
    m_error->setPlainText(Error);
    // This is the dialog's one button, so with Report set none is shown.
    m_buttons->button(QDialogButtonBox::Cancel)->setVisible(!Report);
    // The indexes follow the addTab order in the constructor: 0 is SQL, 1 is Error. When both
    // texts are present, SQL comes to the front.
    m_pages->setTabVisible(0, !SQL.isEmpty());
    m_pages->setTabVisible(1, !Error.isEmpty());
    if (!SQL.isEmpty())
        m_pages->setCurrentIndex(0);
    else if (!Error.isEmpty())
        m_pages->setCurrentIndex(1);
}

bool TfrmProperties::Execute(const std::function<int(QDialog&)>& runner)
{
    FormShow();
    // The Close button is wired to reject, so closing with it gives false. True needs an Accepted
    // result, which a runner can return.
    return (runner ? runner(*this) : exec()) == QDialog::Accepted;
}

} // namespace brimvale::database
