#include "common.h"

void StartByteReader(BYTEREADER *pReader, BYTESOURCE pfnSource, void *pContext) {
    pReader->pfnSource = pfnSource;
    pReader->pContext = pContext;
    pReader->pNext = NULL;
    pReader->pEnd = NULL;
}

int ReadNextByte(BYTEREADER *pReader) {
    if (pReader->pNext == pReader->pEnd) {
        const unsigned char *pSpan = NULL;
        size_t cbSpan = pReader->pfnSource(pReader->pContext, &pSpan);
        if (cbSpan == 0) return -1;
        pReader->pNext = pSpan;
        pReader->pEnd = pSpan + cbSpan;
    }
    return *pReader->pNext++;
}
