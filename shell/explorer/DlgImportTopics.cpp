/*
 * Turns pasted text into records, one per line, of the kind the radio buttons choose. The
 * clipboard action, a Ctrl+V in the memo and the import itself pass the memo through the same
 * cleaning, so the lines the user sees are the ones inserted. The memo is the only store of the
 * lines: the import reads them back from it after cleaning and confirmation. Rights have to be
 * applied after construction and before the dialog runs, because the constructor preselects topics
 * without asking for any.
 */
#include "explorer/DlgImportTopics.h"

#include "DlgSindSieSicher.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/Entry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCaptionLength = 50;

// Blanks and control characters: what trimming takes off both ends.
QString TrimControls(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // The range test comes first, so a text of blanks only ends with first equal to last and gives
    // an empty string.
    while (first < last && text.at(first) <= QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) <= QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

TDlgImportTopics::TDlgImportTopics(const QString &parentKey, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgImportTopics"), parent), FParentKey(parentKey)
{
    setWindowTitle(QStringLiteral("Importieren"));
    Action_Paste = new QAction(QStringLiteral("Einfügen"), this);
    Action_Paste->setObjectName(QStringLiteral("Action_Paste"));
    Action_Execute = new QAction(QStringLiteral("Importieren"), this);
    Action_Execute->setObjectName(QStringLiteral("Action_Execute"));
    Action_Cancel = new QAction(QStringLiteral("Abbrechen"), this);
    Action_Cancel->setObjectName(QStringLiteral("Action_Cancel"));
    connect(Action_Paste, &QAction::triggered, this, &TDlgImportTopics::Action_PasteExecute);
    connect(Action_Execute, &QAction::triggered, this, &TDlgImportTopics::Action_ExecuteExecute);
    connect(Action_Cancel, &QAction::triggered, this, &QDialog::reject);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addAction(Action_Paste);
    toolBar->addAction(Action_Execute);
    toolBar->addAction(Action_Cancel);

    auto *question = new QLabel(QStringLiteral("Welche Objekte sollen angelegt werden?"), this);
    question->setObjectName(QStringLiteral("Lbl_Question"));
    Rb_Topics = new QRadioButton(QStringLiteral("Themen"), this);
    Rb_Topics->setObjectName(QStringLiteral("Rb_Topics"));
    Rb_Topics->setChecked(true);
    Rb_TopicGroups = new QRadioButton(QStringLiteral("Themengruppen"), this);
    Rb_TopicGroups->setObjectName(QStringLiteral("Rb_TopicGroups"));
    DataLines = new QPlainTextEdit(this);
    DataLines->setObjectName(QStringLiteral("DataLines"));
    DataLines->setLineWrapMode(QPlainTextEdit::NoWrap);
    DataLines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Installed on the memo so that eventFilter sees its key releases.
    DataLines->installEventFilter(this);

    auto *choice = new QHBoxLayout;
    choice->addWidget(Rb_Topics);
    choice->addWidget(Rb_TopicGroups);
    choice->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(toolBar);
    layout->addWidget(question);
    layout->addLayout(choice);
    layout->addWidget(DataLines);
    resize(420, 380);
}

void TDlgImportTopics::ApplyRights()
{
    // The two buttons share a parent and so exclude each other: checking one unchecks the other. A
    // user without the right for topics starts on topic groups, and the reverse.
    if (!HasRight(QStringLiteral("1001"), 1)) {
        Rb_Topics->setEnabled(false);
        Rb_TopicGroups->setChecked(true);
    }
    if (!HasRight(QStringLiteral("1003"), 1)) {
        Rb_TopicGroups->setEnabled(false);
        Rb_Topics->setChecked(true);
    }
}

void TDlgImportTopics::NormaliseTopicLines()
{
    QStringList lines;
    for (const QString &line : DataLines->toPlainText().split(QLatin1Char('\n'))) {
        // Trimmed again after the cut, which can leave a blank at the end: with a blank as 50th
        // character the line comes out 49 long or shorter.
        const QString cleaned = TrimControls(TrimControls(line).left(kCaptionLength));
        if (!cleaned.isEmpty())
            lines.append(cleaned);
    }
    // Lower case is used for comparing only; the lines keep their spelling. Lines equal but for
    // case keep the order they were typed in.
    std::stable_sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
    });
    // Compares neighbours exactly, which is why it follows the sort: "Rom" twice becomes one line,
    // while "Rom" and "rom" both stay.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    DataLines->setUpdatesEnabled(false);
    // Replacing the whole text also clears the memo's undo history, so the cleaning cannot be
    // undone there.
    DataLines->setPlainText(lines.join(QLatin1Char('\n')));
    DataLines->setUpdatesEnabled(true);
}

void TDlgImportTopics::Action_PasteExecute()
{
    DataLines->setPlainText(QApplication::clipboard()->text());
    NormaliseTopicLines();
}

bool TDlgImportTopics::eventFilter(QObject *watched, QEvent *event)
{
    // After the memo's own paste.
    if (watched == DataLines && event->type() == QEvent::KeyRelease) {
        // The release comes after the press that pasted, so the text is already in the memo. A
        // paste by mouse does not pass here and is cleaned when the import starts.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_V && (key->modifiers() & Qt::ControlModifier))
            NormaliseTopicLines();
    }
    return TDlgOrvena::eventFilter(watched, event);
}

void TDlgImportTopics::Action_ExecuteExecute()
{
    // Cleaned before the question, as the lines may have been typed or edited since the last
    // paste.
    NormaliseTopicLines();
    if (!ConfirmAction(QStringLiteral("IMPORT_TOPICS")))
        return;
    const QString text = DataLines->toPlainText();
    // Splitting an empty text would give one empty line and so a record without a caption.
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    const QString typeCode = Rb_Topics->isChecked() ? QStringLiteral("1001") : QStringLiteral("1003");
    ZTable *table = DataBase ? DataBase->TableByTypeCode(typeCode) : nullptr;
    if (table && (Rb_Topics->isChecked() || Rb_TopicGroups->isChecked())) {
        // Each record by itself: what was inserted before an error stays.
        for (const QString &line : lines) {
            std::unique_ptr<ZDataRecord> record = table->CreateRecord();
            record->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
            record->FieldByID(FieldIdCaption)->SetAsString(line);
            // Topics and topic groups alike name their parent group in this column.
            record->Fields().FieldByName(QStringLiteral("themengruppe"))->SetAsString(FParentKey);
            record->InsertRecord();
            // Done after the insert and only for records that are entries; other record types are
            // inserted without it.
            if (auto *entry = dynamic_cast<ZEntry *>(record.get()))
                entry->RefreshExplorerNodes();
        }
    }
    accept();
}

void ExecuteImportTopics(const QString &parentKey)
{
    // exec runs an event loop in which the owner may go and take the dialog with it. The QPointer
    // is then null, and deleting null does nothing.
    QPointer<TDlgImportTopics> dialog = TDlgOrvena::create<TDlgImportTopics>(parentKey, ActiveOwnerForm());
    dialog->ApplyRights();
    dialog->exec();
    delete dialog.data();
}
