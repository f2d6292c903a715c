#pragma once
// The insert-medium prompt a volume shows while a picture of its removable medium is missing,
// and the prompter that shows it: AskForMedium finds the prompt on the installed prompter.
#include "OrvenaBaseDialog.h"
#include "Prompter.h"
#include "entities/Volume.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TDlgAskForMedia : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgAskForMedia(QWidget *parent = nullptr);

    QLabel *Lbl_BildName = nullptr;
    QLabel *Lbl_DriveName = nullptr;
    QPushButton *Btn_Retry = nullptr;
    QPushButton *Btn_Ignore = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QCheckBox *Chk_NoAskAnymore = nullptr;

    // Retry, Ignore or Cancel as the user ended the prompt; Cancel for the close box too.
    ZMediumAnswer Answer() const { return FAnswer; }

private:
    ZMediumAnswer FAnswer = ZMediumAnswer::Cancel;
};

// Shows the prompt modally, on top, owned by the active form; noAskAnymore goes into the check
// box and comes back with its state.
ZMediumAnswer ExecuteAskForMedia(const QString &fileName, const QString &driveName, bool &noAskAnymore);

// Every question but the insert-medium prompt goes to the prompter it wraps.
class ZMediumDialogPrompter : public ZPrompter, public ZMediumPrompter
{
public:
    explicit ZMediumDialogPrompter(ZPrompter &inner) : FInner(inner) {}
    ZMediumAnswer askForMedium(const QString &fileName, const QString &driveName, bool &noAskAnymore) override;
    ZModalResult message(ZMessageKind kind, const QString &text, int buttons) override;
    ZConfirmAnswer confirm(const QString &key, bool withUpdate) override;
    void internalError(const QString &id) override;
    QString browse(const ZBrowseRequest &request) override;
    QString saveFile(const ZSaveRequest &request) override;
    QStringList openFiles(const ZOpenFilesRequest &request) override;
    ZOpenFileAnswer openFile(const ZOpenFileRequest &request) override;
    void recordLocked(const ZRecordLockedInfo &info) override;
    bool askText(const ZTextRequest &request, QString &answer) override;

private:
    ZPrompter &FInner;
};
