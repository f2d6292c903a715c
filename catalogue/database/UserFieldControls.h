#pragma once
// The controls of the user-defined columns on the last page of a property dialog: a label and
// an edit per column of the object type, tied to the column by the name "UD" + its number,
// filled from a record and stored back into it.
#include <QString>
#include <functional>

class QScrollArea;
class QWidget;
class TBDBEdit;
class ZDataRecord;

// The dialog's answer to a number outside its column's range (TBDBRangeEdit::OnMinMaxError).
using ZRangeErrorHandler = std::function<void(TBDBEdit *sender, const QString &min, const QString &max)>;

// Builds the controls for the user-defined columns of the type code on the global DataBase,
// sorted by caption from the top, into the scroll box's widget (made when it has none); the
// scroll box lies on the tab page, which frees the controls with itself. The range handler is
// connected for as long as the form lives. Without any column the tab page is hidden (its tab,
// when it is a page of a tab widget).
void BuildUserFieldControls(const QString &typeCode, QWidget *form, QWidget *tabPage, ZRangeErrorHandler onRangeError,
                            QScrollArea *scrollBox);
// A stored record or an unsaved copy fills every "UD" control whose column the record has; any
// other record, and none, clears them all.
void LoadUserFieldValues(const ZDataRecord *record, QWidget *tabPage);
// Stores every "UD" control whose column the record has into its field; the caller writes the
// record.
void SaveUserFieldValues(ZDataRecord &record, QWidget *tabPage);
