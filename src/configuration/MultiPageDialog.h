#pragma once

#include "configuration/FlatListDialog.h"

namespace brimvale::configuration
{

// The multi-page labels dialog ("Multi-Page"): one row per page with its number (read-only)
// and its caption (edited in place).
class TfrmMultiPage : public TFlatListDialog
{
    Q_OBJECT

public:
    // The columns of tlCaption.
    static constexpr int colPage = 0;
    static constexpr int colCaption = 1;

    explicit TfrmMultiPage(QWidget* parent = nullptr);

    QTreeWidget* tlCaption() const { return List(); }
    // Adds the row of a page.
    void AddPage(int page, const QString& caption);
    // The captions in row order.
    QStringList Captions() const;
};

} // namespace brimvale::configuration
