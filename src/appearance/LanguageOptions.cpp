/*
 * Lets the user switch a project to multi-language and pick its default language. Load copies the
 * project's state into the widgets; after that the handlers fetch the project through the services
 * and write straight back to it. The drop-down is refilled from the language files whenever it
 * opens, and m_filling marks that time so that index changes made by code are not taken for the
 * user's choice. SetServices has to come before Load, which otherwise finds no project and
 * disables the widget.
 */
#include "appearance/LanguageOptions.h"

#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace brimvale::appearance
{

namespace
{

constexpr int MultiLanguageMessageId = 33;

} // namespace

void DefaultLanguageBox::showPopup()
{
    // The refill runs before the base class shows the list, so the popup opens with the new
    // entries.
    if (OnDropDown)
        platform::RunGuarded(OnDropDown);
    QComboBox::showPopup();
}

LanguageOptions::LanguageOptions(QWidget* parent)
    : QWidget(parent), m_chkMultiLang(new QCheckBox(tr("Multi-language"))),
      m_cbDefLang(new DefaultLanguageBox), m_button(new QPushButton(tr("...")))
{
    setObjectName("LanguageOptions");
    m_chkMultiLang->setObjectName("chkMultiLang");
    m_cbDefLang->setObjectName("cbDefLang");
    m_button->setObjectName("cbDefLangButton");
    m_button->setToolTip(tr("Languages"));
    // The width follows from the minimum length below instead of the entries, so a refill does not
    // shift the layout.
    m_cbDefLang->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_cbDefLang->setMinimumContentsLength(8);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chkMultiLang);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(tr("Default language")));
    line->addWidget(m_cbDefLang, 1);
    line->addWidget(m_button);
    layout->addLayout(line);

    m_cbDefLang->OnDropDown = [this] { cbDefLangDropDown(); };
    connect(m_chkMultiLang, &QCheckBox::toggled, this,
            platform::Guarded([this] { chkMultiLangChange(); }));
    connect(m_cbDefLang, &QComboBox::currentIndexChanged, this, platform::Guarded([this] {
                if (!m_filling)
                    cbDefLangChange();
            }));
    connect(m_button, &QPushButton::clicked, this, platform::Guarded([this] {
                if (m_services.languagesDialog)
                    m_services.languagesDialog();
            }));
}

QString LanguageOptions::baseFolder() const
{
    return m_services.baseFolder ? m_services.baseFolder() : QString();
}

BVPProjectPtr LanguageOptions::project() const
{
    const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
    return engine ? engine->Project() : nullptr;
}

void LanguageOptions::Load()
{
    const BVPProjectPtr p = project();
    setEnabled(p != nullptr);
    if (!p)
        return;
    {
        // Without the blocker, ticking the box here would run chkMultiLangChange, which sets code
        // page and charset and shows the message although the user changed nothing.
        const QSignalBlocker blocker(m_chkMultiLang);
        m_chkMultiLang->setChecked(p->MultiLanguage());
    }
    RefreshDefaultLanguage(true);
}

void LanguageOptions::chkMultiLangChange()
{
    const BVPProjectPtr p = project();
    if (!p)
        return;
    // Unticking stores only the flag; code page and charset stay as they are.
    if (!m_chkMultiLang->isChecked()) {
        p->SetMultiLanguage(false);
        return;
    }
    p->SetMultiLanguage(true);
    p->SetCodePage(65001);
    p->SetCharset(QStringLiteral("utf-8"));
    if (m_services.showAgainInformation)
        m_services.showAgainInformation(
            MultiLanguageMessageId,
            QStringLiteral("Note that data stored in your database must be in unicode or utf-8 "
                           "for multi-language to work properly.\r\nProject charset must be "
                           "'utf-8' and code page must be '65001'.\r\n\r\nTo select languages, "
                           "click Tools->Languages."));
    RefreshDefaultLanguage();
}

void LanguageOptions::cbDefLangDropDown(bool quiet)
{
    const BVPProjectPtr p = project();
    // Holds for the whole refill and is put back on any exit, exceptions included.
    const QScopedValueRollback filling(m_filling, true);
    const configuration::LanguageFileList list =
        configuration::GetLanguageFiles(baseFolder(), p, quiet);
    m_cbDefLang->clear();
    const bool onlyChosen = p && p->MultiLanguage();
    for (const configuration::TLangProp& prop : list.Props) {
        // A return inside the lambda skips just this entry and the loop goes on with the next
        // file.
        platform::RunGuarded(
            [&] {
                const auto language = configuration::LoadHvlanguage(
                    baseFolder() + QStringLiteral("languages/") + prop.XmlFile);
                if (!language || language->NodeName != QLatin1String("hv-language"))
                    return;
                if (onlyChosen && !prop.Selected)
                    return;
                // The name is what the user sees; the file name goes along as item data, which is
                // what gets matched and stored.
                m_cbDefLang->addItem(language->Name, prop.XmlFile);
            },
            platform::HandlerErrors::Silent);
    }
    // The list shows the stored default until the user picks another.
    m_cbDefLang->setCurrentIndex(-1);
    // Adding to an empty box selects its first entry, hence the reset to -1 above. It stays -1 if
    // the stored file is not listed.
    for (int i = 0; p && i < m_cbDefLang->count(); ++i) {
        if (m_cbDefLang->itemData(i).toString().compare(p->DefaultLanguage(),
                                                        Qt::CaseInsensitive) == 0) {
            m_cbDefLang->setCurrentIndex(i);
            break;
        }
    }
}

void LanguageOptions::cbDefLangChange()
{
    const BVPProjectPtr p = project();
    if (p && m_cbDefLang->currentIndex() >= 0)
        p->SetDefaultLanguage(m_cbDefLang->currentData().toString());
}

// Refills the list and stores whatever ends up selected, so even Load can change the project: with
// "german.xml" stored but only "english.xml" and "french.xml" listed, the index goes from -1 to 0
// and "english.xml" becomes the default.
void LanguageOptions::RefreshDefaultLanguage(bool quiet)
{
    cbDefLangDropDown(quiet);
    const BVPProjectPtr p = project();
    if (!p || m_cbDefLang->count() == 0)
        return;
    if (m_cbDefLang->currentIndex() < 0) {
        // Keeps the signal from storing the value, which the call below does once for both cases.
        const QScopedValueRollback filling(m_filling, true);
        m_cbDefLang->setCurrentIndex(0);
    }
    cbDefLangChange();
}

} // namespace brimvale::appearance
