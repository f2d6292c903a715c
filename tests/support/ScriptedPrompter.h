#pragma once
// A prompter for tests: answers from a queue and records every box it was asked to show.
// Installed for its lifetime; the Qt prompter is back once it is gone.
#include "Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>

class ZScriptedPrompter : public ZPrompter
{
public:
    struct Message
    {
        ZMessageKind Kind;
        QString Text;
        int Buttons;
    };

    explicit ZScriptedPrompter(QList<ZModalResult> answers = {}) : FAnswers(std::move(answers))
    {
        SetPrompter(this);
    }
    ~ZScriptedPrompter() override
    {
        SetPrompter(nullptr);
        EXPECT_TRUE(FAnswers.isEmpty()) << FAnswers.size() << " scripted answer(s) were never asked for";
        EXPECT_TRUE(FConfirmAnswers.isEmpty()) << FConfirmAnswers.size() << " scripted confirmation(s) were never asked for";
    }
    ZScriptedPrompter(const ZScriptedPrompter &) = delete;
    ZScriptedPrompter &operator=(const ZScriptedPrompter &) = delete;

    void Answer(ZModalResult result) { FAnswers.append(result); }

    ZModalResult message(ZMessageKind kind, const QString &text, int buttons) override
    {
        FMessages.append({kind, text, buttons});
        if (!FAnswers.isEmpty())
            return FAnswers.takeFirst();
        // A box with a single button needs no script; a real question does, or the test
        // would pass on whatever default was guessed here.
        switch (buttons) {
        case mbOK: return mrOk;
        case mbCancel: return mrCancel;
        case mbYes: return mrYes;
        case mbNo: return mrNo;
        default:
            ADD_FAILURE() << "unscripted question: " << text.toStdString();
            return mrCancel;
        }
    }

    // The are-you-sure dialog: answers with ticked boxes come from their own queue; without
    // one it is asked as a Yes/No message with the key as text (the prompter's default).
    struct Confirmation
    {
        QString Key;
        bool WithUpdate;
    };
    void AnswerConfirm(ZConfirmAnswer answer) { FConfirmAnswers.append(answer); }
    ZConfirmAnswer confirm(const QString &key, bool withUpdate) override
    {
        FConfirmations.append({key, withUpdate});
        if (FConfirmAnswers.isEmpty())
            return ZPrompter::confirm(key, withUpdate);
        return FConfirmAnswers.takeFirst();
    }
    const QList<Confirmation> &Confirmations() const { return FConfirmations; }

    // The internal-error box: recorded by its id, and like every box as an error message with
    // the id as text (the prompter's default), so tests that count boxes see it.
    void internalError(const QString &id) override
    {
        FInternalErrors.append(id);
        ZPrompter::internalError(id);
    }
    const QStringList &InternalErrors() const { return FInternalErrors; }

    // The folder and file chooser: answers from their own queue (a path, or empty for
    // cancel); a choice nobody scripted fails the test.
    void AnswerBrowse(const QString &path) { FBrowse.Answers.append(path); }
    QString browse(const ZBrowseRequest &request) override
    {
        FBrowse.Requests.append(request);
        if (FBrowse.Answers.isEmpty()) {
            ADD_FAILURE() << "unscripted choice: " << request.Caption.toStdString();
            return QString();
        }
        return FBrowse.Answers.takeFirst();
    }
    const QList<ZBrowseRequest> &BrowseRequests() const { return FBrowse.Requests; }

    // The save chooser: answers from their own queue like the folder chooser.
    void AnswerSave(const QString &path) { FSave.Answers.append(path); }
    QString saveFile(const ZSaveRequest &request) override
    {
        FSave.SaveRequests.append(request);
        if (FSave.Answers.isEmpty()) {
            ADD_FAILURE() << "unscripted save choice: " << request.Caption.toStdString();
            return QString();
        }
        return FSave.Answers.takeFirst();
    }
    const QList<ZSaveRequest> &SaveRequests() const { return FSave.SaveRequests; }

    // The open chooser for several files: answers from its own queue (the files, or none for
    // cancel); a choice nobody scripted fails the test.
    void AnswerOpenFiles(const QStringList &files) { FOpenFiles.Answers.append(files); }
    QStringList openFiles(const ZOpenFilesRequest &request) override
    {
        FOpenFiles.Requests.append(request);
        if (FOpenFiles.Answers.isEmpty()) {
            ADD_FAILURE() << "unscripted file choice: " << request.Caption.toStdString();
            return QStringList();
        }
        return FOpenFiles.Answers.takeFirst();
    }
    const QList<ZOpenFilesRequest> &OpenFilesRequests() const { return FOpenFiles.Requests; }

    // The open chooser for one file: answers from its own queue (an empty name for cancel); a
    // choice nobody scripted fails the test.
    void AnswerOpenFile(const QString &fileName, bool readOnly = false) { FOpenFile.Answers.append({fileName, readOnly}); }
    ZOpenFileAnswer openFile(const ZOpenFileRequest &request) override
    {
        FOpenFile.Requests.append(request);
        if (FOpenFile.Answers.isEmpty()) {
            ADD_FAILURE() << "unscripted file choice: " << request.FormName.toStdString();
            return ZOpenFileAnswer();
        }
        return FOpenFile.Answers.takeFirst();
    }
    const QList<ZOpenFileRequest> &OpenFileRequests() const { return FOpenFile.Requests; }

    // The record-locked box: only recorded, it has a single button.
    void recordLocked(const ZRecordLockedInfo &info) override { FRecordLocked.append(info); }
    const QList<ZRecordLockedInfo> &RecordLockedBoxes() const { return FRecordLocked; }

    // The input box: answers from their own queue (a text, or none for cancel); a box nobody
    // scripted fails the test.
    void AnswerText(std::optional<QString> answer) { FText.Answers.append(answer); }
    bool askText(const ZTextRequest &request, QString &answer) override
    {
        FText.Requests.append(request);
        if (FText.Answers.isEmpty()) {
            ADD_FAILURE() << "unscripted input box: " << request.Caption.toStdString();
            return false;
        }
        const std::optional<QString> given = FText.Answers.takeFirst();
        if (given)
            answer = *given;
        return given.has_value();
    }
    const QList<ZTextRequest> &TextRequests() const { return FText.Requests; }

    const QList<Message> &Messages() const { return FMessages; }
    QStringList Texts() const
    {
        QStringList texts;
        for (const Message &m : FMessages)
            texts.append(m.Text);
        return texts;
    }
    void Clear() { FMessages.clear(); }

private:
    QList<ZModalResult> FAnswers;
    QList<Message> FMessages;
    QList<ZConfirmAnswer> FConfirmAnswers;
    QList<Confirmation> FConfirmations;
    QStringList FInternalErrors;
    struct BrowseScript
    {
        QStringList Answers;
        QList<ZBrowseRequest> Requests;
        QList<ZSaveRequest> SaveRequests;
        ~BrowseScript() { EXPECT_TRUE(Answers.isEmpty()) << Answers.size() << " scripted choice(s) were never asked for"; }
    } FBrowse, FSave;
    struct OpenFilesScript
    {
        QList<QStringList> Answers;
        QList<ZOpenFilesRequest> Requests;
        ~OpenFilesScript() { EXPECT_TRUE(Answers.isEmpty()) << Answers.size() << " scripted file choice(s) were never asked for"; }
    } FOpenFiles;
    struct OpenFileScript
    {
        QList<ZOpenFileAnswer> Answers;
        QList<ZOpenFileRequest> Requests;
        ~OpenFileScript() { EXPECT_TRUE(Answers.isEmpty()) << Answers.size() << " scripted file choice(s) were never asked for"; }
    } FOpenFile;
    QList<ZRecordLockedInfo> FRecordLocked;
    struct TextScript
    {
        QList<std::optional<QString>> Answers;
        QList<ZTextRequest> Requests;
        ~TextScript() { EXPECT_TRUE(Answers.isEmpty()) << Answers.size() << " scripted input(s) were never asked for"; }
    } FText;
};
