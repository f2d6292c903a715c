#pragma once
// The popup commands of the explorer whose dialogs belong to the editing, import and publishing
// layers: the slide-tray filling, the film order, the attribute values editor, the export run,
// the gallery maintenance and run, and the picture import. Each layer installs its own; the
// popup hides the entries of a command nobody installed, rather than offer one that does
// nothing. New records, group records, copies and property dialogs go through the catalogue's
// EditEntity instead.
#include <QString>
#include <QStringList>

#include <functional>

struct ZExplorerCommands
{
    // The caller holds the transaction and the record's edit lock.
    std::function<void(const QString &key)> FillSlideTray;
    std::function<void(const QString &key)> OpenExportDefinition;
    // True when the film's pictures were reordered.
    std::function<bool(const QString &key)> SortFilmPictures;
    std::function<void(const QString &typeCode, const QStringList &keys)> EditObjectAttributes;
    std::function<void(const QString &key)> MaintainGallery;
    std::function<void(const QString &key)> GenerateGallery;
    // The picture import with the film or the volume preset.
    std::function<void(const QString &filmKey, const QString &volumeKey)> ImportImages;
};

// The commands installed so far; installers set their members, tests reset it with {}.
ZExplorerCommands &InstalledExplorerCommands();
