#pragma once
// A script that acts on a property dialog once its modal loop runs, for the tests of the editing
// layer and of the windows that open its dialogs.
#include "framework/Eigenschaften.h"

#include <QApplication>
#include <QTimer>

#include <functional>

// Acts on the first property dialog of the form name (any, when empty) that runs modally after
// it was made; Fired tells whether one did. A dialog that never comes leaves the script unfired.
class ZDialogScript
{
public:
    explicit ZDialogScript(std::function<void(TDlgEigenschaften &)> act, QString formName = QString())
        : FAct(std::move(act)), FFormName(std::move(formName))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    bool Fired() const { return FFired; }

private:
    void Poll()
    {
        auto *dialog = qobject_cast<TDlgEigenschaften *>(QApplication::activeModalWidget());
        if (!dialog || (!FFormName.isEmpty() && dialog->objectName() != FFormName))
            return;
        FTimer.stop();
        FFired = true;
        FAct(*dialog);
    }

    std::function<void(TDlgEigenschaften &)> FAct;
    QString FFormName;
    QTimer FTimer;
    bool FFired = false;
};
