#pragma once

#include "configuration/FlatListDialog.h"
#include "configuration/LookupRules.h"

#include <vector>

namespace brimvale::configuration
{

// The auto-fill dialog ("Select Fields to Auto-Fill"): per field of the table (read-only), the
// field of the lookup table that fills it, picked from the lookup table's fields.
class TfrmAutoFill : public TFlatListDialog
{
    Q_OBJECT

public:
    // The columns of tlAutoFill.
    static constexpr int colTarget = 0;
    static constexpr int colSource = 1;

    explicit TfrmAutoFill(QWidget* parent = nullptr);

    QTreeWidget* tlAutoFill() const { return List(); }
    // The captions of the two columns.
    void SetColumnCaptions(const QString& target, const QString& source);
    // The sources offered (an empty entry is offered first, which removes the pair).
    void SetSources(const QStringList& sources);
    void SetRows(const std::vector<AutoFillPair>& rows);
    std::vector<AutoFillPair> Rows() const;
};

} // namespace brimvale::configuration
