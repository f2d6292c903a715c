#pragma once
// The notice that a catalogue's picture store must be brought up to date before it can be used;
// the open of a catalogue asks it when the upgrade or the store folders call for maintenance.
#include "OrvenaBaseDialog.h"

class QLabel;
class QPushButton;

class TDlgReorgRequired : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgReorgRequired(QWidget *parent = nullptr);

    QLabel *Label_Heading = nullptr;
    QLabel *Label_Text = nullptr;
    QPushButton *Btn_Reorganisieren = nullptr;
    QPushButton *Btn_Abbrechen = nullptr;
};

// True when "Reorganisieren" was pressed.
bool AskReorgRequired();
