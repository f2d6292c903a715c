#pragma once
// Filling the open database's film cache for a listing's pictures in a few statements.
#include <QSet>
#include <QString>

// Reads the films of the keys that the film cache lacks into it, at most 500 keys to a
// statement: a listing's pictures then find their films there instead of reading them one by
// one when the browser sorts and shows them.
void CacheFilms(const QSet<QString> &keys);
