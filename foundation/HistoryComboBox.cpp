#include "HistoryComboBox.h"

#include <algorithm>

THistoryComboBox::THistoryComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // The form decides what enters the history, not the Return key.
    setInsertPolicy(QComboBox::NoInsert);
}

void THistoryComboBox::SetMaxItems(int count)
{
    MaxItems = std::max(0, count);
}

void THistoryComboBox::AddToHistory(const QString &text)
{
    const QString entry = text.trimmed();
    if (entry.isEmpty())
        return;
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(entry, Qt::CaseInsensitive) == 0)
            return;
    // Inserting moves the current item and may set the edit text; what the user typed stays.
    const QString typed = currentText();
    insertItem(0, entry);
    // After MaxItems was lowered one removal would not do.
    while (count() > MaxItems)
        removeItem(count() - 1);
    if (currentText() != typed)
        setEditText(typed);
}
