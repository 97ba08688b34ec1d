/*
 * Turns the image indexes of the tree, grid and status bar into icons of the current style:
 * PixmapOf picks the standard pixmap and ObjectTreeIcon fetches it once and remembers it.
 */
#include "shell/ObjectTreeIcons.h"

#include "shell/ObjectTreeRules.h"

#include <QApplication>
#include <QHash>
#include <QStyle>

namespace brimvale::shell
{

namespace
{

QStyle::StandardPixmap PixmapOf(int imageIndex)
{
    switch (imageIndex) {
    case tree_image::Database:
        return QStyle::SP_DriveHDIcon;
    case 34:  // Tables
    case 35:  // Views
    case 70:  // Custom Views
    case 68:  // Reports
    case 119: // Custom Files
        return QStyle::SP_DirIcon;
    case 121: // Linked Tables
        return QStyle::SP_DirLinkIcon;
    case tree_image::Table:
        return QStyle::SP_FileIcon;
    case tree_image::View:
        return QStyle::SP_FileDialogContentsView;
    case tree_image::CustomView:
        return QStyle::SP_FileDialogDetailedView;
    case tree_image::Report:
        return QStyle::SP_FileDialogInfoView;
    case tree_image::CustomViewError:
    case tree_image::ReportError:
        return QStyle::SP_MessageBoxWarning;
    case tree_image::CustomFile:
        return QStyle::SP_FileLinkIcon;
    case tree_image::LinkTable:
        return QStyle::SP_DriveNetIcon;
    case tree_image::Field:
        return QStyle::SP_ArrowRight;
    case tree_image::KeyField:
        return QStyle::SP_DialogApplyButton;
    default:
        // SP_CustomBase stands for "no picture" here; ObjectTreeIcon tests for it and returns a
        // null icon.
        return QStyle::SP_CustomBase;
    }
}

} // namespace

QIcon ObjectTreeIcon(int imageIndex)
{
    // One cache serves the whole program without a lock, so it belongs to the GUI thread. An icon
    // stays as the style gave it on first use, even if the style changes later.
    static QHash<int, QIcon> cache;
    const auto found = cache.constFind(imageIndex);
    if (found != cache.constEnd())
        return *found;
    const QStyle::StandardPixmap pixmap = PixmapOf(imageIndex);
    QIcon icon;
    if (pixmap != QStyle::SP_CustomBase && qApp)
        icon = QApplication::style()->standardIcon(pixmap);
    // Null icons are stored too, so an index without a picture is worked out only once.
    cache.insert(imageIndex, icon);
    return icon;
}

} // namespace brimvale::shell
