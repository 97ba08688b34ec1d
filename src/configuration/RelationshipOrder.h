#pragma once

#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

namespace brimvale::configuration
{

// A relationship row as the relationships grid shows it, in Seq order.
struct RelationshipSeq {
    int id = 0;
    qint64 seq = 0;
};

// Moving the focused row one place: the focused row takes its neighbour's Seq and the
// neighbour the focused row's old one.
struct RelationshipSeqMove {
    int movedId = 0;
    qint64 movedSeq = 0;
    int neighbourId = 0;
    qint64 neighbourSeq = 0;
};

// Move up (up) needs a focused row after the first, Move down one before the last; nothing
// otherwise.
std::optional<RelationshipSeqMove> MoveRelationship(std::span<const RelationshipSeq> rows,
                                                    int focused, bool up);

// The shown rows with Seqs that rise strictly (each at least one above the one before it), so
// that a swap always moves a row; rows already so keep theirs.
std::vector<RelationshipSeq> DistinctSeqs(std::span<const RelationshipSeq> rows);

} // namespace brimvale::configuration
