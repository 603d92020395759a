/*
 * Serves an open file's bytes one by one from a block refilled only when used up.
 */
#include "common.h"

void StartFileSource(FILESOURCE *pSource, HANDLE hFile, DWORD cbRead) {
    pSource->hFile = hFile;
    // The cap keeps ReadFile within abBlock.
    pSource->cbRead = cbRead < FILE_BLOCK_SIZE ? cbRead : FILE_BLOCK_SIZE;
    pSource->cbBlock = 0;
    pSource->nNext = 0;
    pSource->fEnded = FALSE;
}

int ReadFileSourceByte(void *pContext) {
    FILESOURCE *pSource = static_cast<FILESOURCE *>(pContext);
    // Also true right after StartFileSource (0 == 0), so the first call reads.
    if (pSource->nNext == pSource->cbBlock) {
        DWORD cbRead = 0;
        if (pSource->fEnded) return -1;
        // A short read is no end; only 0 bytes or failure is.
        if (!ReadFile(pSource->hFile, pSource->abBlock, pSource->cbRead, &cbRead, NULL) || cbRead == 0) {
            pSource->fEnded = TRUE;
            return -1;
        }
        pSource->cbBlock = cbRead;
        pSource->nNext = 0;
    }
    return pSource->abBlock[pSource->nNext++];
}
