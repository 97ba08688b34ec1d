#pragma once

#include <QComboBox>

namespace brimvale::database
{

// An editable drop-down whose list is filled when it opens: dropDown() is emitted before the
// list shows, so a handler can replace the items.
class DatabaseLookupsBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DatabaseLookupsBox(QWidget* parent = nullptr);

    void showPopup() override;

signals:
    void dropDown();
};

} // namespace brimvale::database
