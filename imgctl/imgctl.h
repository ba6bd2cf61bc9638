/* imgctl: JPEG, PNG, TIFF, camera raw and HEIF decoding into a bitmap held in memory, and the writing of that bitmap as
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

/* JPGtoDIB on up to jobs threads: a large colour or grey JPEG of one sequential scan is decoded in
 * bands of rows at once, each band by a decoder of its own that skips the rows above it. The picture,
 * and every refusal with its reason (DIBError), are JPGtoDIB's. Later addition: a caller falls back to
 * JPGtoDIB without it. */
IMGCTL_EXPORT uint32_t JPGtoDIBJobs(const char* jpegPath, uint32_t jobs);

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

/* Whether LibRaw takes the file at path as a camera raw with a colour filter array (DNG, CR2, CR3, NEF,
 * ARW, RW2, ORF, RAF, PEF ...): nonzero when it does. Only the file's header is read. A plain TIFF is no
 * raw: LibRaw must find a colour filter array and a camera that made it. */
IMGCTL_EXPORT int32_t RAWIdentify(const char* path);

/* Decodes the camera raw file at rawPath through LibRaw: demosaiced with LibRaw's method of number
 * demosaic (0 linear, 1 VNG, 2 PPG, 3 AHD, 4 DCB, 11 DHT, 12 AAHD), the camera's white balance, no
 * noise reduction, the whole picture area the camera reports, sRGB with LibRaw's default BT.709 curve
 * and no automatic brightening, upright as the camera's orientation says; 16-bit samples are rounded
 * to 8 bits as for a TIFF. A monochrome raw gives 8-bit grey. The size the header claims is judged
 * before the raw data is unpacked. 0 when there is no picture; DIBError says why. */
IMGCTL_EXPORT uint32_t RAWtoDIB(const char* rawPath, int32_t demosaic);

/* Decodes the primary picture of the HEIF (HEIC) file at heifPath through libheif, upright as its
 * rotation and mirror properties say (an EXIF orientation inside it is not applied again): 24-bit,
 * or 8-bit grey for a monochrome picture. 0 when there is no picture; DIBError says why. */
IMGCTL_EXPORT uint32_t HEIFtoDIB(const char* heifPath);

/* What a photograph's EXIF data (or, for a raw, LibRaw) tells of the shot. A field not known is empty
 * text or a value below zero. Texts end with a zero byte and are cut to fit. */
typedef struct ImgctlPhotoFacts {
    char make[64];
    char model[64];
    char lens[128];
    char exposureText[32];   /* as the camera would print it: "1/250", "2", "0.3" */
    char date[32];           /* "YYYY:MM:DD HH:MM:SS" */
    double focalLength;      /* millimetres */
    double fNumber;
    double exposureSeconds;
    int32_t iso;
} ImgctlPhotoFacts;

/* The kinds PhotoFacts reads; the caller has told the kind by the file's content. */
#define IMGCTL_FACTS_JPEG 1
#define IMGCTL_FACTS_TIFF 2
#define IMGCTL_FACTS_RAW 3
#define IMGCTL_FACTS_HEIF 4

/* Fills facts for the file at path of the given kind. Nonzero when the file could be read (it may
 * still tell nothing); 0 when it cannot be opened as that kind. */
IMGCTL_EXPORT int32_t PhotoFacts(const char* path, int32_t kind, ImgctlPhotoFacts* facts);

/* Where a bitmap's pixel rows lie in memory, for a caller that reads them in place instead of through a
 * BMP file: the rows as DIBtoBMP would write them (bottom row first, each padded with zeros to a
 * multiple of 4 bytes; blue, green, red or 8-bit grey). bits stays valid until DeleteDIB of handle.
 * Nonzero when handle named a bitmap. Later addition: a caller falls back to DIBtoBMP without it. */
typedef struct ImgctlDibView {
    const unsigned char* bits;
    uint32_t width;
    uint32_t height;
    uint64_t stride;
    int32_t bitCount; /* 24 or 8 */
} ImgctlDibView;

IMGCTL_EXPORT int32_t DIBView(uint32_t handle, ImgctlDibView* view);

/* A JPEG read row by row instead of whole, for a caller that keeps only parts of a large picture: the
 * rows are exactly the ones JPGtoDIB decodes (the same decoder settings), top row first, without padding
 * (blue, green, red, or 8-bit grey). JPGRowsOpen refuses from the header what JPGtoDIB refuses (reason
 * says why, as JPGtoDIBReason would) and also a JPEG whose orientation tag says it is stored turned or
 * mirrored, whose rows do not come upright one by one: the caller decodes that one with JPGtoDIB.
 * JPGRowsNext gives the next row into pixels (width * bitCount / 8 bytes) and is nonzero when it did;
 * 0 once every row was given, or when the data breaks off or is damaged where JPGtoDIB would refuse the
 * file (a caller that did not get every row takes no picture). JPGRowsClose frees everything. Later
 * additions: a caller falls back to JPGtoDIB without them. */
typedef struct ImgctlRows ImgctlRows;
typedef struct ImgctlRowsInfo {
    uint32_t width;
    uint32_t height;
    int32_t bitCount; /* 24 or 8 */
} ImgctlRowsInfo;

IMGCTL_EXPORT ImgctlRows* JPGRowsOpen(const char* jpegPath, ImgctlRowsInfo* info, char* reason, uint32_t reasonSize);
/* The same rows scaled down in the decoder's inverse transform by scaleDenom (2, 4 or 8; 1 is
 * JPGRowsOpen): a sketch of the picture, far faster to decode, whose rows are read with JPGRowsNext
 * (info tells their size, each side rounded up). What JPGRowsOpen refuses is refused, with the same
 * reason. A later addition: a caller goes without the sketch when the library lacks it. */
IMGCTL_EXPORT ImgctlRows* JPGRowsOpenScaled(const char* jpegPath, uint32_t scaleDenom, ImgctlRowsInfo* info,
                                            char* reason, uint32_t reasonSize);
IMGCTL_EXPORT int32_t JPGRowsNext(ImgctlRows* rows, unsigned char* pixels);
IMGCTL_EXPORT void JPGRowsClose(ImgctlRows* rows);

/* Gives the bitmap's memory back. Nonzero when handle named a bitmap. */
IMGCTL_EXPORT int32_t DeleteDIB(uint32_t handle);

#ifdef __cplusplus
}
#endif

#endif
