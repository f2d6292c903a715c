#pragma once
// The choice of the film that takes imported pictures.
#include "OrvenaBaseDialog.h"

#include <QString>
#include <QStringList>

class QAction;
class QTreeWidget;

class TDlgFilmAuswaehlen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgFilmAuswaehlen(QWidget *parent = nullptr);

    QTreeWidget *List;
    QAction *Action_OK;
    QAction *Action_Cancel;
    QAction *Action_NewFilm;

    // A new film goes on the volume; one not on a candidate (when candidates were given) is
    // not offered.
    void SetTargets(const QString &volumeKey, const QStringList &candidates, bool candidatesGiven);
    // Adds the film's row; false, after warning 627, for a film on a volume that is no candidate.
    bool AddFilmRecord(class ZFilm &film);

    void AddFilm(const QString &key, int number, const QString &caption, const QString &volume, const QString &freeText,
                 int free);
    // The focused and selected row's film; empty without one.
    QString SelectedKey() const;
    QStringList ListedKeys() const;

private:
    void NewFilm();
    QString FVolumeKey;
    QStringList FCandidates;
    bool FCandidatesGiven = false;
};


// The key of the chosen film among the films with at least minimumFree free positions that
// have no volume or lie on one of the candidates (all volumes without candidates); empty
// when cancelled.
// candidatesGiven: an empty candidate list stands for "no volume may take the pictures" (films
// without a volume are offered), not for "no list" (every film).
QString ExecuteChooseFilm(int minimumFree, const QStringList &volumeCandidates, bool candidatesGiven = false);
// The same among the films open for import on the volume (all without a key).
QString ExecuteChooseFilmOnVolume(int minimumFree, const QString &volumeKey);
