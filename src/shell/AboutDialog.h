#pragma once

#include <QDialog>
#include <QIcon>
#include <QLocale>
#include <QObject>
#include <QString>

class QLabel;
class QPushButton;

// Texts of the About box that need no window.
namespace AboutTexts
{
// Total physical memory of the machine in bytes; 0 when it cannot be read.
quint64 TotalPhysicalMemory();
// The total in kilobytes (bytes / 1024), digit-grouped for the locale, followed by " KB".
QString PhysicalMemoryText(quint64 bytes, const QLocale& locale = QLocale());
// name, followed by " (" + servicePack + ")" when there is a service pack.
QString OsVersionText(const QString& name, const QString& servicePack);
} // namespace AboutTexts

// The About form; TBVCustomAboutDialog fills and shows it.
class TfrmAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAboutDlg(QWidget* parent = nullptr);

    // Name and version of the running operating system.
    Q_INVOKABLE QString GetWindowsVersionStr() const;

    QLabel* ImgIcon() const { return m_imgIcon; }
    QLabel* lblApplicationName() const { return m_lblApplicationName; }
    QLabel* lblTargetOS() const { return m_lblTargetOS; }
    QLabel* lblCopyright() const { return m_lblCopyright; }
    QLabel* lblExtraInformation() const { return m_lblExtraInformation; }
    QLabel* lblPhysicalMemory() const { return m_lblPhysicalMemory; }
    QLabel* lblPhMem() const { return m_lblPhMem; }
    QPushButton* btnOk() const { return m_btnOk; }

protected:
    // btnOk is also the cancel button: Esc closes with OK.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_imgIcon = nullptr;
    QLabel* m_lblApplicationName = nullptr;
    QLabel* m_lblTargetOS = nullptr;
    QLabel* m_lblCopyright = nullptr;
    QLabel* m_lblExtraInformation = nullptr;
    QLabel* m_lblPhysicalMemory = nullptr;
    QLabel* m_lblPhMem = nullptr;
    QPushButton* m_btnOk = nullptr;
};

// The About box as a component: the owner sets the texts once, Execute shows a fresh form.
class TBVCustomAboutDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString AppName READ AppName WRITE SetAppName)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Copyright READ Copyright WRITE SetCopyright)
    Q_PROPERTY(QString ExtraInfo READ ExtraInfo WRITE SetExtraInfo)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QIcon Icon READ Icon WRITE SetIcon)
    Q_PROPERTY(QString PhysicalMem READ PhysicalMem WRITE SetPhysicalMem)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

public:
    explicit TBVCustomAboutDialog(QObject* parent = nullptr);

    // Shows the About box modally (centred on the owner when it is a window); true when it was
    // closed with OK.
    bool Execute();

    const QString& AppName() const { return m_appName; }
    void SetAppName(const QString& value) { m_appName = value; }
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& value) { m_caption = value; }
    const QString& Copyright() const { return m_copyright; }
    void SetCopyright(const QString& value) { m_copyright = value; }
    const QString& ExtraInfo() const { return m_extraInfo; }
    void SetExtraInfo(const QString& value) { m_extraInfo = value; }
    const QString& Hint() const { return m_hint; }
    // Also sets ShowHint to whether the hint is non-empty.
    void SetHint(const QString& value);
    const QIcon& Icon() const { return m_icon; }
    void SetIcon(const QIcon& value) { m_icon = value; }
    const QString& PhysicalMem() const { return m_physicalMem; }
    void SetPhysicalMem(const QString& value) { m_physicalMem = value; }
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool value) { m_showHint = value; }

signals:
    void OnExecute();
    // The form has closed; it is still alive while this fires.
    void OnExecuted();

private:
    QString m_appName;
    QString m_caption;
    QString m_copyright;
    QString m_extraInfo;
    QString m_hint;
    QIcon m_icon;
    QString m_physicalMem = QStringLiteral("Physical Memory Available to Windows:");
    bool m_showHint = false;
};
