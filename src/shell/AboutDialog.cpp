/*
 * Builds and runs the About box. The component holds the texts; each Execute reads the machine's
 * memory, announces itself, creates a form, fills its labels and runs it modally. The form itself
 * only lays out empty labels and handles its keys, while the AboutTexts functions produce the
 * memory and system strings without a window.
 */
#include "shell/AboutDialog.h"

#include "platform/gui/MessageService.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include <memory>
#include <unistd.h>

// ---------------------------------------------------------------------------------------------
// AboutTexts

quint64 AboutTexts::TotalPhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 on failure, which would turn into a huge number once cast to unsigned.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Both factors are widened first so that the product is computed in 64 bits.
    return static_cast<quint64>(pages) * static_cast<quint64>(pageSize);
}

QString AboutTexts::PhysicalMemoryText(quint64 bytes, const QLocale& locale)
{
    QLocale grouped = locale;
    // A locale can be set to leave out group separators; clearing that option on the copy forces
    // them. With US English, 17179869184 bytes become "16,777,216 KB". The division drops any
    // remainder.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(static_cast<qulonglong>(bytes / 1024)) + QStringLiteral(" KB");
}

QString AboutTexts::OsVersionText(const QString& name, const QString& servicePack)
{
    if (servicePack.isEmpty())
        return name;
    return name + QStringLiteral(" (") + servicePack + QStringLiteral(")");
}

// ---------------------------------------------------------------------------------------------
// TfrmAboutDlg

namespace
{
QLabel* NewLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Plain text keeps the label from guessing the format, so markup characters in a caller's text
    // are shown literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

// CustomizeWindowHint switches off the default title bar hints, leaving the title and the close
// button. Child widgets belong to the form, and the nested layouts are gathered into the outer one
// at the end, so nothing here needs deleting.
TfrmAboutDlg::TfrmAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAboutDlg"));
    setFixedSize(372, 258);

    m_imgIcon = NewLabel("ImgIcon", this);
    m_imgIcon->setFixedSize(32, 32);
    m_imgIcon->setAlignment(Qt::AlignCenter);

    m_lblApplicationName = NewLabel("lblApplicationName", this);
    QFont bold = m_lblApplicationName->font();
    bold.setBold(true);
    m_lblApplicationName->setFont(bold);
    m_lblTargetOS = NewLabel("lblTargetOS", this);
    m_lblCopyright = NewLabel("lblCopyright", this);
    m_lblExtraInformation = NewLabel("lblExtraInformation", this);
    m_lblExtraInformation->setWordWrap(true);
    m_lblExtraInformation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for two lines is reserved even when the text is empty or short.
    m_lblExtraInformation->setMinimumHeight(2 * m_lblExtraInformation->fontMetrics().height());

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(m_lblApplicationName);
    texts->addWidget(m_lblTargetOS);
    texts->addWidget(m_lblCopyright);
    texts->addWidget(m_lblExtraInformation);
    texts->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(m_imgIcon, 0, Qt::AlignTop | Qt::AlignLeft);
    top->addLayout(texts, 1);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("Bevel1"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    m_lblPhysicalMemory = NewLabel("lblPhysicalMemory", this);
    m_lblPhMem = NewLabel("lblPhMem", this);
    auto* memory = new QHBoxLayout;
    memory->addWidget(m_lblPhysicalMemory);
    memory->addWidget(m_lblPhMem);
    memory->addStretch(1);

    m_btnOk = new QPushButton(tr("OK"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    // As the default button, OK is also pressed by Enter.
    m_btnOk->setDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top, 1);
    layout->addWidget(separator);
    layout->addLayout(memory);
    layout->addLayout(buttons);
}

QString TfrmAboutDlg::GetWindowsVersionStr() const
{
    // There are no service packs here; the product name carries the release.
    return AboutTexts::OsVersionText(QSysInfo::prettyProductName(), QString());
}

void TfrmAboutDlg::keyPressEvent(QKeyEvent* event)
{
    // Clicking the button makes Escape end with Accepted, where QDialog's own handling would
    // reject. Escape with a modifier and other keys go to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_btnOk->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// TBVCustomAboutDialog

TBVCustomAboutDialog::TBVCustomAboutDialog(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("BVCustomAboutDialog"));
}

void TBVCustomAboutDialog::SetHint(const QString& value)
{
    m_hint = value;
    // This overrides an earlier SetShowHint, so a caller who wants a hint stored but not shown
    // must call SetShowHint(false) afterwards.
    m_showHint = !value.isEmpty();
}

bool TBVCustomAboutDialog::Execute()
{
    const quint64 totalPhysical = AboutTexts::TotalPhysicalMemory();
    // Emitted before any property is read, so a directly connected handler can still change the
    // texts, icon and hint for this call. The memory total has already been taken.
    emit OnExecute();

    // A parent that is not a widget cannot own a window, so the active window is used instead;
    // that may be null, which leaves the form without a parent.
    QWidget* owner = qobject_cast<QWidget*>(parent());
    if (!owner)
        owner = QApplication::activeWindow();
    // One form per call, gone when this returns whichever way it does.
    auto form = std::make_unique<TfrmAboutDlg>(owner);

    const QString title = ApplicationTitle();
    // The application title stands in for an empty name, and "About " plus that title for an empty
    // caption. The caption does not follow a name set by the owner.
    form->lblApplicationName()->setText(m_appName.isEmpty() ? title : m_appName);
    form->setWindowTitle(m_caption.isEmpty() ? QStringLiteral("About ") + title : m_caption);
    form->lblCopyright()->setText(m_copyright);
    form->lblExtraInformation()->setText(m_extraInfo);

    const QIcon icon = m_icon.isNull() ? QApplication::windowIcon() : m_icon;
    form->ImgIcon()->setPixmap(icon.pixmap(32, 32));
    // With hints off, the tool tip is cleared but m_hint keeps its text.
    form->ImgIcon()->setToolTip(m_showHint ? m_hint : QString());

    form->lblPhysicalMemory()->setText(m_physicalMem);
    form->lblPhMem()->setText(AboutTexts::PhysicalMemoryText(totalPhysical));
    form->lblTargetOS()->setText(form->GetWindowsVersionStr());

    // Blocks until the form closes. OK, Enter on it and Escape give Accepted; the title bar's
    // close button rejects, so Execute returns false. OnExecuted fires in both cases.
    const int result = form->exec();
    emit OnExecuted();
    return result == QDialog::Accepted;
}
