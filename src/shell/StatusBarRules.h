#pragma once

#include "engine/BVPFwd.h"
#include "shell/ObjectKindList.h"

#include <QString>

#include <optional>

namespace brimvale::shell
{

// Image numbers of the status bar (the same images as the object tree).
namespace status_image
{
inline constexpr int None = -1;
inline constexpr int Table = 20;
inline constexpr int View = 27;
inline constexpr int CustomView = 71;
inline constexpr int Report = 69;
inline constexpr int BrokenReport = 78;
inline constexpr int CustomFile = 120;
inline constexpr int LinkTable = 122;
inline constexpr int KeyField = 38;
inline constexpr int Field = 8;
} // namespace status_image

// The content of one status panel: its text and its image (status_image::None for none).
struct StatusPanelContent {
    QString text;
    int image = status_image::None;
};

// What UpdateStatusBar writes. clearAll empties the texts of all four panels and nothing
// else; otherwise panel 0 is written only when `database` holds a text, and panels 1 and 2
// always.
struct StatusBarContent {
    bool clearAll = false;
    std::optional<QString> database;
    StatusPanelContent object;
    StatusPanelContent field;
};

// The image of a report object: broken (its source cannot be read) or not.
int ReportImageIndex(const BVPTablePtr& report);
// The image of an object by the kind the object tree recorded for it; an object the tree does
// not know takes the kind of its own type texts.
int ObjectImageIndex(ObjectKind kind, const BVPTablePtr& table);

// The status bar for the engine's current selection. rootText: the object tree's root node
// text (shown with any connection-string password masked).
StatusBarContent ComputeStatusBar(bool clear, const BVPPtr& engine, const QString& rootText,
                                  const ObjectKindList& kinds);

} // namespace brimvale::shell
