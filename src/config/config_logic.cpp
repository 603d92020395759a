/*
 * The configuration file's pure logic: where the file lies, how its bytes
 * are read into lines, and the bytes that are written back.
 */
#include "config/config.h"

#include <cstdint>
#include <cstring>

char szConfigPath[PATH_TEXT_SIZE];
char szLastPicked[PATH_TEXT_SIZE];
char szItemText[PATH_TEXT_SIZE];
int nLookahead;

#define LF 10
#define CR 13
#define END_OF_TEXT 0x1A /* old editors ended text files with it */

static int IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/* Letter case folded for A to Z and a to z only: every other byte must match. */
static int SameIgnoringLetterCase(char a, char b) {
    if (IsLetter(a) && IsLetter(b)) return (a | 0x20) == (b | 0x20);
    return a == b;
}

/* DeriveConfigPath: the executable's path with ".CFG" for its ".EXE". */
void DeriveConfigPath(char *szDestination, const char *szExecutablePath) {
    static const char szSuffix[] = ".EXE";
    size_t nLength = strlen(szExecutablePath);
    /* Only what fits a path text is looked at, so the result always fits. */
    if (nLength > PATH_TEXT_MAX) nLength = PATH_TEXT_MAX;

    /* Only the last four characters can be the suffix: the whole rest of the
     * path must match it. */
    szDestination[0] = '\0';
    if (nLength < 4) return;
    for (size_t i = 0; i < 4; i++)
        if (!SameIgnoringLetterCase(szExecutablePath[nLength - 4 + i], szSuffix[i])) return;

    memcpy(szDestination, szExecutablePath, nLength - 4);
    memcpy(szDestination + nLength - 4, ".CFG", 5);
}

/* FetchConfigChar: one character of the file as the reader sees it. */
int FetchConfigChar(BYTEREADER *pReader) {
    for (;;) {
        int c = ReadNextByte(pReader);
        if (c == CR) continue; /* every CR is dropped, so CR LF reads as LF */
        if (c == END_OF_TEXT) return -1;
        return c;
    }
}

/* The bytes the reader holds of its source's span up to the next CR, LF or
 * 0x1A, stored as the loop of ReadConfigLine would fetch and store them one
 * at a time, and consumed: a line read from a block costs a scan of its
 * bytes, not a call for each of them. Answers how many bytes the
 * destination holds now. */
static int TakePlainBytes(BYTEREADER *pReader, char *szDestination, int nStored) {
    const unsigned char *pFirst = pReader->pNext;
    const unsigned char *p = pFirst;
    /* Eight bytes at a time while none of them is below 0x20, which every
     * byte that ends the span is; the rest one at a time. */
    while (pReader->pEnd - p >= 8) {
        uint64_t w;
        memcpy(&w, p, 8);
        if ((w - 0x2020202020202020ull) & ~w & 0x8080808080808080ull) break;
        p += 8;
    }
    while (p != pReader->pEnd && *p != LF && *p != CR && *p != END_OF_TEXT) p++;
    size_t cbPlain = (size_t)(p - pFirst);
    size_t cbRoom = (size_t)(PATH_TEXT_MAX - nStored);
    size_t cbKept = cbPlain < cbRoom ? cbPlain : cbRoom;
    if (cbKept > 0) memcpy(szDestination + nStored, pFirst, cbKept);
    pReader->pNext = p;
    return nStored + (int)cbKept;
}

/* ReadConfigLine: one line from nLookahead on, its LF consumed. */
void ReadConfigLine(char *szDestination, BYTEREADER *pReader) {
    int nStored = 0;
    while (nLookahead != LF && nLookahead != -1) {
        /* A line longer than a path text keeps its first 256 characters; the
         * rest up to its LF is consumed, so the next line starts right. */
        if (nStored < PATH_TEXT_MAX) szDestination[nStored++] = (char)nLookahead;
        nStored = TakePlainBytes(pReader, szDestination, nStored);
        nLookahead = FetchConfigChar(pReader);
    }
    szDestination[nStored] = '\0';
    if (nLookahead == LF) nLookahead = FetchConfigChar(pReader);
}

/* ReadConfig: line 1 is the last-picked path, each further line an entry. */
void ReadConfig(BYTESOURCE pfnSource, void *pSourceContext, char *szLast,
                CONFIGENTRYPROC pfnEntry, void *pEntryContext) {
    BYTEREADER reader;
    StartByteReader(&reader, pfnSource, pSourceContext);
    nLookahead = FetchConfigChar(&reader);
    ReadConfigLine(szLast, &reader);
    /* The end is tested only between lines: text behind the last LF is an
     * entry, but a file ending in LF has no entry after it. */
    while (nLookahead != -1) {
        ReadConfigLine(szItemText, &reader);
        pfnEntry(szItemText, pEntryContext);
    }
}

struct BYTESTRING {
    std::string_view bytes;
    size_t nNext;
};

/* The string's bytes one at a time: the plain reading, byte by byte, that a
 * file read by blocks must agree with. */
static size_t ReadStringByte(void *pContext, const unsigned char **ppSpan) {
    BYTESTRING *pSource = static_cast<BYTESTRING *>(pContext);
    if (pSource->nNext >= pSource->bytes.size()) return 0;
    *ppSpan = reinterpret_cast<const unsigned char *>(pSource->bytes.data()) + pSource->nNext++;
    return 1;
}

static void CollectEntry(const char *szEntry, void *pContext) {
    static_cast<CONFIGCONTENT *>(pContext)->entries.emplace_back(szEntry);
}

/* ParseConfig: a whole file's bytes into the last-picked path and entries. */
CONFIGCONTENT ParseConfig(std::string_view fileBytes) {
    CONFIGCONTENT content;
    BYTESTRING source = {fileBytes, 0};
    char szLast[PATH_TEXT_SIZE];
    ReadConfig(ReadStringByte, &source, szLast, CollectEntry, &content);
    content.lastPicked = szLast;
    return content;
}

/* PutConfigLine: a line's bytes, then CR LF. A line that already stands at
 * the destination stays where it is. */
size_t PutConfigLine(char *pDestination, const char *pLine, size_t cbLine) {
    if (pDestination != pLine) memcpy(pDestination, pLine, cbLine);
    pDestination[cbLine] = CR;
    pDestination[cbLine + 1] = LF;
    return cbLine + 2;
}

/* FormatConfig: each line as PutConfigLine writes it, the last line included. */
std::string FormatConfig(const char *szLast, const std::vector<std::string> &entries) {
    std::string bytes;
    auto put = [&bytes](const char *pLine, size_t cbLine) {
        size_t nAt = bytes.size();
        bytes.resize(nAt + cbLine + 2);
        PutConfigLine(&bytes[nAt], pLine, cbLine);
    };
    put(szLast, strlen(szLast));
    for (const std::string &entry : entries) put(entry.data(), entry.size());
    return bytes;
}
