/*
 * Provides the property dialogs of user-defined data fields and of the user's own SQL queries. In
 * the field dialog the chosen data type decides which of the size, range and Exif controls are
 * enabled, and changing it resets them; loading therefore chooses the type first and fills in the
 * stored values afterwards. The query dialog keeps its text in a memo of limited length, which can
 * be exchanged with a file or run as a trial without saving the record. Both write to the record
 * only in SaveToRecord, after the base's part.
 */
#include "masterdata/UserDataDialogs.h"

#include "framework/NamedWidgets.h"
#include "Cp1252.h"
#include "framework/DialogRegistry.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaEdit.h"
#include "Prompter.h"
#include "database/DataBase.h"
#include "entities/UserData.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"
#include "Tools.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>

using columndata::tUserdata;

namespace userdatadialogs {

// Numbers of language texts: the first three refuse input in the field dialog, the others report
// on the query's trial run and its files.
constexpr int kNumberTakenText = 319;
constexpr int kMinMaxOrderText = 320;
constexpr int kExifCodeMissingText = 9661;
constexpr int kTestResultText = 346;
constexpr int kFileUnreadableText = 8400;
constexpr int kFileUnwritableText = 8401;
// Seven digits before the point and three after it, matching the three decimals a field can have
// at most.
constexpr double kRangeLimit = 9999999.999;
// Applied twice, while the memo is edited and again on saving; both places have to use the same
// limit.
constexpr int kQueryLength = 1900;
const QString kSqlFilter = QStringLiteral("SQL-Dateien (*.sql)|*.sql");

// The four types with the texts that name them, in code order (not sorted).
constexpr int kTypeTexts[] = {316, 317, 318, 326};
// The codes are stored in the record and also index kTypeTexts, so the order of both must agree. A
// new type needs a code, a text and a higher bound in the loop of LoadFromRecord that fills the
// combo.
enum : int { dtText = 0, dtNumber = 1, dtYesNo = 2, dtExif = 3 };

// The parent owns the edit. It is not nullable because the dialog reads it as a number throughout,
// with 0 for "nothing set". The decimals given here are a start; those of the range edits follow
// Edit_DezimalChange later.
TBDBFloatEdit *NumberEdit(QWidget *parent, const char *name, int decimals)
{
    auto *edit = new TBDBFloatEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDecimals(decimals);
    edit->SetNullable(false);
    return edit;
}

// The label is greyed along with its control, so that a row which does not apply to the chosen
// type looks inactive as a whole.
void Enable(QWidget *control, QLabel *label, bool enabled)
{
    control->setEnabled(enabled);
    label->setEnabled(enabled);
}

// Makes a plain factory function for the registry out of a dialog class; the two registrations at
// the end use it.
template <class T> TDlgEigenschaften *MakeDialog(const ZDialogDesc &desc, QWidget *parent)
{
    return new T(desc, parent);
}

// Both names are stored as typed.
const ZDialogDesc kUserData{"8888", "DlgUserDataEigenschaften", "USERDATA", {}, true};
const ZDialogDesc kUserQuery{"0011", "DlgUserQueryEigenschaften", "ZUSERQUERY", {}, true};

} // namespace userdatadialogs

namespace ud = userdatadialogs;

// ---- user data field ----

TDlgUserDataEigenschaften::TDlgUserDataEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    // The constructor only builds and connects the controls. The entries of both combos come in
    // LoadFromRecord, so until then no kind and no type can be chosen.
    Edit_Nummer = new QSpinBox(Sheet_Allgemein);
    Edit_Nummer->setObjectName(QStringLiteral("Edit_Nummer"));
    // The user sees 1 to 99; the record holds this number plus ZUserData::NumberBase. Load
    // subtracts the base, while the check and the save add it.
    Edit_Nummer->setRange(1, 99);
    Label_Nummer = NewNamedLabel(Sheet_Allgemein, "Label_Nummer", "Nummer", Edit_Nummer);
    AddGeneralRow(Label_Nummer, Edit_Nummer);
    Cb_Objekt = new QComboBox(Sheet_Allgemein);
    Cb_Objekt->setObjectName(QStringLiteral("Cb_Objekt"));
    Label_Objekt = NewNamedLabel(Sheet_Allgemein, "Label_Objekt", "Objekt", Cb_Objekt);
    AddGeneralRow(Label_Objekt, Cb_Objekt);
    Cb_Datentyp_ = new QComboBox(Sheet_Allgemein);
    Cb_Datentyp_->setObjectName(QStringLiteral("Cb_Datentyp_"));
    Label_Datentyp = NewNamedLabel(Sheet_Allgemein, "Label_Datentyp", "Datentyp", Cb_Datentyp_);
    AddGeneralRow(Label_Datentyp, Cb_Datentyp_);

    // The size edit belongs to text fields, decimals and unit to number fields. Cb_Datentyp_Change
    // enables whichever applies.
    Gb_Groessenangaben = new QGroupBox(QStringLiteral("Größenangaben"), Sheet_Allgemein);
    Gb_Groessenangaben->setObjectName(QStringLiteral("Gb_Groessenangaben"));
    auto *sizes = new QGridLayout(Gb_Groessenangaben);
    Edit_Groesse = ud::NumberEdit(Gb_Groessenangaben, "Edit_Groesse", 0);
    Label_Groesse = NewNamedLabel(Gb_Groessenangaben, "Label_Groesse", "Größe", Edit_Groesse);
    Edit_Dezimal = ud::NumberEdit(Gb_Groessenangaben, "Edit_Dezimal", 0);
    // The same limits as the clamp in Edit_DezimalChange; a change here has to be made there as
    // well.
    Edit_Dezimal->SetRange(0, 3);
    Label_Dezimal = NewNamedLabel(Gb_Groessenangaben, "Label_Dezimal", "Dezimalstellen", Edit_Dezimal);
    Edit_Einheit = new QLineEdit(Gb_Groessenangaben);
    Edit_Einheit->setObjectName(QStringLiteral("Edit_Einheit"));
    Edit_Einheit->setMaxLength(20);
    Label_Einheit = NewNamedLabel(Gb_Groessenangaben, "Label_Einheit", "Einheit", Edit_Einheit);
    sizes->addWidget(Label_Groesse, 0, 0);
    sizes->addWidget(Edit_Groesse, 0, 1);
    sizes->addWidget(Label_Dezimal, 0, 2);
    sizes->addWidget(Edit_Dezimal, 0, 3);
    sizes->addWidget(Label_Einheit, 1, 0);
    sizes->addWidget(Edit_Einheit, 1, 1, 1, 3);
    AddGeneralRow(nullptr, Gb_Groessenangaben);

    // The range applies to number fields alone. Its limits are set on loading, its decimals by
    // Edit_DezimalChange.
    Gb_Eingabebereich = new QGroupBox(QStringLiteral("Eingabebereich"), Sheet_Allgemein);
    Gb_Eingabebereich->setObjectName(QStringLiteral("Gb_Eingabebereich"));
    auto *range = new QGridLayout(Gb_Eingabebereich);
    Edit_MinValue = ud::NumberEdit(Gb_Eingabebereich, "Edit_MinValue", 0);
    Label_MinValue = NewNamedLabel(Gb_Eingabebereich, "Label_MinValue", "Minimalwert", Edit_MinValue);
    Edit_MaxValue = ud::NumberEdit(Gb_Eingabebereich, "Edit_MaxValue", 0);
    Label_MaxValue = NewNamedLabel(Gb_Eingabebereich, "Label_MaxValue", "Maximalwert", Edit_MaxValue);
    range->addWidget(Label_MinValue, 0, 0);
    range->addWidget(Edit_MinValue, 0, 1);
    range->addWidget(Label_MaxValue, 0, 2);
    range->addWidget(Edit_MaxValue, 0, 3);
    AddGeneralRow(nullptr, Gb_Eingabebereich);

    Gb_Exif = new QGroupBox(QStringLiteral("Exif"), Sheet_Allgemein);
    Gb_Exif->setObjectName(QStringLiteral("Gb_Exif"));
    auto *exif = new QGridLayout(Gb_Exif);
    Edit_ExifCode = new QLineEdit(Gb_Exif);
    Edit_ExifCode->setObjectName(QStringLiteral("Edit_ExifCode"));
    Edit_ExifCode->setMaxLength(50);
    Label_ExifCode = NewNamedLabel(Gb_Exif, "Label_ExifCode", "Exif - Kennung", Edit_ExifCode);
    exif->addWidget(Label_ExifCode, 0, 0);
    exif->addWidget(Edit_ExifCode, 0, 1);
    AddGeneralRow(nullptr, Gb_Exif);

    // One handler serves all four number edits; the sender tells it which of them was out of
    // range.
    for (TBDBFloatEdit *edit : {Edit_Groesse, Edit_Dezimal, Edit_MinValue, Edit_MaxValue})
        connect(edit, &TBDBRangeEdit::OnMinMaxError, this,
                [this](TBDBEdit *sender, const QString &min, const QString &max) { MinMaxError(sender, min, max); });
    // activated fires for a choice by the user but not for setCurrentIndex, which is why
    // ChooseType calls Cb_Datentyp_Change itself.
    connect(Cb_Datentyp_, &QComboBox::activated, this, [this] { Cb_Datentyp_Change(); });
    // textChanged also covers values set by the program, so the range edits follow the decimals
    // when the type change resets them to 0.
    connect(Edit_Dezimal, &QLineEdit::textChanged, this, [this] { Edit_DezimalChange(); });
    // textEdited is not sent by setText, so the handler does not call itself. The caret is put
    // back because setText moves it to the end, which would disturb typing in the middle of the
    // code.
    connect(Edit_ExifCode, &QLineEdit::textEdited, Edit_ExifCode, [this](const QString &typed) {
        const int caret = Edit_ExifCode->cursorPosition();
        Edit_ExifCode->setText(typed.toUpper());
        Edit_ExifCode->setCursorPosition(caret);
    });
}

QString TDlgUserDataEigenschaften::ChosenKind() const
{
    return ChosenObjectKind(Cb_Objekt);
}

int TDlgUserDataEigenschaften::ChosenType() const
{
    // With nothing chosen the data would be empty and read as 0, the code for text; -1 keeps the
    // two cases apart.
    return Cb_Datentyp_->currentIndex() < 0 ? -1 : Cb_Datentyp_->currentData().toInt();
}

void TDlgUserDataEigenschaften::ChooseKind(const QString &code)
{
    // A code the combo does not offer leaves the present choice as it is.
    const int index = Cb_Objekt->findData(code);
    if (index >= 0)
        Cb_Objekt->setCurrentIndex(index);
}

// Sets the type and everything that hangs on it. Since the handler resets the dependent edits,
// their values must be filled in after this call. An unknown type changes nothing.
void TDlgUserDataEigenschaften::ChooseType(int type)
{
    const int index = Cb_Datentyp_->findData(type);
    if (index < 0)
        return;
    Cb_Datentyp_->setCurrentIndex(index);
    Cb_Datentyp_Change();
}

// Brings the dependent controls into the starting state of the chosen type. What does not apply is
// emptied as well as disabled, because SaveToRecord writes all these controls whatever the type.
void TDlgUserDataEigenschaften::Cb_Datentyp_Change()
{
    const int type = ChosenType();
    const bool text = type == ud::dtText;
    const bool number = type == ud::dtNumber;
    const bool exif = type == ud::dtExif;
    // A text's size starts at its minimum 1; every other type has none.
    Edit_Groesse->SetRange(text ? 1 : 0, 200);
    // The range was set just before, so the new value lies within it: 1 for text, 0 for the
    // others.
    Edit_Groesse->SetValue(text ? 1 : 0);
    ud::Enable(Edit_Groesse, Label_Groesse, text);
    // On a change to number these edits need no reset, since every other type has left them at 0
    // or empty.
    if (!number) {
        Edit_Dezimal->SetValue(0);
        Edit_Einheit->clear();
        Edit_MinValue->SetValue(0);
        Edit_MaxValue->SetValue(0);
    }
    ud::Enable(Edit_Dezimal, Label_Dezimal, number);
    ud::Enable(Edit_Einheit, Label_Einheit, number);
    ud::Enable(Edit_MinValue, Label_MinValue, number);
    ud::Enable(Edit_MaxValue, Label_MaxValue, number);
    // Cleared for the Exif type too, so a load has to put the stored code in afterwards.
    Edit_ExifCode->clear();
    ud::Enable(Edit_ExifCode, Label_ExifCode, exif);
}

// Gives both range edits as many decimals as the field is to have. The text is read so that the
// change shows while typing; if it is no number, for example empty, the edit's value is used
// instead.
void TDlgUserDataEigenschaften::Edit_DezimalChange()
{
    bool ok = false;
    double decimals = QLocale().toDouble(Edit_Dezimal->text(), &ok);
    if (!ok)
        decimals = Edit_Dezimal->GetValue().toDouble();
    // Rounded to a whole number and held within 0 to 3: 2 stays 2, while a typed 7 counts as 3.
    const int rounded = std::clamp(int(std::lround(decimals)), 0, 3);
    Edit_MinValue->SetDecimals(rounded);
    Edit_MaxValue->SetDecimals(rounded);
}

void TDlgUserDataEigenschaften::LoadFromRecord()
{
    ZEntry &field = *EditedRecord();
    // Set before any value arrives, so that stored limits, negative ones included, meet the full
    // range.
    for (TBDBFloatEdit *edit : {Edit_MinValue, Edit_MaxValue})
        edit->SetRange(-ud::kRangeLimit, ud::kRangeLimit);
    // Offers only object kinds that can have user columns and that have a text to be shown by.
    FillObjectKindCombo(Cb_Objekt, [](const TGlobalObjectData &entry) { return entry.UserColumns && entry.TypeText != 0; });
    // Emptied first, so that loading again does not list the types twice. Each entry carries its
    // code as data, which ChooseType searches for.
    Cb_Datentyp_->clear();
    for (int type = 0; type < 4; ++type)
        Cb_Datentyp_->addItem(GetLangText(ud::kTypeTexts[type]), type);
    // Puts the dependent controls into a defined state before the record's own type is applied
    // further down.
    ChooseType(ud::dtText);

    const int number = field.FieldByID(ZUserData::FieldNummer)->AsInteger() - ZUserData::NumberBase;
    // The spin box holds the number within its range: a record whose number lies below NumberBase
    // + 1 shows 1.
    Edit_Nummer->setValue(number);
    TDlgEigenschaften::LoadFromRecord();
    // The search compares whole codes, so blanks around the stored one would keep it from being
    // found.
    ChooseKind(field.FieldByID(ZUserData::FieldObjekt)->AsString().trimmed());
    ChooseType(field.FieldByID(ZUserData::FieldDataTyp)->AsInteger());
    // A stored field's column exists: its number, kind and type name it.
    const bool stored = !IsNewRecord();
    ud::Enable(Edit_Nummer, Label_Nummer, !stored);
    ud::Enable(Cb_Objekt, Label_Objekt, !stored);
    ud::Enable(Cb_Datentyp_, Label_Datentyp, !stored);
    // A new field keeps the starting values that ChooseType has just set; only a stored one has
    // values to show.
    if (stored) {
        Edit_Groesse->SetValue(field.FieldByID(ZUserData::FieldGroesse)->AsInteger());
        Edit_Dezimal->SetValue(field.FieldByID(ZUserData::FieldDezimal)->AsInteger());
        // Called directly because setting the decimals sends no textChanged when the text stays
        // the same. It must come before the two limits, so that a limit such as 0.125 meets an
        // edit that already has three decimals.
        Edit_DezimalChange();
        Edit_Einheit->setText(field.FieldByID(ZUserData::FieldEinheit)->AsString());
        Edit_MinValue->SetValue(field.FieldByID(ZUserData::FieldMinValue)->AsFloat());
        Edit_MaxValue->SetValue(field.FieldByID(ZUserData::FieldMaxValue)->AsFloat());
        Edit_ExifCode->setText(field.FieldByID(ZUserData::FieldExifCode)->AsString());
    }
    Edit_Nummer->setFocus();
}

bool TDlgUserDataEigenschaften::ValidateInput()
{
    if (!CheckRequiredEdit(Edit_Bezeichnung))
        return false;
    // A number is unique within its object kind: two kinds may both have a field 5, one kind may
    // not have two. The record's own key is left out, so a stored field does not collide with
    // itself, and the number is compared with its base added, as it is stored.
    if (DataBase->GetTable(tUserdata)->CountWhere(QStringLiteral("ukey <> ? and objekt = ? and nummer = ?"),
                                                  {EditedRecord()->Ukey(), ChosenKind(),
                                                   Edit_Nummer->value() + ZUserData::NumberBase})
        > 0) {
        ShowLangError(ud::kNumberTakenText);
        Edit_Nummer->setFocus();
        return false;
    }
    const int type = ChosenType();
    if (type == ud::dtNumber) {
        const double min = Edit_MinValue->GetValue().toDouble();
        const double max = Edit_MaxValue->GetValue().toDouble();
        // Both at 0 means no range and passes. Otherwise the minimum must be truly smaller: 0 and
        // 10 pass, -5 and 0 pass, 5 and 5 are refused, and so are 10 and 0.
        if ((min != 0 || max != 0) && !(min < max)) {
            ShowLangError(ud::kMinMaxOrderText);
            Edit_MaxValue->setFocus();
            return false;
        }
    }
    // Trimmed as on saving, since a code made of blanks would be stored empty.
    if (type == ud::dtExif && Edit_ExifCode->text().trimmed().isEmpty()) {
        ShowLangError(ud::kExifCodeMissingText);
        Edit_ExifCode->setFocus();
        return false;
    }
    return true;
}

// Writes all type-dependent fields without asking for the type. That works because
// Cb_Datentyp_Change has emptied the ones that do not apply, so nothing of an earlier choice
// reaches the record.
void TDlgUserDataEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    ZEntry &field = *EditedRecord();
    field.FieldByID(ZUserData::FieldNummer)->SetAsInteger(Edit_Nummer->value() + ZUserData::NumberBase);
    field.FieldByID(ZUserData::FieldObjekt)->SetAsString(ChosenKind());
    // No choice, -1, is stored as 0, a text field.
    field.FieldByID(ZUserData::FieldDataTyp)->SetAsInteger(std::max(0, ChosenType()));
    field.FieldByID(ZUserData::FieldGroesse)->SetAsInteger(Edit_Groesse->GetAsInteger());
    field.FieldByID(ZUserData::FieldDezimal)->SetAsInteger(Edit_Dezimal->GetAsInteger());
    field.FieldByID(ZUserData::FieldMinValue)->SetAsFloat(Edit_MinValue->GetValue().toDouble());
    field.FieldByID(ZUserData::FieldMaxValue)->SetAsFloat(Edit_MaxValue->GetValue().toDouble());
    field.FieldByID(ZUserData::FieldEinheit)->SetAsString(Edit_Einheit->text().trimmed());
    // Put into capitals again because the handler of the edit sees only typed input, not a code
    // filled in by a load.
    field.FieldByID(ZUserData::FieldExifCode)->SetAsString(Edit_ExifCode->text().trimmed().toUpper());
}

// ---- user query ----

TDlgUserQueryEigenschaften::TDlgUserQueryEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    Memo_SQLQuery = new QPlainTextEdit(Sheet_Allgemein);
    Memo_SQLQuery->setObjectName(QStringLiteral("Memo_SQLQuery"));
    // Tab moves on to the next control instead of putting a tab character into the query.
    Memo_SQLQuery->setTabChangesFocus(true);
    Memo_SQLQuery->setMinimumSize(420, 200);
    Label_SQLQuery = NewNamedLabel(Sheet_Allgemein, "Label_SQLQuery", "SQL - Abfrage", Memo_SQLQuery);
    Label_SQLQuery->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AddGeneralRow(Label_SQLQuery, Memo_SQLQuery);
    auto *buttons = new QWidget(Sheet_Allgemein);
    buttons->setObjectName(QStringLiteral("Panel_Buttons"));
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    Btn_Load = NewNamedButton(buttons, "Btn_Load", "Die SQL - Abfrage von Festplatte laden");
    Btn_Save = NewNamedButton(buttons, "Btn_Save", "Die SQL - Abfrage auf Festplatte speichern");
    Btn_Test = NewNamedButton(buttons, "Btn_Test", "Die Abfrage ausführen");
    for (QPushButton *button : {Btn_Load, Btn_Save, Btn_Test}) {
        // Otherwise the Enter key could press one of these buttons in the dialog.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    AddGeneralRow(nullptr, buttons);
    // The memo holds at most what the column takes as typed here.
    connect(Memo_SQLQuery, &QPlainTextEdit::textChanged, this, [this] {
        if (Memo_SQLQuery->toPlainText().size() <= ud::kQueryLength)
            return;
        // Setting the text sends textChanged once more; that inner call finds the length within
        // the limit and returns. The cut is at the end, so a paste into the middle pushes out the
        // last characters. The caret is saved because the new text resets it, and is held within
        // the shortened text.
        QTextCursor cursor = Memo_SQLQuery->textCursor();
        const int caret = std::min(cursor.position(), ud::kQueryLength);
        Memo_SQLQuery->setPlainText(Memo_SQLQuery->toPlainText().left(ud::kQueryLength));
        cursor = Memo_SQLQuery->textCursor();
        cursor.setPosition(caret);
        Memo_SQLQuery->setTextCursor(cursor);
    });
    connect(Btn_Load, &QPushButton::clicked, this, [this] { Btn_LoadClick(); });
    connect(Btn_Save, &QPushButton::clicked, this, [this] { Btn_SaveClick(); });
    connect(Btn_Test, &QPushButton::clicked, this, [this] { Btn_TestClick(); });
}

void TDlgUserQueryEigenschaften::LoadFromRecord()
{
    TDlgEigenschaften::LoadFromRecord();
    // The field keeps the query as a list of lines, the memo as one text; SaveToRecord splits it
    // at the same character.
    Memo_SQLQuery->setPlainText(EditedRecord()->FieldByID(ZUserQuery::FieldSqlQuery)->AsStrings().join(QLatin1Char('\n')));
}

void TDlgUserQueryEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    ZField *sql = EditedRecord()->FieldByID(ZUserQuery::FieldSqlQuery);
    // The comparison below joins the stored lines exactly as loading does. An empty text becomes
    // an empty list, because splitting it would give a list of one empty line.
    const QString text = Memo_SQLQuery->toPlainText().left(ud::kQueryLength);
    // An untouched memo leaves the field alone, so an OK without changes writes nothing.
    if (text != sql->AsStrings().join(QLatin1Char('\n')))
        sql->SetAsStrings(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
}

void TDlgUserQueryEigenschaften::Btn_LoadClick()
{
    ZOpenFileRequest request;
    request.FormName = QStringLiteral("OpenDialog");
    request.Filter = ud::kSqlFilter;
    // An empty name means the user cancelled; the memo stays as it was.
    const QString name = Prompter().openFile(request).FileName;
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowLangErrorFmt(ud::kFileUnreadableText, {name, file.errorString()});
        return;
    }
    // The file is read as Windows-1252. Line ends are made single characters before the text goes
    // into the memo, where the length handler cuts it to kQueryLength. The record does not change
    // until the dialog saves.
    QString text = Cp1252ToString(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo_SQLQuery->setPlainText(text);
}

void TDlgUserQueryEigenschaften::Btn_SaveClick()
{
    ZSaveRequest request;
    request.Filter = QStringLiteral("SQL-Dateien (*.sql)");
    request.DefaultSuffix = QStringLiteral("sql");
    const QString name = Prompter().saveFile(request);
    if (name.isEmpty())
        return;
    // Saves what the memo shows, whether or not the record has it yet. The memo separates lines by
    // a bare line feed, so the replacement cannot double a carriage return.
    QString text = Memo_SQLQuery->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Written whole or not at all: a failed write leaves the file that was there.
    QSaveFile file(name);
    // The first step that fails ends the chain, and the message gives the file's own error text.
    // Only the commit puts the new content in place of the old file.
    if (!file.open(QIODevice::WriteOnly) || file.write(StringToCp1252(text)) < 0 || !file.commit())
        ShowLangErrorFmt(ud::kFileUnwritableText, {name, file.errorString()});
}

// Runs the text in the memo, so a query can be tried before it is saved. Errors thrown while
// asking for parameters or running the query end up as a message, and the dialog stays open.
void TDlgUserQueryEigenschaften::Btn_TestClick()
{
    QStringList lines = Memo_SQLQuery->toPlainText().split(QLatin1Char('\n'));
    try {
        // Asked before the clock starts, so the time the user takes to answer is not measured. If
        // it returns false, the trial ends without a message.
        if (!AskQueryParameters(lines, Edit_Bezeichnung->text()))
            return;
        // The user's statement goes through the one path that runs user queries: a single
        // select, read-only and rolled back.
        // Counted whole, as the explorer reads a user query, not cut by the browser's row limit.
        DataBase->SetRowLimit(0);
        QElapsedTimer clock;
        clock.start();
        // The callback drops each record and returns true to go on to the next; only the number of
        // rows is used. The time therefore covers fetching all rows, not just the first.
        const int64_t rows =
            DataBase->QueryUserPicturesEach(lines.join(QLatin1Char('\n')), [](std::unique_ptr<ZDataRecord>) { return true; });
        ShowLangInfoFmt(ud::kTestResultText, {qlonglong(rows), qlonglong(clock.elapsed())});
    } catch (const std::exception &error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
    }
}

// Both dialogs have controls beyond what their descriptions list, so both are registered with a
// factory for their own class.
void RegisterUserDataDialogs()
{
    RegisterPropertyDialog(ud::kUserData, &ud::MakeDialog<TDlgUserDataEigenschaften>);
    RegisterPropertyDialog(ud::kUserQuery, &ud::MakeDialog<TDlgUserQueryEigenschaften>);
}
