#pragma once
// The registry of the property dialogs: each type code of the master data names its dialog's
// description and how the dialog is made. The editing layer fills it at start; the entities
// reach their dialogs only through it (the factory of Entry.h).
#include <QString>
#include <QStringList>

class QWidget;
class TDlgEigenschaften;
struct ZDialogDesc;

// Makes the member dialog of the description, built but neither translated nor wired.
using ZPropertyDialogMaker = TDlgEigenschaften *(*)(const ZDialogDesc &desc, QWidget *parent);

// A later registration of the same type code replaces the earlier one. Without a maker the
// dialog is the base form with the described controls.
void RegisterPropertyDialog(const ZDialogDesc &desc, ZPropertyDialogMaker maker = nullptr);
// None for a code without a dialog.
const ZDialogDesc *FindPropertyDialogDesc(const QString &typeCode);
QStringList RegisteredPropertyDialogTypes();
// The dialog of the code, unshown, built, translated and wired; none for a code without one.
TDlgEigenschaften *CreateRegisteredDialog(const QString &typeCode, QWidget *parent);
// The same without translation and wiring: the design texts, as the language file must hold them.
TDlgEigenschaften *CreateUntranslatedDialog(const QString &typeCode, QWidget *parent);
