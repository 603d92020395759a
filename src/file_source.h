/*
 * file_source.h: an open file read as a BYTESOURCE, a block at a time.
 */
#ifndef ZELVANE_FILE_SOURCE_H
#define ZELVANE_FILE_SOURCE_H

#include "common.h"

/* Bytes read in one call: a file goes by blocks, not by bytes. */
#define FILE_BLOCK_SIZE 65536

/* An open file read through a BYTESOURCE: its handle and the block of its
 * bytes read last. */
typedef struct FILESOURCE {
    HANDLE hFile;
    DWORD cbRead; /* bytes asked for in one read, at most FILE_BLOCK_SIZE */
    BOOL fEnded;  /* the end, or a read error, was met: nothing more comes */
    unsigned char abBlock[FILE_BLOCK_SIZE];
} FILESOURCE;

/* Makes pSource read hFile from where the handle stands, cbRead bytes at a
 * time (at most FILE_BLOCK_SIZE): a reader that needs only the first few
 * bytes of a large file asks for no more. */
void StartFileSource(FILESOURCE *pSource, HANDLE hFile, DWORD cbRead);
/* A BYTESOURCE over a FILESOURCE (the context): the next block; 0 at the
 * end or when a read fails. */
size_t ReadFileSourceBlock(void *pSource, const unsigned char **ppSpan);

#endif /* ZELVANE_FILE_SOURCE_H */
