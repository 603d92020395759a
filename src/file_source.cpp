/*
 * Serves an open file block by block, each span pointing into the source's own buffer, which the
 * next read overwrites.
 */
#include "file_source.h"

void StartFileSource(FILESOURCE *pSource, HANDLE hFile, DWORD cbRead) {
    pSource->hFile = hFile;
    pSource->cbRead = cbRead < FILE_BLOCK_SIZE ? cbRead : FILE_BLOCK_SIZE;
    pSource->fEnded = FALSE;
}

size_t ReadFileSourceBlock(void *pContext, const unsigned char **ppSpan) {
    FILESOURCE *pSource = static_cast<FILESOURCE *>(pContext);
    DWORD cbRead = 0;
    if (pSource->fEnded) return 0;
    // At the end of a file ReadFile succeeds with zero bytes, so success alone cannot end the
    // loop.
    if (!ReadFile(pSource->hFile, pSource->abBlock, pSource->cbRead, &cbRead, NULL) || cbRead == 0) {
        pSource->fEnded = TRUE;
        return 0;
    }
    *ppSpan = pSource->abBlock;
    return cbRead;
}
