/*
 * Edits the darkroom data of several pictures at once and stores the ticked fields. ExecuteLabData
 * hands the locked keys to a dialog, fills the process combo and then merges the pictures into the
 * form, in that order, since the merge selects among the filled entries. A value the pictures do
 * not share leaves its control empty. Each group of inputs has a save box, and OK writes to every
 * picture just the groups whose box is ticked. Film type, negative process and photo paper are
 * shown as labels and are not written back.
 */
#include "pictures/Labordaten.h"

#include "framework/NamedWidgets.h"
#include "framework/Eigenschaften.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "pictures/PictureEditing.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/Labor.h"
#include "fields/Fields.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>

using columndata::tProzesse;

namespace labordaten {

// Bound to the prozesstyp condition that picks the processes for the combo.
constexpr int kPositiveProcess = 1;
// Number of the message that takes the lower and the upper limit, in that order.
constexpr int kRangeErrorText = 288;
// This and kPaperWidth are field ids in the photo paper's record, read by ShowPhotoPaper, not
// sizes.
constexpr uint32_t kPaperHeight = 250;
constexpr uint32_t kPaperWidth = 251;

// The caption of the record the field refers to; empty without one.
QString ReferencedCaption(const ZDataRecord &record, uint32_t fieldId)
{
    // The key is tested before the reference is followed, so a missing field or a field without a
    // record key ends in an empty text. A target without a caption field gives the same result, so
    // callers need no check of their own.
    ZField *reference = record.FieldByID(fieldId);
    if (!reference || !IsRecordKey(reference->AsString()))
        return QString();
    const ZFieldOwner *target = reference->AsDataRecord();
    const ZField *caption = target ? target->GetFields().FieldByID(FieldIdCaption) : nullptr;
    return caption ? caption->AsString() : QString();
}

// Builds an edit that starts empty. Empty has a meaning of its own here: LoadFromPictures leaves
// it where the pictures differ, and WriteNumber turns it into a cleared field. The edit must
// therefore be nullable before the null value is set. The limits apply to typed numbers and are
// reported through MinMaxError.
TBDBFloatEdit *NewNumberEdit(const char *name, int decimals, double min, double max, QWidget *parent)
{
    auto *edit = new TBDBFloatEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetNullable(true);
    edit->SetDecimals(decimals);
    edit->SetRange(min, max);
    edit->SetValue(QVariant());
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return edit;
}

// The edit's value into the field: an empty edit empties it.
void WriteNumber(ZField *field, TBDBFloatEdit *edit, bool whole)
{
    // Null is tested before the conversion, because a null QVariant converts to 0.0 and would be
    // stored as a real zero. With whole set, the number is rounded to the nearest integer, so 12.6
    // is stored as 13 and not cut to 12.
    const QVariant value = edit->GetValue();
    if (value.isNull())
        field->Clear();
    else if (whole)
        field->SetAsInteger(qRound(value.toDouble()));
    else
        field->SetAsFloat(value.toDouble());
}

// Tells whether the film already fixes the positive process for its pictures. Saving then leaves
// the picture's own process field alone. A picture without a film gives false and takes the
// process chosen in the dialog.
bool FilmHasPositiveProcess(const ZBild &picture)
{
    const ZFilm *film = picture.SharedFilm();
    return film && IsRecordKey(film->FieldByID(ZFilm::FieldPositivProzess)->AsString());
}

} // namespace labordaten

// The position in this list is also the id of the radio button, so both directions of the
// translation go through it: "00" has id 0, "0" has id 1 and "3" has id 4. The entries are
// compared as text, which keeps "00" and "0" apart; turning them into numbers would merge the two.
const QStringList &TDlgLabordaten::Gradations()
{
    static const QStringList gradations = {QStringLiteral("00"), QStringLiteral("0"), QStringLiteral("1"),
                                           QStringLiteral("2"),  QStringLiteral("3"), QStringLiteral("4"),
                                           QStringLiteral("5"),  QStringLiteral("6")};
    return gradations;
}

// Builds the controls first, then the save boxes that watch them, then the connections. NewSaveBox
// and TickOnChange take the finished controls, so a new input has to be created before its box.
// The widgets have Qt parents, which delete them with the dialog.
TDlgLabordaten::TDlgLabordaten(QWidget *parent) : TDlgPictureForm(QStringLiteral("DlgLabordaten"), parent)
{
    using labordaten::NewNumberEdit;
    setWindowTitle(QStringLiteral("Labordaten"));
    // Sets both panel members, which are null until then; everything below uses them as parents.
    layout()->addWidget(NewInputRow(QStringLiteral("Panel_InputFields"), QStringLiteral("Panel_CheckBoxes"),
                                    Panel_InputFields, Panel_CheckBoxes, this));
    auto *fields = new QGridLayout(Panel_InputFields);

    Cb_PosProzess_ = new TRecordComboBox(Panel_InputFields);
    Cb_PosProzess_->setObjectName(QStringLiteral("Cb_PosProzess_"));
    Cb_PosProzess_->setMaxVisibleItems(15);
    Cb_PosProzess_->setMinimumContentsLength(28);
    Lbl_NegProzess_ = NewNamedLabel(Panel_InputFields, "Lbl_NegProzess_", QString());
    Lbl_Filmtyp_ = NewNamedLabel(Panel_InputFields, "Lbl_Filmtyp_", QString());
    Lbl_Fotopapier_ = NewNamedLabel(Panel_InputFields, "Lbl_Fotopapier_", QString());
    Edit_Vergroesserung = NewNumberEdit("Edit_Vergroesserung", 1, 0.1, 999.9, Panel_InputFields);
    Edit_LabBlende = NewNumberEdit("Edit_LabBlende", 1, 2.8, 22, Panel_InputFields);
    Edit_LabZeit = NewNumberEdit("Edit_LabZeit", 1, 0.1, 999.9, Panel_InputFields);

    // Puts the label in column 0 and the field in column 1. With a second widget the two share a
    // horizontal line whose stretch keeps them together at the left, as for the exposure time and
    // its unit.
    auto addRow = [fields](int row, QLabel *label, QWidget *field, QWidget *after = nullptr) {
        fields->addWidget(label, row, 0);
        if (after) {
            auto *line = new QHBoxLayout;
            line->addWidget(field);
            line->addWidget(after);
            line->addStretch();
            fields->addLayout(line, row, 1);
        } else {
            fields->addWidget(field, row, 1, Qt::AlignLeft);
        }
    };
    addRow(0, NewNamedLabel(Panel_InputFields, "Label_PosProzess", QStringLiteral("Positivprozess")), Cb_PosProzess_);
    addRow(1, NewNamedLabel(Panel_InputFields, "Label_NegProzess", QStringLiteral("Negativprozess")), Lbl_NegProzess_);
    addRow(2, NewNamedLabel(Panel_InputFields, "Label_Filmtyp", QStringLiteral("Filmtyp")), Lbl_Filmtyp_);
    addRow(3, NewNamedLabel(Panel_InputFields, "Label_Vergroesserung", QStringLiteral("Vergrößerungsmaßstab")),
           Edit_Vergroesserung);
    addRow(4, NewNamedLabel(Panel_InputFields, "Label_LabBlende", QStringLiteral("Blende")), Edit_LabBlende);
    addRow(5, NewNamedLabel(Panel_InputFields, "Label_LabZeit", QStringLiteral("Belichtungszeit")), Edit_LabZeit,
           NewNamedLabel(Panel_InputFields, "Label_Sekunden", QStringLiteral("Sekunden")));
    addRow(6, NewNamedLabel(Panel_InputFields, "Label_Fotopapier", QStringLiteral("Fotopapier")), Lbl_Fotopapier_);

    Rg_Gradation = new QGroupBox(QStringLiteral("Gradation"), Panel_InputFields);
    Rg_Gradation->setObjectName(QStringLiteral("Rg_Gradation"));
    auto *items = new QGridLayout(Rg_Gradation);
    FGradationItems = new QButtonGroup(Rg_Gradation);
    // The loop index becomes the button id, which ChosenGradation uses to look the text up again.
    for (int i = 0; i < Gradations().size(); ++i) {
        auto *item = new QRadioButton(Gradations()[i], Rg_Gradation);
        FGradationItems->addButton(item, i);
        items->addWidget(item, 0, i);
    }
    // The group spans both columns, as the filter group in row 8 does, since neither has a label
    // beside it.
    fields->addWidget(Rg_Gradation, 7, 0, 1, 2);
    // Radio buttons offer no way to uncheck the chosen one by clicking, so a context menu on the
    // group provides it.
    Menu_Gradation = new QMenu(this);
    Menu_Gradation->setObjectName(QStringLiteral("Menu_Gradation"));
    Menu_KeineGradation = Menu_Gradation->addAction(QStringLiteral("Keine Gradation"));
    Menu_KeineGradation->setObjectName(QStringLiteral("Menu_KeineGradation"));
    Rg_Gradation->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Rg_Gradation, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { Menu_Gradation->popup(Rg_Gradation->mapToGlobal(at)); });
    connect(Menu_KeineGradation, &QAction::triggered, this, &TDlgLabordaten::Menu_KeineGradationClick);

    auto *filtration = new QGroupBox(QStringLiteral("Filterung"), Panel_InputFields);
    filtration->setObjectName(QStringLiteral("GroupBox_Filterung"));
    auto *filters = new QGridLayout(filtration);
    Edit_FilterCyan = NewNumberEdit("Edit_FilterCyan", 0, 0, 300, filtration);
    Edit_FilterMagenta = NewNumberEdit("Edit_FilterMagenta", 0, 0, 300, filtration);
    Edit_FilterYellow = NewNumberEdit("Edit_FilterYellow", 0, 0, 300, filtration);
    const std::pair<const char *, QString> filterLabels[] = {
        {"Label_FilterCyan", QStringLiteral("Cyan")},
        {"Label_FilterMagenta", QStringLiteral("Magenta")},
        {"Label_FilterYellow", QStringLiteral("Gelb")}};
    TBDBFloatEdit *const filterEdits[] = {Edit_FilterCyan, Edit_FilterMagenta, Edit_FilterYellow};
    for (int i = 0; i < 3; ++i) {
        // Label and edit alternate in one row: filter i takes columns 2i and 2i + 1, so yellow
        // with i = 2 sits in columns 4 and 5. Column 6 stays empty and takes the spare width.
        filters->addWidget(NewLabel(filterLabels[i].first, filterLabels[i].second, filtration), 0, 2 * i);
        filters->addWidget(filterEdits[i], 0, 2 * i + 1);
    }
    filters->setColumnStretch(6, 1);
    fields->addWidget(filtration, 8, 0, 1, 2);

    Chk_Save_PosProzess = NewSaveBox(QStringLiteral("Chk_Save_PosProzess"), Cb_PosProzess_, Panel_CheckBoxes);
    Chk_Save_Vergroesserung =
        NewSaveBox(QStringLiteral("Chk_Save_Vergroesserung"), Edit_Vergroesserung, Panel_CheckBoxes);
    Chk_Save_LabBlende = NewSaveBox(QStringLiteral("Chk_Save_LabBlende"), Edit_LabBlende, Panel_CheckBoxes);
    Chk_Save_LabZeit = NewSaveBox(QStringLiteral("Chk_Save_LabZeit"), Edit_LabZeit, Panel_CheckBoxes);
    Chk_Save_Gradation = NewSaveBox(QStringLiteral("Chk_Save_Gradation"), Rg_Gradation, Panel_CheckBoxes);
    // The group box is no input itself; a choice happens in its radio buttons, so each of them is
    // tied to the box as well.
    for (QAbstractButton *item : FGradationItems->buttons())
        TickOnChange(item, Chk_Save_Gradation);
    // One box for the three filters: they are written together.
    Chk_Save_Filterung = NewSaveBox(QStringLiteral("Chk_Save_Filterung"), Edit_FilterCyan, Panel_CheckBoxes);
    TickOnChange(Edit_FilterMagenta, Chk_Save_Filterung);
    TickOnChange(Edit_FilterYellow, Chk_Save_Filterung);

    ClearOnDelete(Cb_PosProzess_);
    for (TBDBFloatEdit *edit : {Edit_Vergroesserung, Edit_LabBlende, Edit_LabZeit, Edit_FilterCyan,
                                Edit_FilterMagenta, Edit_FilterYellow})
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this, &TDlgLabordaten::MinMaxError);

    // Comes last, when the panels hold all their inputs and boxes.
    ApplyPictureEditRight({Panel_InputFields}, {Panel_CheckBoxes});
}

// Has to run before LoadFromPictures, which selects the shared process among these entries.
void TDlgLabordaten::FillPositiveProcesses()
{
    ZWaitCursor hourglass;
    FillComboFromTable(Cb_PosProzess_, tProzesse, QStringLiteral("prozesstyp = ?"), {labordaten::kPositiveProcess});
}

// Folds each picture into one merged value per field and then fills the controls from the values
// that are shared. It expects the picture keys to be set and the combo to be filled. Boxes are
// unticked after their control has been filled, so that loading does not count as a change by the
// user.
void TDlgLabordaten::LoadFromPictures()
{
    ZMergedText filmType, negativeProcess, positiveProcess, gradation;
    ZMergedNumber enlargement, aperture, time, cyan, magenta, yellow;
    Lbl_Filmtyp_->clear();
    Lbl_NegProzess_->clear();
    ForEachPicture([&](ZBild &picture) {
        const ZFilm *film = picture.SharedFilm();
        // A picture without a film folds in an empty text instead of being left out, so it takes
        // part in the comparison with the others.
        filmType.Fold(film ? film->GetFilmTypeName() : QString());
        negativeProcess.Fold(film ? labordaten::ReferencedCaption(*film, ZFilm::FieldNegativProzess) : QString());
        // The process in effect is shown, which need not be the picture's own field that OK
        // writes; FilmHasPositiveProcess separates the two cases on saving.
        positiveProcess.Fold(picture.GetEffectivePositiveProcess()->AsString());
        enlargement.Fold(MergeNumberOf(picture, ZBild::FieldVergroesserung));
        aperture.Fold(MergeNumberOf(picture, ZBild::FieldLabBlende));
        time.Fold(MergeNumberOf(picture, ZBild::FieldLabZeit));
        gradation.Fold(MergeTextOf(picture, ZBild::FieldGradation));
        cyan.Fold(MergeNumberOf(picture, ZBild::FieldFilterCyan));
        magenta.Fold(MergeNumberOf(picture, ZBild::FieldFilterMagenta));
        yellow.Fold(MergeNumberOf(picture, ZBild::FieldFilterYellow));
    });
    if (filmType.Shared())
        Lbl_Filmtyp_->setText(filmType.Value());
    if (negativeProcess.Shared())
        Lbl_NegProzess_->setText(negativeProcess.Value());
    if (positiveProcess.Shared())
        SelectComboKey(Cb_PosProzess_, positiveProcess.Value());
    Chk_Save_PosProzess->setChecked(false);
    ShowPhotoPaper(positiveProcess.Shared() ? positiveProcess.Value() : QString());

    // Zero is no usable value for these three, whose edits begin at 0.1 or 2.8, so a stored 0
    // leaves the edit empty.
    auto positive = [](const std::optional<double> &value) { return value && *value > 0; };
    const std::pair<const ZMergedNumber *, std::pair<TBDBFloatEdit *, QCheckBox *>> lab[] = {
        {&enlargement, {Edit_Vergroesserung, Chk_Save_Vergroesserung}},
        {&aperture, {Edit_LabBlende, Chk_Save_LabBlende}},
        {&time, {Edit_LabZeit, Chk_Save_LabZeit}},
    };
    for (const auto &[merged, control] : lab)
        if (Shows(*merged, positive)) {
            control.first->SetValue(*merged->Value());
            control.second->setChecked(false);
        }
    // For a filter, zero is a valid setting and is shown as 0; just a missing or negative value
    // leaves the edit empty.
    auto set = [](const std::optional<double> &value) { return value && *value >= 0; };
    const std::pair<const ZMergedNumber *, TBDBFloatEdit *> filters[] = {
        {&cyan, Edit_FilterCyan}, {&magenta, Edit_FilterMagenta}, {&yellow, Edit_FilterYellow}};
    for (const auto &[merged, edit] : filters)
        if (Shows(*merged, set)) {
            edit->SetValue(*merged->Value());
            Chk_Save_Filterung->setChecked(false);
        }
    // Differing gradations give an empty text, which matches no item and so clears the choice.
    ChooseGradation(gradation.Shared() ? gradation.Value() : QString());
    Chk_Save_Gradation->setChecked(false);
}

// Follows the process to its photo paper and shows caption, width and height: a paper "Matt" with
// width 24 and height 30 reads "Matt (24 x 30)". The label is cleared first, so each early return
// leaves it empty. An empty key, as passed when the pictures have different processes, ends that
// way.
void TDlgLabordaten::ShowPhotoPaper(const QString &processKey)
{
    Lbl_Fotopapier_->clear();
    if (!IsRecordKey(processKey) || !DataBase)
        return;
    // The record is owned here and must live until the text is set, because paperField points into
    // it.
    std::unique_ptr<ZDataRecord> process = DataBase->GetTable(tProzesse)->FindByUkey(processKey);
    ZField *paperField = process ? process->FieldByID(ZProzess::FieldFotopapier) : nullptr;
    // A process without photo paper has no paper to describe.
    if (!paperField || !IsRecordKey(paperField->AsString()))
        return;
    const ZFieldOwner *paper = paperField->AsDataRecord();
    auto value = [paper](uint32_t id) { return paper->GetFields().FieldByID(id); };
    Lbl_Fotopapier_->setText(QStringLiteral("%1 (%2 x %3)")
                                 .arg(value(FieldIdCaption)->AsString())
                                 .arg(value(labordaten::kPaperWidth)->AsInteger())
                                 .arg(value(labordaten::kPaperHeight)->AsInteger()));
}

QString TDlgLabordaten::ChosenGradation() const
{
    // checkedId gives -1 when no button is checked, which must not reach the list as an index.
    const int chosen = FGradationItems->checkedId();
    return chosen >= 0 ? Gradations()[chosen] : QString();
}

// Checks the item whose text equals the gradation exactly. An empty text or one outside the list,
// such as "7", gives index -1 and leaves no item checked.
void TDlgLabordaten::ChooseGradation(const QString &gradation)
{
    const int index = int(Gradations().indexOf(gradation));
    if (index >= 0) {
        FGradationItems->button(index)->setChecked(true);
        return;
    }
    // An exclusive group keeps one item checked; only a pause in exclusiveness clears it.
    FGradationItems->setExclusive(false);
    for (QAbstractButton *item : FGradationItems->buttons())
        item->setChecked(false);
    // Without this the user could check several gradations at once, and checkedId would no longer
    // stand for the whole choice.
    FGradationItems->setExclusive(true);
}

// Ticks the save box itself, because the group may already be empty, for instance when the
// pictures differ, and clearing it then changes no button. OK thus stores an empty gradation in
// every picture.
void TDlgLabordaten::Menu_KeineGradationClick()
{
    ChooseGradation(QString());
    Chk_Save_Gradation->setChecked(true);
}

void TDlgLabordaten::MinMaxError(TBDBEdit *, const QString &min, const QString &max)
{
    ShowLangErrorFmt(labordaten::kRangeErrorText, {min, max});
}

// The function passed to SavePictures handles one picture. An unticked box leaves the stored value
// as it is, while a ticked box with an empty edit clears the field.
void TDlgLabordaten::Action_OkayExecute()
{
    SavePictures(Panel_InputFields, QStringLiteral("PICTURE_LABORATORY_SAVE"), false, [this](ZBild &picture) {
        // Pictures whose film sets the process are passed over one by one, so in a mixed selection
        // the others still receive the chosen process.
        if (Chk_Save_PosProzess->isChecked() && !labordaten::FilmHasPositiveProcess(picture)) {
            QString key;
            GetComboKey(Cb_PosProzess_, key);
            picture.FieldByID(ZBild::FieldPositivProzess)->SetAsString(key);
        }
        if (Chk_Save_Vergroesserung->isChecked())
            labordaten::WriteNumber(picture.FieldByID(ZBild::FieldVergroesserung), Edit_Vergroesserung, false);
        if (Chk_Save_LabBlende->isChecked())
            labordaten::WriteNumber(picture.FieldByID(ZBild::FieldLabBlende), Edit_LabBlende, false);
        if (Chk_Save_LabZeit->isChecked())
            labordaten::WriteNumber(picture.FieldByID(ZBild::FieldLabZeit), Edit_LabZeit, false);
        if (Chk_Save_Gradation->isChecked())
            picture.FieldByID(ZBild::FieldGradation)->SetAsString(ChosenGradation());
        // All three fields are written as whole numbers, and an edit left empty empties its field
        // too.
        if (Chk_Save_Filterung->isChecked()) {
            labordaten::WriteNumber(picture.FieldByID(ZBild::FieldFilterCyan), Edit_FilterCyan, true);
            labordaten::WriteNumber(picture.FieldByID(ZBild::FieldFilterMagenta), Edit_FilterMagenta, true);
            labordaten::WriteNumber(picture.FieldByID(ZBild::FieldFilterYellow), Edit_FilterYellow, true);
        }
    });
}

// The dialog works on the keys passed as locked, not on the ones requested. The keys come first
// because loading runs over them. Ownership of the finished dialog passes to RunPictureEditDialog.
void ExecuteLabData(const QStringList &keys)
{
    RunPictureEditDialog(keys, [](const QStringList &locked) {
        std::unique_ptr<TDlgLabordaten> dialog(TDlgOrvena::create<TDlgLabordaten>(ActiveOwnerForm()));
        dialog->SetPictureKeys(locked);
        dialog->FillPositiveProcesses();
        dialog->LoadFromPictures();
        return std::unique_ptr<QDialog>(std::move(dialog));
    });
}
