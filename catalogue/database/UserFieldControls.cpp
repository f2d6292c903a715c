// The controls of the user-defined columns: built from the column definitions of table userdata,
// laid out at the fixed positions of the property dialogs' user page.
#include "database/UserFieldControls.h"

#include "GloVar.h"
#include "OrvenaEdit.h"
#include "database/DataBase.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <vector>

using namespace columndata;

namespace {


// Columns of userdata.
constexpr uint32_t kNumber = 101;
constexpr uint32_t kKind = 103;
constexpr uint32_t kLength = 104;
constexpr uint32_t kDecimals = 105;
constexpr uint32_t kMinimum = 106;
constexpr uint32_t kMaximum = 107;
constexpr uint32_t kUnit = 108;

// The values stored in the kind column of userdata, so the numbers must not be changed.
// BuildUserFieldControls gives a row with any other kind no control.
enum ZUserFieldKind { ufText = 0, ufNumber = 1, ufYesNo = 2, ufLongText = 3 };

// The range, in both directions, of a number column whose definition leaves minimum and maximum at
// 0.
constexpr double kNumberLimit = 9999999.999;

// One row of userdata, copied out so that the columns can be sorted and used after the result set
// is gone.
struct ZUserColumn
{
    QString Caption;
    int Number = 0;
    int Kind = 0;
    int Length = 0;
    int Decimals = 0;
    double Minimum = 0;
    double Maximum = 0;
    QString Unit;
};


// A missing column reads as 0. For both bounds together that means "no range given", as
// BuildUserFieldControls takes it.
double FloatOf(const ZDataRecord &record, uint32_t id)
{
    const ZField *field = record.FieldByID(id);
    return field ? field->AsFloat() : 0;
}


// The column definitions of one object type, sorted by caption. Without a database the list is
// empty, which makes the caller hide the page.
std::vector<ZUserColumn> UserColumnsOf(const QString &typeCode)
{
    std::vector<ZUserColumn> columns;
    if (!DataBase)
        return columns;
    ZTable *table = DataBase->GetTable(tUserdata);
    const std::unique_ptr<ZResultSet> rows = table->SelectWhere(QStringLiteral("objekt = ?"), true, {typeCode});
    while (rows->Next()) {
        const ZDataRecord &row = *rows->Current();
        // The caption itself: the definition's display text carries its number in front.
        columns.push_back({TextOf(row, FieldIdCaption), IntegerOf(row, kNumber),
                           IntegerOf(row, kKind), IntegerOf(row, kLength), IntegerOf(row, kDecimals),
                           FloatOf(row, kMinimum), FloatOf(row, kMaximum), TextOf(row, kUnit)});
    }
    // Case is ignored, so "Ort" and "ort" compare as equal; the stable sort then leaves them in
    // the order in which the rows were read.
    std::stable_sort(columns.begin(), columns.end(), [](const ZUserColumn &a, const ZUserColumn &b) {
        return QString::compare(a.Caption, b.Caption, Qt::CaseInsensitive) < 0;
    });
    return columns;
}

QLabel *AddLabel(QWidget *parent, const QString &text, int left, int top, int width)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(left, top, width, 13);
    return label;
}

// A page of a tab widget is hidden by hiding its tab; the page itself otherwise.
void HideTabPage(QWidget *tabPage)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. If either cast fails, the index stays -1 and the page itself is hidden.
    auto *stack = qobject_cast<QStackedWidget *>(tabPage->parentWidget());
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    const int index = tabs ? tabs->indexOf(tabPage) : -1;
    if (index >= 0)
        tabs->setTabVisible(index, false);
    else
        tabPage->hide();
}

// The user-defined controls of the page with the column number their name carries after "UD";
// names whose rest is no number are none of them.
template <class Visit> void ForEachUserControl(QWidget *tabPage, Visit visit)
{
    // The search goes through all levels below the page, which it must: the controls sit in the
    // scroll box's content widget and are not direct children of the page.
    const QList<QWidget *> children = tabPage->findChildren<QWidget *>();
    for (QWidget *child : children) {
        const QString name = child->objectName();
        if (!name.startsWith(QLatin1String("UD")))
            continue;
        // "UD12" gives 12, while "UD" alone or "UDx" fails the conversion and is passed over.
        bool ok = false;
        const uint number = name.mid(2).toUInt(&ok, 10);
        if (ok)
            visit(child, static_cast<uint32_t>(number));
    }
}

} // namespace

// Places one row per column definition in the scroll box and names each control after its column
// number. That name is the only link LoadUserFieldValues and SaveUserFieldValues have to the
// field, so the scroll box must lie inside tabPage, where they search. Controls are added to
// whatever the content widget already holds.
void BuildUserFieldControls(const QString &typeCode, QWidget *form, QWidget *tabPage, ZRangeErrorHandler onRangeError,
                            QScrollArea *scrollBox)
{
    const std::vector<ZUserColumn> columns = UserColumnsOf(typeCode);
    if (columns.empty()) {
        HideTabPage(tabPage);
        return;
    }
    QWidget *content = scrollBox->widget();
    if (!content) {
        // Created without a parent because setWidget makes the scroll box its owner.
        content = new QWidget;
        scrollBox->setWidget(content);
    }
    // y is the top of the current row and grows by 25 each time; right collects the furthest right
    // edge, from which the content's width is worked out at the end.
    int y = 5;
    int right = 0;
    for (const ZUserColumn &column : columns) {
        const QString name = QStringLiteral("UD") + QString::number(column.Number);
        QWidget *control = nullptr;
        switch (column.Kind) {
        case ufText:
        case ufLongText: {
            // The label is 13 high and the edit 21, so an offset of 4 centres the one on the
            // other.
            AddLabel(content, column.Caption, 5, y + 4, 110);
            auto *edit = new TBDBStringEdit(content);
            edit->setGeometry(120, y, 200, 21);
            // Only short text takes its limit from the definition; long text is held to 200
            // characters whatever its length column says.
            edit->SetMaxLength(column.Kind == ufText ? column.Length : 200);
            edit->SetValue(QString());
            control = edit;
            break;
        }
        case ufNumber: {
            AddLabel(content, column.Caption, 5, y + 4, 110);
            auto *edit = new TBDBFloatEdit(content);
            edit->setGeometry(120, y, 75, 21);
            edit->SetDecimals(column.Decimals);
            // Both bounds at once: set one at a time, the maximum of a range below 0 would be
            // refused against the minimum 0 still in place.
            if (column.Minimum == 0 && column.Maximum == 0)
                edit->SetRange(-kNumberLimit, kNumberLimit);
            else
                edit->SetRange(column.Minimum, column.Maximum);
            // The form is the connection's context object, so Qt drops the connection when the
            // form is destroyed. Without a form the edit itself takes that part.
            if (onRangeError)
                QObject::connect(edit, &TBDBRangeEdit::OnMinMaxError, form ? static_cast<QObject *>(form) : edit,
                                 onRangeError);
            // QRect's right() is the last pixel inside, hence the 1 added. A unit label at 200
            // with width 500 ends at 699 and gives 700, so one unit makes the content at least 705
            // wide.
            if (!column.Unit.isEmpty())
                right = std::max(right, AddLabel(content, column.Unit, 200, y + 4, 500)->geometry().right() + 1);
            control = edit;
            break;
        }
        case ufYesNo: {
            auto *check = new QCheckBox(column.Caption, content);
            check->setGeometry(120, y, 200, 21);
            control = check;
            break;
        }
        default: break;
        }
        // A column of unknown kind has no control to name or measure, yet its row of 25 pixels
        // stays empty below.
        if (control) {
            control->setObjectName(name);
            right = std::max(right, control->geometry().right() + 1);
        }
        y += 25;
    }
    // The controls stand at fixed places; the widget must reach past the last of them, or the
    // scroll box would not scroll to it.
    const QSize needed(right + 5, y);
    // expandedTo takes the larger value in each direction, so content that is already bigger is
    // never made smaller.
    content->setMinimumSize(content->minimumSize().expandedTo(needed));
    content->resize(content->size().expandedTo(needed));
}

// Fills the controls from the record, or resets them when there is nothing stored to show.
void LoadUserFieldValues(const ZDataRecord *record, QWidget *tabPage)
{
    // A record without a key is new and gets blank controls, unless it is a copy: that has no key
    // of its own yet but already carries values to show.
    if (record && (!record->Ukey().isEmpty() || record->IsCopy())) {
        ForEachUserControl(tabPage, [record](QWidget *control, uint32_t id) {
            const ZField *field = record->FieldByID(id);
            // A control whose number matches no field of the record keeps what it shows.
            if (!field)
                return;
            if (auto *number = qobject_cast<TBDBFloatEdit *>(control))
                number->SetValue(field->AsFloat());
            else if (auto *text = qobject_cast<TBDBStringEdit *>(control))
                text->SetValue(field->AsString());
            else if (auto *check = qobject_cast<QCheckBox *>(control))
                check->setChecked(field->AsBoolean());
        });
        return;
    }
    // The reset covers each user control by its type, so nothing from a record shown earlier
    // remains in the dialog.
    ForEachUserControl(tabPage, [](QWidget *control, uint32_t) {
        if (auto *number = qobject_cast<TBDBFloatEdit *>(control))
            number->SetValue(0.0);
        else if (auto *text = qobject_cast<TBDBStringEdit *>(control))
            text->SetValue(QString());
        else if (auto *check = qobject_cast<QCheckBox *>(control))
            check->setChecked(false);
    });
}

// The way back from LoadUserFieldValues, with the same search by name and the same three control
// types. It sets the fields of the record in memory and writes nothing to the database; each
// control with a matching field is copied, changed or not.
void SaveUserFieldValues(ZDataRecord &record, QWidget *tabPage)
{
    ForEachUserControl(tabPage, [&record](QWidget *control, uint32_t id) {
        ZField *field = record.FieldByID(id);
        if (!field)
            return;
        if (auto *number = qobject_cast<TBDBFloatEdit *>(control))
            field->SetAsFloat(number->GetValue().toDouble());
        else if (auto *text = qobject_cast<TBDBStringEdit *>(control))
            field->SetAsString(text->GetValue());
        else if (auto *check = qobject_cast<QCheckBox *>(control))
            field->SetAsBoolean(check->isChecked());
    });
}
