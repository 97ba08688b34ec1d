#pragma once

#include "engine/BVPFwd.h"
#include "engine/BVPObject.h"

#include <QString>
#include <QVariant>
#include <vector>

// One extension of the project (its entry exists once it was enabled) with the values of its
// project, table and field settings.
class BVPExtension : public BVPObject
{
public:
    explicit BVPExtension(std::shared_ptr<brimvale::engine::ProjectState> state);

    enum PropIndex : int {
#include "engine/props/AsEnum.inc"
#include "engine/props/BVPExtension.def"
#include "engine/props/Undef.inc"
        PropCount
    };
#include "engine/props/AsAccessors.inc"
#include "engine/props/BVPExtension.def"
#include "engine/props/Undef.inc"

    static const brimvale::engine::PropertyTable& Properties();

    enum class Scope { Project, Table, Field };
    struct Setting {
        Scope scope;
        QString table;
        QString field;
        QString name;
        QVariant value;
    };

    // The stored value; the null variant when none is stored.
    QVariant GetSetting(Scope scope, const QString& table, const QString& field,
                        const QString& name) const;
    // Stores a value; the null variant removes it. The same value again changes nothing.
    void SetSetting(Scope scope, const QString& table, const QString& field, const QString& name,
                    const QVariant& value);
    const std::vector<Setting>& settings() const
    {
        return m_settings;
    }

private:
    int indexOf(Scope scope, const QString& table, const QString& field, const QString& name) const;
    std::vector<Setting> m_settings;
};
