// The user data conversion dialog.
#include "DlgUserDataConvert.h"

#include "DlgSindSieSicher.h"
#include "FormParts.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "UserDataConvert.h"
#include "WaitCursor.h"
#include "database/DataBase.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace {

// The bars and the log of the dialog, kept live while the conversion runs.
class ZDialogFeedback : public ZUserDataConvertFeedback
{
public:
    explicit ZDialogFeedback(TDlgUserDataConvert &form) : FForm(form) {}
    void Log(const QString &line) override { FForm.Memo_->appendPlainText(line); }
    void ObjectTypesFound(int count) override
    {
        FForm.Pb_Objects->setRange(0, count);
        FForm.Pb_Objects->setValue(0);
        FForm.Pb_Attributes->setRange(0, 0);
        FForm.Pb_Attributes->setValue(0);
    }
    void ObjectTypeStep() override
    {
        FForm.Pb_Objects->setValue(FForm.Pb_Objects->value() + 1);
        QApplication::processEvents();
    }
    void ValuesFound(int count) override
    {
        const int position = FForm.Pb_Attributes->value();
        FForm.Pb_Attributes->setMaximum(FForm.Pb_Attributes->maximum() + count);
        FForm.Pb_Attributes->setValue(position);
    }
    void ValueStep() override
    {
        FForm.Pb_Attributes->setValue(FForm.Pb_Attributes->value() + 1);
        QApplication::processEvents();
    }

private:
    TDlgUserDataConvert &FForm;
};

} // namespace

TDlgUserDataConvert::TDlgUserDataConvert(ZDataBase &database, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgUserDataConvert"), parent), FDataBase(database)
{
    setWindowTitle(QStringLiteral("Benutzerdaten konvertieren"));
    auto *layout = new QVBoxLayout(this);
    Memo_Explanation_ = new QPlainTextEdit(this);
    Memo_Explanation_->setObjectName(QStringLiteral("Memo_Explanation_"));
    Memo_Explanation_->setReadOnly(true);
    Memo_Explanation_->setPlainText(QStringLiteral("Diese Funktion konvertiert alle Benutzerdaten in Attribute und\n"
                                                   "löscht anschliessend die Benutzerdaten. Mit der Version 6.1\n"
                                                   "können keine neuen Benutzerdaten mehr angelegt werden!"));
    Memo_Explanation_->setMaximumHeight(70);
    layout->addWidget(Memo_Explanation_);

    for (auto [bar, name, caption] : {std::tuple{&Pb_Objects, "Pb_Objects", "Objekte"}, std::tuple{&Pb_Attributes, "Pb_Attributes", "Attribute"}}) {
        auto *row = new QHBoxLayout;
        row->addWidget(NewLabel(QStringLiteral("Lbl_") + QLatin1String(name), QString::fromUtf8(caption), this));
        *bar = new QProgressBar(this);
        (*bar)->setObjectName(QString::fromLatin1(name));
        (*bar)->setRange(0, 0);
        (*bar)->setValue(0);
        row->addWidget(*bar, 1);
        layout->addLayout(row);
    }

    Memo_ = new QPlainTextEdit(this);
    Memo_->setObjectName(QStringLiteral("Memo_"));
    Memo_->setReadOnly(true);
    Memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Memo_, 1);

    Action_Execute = NewAction(QStringLiteral("Action_Execute"), QStringLiteral("Ausführen"), QString(), this);
    Action_Execute->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Action_Close = NewAction(QStringLiteral("Action_Close"), QStringLiteral("Abbrechen"), QString(), this);
    Action_Close->setShortcut(QKeySequence(Qt::Key_Escape));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QAction *action : {Action_Execute, Action_Close}) {
        addAction(action);
        buttons->addWidget(NewButton(QStringLiteral("Btn_") + action->objectName(), action, this));
    }
    layout->addLayout(buttons);
    connect(Action_Execute, &QAction::triggered, this, &TDlgUserDataConvert::Action_ExecuteExecute);
    connect(Action_Close, &QAction::triggered, this, &TDlgUserDataConvert::Action_CloseExecute);
    resize(640, 420);
}

void TDlgUserDataConvert::Action_ExecuteExecute()
{
    if (!ConfirmAction(QStringLiteral("CONVERT_USERDATA")))
        return;
    Action_Execute->setEnabled(false);
    Action_Close->setEnabled(false);
    setEnabled(false);
    bool done = false;
    {
        ZWaitCursor cursor;
        ZDialogFeedback feedback(*this);
        try {
            ConvertUserData(FDataBase, feedback);
            done = true;
        } catch (const std::exception &error) {
            // No exception may cross the event loop: the error is shown here.
            setEnabled(true);
            Action_Execute->setEnabled(true);
            Action_Close->setEnabled(true);
            constexpr int kConvertFailedText = 9255;
            ShowLangLibraryError(kConvertFailedText, ErrorDetail(error));
        }
    }
    if (!done)
        return;
    setEnabled(true);
    Action_Execute->setEnabled(true);
    Action_Close->setEnabled(true);
    accept();
}

void TDlgUserDataConvert::Action_CloseExecute()
{
    reject();
}

void ExecuteUserDataConvert()
{
    ZDataBase *database = DataBase;
    if (!database)
        return;
    QPointer<TDlgUserDataConvert> form = TDlgOrvena::create<TDlgUserDataConvert>(*database, QApplication::activeWindow());
    form->exec();
    delete form.data();
}
