#include "OrvenaEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kRangeEditWidth = 75;
constexpr int kSignificantDigits = 10;
constexpr int kExposureDecimals = 1;

// The user's number format as the edits write and read it: no thousands separators, which
// neither the keystroke filter lets through nor the fixed-point texts contain.
QLocale numberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

QChar decimalSeparator()
{
    const QString point = numberLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSign(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

bool isNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Rounded to the significant digits first and then written with the fixed decimals, so digits
// beyond the precision come out as zeros; too large a number is written with an exponent.
QString formatFixed(double value, int decimals)
{
    const QLocale locale = numberLocale();
    if (!std::isfinite(value))
        return locale.toString(value);
    double rounded = QString::number(value, 'g', kSignificantDigits).toDouble();
    if (std::fabs(rounded) >= 1e10)
        return locale.toString(rounded, 'g', kSignificantDigits);
    // A value that rounds to nothing shows no minus sign.
    if (std::round(std::fabs(rounded) * std::pow(10.0, decimals)) == 0)
        rounded = 0.0;
    return locale.toString(rounded, 'f', decimals);
}

bool readNumber(const QString &text, double &value)
{
    if (text.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    const double number = numberLocale().toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

// The first character of a format that is not one of the letters.
QChar separatorOf(const QString &format, const QString &letters, QChar fallback)
{
    for (const QChar c : format)
        if (!letters.contains(c))
            return c;
    return fallback;
}

// One- or two-digit days, months, hours, minutes and seconds read alike, as typed.
QString lenient(QString format)
{
    for (const char *twice : {"dd", "MM", "HH", "mm", "ss"})
        format.replace(QLatin1String(twice), QString(QLatin1Char(twice[0])));
    return format;
}

QDate readDate(const QString &text)
{
    return QDate::fromString(text, lenient(TBDBDateEdit::DateFormat()));
}

QChar timeSeparator()
{
    return separatorOf(TBDBTimeEdit::TimeFormat(), QStringLiteral("Hms"), QLatin1Char(':'));
}

// With or without seconds, as the user may type a time.
QTime readTime(const QString &text)
{
    const QString format = lenient(TBDBTimeEdit::TimeFormat());
    QTime time = QTime::fromString(text, format);
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("H") + timeSeparator() + QStringLiteral("m"));
    return time;
}

bool isMidnight(const QTime &time)
{
    return !time.isValid() || time.msecsSinceStartOfDay() == 0;
}

} // namespace

// ---- TBDBEdit ----

TBDBEdit::TBDBEdit(QWidget *parent) : QLineEdit(parent) {}

bool TBDBEdit::IsValid(bool /*Notify*/)
{
    return true;
}

bool TBDBEdit::FilterKey(QChar & /*key*/)
{
    return true;
}

QString TBDBEdit::TextWithoutSelection() const
{
    QString t = text();
    if (hasSelectedText())
        t.remove(selectionStart(), selectedText().size());
    return t;
}

int TBDBEdit::InsertPosition() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TBDBEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (typed.size() != 1 || shortcut || typed.at(0).unicode() < 32 || !typed.at(0).isPrint()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = typed.at(0);
    if (!FilterKey(key)) {
        event->accept();
        return;
    }
    if (IsOverwriteMode() && !hasSelectedText() && cursorPosition() < text().size())
        setSelection(cursorPosition(), 1);
    QKeyEvent mapped(event->type(), event->key(), event->modifiers(), QString(key),
                     event->isAutoRepeat(), event->count());
    QLineEdit::keyPressEvent(&mapped);
    event->setAccepted(mapped.isAccepted());
}

void TBDBEdit::focusInEvent(QFocusEvent *event)
{
    FEntered = true;
    QLineEdit::focusInEvent(event);
}

void TBDBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A message box or a popup takes the focus only for a while; the control is not left.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    // Putting the focus back below sends a focus-out to the control that was about to get it,
    // before it ever had the focus: that one has nothing to check.
    const bool entered = FEntered;
    FEntered = false;
    if (!entered || !isVisible())
        return;
    if (IsValid(false)) {
        AcceptText();
        return;
    }
    // The focus goes back before the form hears of the error, so a message box it shows returns
    // the focus here and not to the control the user was heading for. While the form closes
    // this does nothing, which is as good.
    setFocus(Qt::OtherFocusReason);
    IsValid(true);
}

// ---- TBDBRangeEdit ----

TBDBRangeEdit::TBDBRangeEdit(QWidget *parent) : TBDBEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    resize(kRangeEditWidth, height());
}

QSize TBDBRangeEdit::sizeHint() const
{
    return QSize(kRangeEditWidth, TBDBEdit::sizeHint().height());
}

double TBDBRangeEdit::GetMin() const
{
    double value = FMin;
    if (OnGetMinValue)
        OnGetMinValue(const_cast<TBDBRangeEdit *>(this), value);
    return value;
}

double TBDBRangeEdit::GetMax() const
{
    double value = FMax;
    if (OnGetMaxValue)
        OnGetMaxValue(const_cast<TBDBRangeEdit *>(this), value);
    return value;
}

bool TBDBRangeEdit::InRange(double value) const
{
    const double min = GetMin();
    const double max = GetMax();
    if (min == 0 && max == 0)
        return true;
    return min <= value && value <= max;
}

bool TBDBRangeEdit::IsValid(bool Notify)
{
    const QString t = text().trimmed();
    if (t.isEmpty() && FNullable)
        return true;
    double value = 0;
    if (!ReadText(t, value)) {
        if (Notify)
            emit OnInputError(this, text());
        return false;
    }
    if (!InRange(value)) {
        if (Notify)
            emit OnMinMaxError(this, ShowValue(GetMin()), ShowValue(GetMax()));
        return false;
    }
    return true;
}

QVariant TBDBRangeEdit::GetValue()
{
    if (!IsValid(false))
        return FNullable && FValue == 0 ? QVariant() : QVariant(FValue);
    const QString t = text().trimmed();
    if (t.isEmpty() && FNullable) {
        FValue = 0;
        return QVariant();
    }
    double value = 0;
    ReadText(t, value);
    FValue = value;
    return FValue;
}

void TBDBRangeEdit::SetValue(const QVariant &value)
{
    const bool isNull = isNullValue(value);
    if (isNull && FNullable) {
        FValue = 0;
        setText(QString());
        return;
    }
    double number = isNull ? 0.0 : value.toDouble();
    const double min = GetMin();
    const double max = GetMax();
    // In a Nullable edit 0 stands for "empty" and is never clamped to the range: it shows as
    // an empty text. Keeping the previous value instead would show the last record's number
    // for a record that has none.
    if (min != 0 && max != 0 && !(FNullable && number == 0)) {
        if (number < min)
            number = min;
        else if (number > max)
            number = max;
    }
    FValue = number;
    ShowStoredValue();
}

void TBDBRangeEdit::ShowStoredValue()
{
    setText(FNullable && FValue == 0 ? QString() : ShowValue(FValue));
}

void TBDBRangeEdit::ReapplyValue()
{
    SetValue(GetValue());
}

void TBDBRangeEdit::SetMin(double value)
{
    if (value == FMin || value > FMax)
        return;
    FMin = value;
    ReapplyValue();
}

void TBDBRangeEdit::SetMax(double value)
{
    if (value == FMax || value < FMin)
        return;
    FMax = value;
    ReapplyValue();
}

void TBDBRangeEdit::SetRange(double min, double max)
{
    if (min > max)
        return;
    FMin = min;
    FMax = max;
    ReapplyValue();
}

void TBDBRangeEdit::AcceptText()
{
    const QString t = text().trimmed();
    if (t.isEmpty() && FNullable) {
        SetValue(QVariant());
        return;
    }
    double value = 0;
    ReadText(t, value);
    SetValue(value);
}

// ---- TBDBFloatEdit ----

TBDBFloatEdit::TBDBFloatEdit(QWidget *parent) : TBDBRangeEdit(parent)
{
    SetValue(0.0);
}

void TBDBFloatEdit::SetDecimals(int value)
{
    FDecimals = std::max(0, value);
    ShowStoredValue();
}

QString TBDBFloatEdit::FormatValue(double value) const
{
    return formatFixed(value, FDecimals);
}

int TBDBFloatEdit::GetAsInteger()
{
    const QVariant value = GetValue();
    if (isNullValue(value))
        return 0;
    const double number = std::trunc(value.toDouble());
    return static_cast<int>(std::clamp(number, double(INT_MIN), double(INT_MAX)));
}

bool TBDBFloatEdit::ReadText(const QString &text, double &value) const
{
    return readNumber(text, value);
}

bool TBDBFloatEdit::FilterKey(QChar &key)
{
    const QChar separator = decimalSeparator();
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = separator;
    const QString rest = TextWithoutSelection();
    const int pos = InsertPosition();
    const bool signed_ = !rest.isEmpty() && isSign(rest.at(0));
    if (key == separator)
        return FDecimals > 0 && pos > 0 && !rest.contains(separator);
    if (isSign(key))
        return pos == 0 && !signed_;
    if (isDigit(key)) {
        if (pos == 0 && signed_)
            return false;
        const int at = rest.indexOf(separator);
        return !(at >= 0 && pos > at && rest.size() - at - 1 >= FDecimals);
    }
    return false;
}

// ---- TBDBExposureTimeEdit ----

TBDBExposureTimeEdit::TBDBExposureTimeEdit(QWidget *parent) : TBDBRangeEdit(parent)
{
    SetValue(0.0);
}

QString TBDBExposureTimeEdit::FormatExposure(double value)
{
    if (value >= 0)
        return formatFixed(value, kExposureDecimals);
    return QStringLiteral("1/") + QString::number(std::llround(-value));
}

bool TBDBExposureTimeEdit::ReadText(const QString &text, double &value) const
{
    if (text.size() >= 2 && text.at(1) == QLatin1Char('/')) {
        // One N-th of a second: only "1/" with a whole N above 0 means that; "2/3" or "1/0"
        // would store a time nobody typed.
        if (text.at(0) != QLatin1Char('1'))
            return false;
        const QString n = text.mid(2);
        if (n.isEmpty() || !std::all_of(n.begin(), n.end(), isDigit))
            return false;
        bool ok = false;
        const qlonglong count = n.toLongLong(&ok);
        if (!ok || count <= 0)
            return false;
        value = -double(count);
        return true;
    }
    double seconds = 0;
    // Negative values are the N-th seconds: a pasted "-5" is no time of minus five seconds.
    if (!readNumber(text, seconds) || seconds < 0)
        return false;
    value = seconds;
    return true;
}

bool TBDBExposureTimeEdit::FilterKey(QChar &key)
{
    const QChar separator = decimalSeparator();
    const QChar slash = QLatin1Char('/');
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = separator;
    const QString rest = TextWithoutSelection();
    const int pos = InsertPosition();
    if (isDigit(key)) {
        const int at = rest.indexOf(separator);
        return !(at >= 0 && pos > at && rest.size() - at - 1 >= kExposureDecimals);
    }
    const bool holdsEither = rest.contains(slash) || rest.contains(separator);
    if (key == slash)
        return pos == 1 && rest.startsWith(QLatin1Char('1')) && !holdsEither;
    if (key == separator)
        return !holdsEither;
    return false;
}

// ---- TBDBStringEdit ----

TBDBStringEdit::TBDBStringEdit(QWidget *parent) : TBDBEdit(parent) {}

bool TBDBStringEdit::IsValid(bool Notify)
{
    if (FRequired && text().trimmed().isEmpty()) {
        if (Notify)
            emit OnInputError(this, text());
        return false;
    }
    return true;
}

QString TBDBStringEdit::Prepared(const QString &value) const
{
    QString t = value;
    if (FCharCase == ecUpperCase)
        t = t.toUpper();
    else if (FCharCase == ecLowerCase)
        t = t.toLower();
    if (FMaxLength > 0)
        t.truncate(FMaxLength);
    return t;
}

QString TBDBStringEdit::GetValue()
{
    if (!IsValid(false))
        return FValue;
    const QString value = Prepared(text().trimmed());
    if (value != text())
        setText(value);
    FValue = value;
    return FValue;
}

void TBDBStringEdit::SetValue(const QString &value)
{
    FValue = Prepared(value);
    setText(FValue);
}

void TBDBStringEdit::SetCharCase(TEditCharCase value)
{
    FCharCase = value;
    const QString shown = Prepared(text());
    if (shown != text())
        setText(shown);
}

void TBDBStringEdit::SetMaxLength(int value)
{
    FMaxLength = std::max(0, value);
    // 32767 is the line edit's own "no limit".
    setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TBDBStringEdit::SetPasswordChar(QChar value)
{
    FPasswordChar = value;
    setEchoMode(value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

bool TBDBStringEdit::FilterKey(QChar &key)
{
    if (FCharCase == ecUpperCase)
        key = key.toUpper();
    else if (FCharCase == ecLowerCase)
        key = key.toLower();
    return true;
}

// ---- TBDBDateEdit ----

TBDBDateEdit::TBDBDateEdit(QWidget *parent) : TBDBEdit(parent)
{
    setMaxLength(10);
}

QString TBDBDateEdit::DateFormat()
{
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    // Day, month and year in digits with one separator; formats with month names or the like
    // (the C locale's "d MMM yyyy") cannot be typed through the filter.
    static const QRegularExpression numeric(
        QStringLiteral("^(d{1,2}|M{1,2}|yyyy)([^dMy\\w])(d{1,2}|M{1,2}|yyyy)\\2(d{1,2}|M{1,2}|yyyy)$"));
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Two-digit years would read back in the wrong century.
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    if (!numeric.match(format).hasMatch())
        return QStringLiteral("dd.MM.yyyy");
    return format;
}

bool TBDBDateEdit::IsValid(bool Notify)
{
    const QString t = text().trimmed();
    if (t.isEmpty() || readDate(t).isValid())
        return true;
    if (Notify)
        emit OnInputError(this, text());
    return false;
}

QVariant TBDBDateEdit::GetValue()
{
    if (IsValid(false)) {
        const QString t = text().trimmed();
        FDate = t.isEmpty() ? QDate() : readDate(t);
    }
    if (FDate.isNull() && FNullable)
        return QVariant();
    return QVariant(FDate);
}

QDate TBDBDateEdit::GetDate()
{
    return GetValue().toDate();
}

void TBDBDateEdit::SetValue(const QVariant &value)
{
    if (isNullValue(value) && FNullable) {
        FDate = QDate();
        setText(QString());
        return;
    }
    const QDate date = value.toDate();
    FDate = date.isValid() ? date : QDate();
    setText(FDate.isValid() ? FDate.toString(DateFormat()) : QString());
}

void TBDBDateEdit::AcceptText()
{
    GetValue();
    setText(FDate.isValid() ? FDate.toString(DateFormat()) : QString());
}

bool TBDBDateEdit::FilterKey(QChar &key)
{
    const QChar separator = separatorOf(DateFormat(), QStringLiteral("dMy"), QLatin1Char('.'));
    if (key == QLatin1Char(',') || key == QLatin1Char('-') || key == QLatin1Char('.') || key == QLatin1Char('/'))
        key = separator;
    return isDigit(key) || key == separator;
}

// ---- TBDBTimeEdit ----

TBDBTimeEdit::TBDBTimeEdit(QWidget *parent) : TBDBEdit(parent)
{
    // As long as the longest time the format writes: a format with one-digit hours ("H:mm:ss")
    // is a character shorter than "12:30:00".
    const QString format = TimeFormat();
    setMaxLength(std::max<int>(format.size(), QTime(23, 59, 59).toString(format).size()));
}

QString TBDBTimeEdit::TimeFormat()
{
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    static const QRegularExpression amPm(QStringLiteral("\\s*\\b(AP|ap|A|a)\\b\\s*"));
    static const QRegularExpression numeric(QStringLiteral("^(H{1,2})([^Hms\\w])(m{1,2})\\2(s{1,2})$"));
    // Qt's long form carries the time zone, and an AM/PM marker cannot be typed through the
    // filter: the edit writes 24 hours.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(zone);
    format.remove(amPm);
    format = format.trimmed();
    format.replace(QLatin1Char('h'), QLatin1Char('H'));
    if (!numeric.match(format).hasMatch())
        return QStringLiteral("HH:mm:ss");
    return format;
}

bool TBDBTimeEdit::IsValid(bool Notify)
{
    const QString t = text().trimmed();
    if (t.isEmpty() || readTime(t).isValid())
        return true;
    if (Notify)
        emit OnInputError(this, text());
    return false;
}

QTime TBDBTimeEdit::GetValue()
{
    if (IsValid(false)) {
        const QString t = text().trimmed();
        FTime = t.isEmpty() ? QTime(0, 0) : readTime(t);
    }
    return FTime;
}

void TBDBTimeEdit::SetValue(const QTime &value)
{
    FTime = value.isValid() ? value : QTime(0, 0);
    setText(isMidnight(FTime) ? QString() : FTime.toString(TimeFormat()));
}

void TBDBTimeEdit::AcceptText()
{
    SetValue(GetValue());
}

bool TBDBTimeEdit::FilterKey(QChar &key)
{
    const QChar separator = timeSeparator();
    for (const char c : {',', '-', '.', '/', ':'})
        if (key == QLatin1Char(c))
            key = separator;
    if (!isDigit(key) && key != separator)
        return false;
    // In overwrite mode the typed character takes the place of the one at the caret (or the
    // first selected one); at the end of the text it replaces nothing and is appended.
    const QString t = text();
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    if (at >= t.size())
        return true;
    const bool replacesSeparator = t.at(at) == separator;
    return isDigit(key) ? !replacesSeparator : replacesSeparator;
}

bool MoveFocusFromEdit(QWidget *form, QWidget *target)
{
    auto *edit = qobject_cast<TBDBEdit *>(QApplication::focusWidget());
    if (edit && form->isAncestorOf(edit) && !edit->IsValid(true))
        return false;
    target->setFocus();
    return true;
}
