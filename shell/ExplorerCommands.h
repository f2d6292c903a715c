#pragma once
// The popup commands of the explorer that the editing and publishing layers carry out. They sit
// beside this one, so the program installs an implementation at start and tests install fakes;
// without one these commands do nothing. New records and property dialogs go through the
// catalogue's EditEntity instead.
#include <QString>
#include <QStringList>

#include <memory>

class ZEntry;

class ZExplorerCommands
{
public:
    virtual ~ZExplorerCommands() = default;
    // A group record of the class (a film, export, slide-tray or person group, a species, an
    // object kind) made and edited in its dialog.
    virtual void NewEntity(const QString &typeCode) = 0;
    // The record's copy, made from a record of the class the entity names for copies, edited.
    virtual void CopyEntity(ZEntry &record) = 0;
    // The caller holds the transaction and the record's edit lock.
    virtual void FillSlideTray(const QString &key) = 0;
    virtual void OpenExportDefinition(const QString &key) = 0;
    // True when the film's pictures were reordered.
    virtual bool SortFilmPictures(const QString &key) = 0;
    virtual void EditObjectAttributes(const QString &typeCode, const QStringList &keys) = 0;
    virtual void MaintainGallery(const QString &key) = 0;
    virtual void GenerateGallery(const QString &key) = 0;
    virtual void OpenGallery(const QString &key) = 0;
    // The picture import with the film or the volume preset.
    virtual void ImportImages(const QString &filmKey, const QString &volumeKey) = 0;
};

// Not owned; nullptr removes it.
void SetExplorerCommands(ZExplorerCommands *commands);
ZExplorerCommands *ExplorerCommands();
