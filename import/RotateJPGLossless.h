#pragma once
// Turning and mirroring JPEG files in place without re-encoding them (TDlgRotateJPGLossless,
// "JPG - Bilder verlustfrei drehen"), and the file routine behind it.
#include "OrvenaBaseDialog.h"

#include "imaging/JpegTransform.h"

#include <QString>
#include <QStringList>

#include <functional>

class QGroupBox;
class QRadioButton;

// The codes of the picture library's lossless transform, as the radio group lists them:
// 6 turn 90 clockwise, 7 turn 180, 8 turn 270 clockwise, 2 mirror left to right, 3 top to
// bottom. False for any other code.
bool JpegTransformOfCode(int code, ZJpegTransform &transform);
// The code of the radio group's entry (0..4); 0 for an index outside.
int RotateCodeOfIndex(int index);

// The steps of a rotation that a test can make fail, as a full disk or a lost medium would.
enum class ZRotateStep : int { None, Read, Transform, CreateTemporary, Write, Flush, Rename };

// Transforms the file: its bytes go through the transform into a new file of a unique name
// (created exclusively) in the same folder, which is flushed to disk and then renamed over the
// file. Any failure leaves the file as it was and removes the new one; errorText says why.
bool RotateJpegFileLossless(const QString &fileName, ZJpegTransform transform, QString *errorText = nullptr,
                            ZRotateStep failAt = ZRotateStep::None);

// Told of every file that was turned, so the file list drops its cached thumbnail and the
// panels showing it load it again. The main window installs it; nullptr removes it.
void SetRotatedFileHandler(std::function<void(const QString &fileName)> handler);

class TDlgRotateJPGLossless : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgRotateJPGLossless(const QStringList &files, QWidget *parent = nullptr);

    QGroupBox *Rg_Transform;
    QList<QRadioButton *> TransformItems;
    QAction *Action_Execute;
    QAction *Action_Cancel;

    int ItemIndex() const;
    void SetItemIndex(int index);

    // "Ausführen": asks JPG_ROTATE_LOSSLESS, then turns every file in list order; a file that
    // fails is left as it was and the next one follows.
    void Action_ExecuteExecute();

private:
    QStringList FFiles;
};

// Shows the dialog for the files with the last choice of this run preset; true when the user
// ran it (the choice is kept), false on cancel.
bool ExecuteRotateJPGLossless(const QStringList &files);
