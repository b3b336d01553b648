/* The LZMA SDK's decoder ships as source; it is compiled into this library as it is. */
#include <lzma/LzmaDec.c>
