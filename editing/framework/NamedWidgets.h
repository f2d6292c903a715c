#pragma once
// Components built in code carry the component names the texts and the wiring look up.
#include <QLabel>
#include <QString>

template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QLabel *NewNamedLabel(const char *name, const char *text, QWidget *parent)
{
    return Named(new QLabel(QString::fromUtf8(text), parent), name);
}
