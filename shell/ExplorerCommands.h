#pragma once
// The popup commands of the explorer whose dialogs belong to the editing and publishing layers
// and are not built yet: the slide-tray filling, the film order, the attribute values editor, the
// export run, the gallery maintenance and run, and the picture import dialog. The
// program installs an implementation once they exist and tests install fakes; without one these
// commands do nothing. New records, group records, copies and property dialogs go through the
// catalogue's EditEntity instead.
#include <QString>
#include <QStringList>

class ZExplorerCommands
{
public:
    virtual ~ZExplorerCommands() = default;
    // The caller holds the transaction and the record's edit lock.
    virtual void FillSlideTray(const QString &key) = 0;
    virtual void OpenExportDefinition(const QString &key) = 0;
    // True when the film's pictures were reordered.
    virtual bool SortFilmPictures(const QString &key) = 0;
    virtual void EditObjectAttributes(const QString &typeCode, const QStringList &keys) = 0;
    virtual void MaintainGallery(const QString &key) = 0;
    virtual void GenerateGallery(const QString &key) = 0;
    // The picture import with the film or the volume preset.
    virtual void ImportImages(const QString &filmKey, const QString &volumeKey) = 0;
};

// Not owned; nullptr removes it.
void SetExplorerCommands(ZExplorerCommands *commands);
ZExplorerCommands *ExplorerCommands();
