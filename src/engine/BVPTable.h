#pragma once

#include "engine/BVPFwd.h"
#include "engine/BVPObject.h"

#include <QString>
#include <QVariant>

// One object of the project: a table, view, custom view, report, custom file or linked table
// (TblType "TABLE", "VIEW", "CUSTOMVIEW", "REPORT" with TblCustomType "custom" for a custom
// file, "LINKTABLE"), with its fields and its output files.
class BVPTable : public BVPObject
{
public:
    explicit BVPTable(std::shared_ptr<brimvale::engine::ProjectState> state);

    enum PropIndex : int {
#include "engine/props/AsEnum.inc"
#include "engine/props/BVPTable.def"
#include "engine/props/Undef.inc"
        PropCount
    };
#include "engine/props/AsAccessors.inc"
#include "engine/props/BVPTable.def"
#include "engine/props/Undef.inc"

    static const brimvale::engine::PropertyTable& Properties();

    BVPFieldsPtr Fields() const
    {
        return m_fields;
    }
    BVPFilesPtr Files() const
    {
        return m_files;
    }

    // Besides the declared names, "TblPageCaption<n>" reads the label of form page n from
    // TblMultiPageLabels (empty when there is none).
    QVariant GetProperty(const QString& name) const override;

    // Copies every setting (not the name, kind and other schema values) of another object;
    // with `withFields`, also the settings of each field found by name in both.
    void CopySettingsFrom(const BVPTable& source, bool withFields);

    // The labels of TblMultiPageLabels: "|" separates, a blank outside double quotes too;
    // a quoted label keeps blanks, "|" and doubled double quotes.
    static QStringList SplitPageLabels(const QString& text);

private:
    BVPFieldsPtr m_fields;
    BVPFilesPtr m_files;
};
