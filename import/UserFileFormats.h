#pragma once
// The catalogue's own picture file formats (table dateiformate): names and extensions the user
// added, registered with the picture library while the catalogue is open so that their files
// are offered. Their files are not read: each shows the placeholder symbol with its extension.
#include "imaging/Codecs.h"

#include <QString>

class ZBitmap;
class ZDataBase;

constexpr int kFirstUserFileType = 11000;
constexpr int kLastUserFileType = 11200;
// The registry keeps a format's name and its extension list to this many characters.
constexpr int kMaxFormatTextLength = 80;

// Unregisters first; then the rows in the order the table returns them, from type 11000 on.
// Rows beyond the 201st are left out: their types would outlive the catalogue's close.
void RegisterUserFileFormats(ZDataBase &database);
// A type that is not registered is passed over.
void UnregisterUserFileFormats();
// One user format with the placeholder reader; name and extensions cut to 80 characters.
void RegisterUserFileFormat(int fileType, const QString &name, const QString &extensions);

// The reader of every user format: does not open the file; the reading parameters say 1 x 1,
// and a target gets the 114 x 114 symbol with up to four characters of the extension on it.
ZImageInfo DrawFormatPlaceholder(const QString &fileName, ZBitmap *target, const ZImageLoadOptions &options);
// The text on the symbol: the extension's characters after the dot, at most four, upper case.
QString PlaceholderText(const QString &fileName);
