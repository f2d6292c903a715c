#pragma once
// Pictures as the screen takes them: QImage::Format_RGB32, the format Qt paints and scales
// fastest.
//
// A full-screen picture is ten megabytes and more, and a viewer paging through a film needs a
// new one for every page. Fresh memory is faulted in page by page, which on virtual machines
// costs more than decoding the picture, so the pixels of a large display image live in blocks
// that are kept when the last copy of the image is gone and handed to the next picture of
// about that size. A new block asks the system for huge pages, which fault in 512 times fewer.
#include "imaging/Bitmap.h"

#include <QImage>

// Format_RGB32 of width x height; the pixels are left as they happen to be (a reused block
// still holds an earlier picture), for writers that fill every row. A size beyond
// MaxImagePixels throws EImageError (TooLarge); no memory throws std::bad_alloc. A size of 0
// gives a null image.
QImage AllocateDisplayImage(int width, int height);

// The bitmap in Format_RGB32, in one pass over its pixels.
QImage ToDisplayImage(const ZBitmap &bitmap);

// Gives the kept blocks that no image uses back to the system (a viewer that closes).
void ReleaseKeptDisplayBlocks();
// How many blocks are kept for the next pictures, unused.
int KeptDisplayBlocks();
