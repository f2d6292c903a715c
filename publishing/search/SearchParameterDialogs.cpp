/*
 * Asks for search values with three modal forms, each built in code and run by its own free
 * function. That function creates the form under the active window, presets it, runs it through
 * RunModal and copies the controls into the caller's references after OK, then deletes the form; a
 * cancel leaves the references untouched. Two of the forms hold back OK: the full-text action
 * stays disabled for a short term, and the radius form stays open on a value out of range. The
 * full-text controls and the last radius are kept in Config, which may be absent.
 */
#include "search/SearchParameterDialogs.h"

#include "GloVar.h"
#include "HistoryComboBox.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "OrvenaEdit.h"
#include "PrgConfig.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "fields/Fields.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace searchparameterdialogs {

// Numbers of language texts: FormatLangText fills the first two with a date, ShowLangErrorFmt
// fills the third with the lowest and highest value allowed.
constexpr int kFromLabelText = 538;
constexpr int kToLabelText = 539;
constexpr int kRangeErrorText = 288;
// In metres, as the callers and Config count the radius; the edit shows it as 10 kilometres.
constexpr int kDefaultRadius = 10000;
constexpr int kHistoryEntries = 10;

// The OK and cancel actions on a toolbar at the top of the form.
QToolBar *NewOkCancelBar(QWidget *form, QAction *ok, QAction *cancel)
{
    auto *bar = new QToolBar(form);
    bar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(ok);
    bar->addAction(cancel);
    return bar;
}

// Runs the form modally; false when it was cancelled or its parent went away meanwhile.
template <class T> bool RunModal(QPointer<T> &dialog)
{
    // The result is stored before the pointer is tested, because the dialog can be destroyed while
    // exec runs its event loop. Callers may read the dialog's controls only after true; their
    // later delete does nothing on a cleared QPointer.
    const bool ok = dialog->exec() == QDialog::Accepted;
    return ok && dialog;
}

// Lower bound for the range without a day limit, so that the select on import days keeps the same
// two conditions for all choices.
QDate DateSystemStart()
{
    return QDate(1899, 12, 30);
}

} // namespace searchparameterdialogs

// ---- full text ----

TDlgVolltextSuche::TDlgVolltextSuche(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgVolltextSuche"), parent)
{
    setWindowTitle(QStringLiteral("Volltextsuche"));
    Action_Search = NewFormAction(this, "Action_Search", QStringLiteral("Suchen"), QStringLiteral("Suche starten"),
                                  {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this] { Action_SearchExecute(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QStringLiteral("Suche abbrechen"),
                                  {QKeySequence(Qt::Key_Escape)}, [this] { reject(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(searchparameterdialogs::NewOkCancelBar(this, Action_Search, Action_Cancel));
    auto *label = new QLabel(QStringLiteral("Suchbegriff"), this);
    label->setObjectName(QStringLiteral("Label1"));
    Cb_Stichwort_ = new THistoryComboBox(this);
    Cb_Stichwort_->setObjectName(QStringLiteral("Cb_Stichwort_"));
    Cb_Stichwort_->setEditable(true);
    Cb_Stichwort_->SetMaxItems(searchparameterdialogs::kHistoryEntries);
    // The combo box must not add entries by itself: Action_SearchExecute puts the term into the
    // history, and only when the search is started.
    Cb_Stichwort_->setInsertPolicy(QComboBox::NoInsert);
    label->setBuddy(Cb_Stichwort_);
    Chk_WholeWords = new QCheckBox(QStringLiteral("Nur ganze Wörter"), this);
    Chk_WholeWords->setObjectName(QStringLiteral("Chk_WholeWords"));
    Chk_ContainsAll = new QCheckBox(QStringLiteral("Muss alle Wörter beinhalten"), this);
    Chk_ContainsAll->setObjectName(QStringLiteral("Chk_ContainsAll"));
    layout->addWidget(label);
    layout->addWidget(Cb_Stichwort_);
    layout->addWidget(Chk_WholeWords);
    layout->addWidget(Chk_ContainsAll);
    layout->addStretch(1);
    // The edit is empty at this point and no signal has fired yet, so the action is disabled by
    // hand; from here on Cb_Stichwort_Change decides.
    Action_Search->setEnabled(false);
    connect(Cb_Stichwort_, &QComboBox::editTextChanged, this, &TDlgVolltextSuche::Cb_Stichwort_Change);
    resize(340, 170);
}

// Restores the history and both flags, but not the last term. The list is cleared first so that
// loading starts from an empty one. Without Config the controls stay as the constructor left them.
void TDlgVolltextSuche::LoadState()
{
    if (!Config)
        return;
    Cb_Stichwort_->clear();
    Config->LoadControlState(this, Cb_Stichwort_);
    Config->LoadControlState(this, Chk_WholeWords);
    Config->LoadControlState(this, Chk_ContainsAll);
    // Loading may leave an entry selected. Dropping the selection and the text makes the form open
    // with an empty edit while the history stays in the list.
    Cb_Stichwort_->setCurrentIndex(-1);
    Cb_Stichwort_->setEditText(QString());
}

void TDlgVolltextSuche::SaveState()
{
    if (!Config)
        return;
    Config->SaveControlState(this, Cb_Stichwort_);
    Config->SaveControlState(this, Chk_WholeWords);
    Config->SaveControlState(this, Chk_ContainsAll);
}

// Blanks at the ends do not count: "ab " has two characters left and keeps the search disabled,
// "abc" has three and enables it. The term handed to the caller is still the untrimmed text.
void TDlgVolltextSuche::Cb_Stichwort_Change(const QString &text)
{
    Action_Search->setEnabled(text.trimmed().size() > 2);
}

void TDlgVolltextSuche::Action_SearchExecute()
{
    const QString typed = Cb_Stichwort_->currentText();
    Cb_Stichwort_->AddToHistory(typed);
    // Adding to the history changes the combo box's list, so the typed text is put back:
    // AskFullTextSearch reads the term from the edit after the form has closed.
    Cb_Stichwort_->setEditText(typed);
    accept();
}

// Both flags are output only: the check boxes start from the saved state, not from the caller's
// values. State is saved on OK alone, so a cancelled form leaves the stored history as it was.
bool AskFullTextSearch(QString &term, bool &wholeWords, bool &allWords)
{
    QPointer<TDlgVolltextSuche> dialog = TDlgOrvena::create<TDlgVolltextSuche>(QApplication::activeWindow());
    dialog->LoadState();
    // Must follow LoadState, which empties the edit. An empty term leaves the edit blank and the
    // search disabled.
    if (!term.isEmpty())
        dialog->Cb_Stichwort_->setEditText(term);
    const bool ok = searchparameterdialogs::RunModal(dialog);
    if (ok) {
        dialog->SaveState();
        term = dialog->Cb_Stichwort_->currentText();
        wholeWords = dialog->Chk_WholeWords->isChecked();
        allWords = dialog->Chk_ContainsAll->isChecked();
    }
    delete dialog;
    return ok;
}

// ---- import date ----

TDlgSucheImportdatum::TDlgSucheImportdatum(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgSucheImportdatum"), parent)
{
    setWindowTitle(QStringLiteral("Importdatum  suchen"));
    Action_Ok = NewFormAction(this, "Action_Ok", QStringLiteral("OK"), QString(),
                              {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this] {
                                  // Moves the focus first, so that another control holding it gets
                                  // its focus-out before the form closes.
                                  Mc_From->setFocus();
                                  accept();
                              });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QString(), {QKeySequence(Qt::Key_Escape)},
                                  [this] { reject(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(searchparameterdialogs::NewOkCancelBar(this, Action_Ok, Action_Cancel));
    auto *grid = new QGridLayout;
    auto *rangeLabel = new QLabel(QStringLiteral("Importläufe Bereich"), this);
    rangeLabel->setObjectName(QStringLiteral("Label1"));
    Cb_ImportDatumBereich = new QComboBox(this);
    Cb_ImportDatumBereich->setObjectName(QStringLiteral("Cb_ImportDatumBereich"));
    // The order is tied to the day table in Cb_ImportDatumBereichChange: entries 0 to 4 take their
    // number of days from it, the last one has no entry there and means no limit.
    Cb_ImportDatumBereich->addItems({QStringLiteral("Letzte Woche"), QStringLiteral("Letzten 2 Wochen"), QStringLiteral("Letzten 4 Wochen"),
                                     QStringLiteral("Letzten 8 Wochen"), QStringLiteral("Letzten 16 Wochen"), QStringLiteral("Alle")});
    // A combo box selects its first entry when filled. Without a selection the form does not
    // suggest a range whose import days have not been read yet.
    Cb_ImportDatumBereich->setCurrentIndex(-1);
    auto *daysLabel = new QLabel(QStringLiteral("Importläufe"), this);
    daysLabel->setObjectName(QStringLiteral("Label2"));
    Cb_ImportDatums = new QComboBox(this);
    Cb_ImportDatums->setObjectName(QStringLiteral("Cb_ImportDatums"));
    Lbl_From_ = new QLabel(this);
    Lbl_From_->setObjectName(QStringLiteral("Lbl_From_"));
    Lbl_To_ = new QLabel(this);
    Lbl_To_->setObjectName(QStringLiteral("Lbl_To_"));
    auto newCalendar = [this](const char *name) {
        auto *calendar = new QCalendarWidget(this);
        calendar->setObjectName(QString::fromLatin1(name));
        calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        // All six weeks in the font's height: a smaller grid cut off the last row.
        calendar->setMinimumSize(calendar->sizeHint());
        // No mark on today: the chosen day is the only one that stands out.
        calendar->setDateTextFormat(QDate::currentDate(), QTextCharFormat());
        // UpdateLabels reads both calendars, so no selection may change before Mc_From and Mc_To
        // are both set.
        connect(calendar, &QCalendarWidget::selectionChanged, this, &TDlgSucheImportdatum::UpdateLabels);
        return calendar;
    };
    Mc_From = newCalendar("Mc_From");
    Mc_To = newCalendar("Mc_To");
    grid->addWidget(rangeLabel, 0, 0);
    grid->addWidget(Cb_ImportDatumBereich, 0, 1);
    grid->addWidget(daysLabel, 1, 0);
    grid->addWidget(Cb_ImportDatums, 1, 1);
    grid->addWidget(Lbl_From_, 2, 0);
    grid->addWidget(Lbl_To_, 2, 1);
    grid->addWidget(Mc_From, 3, 0);
    grid->addWidget(Mc_To, 3, 1);
    layout->addLayout(grid);
    // The activated signal comes from the user's choice alone, also when the same entry is picked
    // again. Clearing or deselecting a list in code therefore runs neither handler.
    connect(Cb_ImportDatumBereich, &QComboBox::activated, this, &TDlgSucheImportdatum::Cb_ImportDatumBereichChange);
    connect(Cb_ImportDatums, &QComboBox::activated, this, &TDlgSucheImportdatum::Cb_ImportDatumsChange);
}

void TDlgSucheImportdatum::SetDates(const QDate &from, const QDate &to)
{
    Mc_From->setSelectedDate(from);
    Mc_To->setSelectedDate(to);
    // A calendar sends no selectionChanged when the new day equals the selected one. With today
    // preset on both sides the labels would stay blank without this call.
    UpdateLabels();
}

// Reads the dates stored with the entries rather than their localized captions; the order is that
// of the select.
QList<QDate> TDlgSucheImportdatum::ListedDays() const
{
    QList<QDate> days;
    for (int i = 0; i < Cb_ImportDatums->count(); ++i)
        days.append(Cb_ImportDatums->itemData(i).toDate());
    return days;
}

void TDlgSucheImportdatum::UpdateLabels()
{
    const QLocale locale;
    Lbl_From_->setText(FormatLangText(searchparameterdialogs::kFromLabelText, {locale.toString(Mc_From->selectedDate(), QLocale::ShortFormat)}));
    Lbl_To_->setText(FormatLangText(searchparameterdialogs::kToLabelText, {locale.toString(Mc_To->selectedDate(), QLocale::ShortFormat)}));
}

// Refills the list of import days for the chosen range, both ends included: index 0 covers today
// and the seven days before it, index 2 reaches back 28 days, and index 5 lies outside the table
// and starts at DateSystemStart. The calendars do not change until a day is picked.
void TDlgSucheImportdatum::Cb_ImportDatumBereichChange(int index)
{
    static const int days[] = {7, 14, 28, 56, 112};
    const QDate today = QDate::currentDate();
    const QDate start = index >= 0 && index < 5 ? today.addDays(-days[index]) : searchparameterdialogs::DateSystemStart();
    // Cleared before the database is checked, so that without a connection the list is empty and
    // does not show the days of the previous range.
    Cb_ImportDatums->clear();
    if (!DataBase || !DataBase->Backend())
        return;
    const QLocale locale;
    DataBase->RunSelect(QStringLiteral("imported"),
                        {QStringLiteral("select distinct imported from bilder where (imported >= ?) and (imported <= ?) order by imported desc"),
                         {DateStamp(start), DateStamp(today)}},
                        [&](const ZDataRow &row) {
                            // A null column becomes an empty text; a stamp that gives no valid day
                            // is left out of the list. The day goes into the item data, where
                            // ListedDays and Cb_ImportDatumsChange find it.
                            const QDate day = ParseDateStamp(row.ColumnText(0).value_or(QString()).trimmed());
                            if (day.isValid())
                                Cb_ImportDatums->addItem(locale.toString(day, QStringLiteral("dddd, dd. MMMM yyyy")), day);
                            return true;
                        });
    // The first day added became the current entry; deselecting it shows that no day has been
    // applied to the calendars.
    Cb_ImportDatums->setCurrentIndex(-1);
}

// Picking an import day narrows the range to that single day by setting both calendars to it. An
// index without a date leaves them alone.
void TDlgSucheImportdatum::Cb_ImportDatumsChange(int index)
{
    const QDate day = Cb_ImportDatums->itemData(index).toDate();
    if (day.isValid())
        SetDates(day, day);
}

bool AskImportDateRange(QDate &from, QDate &to)
{
    QPointer<TDlgSucheImportdatum> dialog = TDlgOrvena::create<TDlgSucheImportdatum>(QApplication::activeWindow());
    // Also writes the two labels, which the constructor leaves blank.
    dialog->SetDates(from, to);
    const bool ok = searchparameterdialogs::RunModal(dialog);
    if (ok) {
        from = dialog->Mc_From->selectedDate();
        to = dialog->Mc_To->selectedDate();
    }
    delete dialog;
    return ok;
}

// ---- radius ----

TDlgSucheUmkreis::TDlgSucheUmkreis(int radius, const ZCoordField &latitude, const ZCoordField &longitude, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgSucheUmkreis"), parent)
{
    setWindowTitle(QStringLiteral("Umkreissuche"));
    Action_Ok = NewFormAction(this, "Action_Ok", QStringLiteral("OK"), QString(),
                              {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this] { Action_OkExecute(); });
    Action_Cancel = NewFormAction(this, "Action_Cancel", QStringLiteral("Abbrechen"), QString(), {QKeySequence(Qt::Key_Escape)},
                                  [this] { reject(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(searchparameterdialogs::NewOkCancelBar(this, Action_Ok, Action_Cancel));
    auto *row = new QHBoxLayout;
    auto *before = new QLabel(QStringLiteral("Suche in einem Umkreis von"), this);
    before->setObjectName(QStringLiteral("Label1"));
    Edit_Umkreis = new TBDBFloatEdit(this);
    Edit_Umkreis->setObjectName(QStringLiteral("Edit_Umkreis"));
    Edit_Umkreis->SetDecimals(0);
    // Whole kilometres from 1 to 999, so Radius yields 1000 to 999000 metres for a valid entry.
    Edit_Umkreis->SetRange(1, 999);
    Edit_Umkreis->SetNullable(false);
    auto *after = new QLabel(QStringLiteral("Kilometer"), this);
    after->setObjectName(QStringLiteral("Label2"));
    row->addWidget(before);
    row->addWidget(Edit_Umkreis);
    row->addWidget(after);
    row->addStretch(1);
    layout->addLayout(row);
    auto *centre = new QLabel(QStringLiteral("Zentrum der Suche"), this);
    centre->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(centre);
    auto *grid = new QGridLayout;
    auto *latitudeLabel = new QLabel(QStringLiteral("Breitengrad"), this);
    latitudeLabel->setObjectName(QStringLiteral("Label4"));
    auto *longitudeLabel = new QLabel(QStringLiteral("Längengrad"), this);
    longitudeLabel->setObjectName(QStringLiteral("Label5"));
    Label_Latitude_ = new QLabel(latitude.AsDisplayText(), this);
    Label_Latitude_->setObjectName(QStringLiteral("Label_Latitude_"));
    Label_Longitude_ = new QLabel(longitude.AsDisplayText(), this);
    Label_Longitude_->setObjectName(QStringLiteral("Label_Longitude_"));
    grid->addWidget(latitudeLabel, 0, 0);
    grid->addWidget(Label_Latitude_, 0, 1);
    grid->addWidget(longitudeLabel, 1, 0);
    grid->addWidget(Label_Longitude_, 1, 1);
    layout->addLayout(grid);
    // Takes the focus from the edit in Action_OkExecute; one pixel in size, it is hardly seen.
    FocusPanel = new QWidget(this);
    FocusPanel->setObjectName(QStringLiteral("FocusPanel"));
    FocusPanel->setFocusPolicy(Qt::StrongFocus);
    FocusPanel->setFixedSize(1, 1);
    layout->addWidget(FocusPanel);
    connect(Edit_Umkreis, &TBDBRangeEdit::OnMinMaxError, this, [](TBDBEdit *, const QString &min, const QString &max) {
        ShowLangErrorFmt(searchparameterdialogs::kRangeErrorText, {min, max});
    });
    // A positive radius from the caller wins, then the one stored at the last OK, then the
    // default. For example, radius 0 without Config gives 10000 metres, and the edit shows 10.
    int metres = radius;
    if (metres <= 0)
        metres = Config ? Config->ReadDialogInteger(this, QStringLiteral("Radius"), searchparameterdialogs::kDefaultRadius)
                        : searchparameterdialogs::kDefaultRadius;
    Edit_Umkreis->SetValue(metres / 1000.0);
    Edit_Umkreis->setFocus();
}

// Rounds instead of truncating, so a floating-point product just below a whole metre does not lose
// one. An entry of 12 gives 12000.
int TDlgSucheUmkreis::Radius() const
{
    return static_cast<int>(std::lround(Edit_Umkreis->GetValue().toDouble() * 1000.0));
}

// Returning without accept keeps the form open, so AskSearchRadius does not get a value that
// failed the check.
void TDlgSucheUmkreis::Action_OkExecute()
{
    // Leaving the edit checks its value; a value out of range keeps the focus there.
    if (!Edit_Umkreis->IsValid(true)) {
        Edit_Umkreis->setFocus();
        return;
    }
    FocusPanel->setFocus();
    accept();
}

// The constructor does the presetting here, including the fallback for a radius of 0 or less. The
// result is stored in metres under the same name the constructor reads, and it must be written
// before the delete because Config takes the dialog as an argument.
bool AskSearchRadius(int &radius, const ZCoordField &latitude, const ZCoordField &longitude)
{
    QPointer<TDlgSucheUmkreis> dialog =
        TDlgOrvena::create<TDlgSucheUmkreis>(radius, latitude, longitude, QApplication::activeWindow());
    const bool ok = searchparameterdialogs::RunModal(dialog);
    if (ok) {
        radius = dialog->Radius();
        if (Config)
            Config->WriteDialogInteger(dialog, QStringLiteral("Radius"), radius);
    }
    delete dialog;
    return ok;
}
