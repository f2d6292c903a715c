#pragma once
// The about box: product, full version, the open catalogue's picture count and the maker's links.
#include "OrvenaBaseDialog.h"

#include <QString>

class QLabel;
class QPushButton;
class QTabWidget;

// The maker's addresses and picture are data of the installation, kept in the settings' section
// "Installation"; a missing value leaves its link empty.
struct ZMakerLinks
{
    QString Mail;
    QString Web;
    QString Forum;
    QString Picture; // a picture file, relative to the program folder or absolute
};
ZMakerLinks ReadMakerLinks();
// Opens a web address or, with mail, a new mail to it; nothing for an empty address.
void OpenMakerLink(const QString &address, bool mail);

// "Version 6.1.3.2" from the designed caption and the program's version.
QString FullVersionCaption(const QString &caption);
// A picture count grouped the program's German way ("12.345"), whatever the system's locale.
QString GroupedCount(qint64 count);

class TDlgInfoDialog : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgInfoDialog(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QTabWidget *PageControl = nullptr;
    QLabel *Lbl_Bilderdatenbank_ = nullptr;
    QLabel *Lbl_Version_ = nullptr;
    QLabel *Lbl_BilderInDatenbank = nullptr;
    QLabel *Lbl_Bilder_ = nullptr;
    QLabel *Label1_ = nullptr;
    QLabel *Label2_ = nullptr;
    QPushButton *Btn_Okay = nullptr;

    // The parts that depend on the program and the catalogue, once the form is translated.
    void FormCreate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ZMakerLinks FLinks;
};

extern TDlgInfoDialog *DlgInfoDialog;

// Shows the about box modally and frees it.
void ExecuteInfoDialog();
