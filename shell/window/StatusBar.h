#pragma once
// The main window's status bar with its five panels, left to right: the transaction light
// (red while a transaction is open), the statement light (yellow while a statement runs), the
// status text, the keyboard state and a last text panel the program does not write.
#include <QColor>
#include <QStatusBar>
#include <QString>
#include <QWidget>

class QLabel;

// A round lamp: its colour when on, an empty ring when off.
class ZStatusLight : public QWidget
{
    Q_OBJECT
public:
    ZStatusLight(const QColor &colour, QWidget *parent = nullptr);
    bool IsOn() const { return FOn; }
    void SetOn(bool on);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor FColour;
    bool FOn = false;
};

// "CAPS", "NUM", "SCRL" and "INS" or "OVR"; a key that is off is shown greyed. Qt tells no lock
// states: on X11 the modifiers of each key event carry caps and num lock, elsewhere and for
// scroll lock the panel follows the lock keys from an assumed off; the insert key toggles
// between insert and overwrite.
class ZKeyboardStatePanel : public QWidget
{
    Q_OBJECT
public:
    explicit ZKeyboardStatePanel(QWidget *parent = nullptr);
    ~ZKeyboardStatePanel() override;

    bool CapsLock() const { return FCaps; }
    bool NumLock() const { return FNum; }
    bool ScrollLock() const { return FScroll; }
    bool Overwrite() const { return FOverwrite; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Show();

    QLabel *FCapsLabel;
    QLabel *FNumLabel;
    QLabel *FScrollLabel;
    QLabel *FInsertLabel;
    bool FCaps = false;
    bool FNum = false;
    bool FScroll = false;
    bool FOverwrite = false;
};

class TOrvenaStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TOrvenaStatusBar(QWidget *parent = nullptr);

    // The panels are built unnamed: the window's translation must not empty their texts.
    ZStatusLight *TransactionLight;  // panel 0
    ZStatusLight *StatementLight;    // panel 1
    QLabel *StatusText;              // panel 2
    ZKeyboardStatePanel *KeyboardState; // panel 3
    QLabel *FreeText;                // panel 4

    // Paints at once, the one panel given or the whole bar: the database layer switches the
    // lights inside long statements, before the message loop could paint.
    void RepaintNow(QWidget *panel = nullptr);
};
