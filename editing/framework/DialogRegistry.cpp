/*
 * Keeps one map from type code to description and maker, through which the property dialogs are
 * looked up and built. Registration stores the description's address, so that object must outlive
 * its entry. Creation runs the maker first, then translates and wires the form.
 */
#include "framework/DialogRegistry.h"

#include "framework/Eigenschaften.h"

#include <QMap>

namespace {

struct ZRegisteredDialog
{
    const ZDialogDesc *Desc = nullptr;
    ZPropertyDialogMaker Maker = nullptr;
};

QMap<QString, ZRegisteredDialog> &Dialogs()
{
    static QMap<QString, ZRegisteredDialog> dialogs;
    return dialogs;
}

TDlgEigenschaften *MakeBaseDialog(const ZDialogDesc &desc, QWidget *parent)
{
    return new TDlgEigenschaften(desc, parent);
}

} // namespace

void RegisterPropertyDialog(const ZDialogDesc &desc, ZPropertyDialogMaker maker)
{
    Dialogs().insert(QString::fromLatin1(desc.TypeCode), {&desc, maker ? maker : &MakeBaseDialog});
}

const ZDialogDesc *FindPropertyDialogDesc(const QString &typeCode)
{
    // An unknown code yields a default entry, whose Desc is nullptr; value() does not insert it.
    return Dialogs().value(typeCode).Desc;
}

QStringList RegisteredPropertyDialogTypes()
{
    // The codes come sorted, as a QMap keeps its keys, not in the order of registration.
    return Dialogs().keys();
}

TDlgEigenschaften *CreateUntranslatedDialog(const QString &typeCode, QWidget *parent)
{
    const auto it = Dialogs().constFind(typeCode);
    return it == Dialogs().constEnd() ? nullptr : it->Maker(*it->Desc, parent);
}

TDlgEigenschaften *CreateRegisteredDialog(const QString &typeCode, QWidget *parent)
{
    TDlgEigenschaften *dialog = CreateUntranslatedDialog(typeCode, parent);
    if (dialog) {
        dialog->translate();
        dialog->FormCreate();
    }
    return dialog;
}
