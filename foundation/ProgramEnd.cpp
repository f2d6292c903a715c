/*
 * Keeps one process-wide flag that stays set until the reset clears it.
 */
#include "ProgramEnd.h"

namespace {

bool ProgramEndFlag = false;

} // namespace

void RequestProgramEnd()
{
    ProgramEndFlag = true;
}

bool ProgramEndRequested()
{
    return ProgramEndFlag;
}

void ResetProgramEndRequest()
{
    ProgramEndFlag = false;
}
