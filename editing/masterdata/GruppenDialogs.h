#pragma once
// The group dialogs of export definitions, films and slide trays, and the base form for the
// kinds whose own dialogs are still to come.

void RegisterGruppenDialogs();
// Kinds of the dialog family without a dialog of their own yet edit their name and user fields
// in the base form, under their own form name; their own registration replaces it.
void RegisterInterimDialogs();
