#pragma once
// The request to end the program while work may be running (a termination signal, the quit
// command): from then on the cancel of every progress window reads as pressed
// (ProgressCancelled, BatchCancelled), so the work stops after its current unit as if the user
// had cancelled it, and asks nothing about it.

void RequestProgramEnd();
bool ProgramEndRequested();
// For a run that goes on after the request: each new main window begins without it.
void ResetProgramEndRequest();
