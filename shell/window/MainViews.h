#pragma once
// The docked views of the main window: database tree, picture browser, preview and information
// panels, and the thumbnail cache; tied to the open and close of the catalogue.
class TMainForm;
class ZMainDatabase;

// Once, after the main window and its database controller exist.
void InstallMainViews(TMainForm &form, ZMainDatabase &controller);
