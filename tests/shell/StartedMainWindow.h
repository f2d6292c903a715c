#pragma once
// The program's main window as the program starts it: views and commands installed, the window
// shown, and the file of the command line opened by the auto-open timer. Call it through
// ASSERT_NO_FATAL_FAILURE: it stops at the first step that did not happen.
#include "DialogTestSupport.h"
#include "GloVar.h"
#include "window/Main.h"
#include "window/MainCommands.h"
#include "window/MainDatabase.h"
#include "window/MainViews.h"

#include <QSize>
#include <QTest>
#include <functional>
#include <memory>

inline void StartMainWindow(const QString &file, QSize size, std::unique_ptr<TMainForm> &form,
                            std::unique_ptr<ZMainDatabase> &controller,
                            const std::function<void(TMainForm &)> &installMore = {})
{
    Starting = true;
    ProgramParameters.StartFile = file;
    form = std::make_unique<TMainForm>();
    controller = std::make_unique<ZMainDatabase>(*form);
    InstallMainViews(*form, *controller);
    InstallMainCommands(*form, *controller);
    if (installMore)
        installMore(*form);
    form->resize(size);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(WaitUntil([] { return !Starting; })) << "the auto-open timer never fired";
    ASSERT_NE(DataBase, nullptr) << "the start file did not open";
}
