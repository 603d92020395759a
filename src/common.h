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

/* Bytes read in one call: a file goes by blocks, not by bytes. */
#define FILE_BLOCK_SIZE 65536

/* An open file read through a BYTESOURCE: its handle and the block of its
 * bytes read last, handed out one at a time. */
typedef struct FILESOURCE {
    HANDLE hFile;
    DWORD cbBlock; /* bytes in abBlock */
    DWORD nNext;   /* the next of them to hand out */
    DWORD cbRead;  /* bytes asked for in one read, at most FILE_BLOCK_SIZE */
    BOOL fEnded;   /* the end, or a read error, was met: nothing more comes */
    unsigned char abBlock[FILE_BLOCK_SIZE];
} FILESOURCE;

/* Makes pSource read hFile from where the handle stands, cbRead bytes at a
 * time (at most FILE_BLOCK_SIZE): a reader that needs only the first few
 * bytes of a large file asks for no more. */
void StartFileSource(FILESOURCE *pSource, HANDLE hFile, DWORD cbRead);
/* A BYTESOURCE over a FILESOURCE (the context): the next byte, reading the
 * next block when this one is used up; -1 at the end or when a read fails. */
int ReadFileSourceByte(void *pSource);

#endif /* ZELVANE_COMMON_H */
