#pragma once
// Windows-1252, the one codec at the file boundaries where texts are ANSI
// (language file, ini files, connection files, templates).
#include <QByteArray>
#include <QString>

QString Cp1252ToString(const QByteArray &bytes);
// Characters outside Windows-1252 become '?'.
QByteArray StringToCp1252(const QString &text);
