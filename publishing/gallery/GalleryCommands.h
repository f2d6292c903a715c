#pragma once
// The explorer's gallery command "Erzeugen...": the run options, then the run.
#include <QString>

class QWidget;

// Asks the run options and runs the generator with the window as owner; a gallery that cannot
// run (unknown, no output folder) is told in an error box.
void GenerateGallery(const QString &galleryKey, QWidget *owner = nullptr);
