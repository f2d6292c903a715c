// The description panel: the picture's long text.
#include "panels/Panels.h"

#include "entities/Bild.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TDlgDescription::TDlgDescription(QWidget *parent)
    : TDlgImageDockWindow(QStringLiteral("DlgDescription"), parent)
{
    Memo_Beschreibung = new QPlainTextEdit(this);
    Memo_Beschreibung->setObjectName(QStringLiteral("Memo_Beschreibung"));
    Memo_Beschreibung->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo_Beschreibung);
}

void TDlgDescription::ClearDisplay()
{
    Memo_Beschreibung->clear();
}

// The stored lines are joined with line feeds into one plain text, so markup in it shows as typed.
// A picture without the memo field gives an empty display, which also removes the text of the
// picture before.
void TDlgDescription::ShowPicture(ZBild &picture)
{
    ZMemoField *text = picture.GetMemoField(ZBild::FieldLangText);
    Memo_Beschreibung->setPlainText(text ? text->AsStrings().join(QLatin1Char('\n')) : QString());
}

void TDlgDescription::ShowFile(const QString &)
{
    ClearDisplay();
}
