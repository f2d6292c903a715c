/*
 * Loads the original picture of the record that owns the rectangle field and hands back the part
 * inside the rectangle; on abort the target stays untouched.
 */
#include "fields/Fields.h"

#include "database/DataBase.h"
#include "entities/Bild.h"
#include "imaging/Bitmap.h"
#include "MessageBoxes.h"

#include <utility>

void ZRectField::LoadClippedPicture(ZBitmap &target, bool &aborted) const
{
    aborted = false;
    auto *picture = dynamic_cast<ZBild *>(Owner());
    auto *database = picture ? dynamic_cast<ZDataBase *>(picture->DataBase()) : nullptr;
    if (!database)
        ShowInternalError("3E9A47C1B0D24F6E8A15C7D93B6F2E80");
    ZBitmap original;
    database->LoadOriginal(*picture, original, aborted);
    if (aborted)
        return;
    const ZRect rect = AsRect();
    // A rectangle without area means the whole picture. Left and Top count from 1, Copy from 0.
    if (GetWidth() < 1 || GetHeight() < 1)
        target = std::move(original);
    else
        target = original.Copy(rect.Left - 1, rect.Top - 1, GetWidth(), GetHeight());
}
