#pragma once
// The group dialogs of export definitions, films and slide trays, the favourite's dialog, and
// name-only forms for the gallery kinds until the publishing layer registers their own.

void RegisterGruppenDialogs();
// The gallery kinds edit their name and user fields in the base form, under their own form name,
// until the publishing layer's registration at start replaces them: this layer cannot reach the
// file choice their dialogs use.
void RegisterInterimDialogs();
