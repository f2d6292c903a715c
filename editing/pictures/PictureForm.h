#pragma once
// What the picture description dialogs share: the pictures they edit (those the edit transaction
// locked), the merge of many pictures into one form, and the save box beside each field that
// decides whether OK writes that field into every picture.
#include "OrvenaBaseDialog.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QLabel;
class TBDBEdit;
class QToolBar;
class QWidget;
class TRecordComboBox;
class ZBild;

// One value merged over the pictures: nothing before the first picture, then the value they all
// share, and "differing" for good once two disagree. A state of its own rather than marker values,
// so that no stored value can pass for a marker. Texts compare exactly; two empty values are equal.
template <class T> class ZMerged
{
public:
    void Fold(const T &value)
    {
        if (FState == State::Unset) {
            FValue = value;
            FState = State::Shared;
        } else if (FState == State::Shared && !(FValue == value)) {
            FState = State::Differing;
        }
    }
    // All pictures hold the same value (and there was at least one).
    bool Shared() const { return FState == State::Shared; }
    bool Differing() const { return FState == State::Differing; }
    const T &Value() const { return FValue; }

private:
    enum class State { Unset, Shared, Differing };
    State FState = State::Unset;
    T FValue{};
};

// A number or date of a picture as it merges: none for an empty (null) field.
using ZMergedNumber = ZMerged<std::optional<double>>;
using ZMergedText = ZMerged<QString>;

// The base form: tool bar with OK and Cancel, the locked pictures, save boxes ticked by their
// fields' changes, the edit right, and the save loop over the pictures.
class TDlgPictureForm : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgPictureForm(const QString &formName, QWidget *parent);

    QToolBar *dxBarManager = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    // The pictures the dialog edits, in the caller's order.
    void SetPictureKeys(const QStringList &keys) { FPictureKeys = keys; }
    const QStringList &PictureKeys() const { return FPictureKeys; }
    int PictureCount() const { return int(FPictureKeys.size()); }

    void Action_CancelExecute();

protected:
    // OK runs this; the derived form writes its ticked fields through SavePictures.
    virtual void Action_OkayExecute() = 0;

    // A change the user makes to the control ticks the box; changes made while the form is not
    // yet shown (filling it) do not. Known controls: line edits (the program's typed edits
    // too), memos, record combos, check boxes, radio buttons and button groups' buttons.
    void TickOnChange(QWidget *control, QCheckBox *box);
    // A save box: unticked, no tab stop, the control's changes tick it.
    QCheckBox *NewSaveBox(const QString &name, QWidget *control, QWidget *parent);
    // The panel for the save boxes beside the input panel: a box made with it as parent stays
    // level with its control wherever the layouts put that control, so the boxes need no grid
    // of their own that would have to match the input panel's rows.
    QWidget *NewSaveBoxPanel(const QString &name, QWidget *parent);
    // An input panel with its save-box panel right beside it, both named, in a row of their own
    // on the parent; the row, for the caller's layout.
    QWidget *NewInputRow(const QString &inputName, const QString &boxName, QWidget *&input, QWidget *&boxes,
                         QWidget *parent);
    // The Delete key clears the combo's selection and fires its change, so that the box ticks
    // and OK writes an empty reference.
    void ClearOnDelete(TRecordComboBox *combo);
    // A value outside a range edit's bounds: the error box with the range (text 288).
    void MinMaxError(TBDBEdit *sender, const QString &min, const QString &max);
    // The named components the forms are built of: a label with its design text, and a record
    // combo as a drop-down list of so many rows.
    static QLabel *NewLabel(const char *name, const QString &text, QWidget *parent);
    static TRecordComboBox *NewRecordCombo(const char *name, int rows, QWidget *parent);

    // Without the edit right on pictures the form only shows: OK disabled, the input panels
    // disabled, the save-box panels hidden and the form narrower by the first one's width.
    // False then.
    bool ApplyPictureEditRight(std::initializer_list<QWidget *> inputPanels, std::initializer_list<QWidget *> boxPanels);

    // Each picture loaded in turn under the hourglass; the record is freed after the call. A
    // picture that is gone is passed over.
    void ForEachPicture(const std::function<void(ZBild &picture)> &visit) const;

    // OK's steps: the focus moves to focusTarget so that a pending entry is checked (refused:
    // false, nothing else happens); the confirmation of confirmKey (declined: false); then each
    // picture loaded afresh, written by write, saved (only when a field changed) and redrawn in
    // the browser when the user asked for it; with progress a window counts the pictures. An
    // error stops the loop on its way to the error box; the pictures written before stay written
    // in the open transaction. True when every picture was written; the form is then accepted.
    bool SavePictures(QWidget *focusTarget, const QString &confirmKey, bool withProgress,
                      const std::function<void(ZBild &picture)> &write);

    // The merged value's display test: shared and passing the test.
    template <class T, class Test> static bool Shows(const ZMerged<T> &merged, Test passes)
    {
        return merged.Shared() && passes(merged.Value());
    }

private:
    void WritePictures(bool withProgress, bool updateNow, const std::function<void(ZBild &picture)> &write);

    QStringList FPictureKeys;
};

// Each picture of the keys loaded in turn under the hourglass; the record is freed after the
// call. A picture that is gone is passed over.
void ForEachPictureOf(const QStringList &keys, const std::function<void(ZBild &picture)> &visit);


// The value a picture's field merges with: its number, none when null.
std::optional<double> MergeNumberOf(const ZBild &picture, uint32_t fieldId);
// A reference's key text ("-" for an empty one), a text field's text.
QString MergeTextOf(const ZBild &picture, uint32_t fieldId);
