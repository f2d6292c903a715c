#pragma once
// The colour lists of the options dialogs: the standard and extended colours by name, and the
// stored colour as a custom entry when it is none of them.
#include "PrgConfig.h"

class QComboBox;

// Fills the list with the named colours; white is selected until a colour is chosen.
void FillColorList(QComboBox *combo);
// Selects the entry of the colour; a colour of no entry is added as a custom one.
void SelectListColor(QComboBox *combo, ZColorCode color);
// The selected entry's colour; white when none is selected.
ZColorCode SelectedListColor(const QComboBox *combo);
