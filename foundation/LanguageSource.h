#pragma once
// The language file and its readable source. The build turns resources/orvena.de.txt into
// "orvena.lng" (tool lngtool); the loader shares the reading of the file's lines.
//
// Source: UTF-8, one entry per line as its comma text (context,item,text), each line ended by a
// line feed. File: line i is the source line in Windows-1252, scrambled with key i mod 65536,
// each line ended by CR LF.
#include <QByteArray>
#include <QList>
#include <QString>

// The lines of a language file: split at line feeds, a carriage return before one dropped; the
// empty rest after the last line end is no line.
QList<QByteArray> LanguageFileLines(const QByteArray &file);

// Line number index (from 0) of a language file, descrambled, as text.
QString DescrambleLanguageLine(const QByteArray &line, qsizetype index);

// Fills lng from the source. False, with error naming the first faulty line, when a line is
// not UTF-8, holds a carriage return or a character Windows-1252 has no code for, does not
// hold three fields, or the last line has no line feed.
bool BuildLanguageFile(const QByteArray &source, QByteArray &lng, QString &error);

// The source of a language file (UTF-8, LF line ends): a file built from a source gives back
// that source byte for byte.
QByteArray DumpLanguageFile(const QByteArray &lng);
