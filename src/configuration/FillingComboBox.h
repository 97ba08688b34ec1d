#pragma once

#include "platform/gui/HandlerGuard.h"

#include <QComboBox>

#include <functional>

namespace brimvale::configuration
{

// A drop-down that fills its list just before it opens.
class FillingComboBox : public QComboBox
{
public:
    explicit FillingComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    std::function<void()> beforePopup;

    void showPopup() override
    {
        if (beforePopup)
            platform::RunGuarded(beforePopup);
        QComboBox::showPopup();
    }
};

} // namespace brimvale::configuration
