// The conversion question and the unattended table update of a conversion.
#include "DlgDatabaseConvert.h"

#include "DlgUpdateTables.h"
#include "FormParts.h"
#include "Fortschrittanzeige.h"
#include "database/DataBase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The dialog's picture. No label: the translation sets every label's text, which would drop a
// label's picture.
class ZQuestionPicture : public QWidget
{
public:
    // A plain widget without a layout has no size hint, so the fixed size is what gives the
    // picture its place in the heading row.
    explicit ZQuestionPicture(QWidget *parent) : QWidget(parent) { setFixedSize(48, 48); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The icon is fetched from the style at each paint and fitted into the whole widget, so it
        // follows a change of style without any stored image.
        style()->standardIcon(QStyle::SP_MessageBoxQuestion).paint(&painter, rect());
    }
};

QPushButton *NewButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

TDlgDatabaseConvert::TDlgDatabaseConvert(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgDatabaseConvert"), parent)
{
    setWindowTitle(QStringLiteral("Datenbank konvertieren"));
    Image2 = new ZQuestionPicture(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Label2 = NewLabel(QStringLiteral("Label2"), QStringLiteral("Orvena-Datenbank konvertieren"), this);
    QFont heading = Label2->font();
    heading.setBold(true);
    // Scales relative to the inherited font: 10 points become 12. The copy has to be set on the
    // label again, since changing it alone has no effect there.
    heading.setPointSizeF(heading.pointSizeF() * 1.2);
    Label2->setFont(heading);
    Lbl_SindSieSicher = NewLabel(QStringLiteral("Lbl_SindSieSicher"), QStringLiteral("Bitte treffen Sie eine Entscheidung!"), this);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Each entry becomes one line of the memo, and the empty strings give the blank lines between
    // the paragraphs.
    Memo1->setPlainText(QStringList{
        QStringLiteral("Die aktuelle Version von Orvena, kann die von Ihnen gewählte Datenbank, "),
        QStringLiteral(".oxf oder .bdb, nicht mehr benutzen, und muss daher konvertiert werden."),
        QString(),
        QStringLiteral("Das neue Format entspricht einer lokalen Firebird-Datenbank, die "),
        QStringLiteral("automatisch angelegt wird und alle Tabellen werden mit ihrem Inhalt "),
        QStringLiteral("übernommen."),
        QString(),
        QStringLiteral("Je nach größe der Datenbank und Performance Ihres PCs kann dieser "),
        QStringLiteral("Vorgang bis zu einer Stunde und länger dauern, wir bitten beim "),
        QStringLiteral("Konvertieren um Geduld!"),
    }.join(QLatin1Char('\n')));

    Btn_Ok = NewButton(QStringLiteral("Btn_Ok"), QStringLiteral("Konvertieren"), this);
    Btn_Cancel = NewButton(QStringLiteral("Btn_Cancel"), QStringLiteral("Abbrechen"), this);
    // Return cancels as long as no other button has the focus, so a conversion that may run for an
    // hour doesn't start from a stray key press.
    Btn_Cancel->setDefault(true);
    connect(Btn_Ok, &QPushButton::clicked, this, [this] { Btn_OkClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });

    auto *head = new QHBoxLayout;
    head->addWidget(Image2, 0, Qt::AlignTop);
    head->addWidget(Label2, 1);
    auto *buttons = new QHBoxLayout;
    // The label takes the spare width and so pushes both buttons to the right edge.
    buttons->addWidget(Lbl_SindSieSicher, 1);
    buttons->addWidget(Btn_Ok);
    buttons->addWidget(Btn_Cancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(head);
    main->addWidget(Memo1, 1);
    main->addLayout(buttons);
    resize(520, 300);
}

void TDlgDatabaseConvert::Btn_OkClick()
{
    accept();
}

void TDlgDatabaseConvert::Btn_CancelClick()
{
    reject();
}

bool AskDatabaseConvert()
{
    QPointer<TDlgDatabaseConvert> dialog = TDlgOrvena::create<TDlgDatabaseConvert>(ActiveOwnerForm());
    // The result is kept in a local because the dialog is deleted before the answer is returned.
    // Only the convert button accepts; closing the window or pressing Escape counts as no.
    const int result = dialog->exec();
    delete dialog.data();
    return result == QDialog::Accepted;
}

// Drives the Firebird update dialog from code in place of a user: the skip flags and the login are
// put into its members and input fields first, then the unattended run starts. This function
// doesn't call exec, so the dialog isn't opened as a question here.
bool RunConvertTableUpdate(const ZConnectParams &params, bool skipTables, bool skipIndexes)
{
    QPointer<TDlgFirebirdUpdateTables> dialog = TDlgOrvena::create<TDlgFirebirdUpdateTables>(ActiveOwnerForm());
    dialog->SkipTables = skipTables;
    dialog->SkipIndexes = skipIndexes;
    dialog->Edit_Host->setText(params.Host);
    dialog->Edit_Datenbank->setText(params.Database);
    dialog->Edit_Username->setText(params.User);
    dialog->Edit_Password->setText(params.Password);
    // Everything above must be set by now, as the run gets no parameters of its own. Its success
    // is saved before the dialog is deleted.
    const bool succeeded = dialog->ExecuteUnattended();
    delete dialog.data();
    return succeeded;
}

// Hands both functions to ZDataBase through static setters, so no database object has to exist
// yet. Call it before opening anything that may need the conversion.
void InstallDatabaseConvertHandlers()
{
    ZDataBase::SetConvertQuestion(AskDatabaseConvert);
    ZDataBase::SetConvertTableUpdate(RunConvertTableUpdate);
}
