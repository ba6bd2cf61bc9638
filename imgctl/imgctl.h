/* imgctl: JPEG, PNG and TIFF decoding into a bitmap held in memory, and the writing of that bitmap as
 * a BMP file. The program loads the library by name at run time and binds these routines (JPGtoDIBReason
 * when the library has it); every result is 32-bit. Usable from C and C++. */
#ifndef LUMIK_IMGCTL_H
#define LUMIK_IMGCTL_H

#include <stdint.h>

#if defined(__GNUC__)
#define IMGCTL_EXPORT __attribute__((visibility("default")))
#else
#define IMGCTL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Decodes the JPEG file at jpegPath into a bitmap in memory, upright as its EXIF orientation says. Returns its handle, or 0 when there is no
 * decoded picture: the file is missing, not a JPEG, damaged or ends early, declares more than 32768
 * pixels on a side, declares more pixels than its size can plausibly hold (see picture_limits.h), or
 * would need more memory than the library allows a picture. */
IMGCTL_EXPORT uint32_t JPGtoDIB(const char* jpegPath);

/* JPGtoDIB, and when it gives 0, why: one line of English text (what the file claims and what is
 * allowed, or where its data breaks off) written into reason, cut to fit reasonSize bytes with its
 * closing zero. reason may be null, reasonSize 0. Later addition: a caller must not rely on it being
 * there and falls back to JPGtoDIB. */
IMGCTL_EXPORT uint32_t JPGtoDIBReason(const char* jpegPath, char* reason, uint32_t reasonSize);

/* The same for a PNG file (8 or 16 bits a sample, grey, grey with alpha, RGB, RGBA or palette,
 * interlaced or not) and for the first picture of a TIFF file (8 or 16 bits, grey, RGB or an 8-bit
 * palette, strips or tiles, stored, LZW, Deflate or PackBits). 16-bit samples are rounded to 8 bits;
 * alpha is ignored. A JPEG or TIFF whose orientation tag says it is stored turned or mirrored is
 * decoded upright. */
IMGCTL_EXPORT uint32_t PNGtoDIB(const char* pngPath);
IMGCTL_EXPORT uint32_t TIFtoDIB(const char* tiffPath);

/* Why the calling thread's last PNGtoDIB or TIFtoDIB gave no picture, in English for developers
 * ("header claims a 65535 x 65535 ..."): copied into text (at most size bytes with the ending zero).
 * Returns the length of the whole reason; 0 when there is none. */
IMGCTL_EXPORT uint32_t DIBError(char* text, uint32_t size);

/* Writes the bitmap of handle as an uncompressed BMP file at bmpPath: 24-bit, or 8-bit with the full
 * grey palette for a greyscale JPEG. Nonzero when the whole file was written; a file it could not
 * finish is removed again. The bitmap stays in memory either way. */
IMGCTL_EXPORT int32_t DIBtoBMP(const char* bmpPath, uint32_t handle);

/* Gives the bitmap's memory back. Nonzero when handle named a bitmap. */
IMGCTL_EXPORT int32_t DeleteDIB(uint32_t handle);

#ifdef __cplusplus
}
#endif

#endif
