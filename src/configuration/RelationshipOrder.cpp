/*
 * Works out new Seq values for relationship rows and returns them without changing its input:
 * DistinctSeqs removes ties, MoveRelationship swaps two neighbours.
 */
#include "configuration/RelationshipOrder.h"

#include <algorithm>

namespace brimvale::configuration
{

std::optional<RelationshipSeqMove> MoveRelationship(std::span<const RelationshipSeq> rows,
                                                    int focused, bool up)
{
    const int count = int(rows.size());
    if (focused < 0 || focused >= count || (up && focused == 0) || (!up && focused >= count - 1))
        return std::nullopt;
    const RelationshipSeq& moved = rows[size_t(focused)];
    const RelationshipSeq& neighbour = rows[size_t(up ? focused - 1 : focused + 1)];
    // Rows with Seq 3 and 7 end up with 7 and 3.
    return RelationshipSeqMove{moved.id, neighbour.seq, neighbour.id, moved.seq};
}

std::vector<RelationshipSeq> DistinctSeqs(std::span<const RelationshipSeq> rows)
{
    std::vector<RelationshipSeq> distinct(rows.begin(), rows.end());
    // Compares with the already raised row before it, so 5, 5, 6 becomes 5, 6, 7.
    for (size_t i = 1; i < distinct.size(); ++i)
        distinct[i].seq = std::max(distinct[i].seq, distinct[i - 1].seq + 1);
    return distinct;
}

} // namespace brimvale::configuration
