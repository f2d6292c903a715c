// The base form of the property dialogs: its components, the described controls, and the
// writing of the record by OK and Apply.
#include "framework/Eigenschaften.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaEdit.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "database/UserFieldControls.h"
#include "entities/Volume.h"
#include "records/ColumnTable.h"
#include "records/RecordLock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A row that should be there after a save is missing: another session deleted it.
constexpr int kRowLostText = 9800;
constexpr int kEditLostWithWritesText = 9105;
constexpr int kChangedMeanwhileText = 9106;
constexpr int kAnotherUserText = 9107;
constexpr int kRangeErrorText = 288;

// Returns the pointer by reference, so that SetPropertyDialogHost can assign through the call and
// PropertyDialogHost reads the same variable. It stays nullptr until a host is installed.
ZPropertyDialogHost *&InstalledHost()
{
    static ZPropertyDialogHost *host = nullptr;
    return host;
}

// The colours a colour box offers, as the stored colour numbers (blue, green, red bytes from the
// top) with their design names.
struct ZNamedColour
{
    int64_t Value;
    const char *Name;
};
constexpr ZNamedColour kColours[] = {
    {0x000000, "Schwarz"}, {0x000080, "Kastanienbraun"}, {0x008000, "Grün"},  {0x008080, "Oliv"},
    {0x800000, "Marineblau"}, {0x800080, "Purpur"},      {0x808000, "Blaugrün"}, {0x808080, "Grau"},
    {0xC0C0C0, "Silber"}, {0x0000FF, "Rot"},             {0x00FF00, "Hellgrün"}, {0x00FFFF, "Gelb"},
    {0xFF0000, "Blau"},   {0xFF00FF, "Fuchsia"},         {0xFFFF00, "Aqua"},     {0xFFFFFF, "Weiß"},
};

QColor ToQColor(int64_t value)
{
    // Red sits in the lowest byte of a stored colour, the reverse of the usual RGB notation.
    // 0x000080 gives red 128, green 0 and blue 0, while 0x800000 gives blue 128. Bits above the
    // third byte are dropped.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// What a colour column holds for "no colour" (a label without background, for one).
constexpr int64_t kNoColour = 0x1FFFFFFF;
constexpr int kNoColourText = 8806;

// A label's name must not end in "_": the translation leaves such components alone.
QString LabelNameOf(const QString &controlName)
{
    // "Edit_Info_" becomes "Label_Edit_Info": the prefix goes before the full control name, then
    // trailing underscores are cut. BuildDescribed and DescribedComponentNames both take the name
    // from here, so the two cannot drift apart.
    QString name = QStringLiteral("Label_") + controlName;
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    return name;
}

// Joins the lines with the separator that toPlainText() of the memo control uses, so that
// SaveDescribed can compare the control's text with the field's directly.
QString MemoText(ZField &field)
{
    return field.AsStrings().join(QLatin1Char('\n'));
}

} // namespace

void AddColourChoices(QComboBox *box)
{
    for (const ZNamedColour &colour : kColours) {
        QPixmap swatch(16, 16);
        swatch.fill(ToQColor(colour.Value));
        // The number is stored as qlonglong, and SelectColourNumber searches with the same type.
        // Keep the two alike, as the search compares the variants.
        box->addItem(swatch, QString::fromUtf8(colour.Name), QVariant::fromValue<qlonglong>(colour.Value));
    }
}

void FillObjectKindCombo(QComboBox *box, bool (*offered)(const TGlobalObjectData &))
{
    box->clear();
    // Several table entries may carry the same code; the findData test lets the first accepted one
    // in and skips the rest. The filter runs before that test, so a refused entry does not block a
    // later one with its code.
    for (const TGlobalObjectData &entry : GlobalObjectTable)
        if (offered(entry) && box->findData(entry.Code) < 0)
            box->addItem(GetLangText(entry.TypeText), entry.Code);
    box->model()->sort(0);
    // Set after the sort, since sorting moves the items and a current item would move with them.
    // An empty box gets -1, which ChosenObjectKind answers with an empty string.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

QString ChosenObjectKind(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

// A number that is missing is appended as an item, so a second call with it finds that item
// instead of adding another. 0x123456 is listed as "#123456", in the stored byte order, and its
// swatch has red 0x56, green 0x34 and blue 0x12.
void SelectColourNumber(QComboBox *box, int64_t value)
{
    int index = box->findData(QVariant::fromValue<qlonglong>(value));
    if (index < 0) {
        // A colour of the user's own outside the list stays what it is; "no colour" says so
        // instead of showing its number.
        const bool none = value == kNoColour;
        box->addItem(none ? GetLangText(kNoColourText)
                          : QStringLiteral("#%1").arg(value, 6, 16, QLatin1Char('0')).toUpper(),
                     QVariant::fromValue<qlonglong>(value));
        index = box->count() - 1;
        QPixmap swatch(16, 16);
        swatch.fill(none ? QColor(Qt::transparent) : ToQColor(value));
        box->setItemIcon(index, swatch);
    }
    box->setCurrentIndex(index);
}

void SetPropertyDialogHost(ZPropertyDialogHost *host)
{
    InstalledHost() = host;
}

ZPropertyDialogHost *PropertyDialogHost()
{
    return InstalledHost();
}

bool ZPropertyDialogHost::AskSQLParameters(QStringList &lines, const QString &captionSuffix)
{
    (void)captionSuffix;
    // A placeholder is two @ signs with any text between them, even none. "where name = @Name@" is
    // refused, and a single @ passes. As the lines are joined first and the pattern also matches
    // line breaks, a pair spread over two lines counts too.
    static const QRegularExpression placeholder(QStringLiteral("@[^@]*@"));
    return !lines.join(QLatin1Char('\n')).contains(placeholder);
}

bool AskQueryParameters(QStringList &lines, const QString &captionSuffix)
{
    if (ZPropertyDialogHost *host = PropertyDialogHost())
        return host->AskSQLParameters(lines, captionSuffix);
    // No main window: nobody to ask, so the host's own rule decides.
    class ZNoHost : public ZPropertyDialogHost
    {
    public:
        void ClearPictures() override {}
        void AddVolumeMark(ZVolume &) override {}
    };
    // The base class is abstract, so the rule in its default method can be reached only through an
    // object of a derived class; the two empty overrides exist for that.
    return ZNoHost().AskSQLParameters(lines, captionSuffix);
}

QString ZRecordItem::ItemKey() const
{
    return FRecord->Ukey();
}

QString ZRecordItem::ItemText() const
{
    return FRecord->FieldByID(FieldIdCaption)->AsString();
}

ZDataRecord *SelectedComboRecord(const TRecordComboBox *combo)
{
    // The cast gives nullptr both for no selection and for an item of another class, so callers
    // need one test for either case.
    const auto *item = dynamic_cast<const ZRecordItem *>(GetComboRecord(combo));
    return item ? item->Record() : nullptr;
}

// Lists the names without building a form, so it has to follow the order and naming of
// BuildDescribed. A memo "Memo_Text_A" yields "Sheet_Text_A" and then its own name, as section()
// keeps everything after the first underscore. A check box carries its text itself and therefore
// has no label entry.
QStringList DescribedComponentNames(const ZDialogDesc &desc)
{
    QStringList names;
    for (const ZControlDesc &control : desc.Controls) {
        if (control.Kind == ZControlKind::Memo)
            names.append(QStringLiteral("Sheet_") + QString::fromLatin1(control.Name).section(QLatin1Char('_'), 1));
        else if (control.Kind != ZControlKind::Check)
            names.append(LabelNameOf(QString::fromLatin1(control.Name)));
        names.append(QString::fromLatin1(control.Name));
        if (control.AddButton)
            names.append(QString::fromLatin1(control.AddButton));
    }
    return names;
}

// ---- building ----

TDlgEigenschaften::TDlgEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaftenBase(QString::fromLatin1(desc.FormName), parent), FDesc(desc)
{
    // The base comes first: BuildDescribed puts its rows into the general grid and its tabs before
    // the user-data tab, both made here. FDesc is a reference, so the description must live longer
    // than the dialog.
    BuildBase();
    BuildDescribed();
}

TDlgEigenschaften::~TDlgEigenschaften() = default;

void TDlgEigenschaften::BuildBase()
{
    setWindowTitle(QString::fromUtf8(FDesc.DesignCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // The dialog takes the size its contents ask for and cannot be dragged to another. It grows or
    // shrinks by itself when controls are added later.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto newAction = [this](const char *name, const QString &text, const QString &hint, QList<QKeySequence> keys) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // Shortcuts work only for an action that belongs to a widget of the window; adding it to
        // the dialog makes the keys work independently of the toolbar buttons.
        addAction(action);
        return action;
    };
    Action_Okay = newAction("Action_Okay", QStringLiteral("OK"), QStringLiteral("Änderungen übernehmen"),
                            {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Action_Apply = newAction("Action_Apply", QStringLiteral("Übernehmen"), QStringLiteral("Änderungen übernehmen"),
                             {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    Action_Cancel = newAction("Action_Cancel", QStringLiteral("Abbrechen"), QStringLiteral("Bearbeitung abbrechen"),
                              {QKeySequence(Qt::Key_Escape)});
    connect(Action_Okay, &QAction::triggered, this, [this] { Action_OkayExecute(); });
    connect(Action_Apply, &QAction::triggered, this, [this] { Action_ApplyExecute(); });
    connect(Action_Cancel, &QAction::triggered, this, &TDlgEigenschaften::Action_CancelExecute);

    dxBarManager = new QToolBar(this);
    dxBarManager->setObjectName(QStringLiteral("dxBarManager"));
    dxBarManager->setMovable(false);
    dxBarManager->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto newButton = [this](const char *name, QAction *action) {
        auto *button = new QToolButton(dxBarManager);
        button->setObjectName(QString::fromLatin1(name));
        // The button takes text, tooltip and enabled state from its action, so SetViewOnly can
        // switch off the actions and the buttons follow.
        button->setDefaultAction(action);
        dxBarManager->addWidget(button);
        return button;
    };
    Button_Okay = newButton("Button_Okay", Action_Okay);
    Button_Apply = newButton("Button_Apply", Action_Apply);
    dxBarManager->addSeparator();
    Button_Cancel = newButton("Button_Cancel", Action_Cancel);
    layout->addWidget(dxBarManager);

    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    MainPageControl->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(MainPageControl);

    // Created without a parent, because addTab puts the page under the tab widget, which then owns
    // it.
    Sheet_Allgemein = new QWidget();
    Sheet_Allgemein->setObjectName(QStringLiteral("Sheet_Allgemein"));
    MainPageControl->addTab(Sheet_Allgemein, QStringLiteral("Allgemein"));
    FGeneralGrid = new QGridLayout(Sheet_Allgemein);
    FGeneralGrid->setColumnMinimumWidth(1, 260);
    Label_Bezeichnung = new QLabel(FDesc.NameLabelText ? QString::fromUtf8(FDesc.NameLabelText)
                                                       : QStringLiteral("Bezeichnung"),
                                   Sheet_Allgemein);
    Label_Bezeichnung->setObjectName(QStringLiteral("Label_Bezeichnung"));
    Edit_Bezeichnung = new QLineEdit(Sheet_Allgemein);
    Edit_Bezeichnung->setObjectName(QStringLiteral("Edit_Bezeichnung"));
    Edit_Bezeichnung->setMaxLength(50);
    AddGeneralRow(Label_Bezeichnung, Edit_Bezeichnung);

    Sheet_Benutzerdaten = new QWidget();
    Sheet_Benutzerdaten->setObjectName(QStringLiteral("Sheet_Benutzerdaten"));
    auto *userLayout = new QVBoxLayout(Sheet_Benutzerdaten);
    ScrollBox_Benutzerdaten = new QScrollArea(Sheet_Benutzerdaten);
    ScrollBox_Benutzerdaten->setObjectName(QStringLiteral("ScrollBox_Benutzerdaten"));
    ScrollBox_Benutzerdaten->setMinimumHeight(150);
    userLayout->addWidget(ScrollBox_Benutzerdaten);
    MainPageControl->addTab(Sheet_Benutzerdaten, QStringLiteral("Benutzerdaten"));
}

void TDlgEigenschaften::AddGeneralRow(QLabel *label, QWidget *field, QWidget *button)
{
    // The grid has the label in column 0, the field in column 1 and the button in column 2.
    // Without a label the field starts at column 0 and spans two columns, so a check box lines up
    // with the left edge and still leaves the button column free.
    const int row = FGeneralRows++;
    if (label) {
        FGeneralGrid->addWidget(label, row, 0);
        label->setBuddy(field);
    }
    FGeneralGrid->addWidget(field, row, label ? 1 : 0, 1, label ? 1 : 2);
    if (button)
        FGeneralGrid->addWidget(button, row, 2);
    // The row below the last one takes the spare height and keeps the controls at the top. Adding
    // row 1 moves the stretch to row 2, and the next line takes back what row 0's call had given
    // to row 1.
    FGeneralGrid->setRowStretch(row + 1, 1);
    FGeneralGrid->setRowStretch(row, 0);
}

QWidget *TDlgEigenschaften::AddSheet(const QString &name, const QString &text)
{
    auto *sheet = new QWidget();
    sheet->setObjectName(name);
    // Inserting at the user-data tab's index pushes that tab one place to the right, so sheets
    // appear in the order they are added and the user data stays behind them.
    MainPageControl->insertTab(MainPageControl->indexOf(Sheet_Benutzerdaten), sheet, text);
    return sheet;
}

// Makes one widget per description and records the pair in FBound, which loading, saving and
// Control() go through. The kind chosen here fixes the widget class, and LoadDescribed and
// SaveDescribed cast by it without a check, so a changed class must be changed in all three
// places.
void TDlgEigenschaften::BuildDescribed()
{
    for (const ZControlDesc &control : FDesc.Controls) {
        const QString name = QString::fromLatin1(control.Name);
        const QString text = QString::fromUtf8(control.LabelText);
        QWidget *widget = nullptr;
        QToolButton *button = nullptr;
        // The component list runs in creation order: label, control, add button.
        QLabel *label = nullptr;
        if (control.Kind != ZControlKind::Check && control.Kind != ZControlKind::Memo) {
            label = new QLabel(text, Sheet_Allgemein);
            label->setObjectName(LabelNameOf(name));
        }
        switch (control.Kind) {
        case ZControlKind::Edit: {
            auto *edit = new QLineEdit(Sheet_Allgemein);
            if (control.MaxLength > 0)
                edit->setMaxLength(control.MaxLength);
            if (control.LowerCase)
                connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &typed) {
                    // setText moves the caret to the end, which would disturb typing in the middle
                    // of a word, so the position is put back afterwards. It does not emit
                    // textEdited, so the handler does not call itself.
                    const int caret = edit->cursorPosition();
                    edit->setText(typed.toLower());
                    edit->setCursorPosition(caret);
                });
            widget = edit;
            break;
        }
        case ZControlKind::Check: widget = new QCheckBox(text, Sheet_Allgemein); break;
        case ZControlKind::Number: {
            auto *spin = new QSpinBox(Sheet_Allgemein);
            // The spin box clamps what it is given. With Max 100 a stored 150 would show as 100
            // and be written as 100 by the next save, so the range has to cover the stored values.
            spin->setRange(control.Min, control.Max);
            widget = spin;
            break;
        }
        case ZControlKind::RecordCombo: {
            auto *combo = new TRecordComboBox(Sheet_Allgemein);
            combo->setEditable(false);
            combo->setMinimumContentsLength(20);
            widget = combo;
            if (control.AddButton) {
                button = new QToolButton(Sheet_Allgemein);
                button->setObjectName(QString::fromLatin1(control.AddButton));
                button->setText(QStringLiteral("..."));
                button->setProperty("tag", control.AddTag);
            }
            break;
        }
        case ZControlKind::Memo: {
            QWidget *sheet = AddSheet(QStringLiteral("Sheet_") + name.section(QLatin1Char('_'), 1), text);
            auto *memo = new QPlainTextEdit(sheet);
            // Tab moves on to the next control as in the other fields, instead of entering a tab
            // character in the text.
            memo->setTabChangesFocus(true);
            (new QVBoxLayout(sheet))->addWidget(memo);
            memo->setObjectName(name);
            FBound.push_back({&control, memo});
            // A memo fills its own sheet, so it skips the shared end of the loop that would add a
            // row on the general tab. That is why its name and its FBound entry are set just
            // above.
            continue;
        }
        case ZControlKind::Colour: {
            auto *box = new QComboBox(Sheet_Allgemein);
            AddColourChoices(box);
            widget = box;
            break;
        }
        }
        widget->setObjectName(name);
        AddGeneralRow(label, widget, button);
        // The entry points into the description's Controls vector. Changing that vector while a
        // dialog is open would leave these pointers dangling.
        FBound.push_back({&control, widget});
    }
}

QWidget *TDlgEigenschaften::Control(const QString &name) const
{
    // Searches the described controls alone; base components such as Edit_Bezeichnung and widgets
    // a member adds itself are not in FBound and give nullptr.
    for (const ZBoundControl &bound : FBound)
        if (QLatin1String(bound.Desc->Name) == name)
            return bound.Widget;
    return nullptr;
}

void TDlgEigenschaften::SetNumber(const QString &name, int value)
{
    // The typed lookup gives nullptr for an unknown name and also for a control of another class;
    // both leave the form as it is. Number() answers 0 in the same cases.
    if (auto *spin = Control<QSpinBox>(name))
        spin->setValue(value);
}

void TDlgEigenschaften::SetColour(const QString &name, int64_t value)
{
    if (auto *box = Control<QComboBox>(name))
        SelectColourNumber(box, value);
}

int TDlgEigenschaften::Number(const QString &name) const
{
    auto *spin = Control<QSpinBox>(name);
    return spin ? spin->value() : 0;
}

void TDlgEigenschaften::SetEditedRecord(std::unique_ptr<ZEntry> record)
{
    FEditedRecord = std::move(record);
    // Worked out once when the record arrives and used later by PrepareForRecord, so the record
    // has to be set before that call. Without a record there are no user fields.
    FUserFieldsAllowed = FEditedRecord && FEditedRecord->UserColumns();
}

bool TDlgEigenschaften::IsNewRecord() const
{
    // The null key is the only mark of a new record. Save sets it before the insert and clears it
    // again on failure, so the answer changes during a save.
    return !FEditedRecord || FEditedRecord->FieldByID(FieldIdUkey)->IsNull();
}

bool TDlgEigenschaften::UserFieldsShown() const
{
    // Asks the tab itself instead of the flag, so a tab that is hidden is also left out when Save
    // writes the user fields.
    return MainPageControl->isTabVisible(MainPageControl->indexOf(Sheet_Benutzerdaten));
}

void TDlgEigenschaften::SetViewOnly()
{
    Action_Okay->setEnabled(false);
    Action_Apply->setEnabled(false);
    // The look of the picture dialogs: what may not be changed does not look changeable. The
    // pages stay to be leafed through; what a member builds on them later is disabled with them.
    for (int i = 0; i < MainPageControl->count(); ++i)
        MainPageControl->widget(i)->setEnabled(false);
    // Named separately from the loop because the sheet may be outside the tab widget at that
    // moment. Disabling the page also covers child controls that are created on it afterwards.
    Sheet_Benutzerdaten->setEnabled(false);
}

// Runs after SetEditedRecord, since LoadFromRecord reads the record without a null test. The
// described fields are loaded first and the user-data controls are built after them, so a member's
// load cannot count on those controls.
void TDlgEigenschaften::PrepareForRecord()
{
    const int userTab = MainPageControl->indexOf(Sheet_Benutzerdaten);
    MainPageControl->setTabVisible(userTab, FUserFieldsAllowed);
    // The name is the active control unless the member's load chooses another.
    Edit_Bezeichnung->setFocus();
    LoadFromRecord();
    if (FUserFieldsAllowed) {
        MainPageControl->removeTab(userTab);
        // Adding the tab again puts it last but discards its translated title, so the title is
        // fetched anew. If the language texts have none, the design text set below takes its
        // place.
        MainPageControl->addTab(Sheet_Benutzerdaten, GetFormText(objectName(), QStringLiteral("Sheet_Benutzerdaten")));
        if (MainPageControl->tabText(MainPageControl->count() - 1).isEmpty())
            MainPageControl->setTabText(MainPageControl->count() - 1, QStringLiteral("Benutzerdaten"));
        // The controls are created from the record's type code first, as loading the values needs
        // them on the sheet. The lambda passes range errors of these edits to MinMaxError.
        BuildUserFieldControls(FEditedRecord->GetTypeCode(), this, Sheet_Benutzerdaten,
                               [this](TBDBEdit *sender, const QString &min, const QString &max) {
                                   MinMaxError(sender, min, max);
                               },
                               ScrollBox_Benutzerdaten);
        LoadUserFieldValues(FEditedRecord.get(), Sheet_Benutzerdaten);
    }
    MainPageControl->setCurrentIndex(0);
}

// ---- load and save ----

void TDlgEigenschaften::LoadFromRecord()
{
    Edit_Bezeichnung->setText(FEditedRecord->FieldByID(FieldIdCaption)->AsString());
    // Overrides that call this version get the name and the described controls filled; what they
    // add on top can then start from loaded values.
    LoadDescribed();
}

bool TDlgEigenschaften::ValidateInput()
{
    return CheckRequiredEdit(Edit_Bezeichnung);
}

void TDlgEigenschaften::SaveToRecord()
{
    const QString name = Edit_Bezeichnung->text();
    // By default " Archive " is stored as "Archive"; a description with CaptionUntrimmed keeps the
    // blanks.
    FEditedRecord->FieldByID(FieldIdCaption)->SetAsString(FDesc.CaptionUntrimmed ? name : name.trimmed());
    SaveDescribed();
}

// Copies each described field into its control by kind. It runs at opening, after Apply and after
// a regained edit, so it must cope with controls that already hold values.
void TDlgEigenschaften::LoadDescribed()
{
    for (const ZBoundControl &bound : FBound) {
        ZField *field = FEditedRecord->FieldByID(bound.Desc->FieldId);
        if (!field)
            ShowInternalError("5D0F4E35C3A34F3D8C1A2F16B8E4D901");
        switch (bound.Desc->Kind) {
        case ZControlKind::Edit: static_cast<QLineEdit *>(bound.Widget)->setText(field->AsString()); break;
        case ZControlKind::Check: static_cast<QCheckBox *>(bound.Widget)->setChecked(field->AsBoolean()); break;
        case ZControlKind::Number: static_cast<QSpinBox *>(bound.Widget)->setValue(field->AsInteger()); break;
        case ZControlKind::RecordCombo: {
            auto *combo = static_cast<TRecordComboBox *>(bound.Widget);
            // Clears the earlier choice first, so that a key the combo does not list cannot leave
            // the previous selection standing as if it belonged to this record.
            combo->setCurrentIndex(-1);
            SelectComboKey(combo, field->AsString());
            // No location: the place combo empties and goes off, as when the user clears it.
            if (combo->currentIndex() < 0 && combo->property("OrvenaLocationCombo").toBool())
                LagerOrtComboChange();
            break;
        }
        case ZControlKind::Memo: static_cast<QPlainTextEdit *>(bound.Widget)->setPlainText(MemoText(*field)); break;
        case ZControlKind::Colour: SelectColourNumber(static_cast<QComboBox *>(bound.Widget), field->AsInt64()); break;
        }
    }
}

// The way back from the controls to the fields. It runs before every write and also in
// RegainLostEdit, so it changes just the record in memory and leaves the database to Save.
void TDlgEigenschaften::SaveDescribed()
{
    for (const ZBoundControl &bound : FBound) {
        ZField *field = FEditedRecord->FieldByID(bound.Desc->FieldId);
        switch (bound.Desc->Kind) {
        case ZControlKind::Edit: {
            QString text = static_cast<QLineEdit *>(bound.Widget)->text();
            // Repeated here because the typing handler reacts to user input alone; text that was
            // loaded or set by code may still hold capitals.
            if (bound.Desc->LowerCase)
                text = text.toLower();
            field->SetAsString(bound.Desc->Untrimmed ? text : text.trimmed());
            break;
        }
        case ZControlKind::Check: field->SetAsBoolean(static_cast<QCheckBox *>(bound.Widget)->isChecked()); break;
        case ZControlKind::Number: field->SetAsInteger(static_cast<QSpinBox *>(bound.Widget)->value()); break;
        case ZControlKind::RecordCombo: {
            QString key;
            GetComboKey(static_cast<TRecordComboBox *>(bound.Widget), key);
            field->SetAsString(key);
            break;
        }
        case ZControlKind::Memo: {
            QString text = static_cast<QPlainTextEdit *>(bound.Widget)->toPlainText();
            // The memo control has no length limit of its own, so the limit takes effect here.
            // With MaxLength 200 a text of 250 characters keeps its first 200. Cutting comes
            // before the comparison, so a stored text of exactly that cut form counts as
            // unchanged.
            if (bound.Desc->MaxLength > 0)
                text.truncate(bound.Desc->MaxLength);
            // An empty memo is no lines, not one empty line: else every save of an untouched
            // record would count as a change.
            if (text != MemoText(*field))
                field->SetAsStrings(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
            break;
        }
        case ZControlKind::Colour: {
            // A member may show a default for an unset colour: left as shown, it stays unset.
            const QVariant unset = bound.Widget->property("UnsetShows");
            // If "UnsetShows" holds 0xFFFFFF and white is still selected, the field is not
            // touched. Any other choice is written, and without the property the selected number
            // is written each time.
            const qlonglong chosen = static_cast<QComboBox *>(bound.Widget)->currentData().toLongLong();
            if (!unset.isValid() || unset.toLongLong() != chosen)
                field->SetAsInt64(chosen);
            break;
        }
        }
    }
}

// ---- OK, Apply, Cancel ----

bool TDlgEigenschaften::FocusLeavesCurrentControl()
{
    return MoveFocusFromEdit(this, MainPageControl);
}

bool TDlgEigenschaften::Action_OkayExecute()
{
    // The focus moves before the save so that an edit still being typed in can check its text. If
    // it refuses to let go, nothing is validated or written and the dialog stays open.
    if (!Action_Okay->isEnabled() || !FocusLeavesCurrentControl())
        return false;
    if (!Save(true))
        return false;
    done(QDialog::Accepted);
    return true;
}

bool TDlgEigenschaften::Action_ApplyExecute()
{
    if (!Action_Apply->isEnabled() || !Save(false))
        return false;
    // Shows what the record now holds, for example a name without the blanks that saving trimmed.
    // Applied is set after a successful save only, and from then on Cancel reports Accepted.
    LoadFromRecord();
    Applied = true;
    return true;
}

void TDlgEigenschaften::Action_CancelExecute()
{
    // The result tells the caller whether something was written, not which button was pressed:
    // Cancel after a successful Apply returns Accepted.
    done(Applied ? QDialog::Accepted : QDialog::Rejected);
}

void TDlgEigenschaften::reject()
{
    // Whatever closes the dialog after Apply, what Apply wrote stays confirmed to the caller.
    Action_CancelExecute();
}

// Goes through Cancel so that closing the window sets the same result as the button, then accepts
// the event so that the window does close.
void TDlgEigenschaften::closeEvent(QCloseEvent *event)
{
    Action_CancelExecute();
    event->accept();
}

// Validates, regains a lost edit if needed, writes inside a transaction, and updates the display
// after the commit. False means nothing was stored and the dialog has to stay open. True means the
// row is committed, even if the display update failed.
bool TDlgEigenschaften::Save(bool closing)
{
    if (!ValidateInput())
        return false;
    if (FEditLost && !RegainLostEdit())
        return false;
    ZEntry &record = *FEditedRecord;
    // Kept in a variable because the record gets its key a few lines below, after which
    // IsNewRecord would answer false. The steps after the commit still need to know that this was
    // an insert.
    const bool isNew = IsNewRecord();
    const bool userData = record.GetTypeCode() == QLatin1String("8888");
    bool written = false;
    {
        ZWaitCursor cursor;
        DataBase->BeginTransaction();
        try {
            if (isNew)
                record.FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
            if (closing)
                record.SetModified(false);
            SaveToRecord();
            // Skipped while the tab is hidden, as the user-field controls are built only for
            // records that allow them.
            if (UserFieldsShown())
                SaveUserFieldValues(record, Sheet_Benutzerdaten);
            if (isNew) {
                record.InsertRecord();
                written = true;
            } else if (record.Modified() || FWriteAgain) {
                // An earlier failed save has already moved the form's values into the record, so
                // saving the same values again may not count as a change. Without this flag the
                // retry would skip the update and still report success.
                if (FWriteAgain)
                    record.SetSaveAnyway(true);
                record.UpdateRecord();
                written = true;
            }
            // Checked before the commit, inside the same transaction. An update of a row that was
            // deleted meanwhile changes no row and raises no error by itself; the count is then 0
            // instead of 1, and the exception leads to the rollback below.
            if (written && DataBase->CountWhere(record.Table()->RegistryIndex(), QStringLiteral("ukey = ?"),
                                                {record.Ukey()}) != 1)
                throw EDatabaseError(FormatLangText(kRowLostText, {record.GetDisplayText()}));
            DataBase->CommitTransaction();
        } catch (const std::exception &error) {
            // The wait cursor goes before a message can appear, since its own scope ends only
            // after the dialog has been answered.
            cursor.Restore();
            if (DataBase->InTransaction())
                DataBase->RollbackTransaction();
            // The key is the mark of a stored record: a failed insert leaves the record new.
            if (isNew)
                record.FieldByID(FieldIdUkey)->Clear();
            else
                FWriteAgain = true;
            // The server dropped the session of the transaction the dialog was opened in: the
            // lock is gone, and a new session takes it again before the record is written.
            const auto *lost = dynamic_cast<const EDatabaseError *>(&error);
            // A transaction that is still open after the rollback is the outer one the edit runs
            // in. Without it no lock was held, so the error is reported like any other failure.
            if (lost && lost->Kind() == ZDbErrorKind::ConnectionLost && DataBase->InTransaction()) {
                FEditLost = true;
                cursor.Restore();
                // On success the whole save starts again in a new transaction, including
                // validation. A new record has had its key cleared above, so it gets another one.
                if (RegainLostEdit())
                    return Save(closing);
                return false;
            }
            constexpr int kNotSavedText = 9264;
            ShowLangLibraryError(kNotSavedText, ErrorDetail(error));
            return false;
        }
    }
    // Reached after the commit, or when nothing needed writing, so no failed write is left to
    // repeat.
    FWriteAgain = false;
    try {
        // A new record clears the pictures only when it is of type "8888"; a changed one does so
        // unless it reports NoBrowserRefresh. With nothing written the list stays as it is.
        if (written && (isNew ? userData : !record.NoBrowserRefresh()))
            if (ZPropertyDialogHost *host = PropertyDialogHost())
                host->ClearPictures();
        // A volume mark is set for a new volume saved by OK. After Apply the record has its key
        // and is no longer new, so a later OK does not come here for it.
        if (auto *volume = dynamic_cast<ZVolume *>(&record); closing && isNew && volume)
            if (ZPropertyDialogHost *host = PropertyDialogHost())
                host->AddVolumeMark(*volume);
        // DDL after the commit: a server commits the open transaction with it.
        if (userData)
            DataBase->AddUserColumn(record);
        if (isNew)
            record.RefreshExplorerNodes();
        else if (written)
            record.UpdateExplorerNodes();
    } catch (const std::exception &error) {
        constexpr int kSavedNotShownText = 9265;
        // The row is already committed, so an error in these steps is shown but does not turn the
        // result into false. Otherwise the user would save again what is already stored.
        ShowLangLibraryError(kSavedNotShownText, ErrorDetail(error));
    }
    return true;
}

// Opens a new transaction, takes the lock again and compares the row with what the dialog had
// read. Save calls it right after the connection is lost, or at the start of the next attempt
// while FEditLost is set.
bool TDlgEigenschaften::RegainLostEdit()
{
    ZEntry &record = *FEditedRecord;
    try {
        if (!DataBase->RenewLostTransaction()) {
            ShowErrorMessage(GetLangText(kEditLostWithWritesText));
            return false;
        }
        FEditLost = false;
        // A new record has no row in the table yet, so there is nothing to lock or compare.
        if (IsNewRecord())
            return true;
        // The typed values go into the record before it is locked and shown again. LoadFromRecord
        // below refills the controls from the record and would otherwise wipe out what the user
        // had typed.
        SaveToRecord();
        // The row as this dialog read it, before the lock's re-read takes the newer values.
        std::unique_ptr<ZDataRecord> asRead = record.Table()->CreateRecord();
        asRead->CopyFieldTexts(record);
        if (!TryLockForEdit(record))
            return false;
        // Reads the row afresh under the lock, so it cannot change between this comparison and the
        // save that follows.
        const std::vector<std::unique_ptr<ZDataRecord>> current =
            DataBase->SelectByKey(record.Table()->RegistryIndex(), QStringLiteral("ukey"), record.Ukey());
        if (current.size() != 1) {
            ShowErrorMessage(FormatLangText(kRowLostText, {record.GetDisplayText()}));
            return false;
        }
        const ZDataRecord &row = *current.front();
        QStringList changes;
        for (const int i : asRead->RowChangesSince(row)) {
            const ZField *field = row.GetFields().GetField(i);
            // A stamp says only that someone saved, not what.
            if (field->Id() == FieldIdUpdated || field->Id() == FieldIdCreated || field->Id() == FieldIdCreator
                || field->Id() == FieldIdEditor)
                continue;
            changes.append(field->ColumnName() + QStringLiteral(": ") + field->AsDisplayText());
        }
        // If another session saved without altering a value, only the stamp columns differ. They
        // were skipped above, so the list is empty and the save goes on without asking.
        if (changes.isEmpty())
            return true;
        // The lock's re-read took the newer values into every field that was not typed over.
        LoadFromRecord();
        const QString editor = TextOf(row, FieldIdEditor).trimmed();
        ShowWarningMessage(FormatLangText(kChangedMeanwhileText,
                                          {editor.isEmpty() ? GetLangText(kAnotherUserText) : editor,
                                           record.GetDisplayText(), changes.join(QLatin1Char('\n'))}));
        // Nothing failed here, but the user should see the newer values before they are mixed with
        // the typed ones. The next OK or Apply writes the record, as FWriteAgain is still set from
        // the failed save.
        return false;
    } catch (const std::exception &error) {
        // Set again because the flag may already have been cleared above; the next save then
        // starts by regaining the edit once more.
        FEditLost = true;
        ShowErrorMessage(QString::fromUtf8(error.what()));
        return false;
    }
}

void TDlgEigenschaften::MinMaxError(TBDBEdit *sender, const QString &min, const QString &max)
{
    (void)sender;
    ShowLangErrorFmt(kRangeErrorText, {min, max});
}
