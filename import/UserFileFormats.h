#pragma once
// The catalogue's own picture file formats (table dateiformate): names and extensions the user
// added, registered with the picture library while the catalogue is open so that their files
// are offered and read. Their files are read by whatever decoder their content shows.
class ZDataBase;

constexpr int kFirstUserFileType = 11000;
constexpr int kLastUserFileType = 11200;

// Unregisters first; then the rows in the order the table returns them, from type 11000 on.
void RegisterUserFileFormats(ZDataBase &database);
void UnregisterUserFileFormats();
