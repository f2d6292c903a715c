#pragma once
// Importing a pasted list of names as topics of a topic group or as topic groups below it.
#include "OrvenaBaseDialog.h"

#include <QString>

class QAction;
class QPlainTextEdit;
class QRadioButton;

class TDlgImportTopics : public TDlgOrvena
{
    Q_OBJECT
public:
    // parentKey: the topic group the names go into (as topics) or below (as groups).
    explicit TDlgImportTopics(const QString &parentKey, QWidget *parent = nullptr);

    QRadioButton *Rb_Topics = nullptr;
    QRadioButton *Rb_TopicGroups = nullptr;
    QPlainTextEdit *DataLines = nullptr;
    QAction *Action_Paste = nullptr;
    QAction *Action_Execute = nullptr;
    QAction *Action_Cancel = nullptr;

    // Only the kinds the user may create can be chosen.
    void ApplyRights();
    // Each line trimmed and cut to 50 characters, empty ones dropped, sorted without letter
    // case, lines that repeat the one after them exactly dropped.
    void NormaliseTopicLines();
    // The clipboard's text, cleaned, replaces the lines.
    void Action_PasteExecute();
    // Asks, then inserts one record per line and closes; no answer leaves the dialog open.
    void Action_ExecuteExecute();
    const QString &ParentKey() const { return FParentKey; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString FParentKey;
};

// Shows the dialog over the active form for the topic group and frees it.
void ExecuteImportTopics(const QString &parentKey);
