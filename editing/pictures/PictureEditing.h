#pragma once
// The picture edit transaction every picture description dialog runs in: one transaction around
// the whole dialog, a row lock on each picture for as long as the dialog is open, one question
// when some pictures are locked by other users.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QDialog;
class ZDataRecord;
class ZTable;

// Begins the transaction and locks the pictures in the caller's order; locked receives those
// that could be locked. A picture that no longer exists is skipped silently. False (the
// transaction rolled back, no dialog to show) when the user declined to go on without the
// locked ones or when none could be locked.
bool LockPicturesForEditing(const QStringList &keys, QStringList &locked);
// The same for the rows of any table; rows, when given, receives each locked row as the lock
// read it.
bool LockRecordsForEditing(ZTable &table, const QStringList &keys, QStringList &locked,
                           std::vector<std::unique_ptr<ZDataRecord>> *rows = nullptr);

// The whole entry routine around a dialog: locks the pictures (without the edit right on
// pictures it neither locks nor opens a transaction: the dialogs then only show), has makeDialog create and fill
// the dialog for the locked ones (nullptr: nothing to show), gives it the caption "%s (%d %s)"
// with its own caption and the count, shows it modally and commits when it closes, whatever its
// result; an exception before the commit rolls everything back. True when it ended with OK.
bool RunPictureEditDialog(const QStringList &keys,
                          const std::function<std::unique_ptr<QDialog>(const QStringList &locked)> &makeDialog);

// After the server dropped the session of the running picture edit (a restart): the edit goes on
// in a new session, its pictures locked and read again. True when nobody changed them while they
// were unlocked; otherwise the message names who changed which picture's columns, and the rows
// as now read are what a later loss compares with. False with a message when the edit cannot go
// on (writes of the lost session, a picture locked by another user, the server still away).
bool RegainLostPictureEdit();
// Whether the running picture edit lost its session and was not yet regained.
bool PictureEditLost();

// "%s (%d %s)": the caption with the number of pictures.
QString PictureCountCaption(const QString &caption, int count);
// The same with the language text that names the objects.
QString ObjectCountCaption(const QString &caption, int count, int countText);
