#pragma once
// The explorer's gallery command "Erzeugen...": the run options, then the run.
#include <QString>

#include <memory>

class QWidget;
class ZSperre;

// Asks the run options and runs the generator with the window as owner, under the gallery's
// named lock; a gallery that cannot run (unknown, no output folder, locked by another session)
// is told in an error box.
void GenerateGallery(const QString &galleryKey, QWidget *owner = nullptr);

// The gallery's named lock, held by this session; none when another session holds it, which
// the error box of text 375 has then told.
std::unique_ptr<ZSperre> LockGallery(const QString &galleryKey);
