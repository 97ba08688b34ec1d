#pragma once

#include "configuration/LanguageFile.h"
#include "engine/BVPFwd.h"

#include <QComboBox>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;

namespace brimvale::appearance
{

// The default-language drop-down: it is filled each time its list opens.
class DefaultLanguageBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

// What the language options use of the program.
struct LanguageOptionsServices {
    std::function<BVPPtr()> engine;
    std::function<QString()> baseFolder; // ends with "/"
    // The "show again" message (id, text) shown as information.
    std::function<void(int id, const QString& text)> showAgainInformation;
    // The Languages dialog (the button beside the drop-down).
    std::function<void()> languagesDialog;
};

// "Multi-language" (chkMultiLang) and the default language (cbDefLang) of the general options.
class LanguageOptions : public QWidget
{
    Q_OBJECT

public:
    explicit LanguageOptions(QWidget* parent = nullptr);

    void SetServices(LanguageOptionsServices services) { m_services = std::move(services); }

    QCheckBox* chkMultiLang() const { return m_chkMultiLang; }
    QComboBox* cbDefLang() const { return m_cbDefLang; }
    QPushButton* btnDefLang() const { return m_button; }

    // Sets the box from the project without running its handler, then refreshes the list.
    void Load();
    void chkMultiLangChange();
    // `quiet`: a folder without language files is not reported (the page is only being shown).
    void cbDefLangDropDown(bool quiet = false);
    void cbDefLangChange();
    void RefreshDefaultLanguage(bool quiet = false);

private:
    BVPProjectPtr project() const;
    QString baseFolder() const;

    LanguageOptionsServices m_services;
    QCheckBox* m_chkMultiLang;
    DefaultLanguageBox* m_cbDefLang;
    QPushButton* m_button;
    bool m_filling = false;
};

} // namespace brimvale::appearance
