#pragma once
// The program's own single-line edits for typed values: numbers with a range and fixed
// decimals, exposure times, required texts, dates and times. Each one filters what is typed,
// checks its text when the focus leaves it and keeps the focus until the text is valid. Bad
// input is reported through the signals only; the form answers with a message of its own.
#include <QDate>
#include <QLineEdit>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>

class TBDBEdit;

// Asks the form for a range bound at the moment it is needed (the value comes in as the
// stored bound and may be changed).
using TRequestFloatEvent = std::function<void(TBDBEdit *Sender, double &Value)>;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TBDBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TBDBEdit(QWidget *parent = nullptr);

    // Checks the text; with Notify a failure is reported through OnInputError (or
    // OnMinMaxError of the range edits). The plain edit accepts every text.
    virtual bool IsValid(bool Notify);

signals:
    // The text does not read as the control's type.
    void OnInputError(TBDBEdit *Sender, const QString &Value);

protected:
    // The typed character, possibly replaced; false refuses it. Characters below 32 (and
    // other unprintable keys) never get here.
    virtual bool FilterKey(QChar &key);
    // Each typed character replaces the one at the caret.
    virtual bool IsOverwriteMode() const { return false; }
    // Called once the text has proved valid on leaving: stores the value and writes the text
    // in the control's format.
    virtual void AcceptText() {}

    // The text as it will be once the typed character replaces the selection, and the
    // position where the character lands.
    QString TextWithoutSelection() const;
    int InsertPosition() const;

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool FEntered = false;
};

// OK's first step in the forms: the focus leaves the form's focused edit for target, unless that
// edit's text is invalid (it is reported and keeps the focus; false then).
bool MoveFocusFromEdit(QWidget *form, QWidget *target);

// Shared by the number and the exposure-time edit: range, null handling and the stored value.
// Min and Max both 0 mean no range.
class TBDBRangeEdit : public TBDBEdit
{
    Q_OBJECT
public:
    explicit TBDBRangeEdit(QWidget *parent = nullptr);

    bool IsValid(bool Notify) override;

    // Null when the text is empty and Nullable, 0 when it is empty otherwise, else the number;
    // a text that is not valid gives the last valid value.
    QVariant GetValue();
    void SetValue(const QVariant &value);

    // The bound OnGetMinValue / OnGetMaxValue deliver when set, otherwise the stored one.
    double GetMin() const;
    double GetMax() const;
    // Refused when equal to the present Min or above Max; an accepted bound re-applies the
    // value, which may clamp it.
    void SetMin(double value);
    // Refused when equal to the present Max or below Min; then as SetMin.
    void SetMax(double value);
    // Both bounds at once, so a range on either side of 0 (-50 .. -10) can be set: one bound at
    // a time, the other one's 0 would refuse it. Refused when min lies above max.
    void SetRange(double min, double max);

    bool GetNullable() const { return FNullable; }
    void SetNullable(bool value) { FNullable = value; }

    // Width 75, as the range edits are made.
    QSize sizeHint() const override;

    TRequestFloatEvent OnGetMinValue;
    TRequestFloatEvent OnGetMaxValue;

signals:
    // The value lies outside the range; the bounds come as the control shows values.
    void OnMinMaxError(TBDBEdit *Sender, const QString &Min, const QString &Max);

protected:
    void AcceptText() override;

    // The text as a value of the control's kind; false when it is none. Empty reads as 0.
    virtual bool ReadText(const QString &text, double &value) const = 0;
    virtual QString ShowValue(double value) const = 0;
    void ShowStoredValue();

    double FValue = 0; // the last valid value

private:
    bool InRange(double value) const;
    void ReapplyValue();

    double FMin = 0;
    double FMax = 0;
    bool FNullable = false;
};

class TBDBFloatEdit : public TBDBRangeEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ GetValue WRITE SetValue)
public:
    explicit TBDBFloatEdit(QWidget *parent = nullptr);

    int GetDecimals() const { return FDecimals; }
    // Shows the value again with the new number of decimals.
    void SetDecimals(int value);

    // Fixed-point with Decimals digits after the separator and 10 significant digits, in the
    // user's number format.
    QString FormatValue(double value) const;
    // The value truncated toward zero; null counts as 0.
    int GetAsInteger();

protected:
    bool FilterKey(QChar &key) override;
    bool ReadText(const QString &text, double &value) const override;
    QString ShowValue(double value) const override { return FormatValue(value); }

private:
    int FDecimals = 2;
};

// A value >= 0 is a time in seconds; -N stands for one N-th of a second, written "1/N".
class TBDBExposureTimeEdit : public TBDBRangeEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ GetValue WRITE SetValue)
public:
    explicit TBDBExposureTimeEdit(QWidget *parent = nullptr);

    // Seconds with one decimal, or "1/" followed by N.
    static QString FormatExposure(double value);

protected:
    bool FilterKey(QChar &key) override;
    bool ReadText(const QString &text, double &value) const override;
    QString ShowValue(double value) const override { return FormatExposure(value); }
};

class TBDBStringEdit : public TBDBEdit
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ GetValue WRITE SetValue)
public:
    explicit TBDBStringEdit(QWidget *parent = nullptr);

    // Invalid only when Required and the text holds nothing but blanks.
    bool IsValid(bool Notify) override;

    // When valid: the text without leading and trailing blanks, cut to MaxLength, written back
    // to the control; else the last valid text.
    QString GetValue();
    // Shows the text cut to MaxLength.
    void SetValue(const QString &value);

    bool GetRequired() const { return FRequired; }
    void SetRequired(bool value) { FRequired = value; }
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    // 0 is no limit (the line edit's own maxLength knows no such value).
    int GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    // Any character other than the null one hides the input.
    QChar GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar value);

protected:
    bool FilterKey(QChar &key) override;
    void AcceptText() override { GetValue(); }

private:
    QString Prepared(const QString &text) const;

    QString FValue; // the last valid text
    bool FRequired = false;
    TEditCharCase FCharCase = ecNormal;
    int FMaxLength = 0;
    QChar FPasswordChar;
};

class TBDBDateEdit : public TBDBEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ GetValue WRITE SetValue)
public:
    explicit TBDBDateEdit(QWidget *parent = nullptr);

    // An empty text is valid; any other must read as a date in the short date format.
    bool IsValid(bool Notify) override;

    // Null when empty and Nullable; the date 0 (a null QDate) when empty otherwise.
    QVariant GetValue();
    // A null QDate when empty.
    QDate GetDate();
    // Null with Nullable clears the text; otherwise the date in the short date format, the
    // date 0 (null QDate) as an empty text.
    void SetValue(const QVariant &value);

    bool GetNullable() const { return FNullable; }
    void SetNullable(bool value) { FNullable = value; }

    // The user's short date format with a four-digit year and digits only.
    static QString DateFormat();

protected:
    bool FilterKey(QChar &key) override;
    bool IsOverwriteMode() const override { return true; }
    void AcceptText() override;

private:
    QDate FDate; // the last valid date; null for 0
    bool FNullable = false;
};

class TBDBTimeEdit : public TBDBEdit
{
    Q_OBJECT
    Q_PROPERTY(QTime Value READ GetValue WRITE SetValue)
public:
    explicit TBDBTimeEdit(QWidget *parent = nullptr);

    // An empty text is valid; any other must read as a time.
    bool IsValid(bool Notify) override;

    // Midnight (the time 0) when empty.
    QTime GetValue();
    // Shown in the long time format, empty for 0.
    void SetValue(const QTime &value);

    // The user's long time format without the time zone, 24 hours.
    static QString TimeFormat();

protected:
    bool FilterKey(QChar &key) override;
    bool IsOverwriteMode() const override { return true; }
    void AcceptText() override;

private:
    QTime FTime = QTime(0, 0); // the last valid time
};
