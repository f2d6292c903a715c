/*
 * Gives the picture dialogs their common form: a tool bar, input fields with save boxes beside
 * them, and the loop that writes the form into the pictures. A box is tied to its control twice,
 * by TickOnChange, which ticks it on a change, and by ZSaveBoxPanel, which keeps it level with the
 * control. OK reaches the derived Action_OkayExecute, which hands SavePictures a write callback;
 * SavePictures asks for confirmation, regains a lost edit if needed, and lets WritePictures load,
 * write and update one picture after another.
 */
#include "pictures/PictureForm.h"

#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "DlgSindSieSicher.h"
#include "ObjectTypes.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "fields/Fields.h"
#include "pictures/PictureEditing.h"
#include "records/TableNumbers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Named after the file: the library compiles several files as one unit.
namespace pictureform {

constexpr int kRangeErrorText = 288;

// The Delete key of a record combo, as the form's key handler.
class ZComboDeleteFilter : public QObject
{
public:
    ZComboDeleteFilter(TRecordComboBox *combo) : QObject(combo), FCombo(combo) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == FCombo && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            FCombo->setCurrentIndex(-1);
            // Emitted by hand so that whatever listens to OnChange runs as after a choice: the
            // save box ticks and a form can empty lists that depend on this combo.
            emit FCombo->OnChange();
            return true;
        }
        return false;
    }

private:
    TRecordComboBox *FCombo;
};

// The save boxes' panel: each box follows its control's height on the form. The boxes move
// whenever the control, one of its parents or the panel moves or changes size.
class ZSaveBoxPanel : public QWidget
{
public:
    explicit ZSaveBoxPanel(QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // The panel watches itself too, since the boxes' positions are relative to its own top.
        installEventFilter(this);
    }

    void Follow(QCheckBox *box, QWidget *control)
    {
        FBoxes.append({box, control});
        // A control inside a group box gets no move event of its own when only the group box
        // moves, so each parent below the window is watched as well. Parents shared by several
        // controls do no harm: installing the same filter again does not double it.
        for (QWidget *widget = control; widget && !widget->isWindow(); widget = widget->parentWidget())
            widget->installEventFilter(this);
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        // The height of 0 leaves the row's height to the input panel; only the width counts. A
        // widest box of 20 pixels gives 20 + 2 * 6 = 32.
        int width = 0;
        for (const ZFollowingBox &pair : FBoxes)
            if (pair.Box)
                width = std::max(width, pair.Box->sizeHint().width());
        return QSize(width + 2 * kMargin, 0);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show: Place(); break;
        default: break;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    static constexpr int kMargin = 6;

    void Place()
    {
        for (const ZFollowingBox &pair : FBoxes) {
            if (!pair.Box || !pair.Control || pair.Control->window() != window())
                continue;
            const QSize size = pair.Box->sizeHint();
            // Both tops are taken in window coordinates, as control and panel have different
            // parents. A control at 100 and a panel at 40 give 60; a control 24 high then puts a
            // box 16 high at 60 + 4 = 64.
            const int top = pair.Control->mapTo(window(), QPoint(0, 0)).y() - mapTo(window(), QPoint(0, 0)).y();
            pair.Box->setGeometry(kMargin, top + (pair.Control->height() - size.height()) / 2, size.width(), size.height());
        }
    }

    struct ZFollowingBox
    {
        QPointer<QCheckBox> Box;
        QPointer<QWidget> Control;
    };
    QList<ZFollowingBox> FBoxes;
};

} // namespace pictureform

TDlgPictureForm::TDlgPictureForm(const QString &formName, QWidget *parent) : TDlgOrvena(formName, parent)
{
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // The form keeps to its layout's size hint, so it shrinks by itself when ApplyPictureEditRight
    // hides the box panels.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Action_Okay = NewFormAction(this, "Action_Okay", QStringLiteral("OK"), QStringLiteral("Änderungen übernehmen"),
                                {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this] { Action_OkayExecute(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QStringLiteral("Bearbeitung abbrechen"),
                                  {QKeySequence(Qt::Key_Escape)}, [this] { Action_CancelExecute(); });

    dxBarManager = new QToolBar(this);
    dxBarManager->setObjectName(QStringLiteral("dxBarManager"));
    dxBarManager->setMovable(false);
    dxBarManager->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *action : {Action_Okay, Action_Cancel}) {
        auto *button = new QToolButton(dxBarManager);
        // Skips the seven characters of "Action_", so Action_Okay gives Button_Okay.
        button->setObjectName(QStringLiteral("Button_") + action->objectName().mid(7));
        button->setDefaultAction(action);
        dxBarManager->addWidget(button);
    }
    layout->addWidget(dxBarManager);
}

void TDlgPictureForm::Action_CancelExecute()
{
    // Only ends exec(); RunPictureEditDialog commits after this result as well, which ends the
    // transaction holding the locks.
    done(QDialog::Rejected);
}

void TDlgPictureForm::TickOnChange(QWidget *control, QCheckBox *box)
{
    // The form's visibility tells the user's changes from the filling, so the form must be filled
    // before it is shown. The box is the connection's context object: the connection ends with it.
    auto tick = [this, box] {
        if (isVisible())
            box->setChecked(true);
    };
    // TRecordComboBox is tested before QComboBox so that a record combo reports through OnChange.
    // A control of no known kind is left unconnected, and its box then changes only by hand or by
    // the form's own code.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        connect(edit, &QLineEdit::textChanged, box, tick);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        connect(memo, &QPlainTextEdit::textChanged, box, tick);
    else if (auto *rich = qobject_cast<QTextEdit *>(control))
        connect(rich, &QTextEdit::textChanged, box, tick);
    else if (auto *combo = qobject_cast<TRecordComboBox *>(control))
        connect(combo, &TRecordComboBox::OnChange, box, tick);
    else if (auto *plainCombo = qobject_cast<QComboBox *>(control))
        connect(plainCombo, &QComboBox::currentIndexChanged, box, tick);
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        connect(button, &QAbstractButton::toggled, box, tick);
}

QCheckBox *TDlgPictureForm::NewSaveBox(const QString &name, QWidget *control, QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::NoFocus);
    box->setChecked(false);
    if (control) {
        TickOnChange(control, box);
        // The panel class has no Q_OBJECT, so qobject_cast cannot be used for it. With another
        // kind of parent the box is not positioned here.
        if (auto *panel = dynamic_cast<pictureform::ZSaveBoxPanel *>(parent))
            panel->Follow(box, control);
    }
    return box;
}

void TDlgPictureForm::MinMaxError(TBDBEdit *sender, const QString &min, const QString &max)
{
    (void)sender;
    ShowLangErrorFmt(pictureform::kRangeErrorText, {min, max});
}

QLabel *TDlgPictureForm::NewLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

TRecordComboBox *TDlgPictureForm::NewRecordCombo(const char *name, int rows, QWidget *parent)
{
    auto *combo = new TRecordComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMaxVisibleItems(rows);
    return combo;
}

QWidget *TDlgPictureForm::NewInputRow(const QString &inputName, const QString &boxName, QWidget *&input,
                                      QWidget *&boxes, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    input = new QWidget(row);
    input->setObjectName(inputName);
    boxes = NewSaveBoxPanel(boxName, row);
    layout->addWidget(input);
    layout->addWidget(boxes);
    return row;
}

QWidget *TDlgPictureForm::NewSaveBoxPanel(const QString &name, QWidget *parent)
{
    auto *panel = new pictureform::ZSaveBoxPanel(parent);
    panel->setObjectName(name);
    return panel;
}

void TDlgPictureForm::ClearOnDelete(TRecordComboBox *combo)
{
    combo->installEventFilter(new pictureform::ZComboDeleteFilter(combo));
}

bool TDlgPictureForm::ApplyPictureEditRight(std::initializer_list<QWidget *> inputPanels,
                                            std::initializer_list<QWidget *> boxPanels)
{
    if (HasRight(QStringLiteral("1000"), kRightEdit))
        return true;
    Action_Okay->setEnabled(false);
    for (QWidget *panel : inputPanels)
        panel->setEnabled(false);
    for (QWidget *panel : boxPanels)
        panel->hide();
    return false;
}

void TDlgPictureForm::ForEachPicture(const std::function<void(ZBild &picture)> &visit) const
{
    ForEachPictureOf(FPictureKeys, visit);
}

bool TDlgPictureForm::SavePictures(QWidget *focusTarget, const QString &confirmKey, bool withProgress,
                                   const std::function<void(ZBild &picture)> &write)
{
    if (!MoveFocusFromEdit(this, focusTarget))
        return false;
    bool updateNow = true;
    if (!ConfirmActionWithUpdate(confirmKey, updateNow))
        return false;
    // An earlier OK may have failed to regain the session; nothing can be written before that has
    // succeeded.
    if (PictureEditLost() && !RegainLostPictureEdit())
        return false;
    try {
        WritePictures(withProgress, updateNow, write);
    } catch (const EDatabaseError &error) {
        // The server dropped the session the dialog was opened in (a restart): its locks are
        // gone, and a new session takes them again before anything is written.
        if (error.Kind() != ZDbErrorKind::ConnectionLost || !DataBase->InTransaction())
            throw;
        if (!RegainLostPictureEdit())
            return false;
        // The edit is regained only if the lost session had written nothing, so this second run
        // starts again at the first picture and leaves none out. A second loss is not caught here
        // and goes to the caller.
        WritePictures(withProgress, updateNow, write);
    }
    done(QDialog::Accepted);
    return true;
}

void TDlgPictureForm::WritePictures(bool withProgress, bool updateNow, const std::function<void(ZBild &picture)> &write)
{
    ZWaitCursor hourglass;
    std::unique_ptr<ZProgressGuard> progress;
    if (withProgress)
        progress = std::make_unique<ZProgressGuard>(windowTitle(), PictureCount(), true, false);
    ZTable *pictures = DataBase->GetTable(columndata::tBilder);
    for (const QString &key : FPictureKeys) {
        // Stepped before the lookup, so pictures that are gone count too and the steps add up to
        // PictureCount: with three keys and the second picture gone, three steps and two writes.
        if (progress)
            StepProgress();
        std::unique_ptr<ZDataRecord> record = pictures->FindByUkey(key);
        // A missing record and one that is no ZBild both give null here. The pointer only borrows
        // from record, which frees the picture at the end of each turn.
        auto *picture = dynamic_cast<ZBild *>(record.get());
        if (!picture)
            continue;
        write(*picture);
        picture->UpdateRecord();
        if (updateNow && PictureBrowserLink())
            PictureBrowserLink()->RefreshPicture(*picture);
    }
}

void ForEachPictureOf(const QStringList &keys, const std::function<void(ZBild &picture)> &visit)
{
    // Without a database nothing is visited, which leaves a caller's ZMerged values unset, so
    // neither shared nor differing.
    if (!DataBase)
        return;
    ZWaitCursor hourglass;
    ZTable *pictures = DataBase->GetTable(columndata::tBilder);
    for (const QString &key : keys) {
        std::unique_ptr<ZDataRecord> record = pictures->FindByUkey(key);
        if (auto *picture = dynamic_cast<ZBild *>(record.get()))
            visit(*picture);
    }
}

std::optional<double> MergeNumberOf(const ZBild &picture, uint32_t fieldId)
{
    const ZField *field = picture.FieldByID(fieldId);
    // Null stays apart from zero: a picture without a value and one with 0 merge to differing, two
    // without a value to shared.
    if (!field || field->IsNull())
        return std::nullopt;
    return field->AsFloat();
}

QString MergeTextOf(const ZBild &picture, uint32_t fieldId)
{
    const ZField *field = picture.FieldByID(fieldId);
    return field ? field->AsString() : QString();
}
