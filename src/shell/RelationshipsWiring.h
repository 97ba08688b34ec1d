#pragma once

namespace brimvale::database
{
class RelationshipsPanel;
}

namespace brimvale::shell
{

class TMainForm;

// Ties the Master/Detail panel to the window: the table editors' services, the object-kind
// list, the image list, help, and the one tblRelationship of the table settings page.
void WireRelationships(TMainForm& form, database::RelationshipsPanel& panel);

} // namespace brimvale::shell
