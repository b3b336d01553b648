/* The LZMA SDK's encoder ships as source; the tools compile it as it is, single-threaded. */
#define _7ZIP_ST
#include <lzma/LzFind.c>
#include <lzma/LzmaEnc.c>
