#pragma once
// The export templates and gallery stylesheets that ship beside the program, and where the
// dialogs that ask for a template or stylesheet offer them.
#include <QString>
#include <QStringList>

// The folders beside the program (with a trailing separator).
QString ShippedExportTemplateFolder();
QString ShippedGalleryStylesheetFolder();

// Where a template's file choice starts: the folder of the file named so far, else the shipped
// export templates.
QString ExportTemplateChoiceStart(const QString &current);

// Before a stylesheet is chosen in a gallery's source folder: a folder without any stylesheet,
// or one not made yet, gets the offer (a Yes/No question) to take the shipped ones; on yes the
// folder is made when it is missing and the shipped files that it lacks are copied into it, none
// is overwritten. A relative folder gets no offer. The names copied.
QStringList OfferShippedStylesheets(const QString &sourceFolder);
