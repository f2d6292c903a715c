#pragma once
// A combo box that remembers the last texts entered, newest first.
#include <QComboBox>

class THistoryComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit THistoryComboBox(QWidget *parent = nullptr);

    int GetMaxItems() const { return MaxItems; }
    // The present entries stay until the next addition.
    void SetMaxItems(int count);

    // The trimmed text becomes the first entry unless it is empty or already there (letter
    // case aside); the entries beyond MaxItems go, the oldest first.
    void AddToHistory(const QString &text);

private:
    int MaxItems = 10;
};
