/*
 * Passes access by name on to the property set; HasProperty asks its table, where a negative index
 * means undeclared.
 */
#include "engine/BVPObject.h"

QVariant BVPObject::GetProperty(const QString& name) const
{
    return m_props.value(name);
}

void BVPObject::SetProperty(const QString& name, const QVariant& value)
{
    m_props.setValue(name, value);
}

bool BVPObject::HasProperty(const QString& name) const
{
    return m_props.table().indexOf(name) >= 0;
}
