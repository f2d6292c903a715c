/*
 * Paints the two lamps, follows the lock and insert keys, and builds the bar that holds these
 * panels. The keyboard panel listens to the whole application's events, so it sees a key whichever
 * widget has the focus; a key press updates its flags, and Show then carries them to the labels. A
 * lamp's change only schedules a repaint, so code that blocks the message loop has to call
 * RepaintNow after it.
 */
#include "window/StatusBar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QWindow>

namespace {

// X11 modifier bits of a key event's native state.
constexpr quint32 kX11LockMask = 0x02;
constexpr quint32 kX11NumLockMask = 0x10;

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QLabel *KeyLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // The shared minimum width keeps the labels even and leaves room for "INS" to become "OVR"
    // without moving its neighbours.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 6);
    return label;
}

} // namespace

ZStatusLight::ZStatusLight(const QColor &colour, QWidget *parent)
    : QWidget(parent), FColour(colour)
{
    setFixedWidth(25);
}

void ZStatusLight::SetOn(bool on)
{
    // An unchanged state asks for no repaint, so callers may set the same value again at no cost.
    if (FOn == on)
        return;
    FOn = on;
    update();
}

QSize ZStatusLight::sizeHint() const
{
    return QSize(25, 16);
}

void ZStatusLight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves 3 pixels free on each side of the shorter edge: at the hinted 25 by 16 the lamp is 10
    // wide and starts at 7.5, 3. A widget of 6 pixels or less draws nothing.
    const int diameter = qMin(width(), height()) - 6;
    if (diameter <= 0)
        return;
    const QRectF lamp((width() - diameter) / 2.0, (height() - diameter) / 2.0, diameter, diameter);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(FOn ? QBrush(FColour) : Qt::NoBrush);
    painter.drawEllipse(lamp);
}

ZKeyboardStatePanel::ZKeyboardStatePanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    FCapsLabel = KeyLabel(QStringLiteral("CAPS"), this);
    FNumLabel = KeyLabel(QStringLiteral("NUM"), this);
    FScrollLabel = KeyLabel(QStringLiteral("SCRL"), this);
    FInsertLabel = KeyLabel(QStringLiteral("INS"), this);
    for (QLabel *label : {FCapsLabel, FNumLabel, FScrollLabel, FInsertLabel})
        layout->addWidget(label);
    Show();
    // A filter on the application object sees the events of all its widgets and windows, not just
    // this panel's own.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

ZKeyboardStatePanel::~ZKeyboardStatePanel()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool ZKeyboardStatePanel::eventFilter(QObject *watched, QEvent *event)
{
    // A key press reaches the window first and then each widget up the chain; the window's
    // delivery counts it once.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow *>(watched))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (OnX11()) {
        // The native state is the one before this key, so a lock key's own press flips it.
        FCaps = (key->nativeModifiers() & kX11LockMask) != 0;
        FNum = (key->nativeModifiers() & kX11NumLockMask) != 0;
    }
    // On X11, with caps lock off, pressing it arrives without the lock bit: FCaps is first read as
    // false, then flipped to true here.
    switch (key->key()) {
    case Qt::Key_CapsLock: FCaps = !FCaps; break;
    case Qt::Key_NumLock: FNum = !FNum; break;
    case Qt::Key_ScrollLock: FScroll = !FScroll; break;
    case Qt::Key_Insert:
        // Only the bare key switches the mode; Shift+Insert and Ctrl+Insert are commonly paste and
        // copy.
        if (key->modifiers() == Qt::NoModifier)
            FOverwrite = !FOverwrite;
        break;
    default: break;
    }
    Show();
    // The panel only watches: returning false lets the key go on to its receiver.
    return false;
}

void ZKeyboardStatePanel::Show()
{
    FCapsLabel->setEnabled(FCaps);
    FNumLabel->setEnabled(FNum);
    FScrollLabel->setEnabled(FScroll);
    FInsertLabel->setText(FOverwrite ? QStringLiteral("OVR") : QStringLiteral("INS"));
}

TOrvenaStatusBar::TOrvenaStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    TransactionLight = new ZStatusLight(QColor(220, 30, 30), this);
    StatementLight = new ZStatusLight(QColor(240, 200, 0), this);
    StatusText = new QLabel(this);
    StatusText->setMinimumWidth(150);
    KeyboardState = new ZKeyboardStatePanel(this);
    FreeText = new QLabel(this);
    addWidget(TransactionLight);
    addWidget(StatementLight);
    addWidget(StatusText);
    addWidget(KeyboardState);
    addWidget(FreeText, 1);
}

void TOrvenaStatusBar::RepaintNow(QWidget *panel)
{
    if (!isVisible())
        return;
    if (panel)
        panel->repaint();
    else
        repaint();
}
