/*
 * common.h: the types and sizes that every module of the program shares.
 */
#ifndef ZELVANE_COMMON_H
#define ZELVANE_COMMON_H

#include <stddef.h>

#include <win32.h>

/* A path text: at most 256 single-byte characters and the terminating NUL. */
#define PATH_TEXT_SIZE 257
#define PATH_TEXT_MAX 256

/* A source of bytes, a span at a time: points *ppSpan at the next bytes it
 * holds and answers how many (one or more), or 0 at the end or when nothing
 * more can be read; the span stays valid until the next call. The program
 * reads open files through it a block at a time (file_source.h); ParseConfig
 * and the tests hand it byte strings, a byte at a time. */
typedef size_t (*BYTESOURCE)(void *pContext, const unsigned char **ppSpan);

/* A BYTESOURCE being read: its source, and the part of the span it handed
 * out last that has not been taken yet. */
typedef struct BYTEREADER {
    BYTESOURCE pfnSource;
    void *pContext;
    const unsigned char *pNext;
    const unsigned char *pEnd;
} BYTEREADER;

/* Makes pReader read pfnSource from its next span on. */
void StartByteReader(BYTEREADER *pReader, BYTESOURCE pfnSource, void *pContext);
/* The next byte (0 to 255), asking the source for its next span when this
 * one is used up; -1 at the end. */
int ReadNextByte(BYTEREADER *pReader);

#endif /* ZELVANE_COMMON_H */
