#pragma once
// Every modal question and message box of the program goes through one prompter, so the
// real one shows Qt dialogs and tests install a scripted one.
#include <QString>

// Modal results, with the values of the framework's modal-result codes the program compares with.
enum ZModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class ZMessageKind { Confirmation, Error, SevereError, Information, Warning };

// Buttons of a message box, combined as flags.
enum ZMessageButton : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };

class ZPrompter
{
public:
    virtual ~ZPrompter() = default;
    // Shows a modal message box of the kind with the buttons; returns the button pressed.
    virtual ZModalResult message(ZMessageKind kind, const QString &text, int buttons) = 0;
};

// The prompter in use: the Qt one unless a test or the program installed another.
ZPrompter &Prompter();
// Installs a prompter (not owned); nullptr restores the Qt one.
void SetPrompter(ZPrompter *prompter);
