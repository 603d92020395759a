/*
 * common.h: the types and sizes that every module of the program shares.
 */
#ifndef ZELVANE_COMMON_H
#define ZELVANE_COMMON_H

#include <win32.h>

/* A path text: at most 256 single-byte characters and the terminating NUL. */
#define PATH_TEXT_SIZE 257
#define PATH_TEXT_MAX 256

/* A source of bytes, one at a time: the next byte (0 to 255), or -1 at the
 * end or when nothing more can be read. The program reads open files through
 * it; ParseConfig and the tests hand it byte strings. */
typedef int (*BYTESOURCE)(void *pContext);

/* A BYTESOURCE over an open FILE* (the context). */
int ReadFileByte(void *pFile);

#endif /* ZELVANE_COMMON_H */
