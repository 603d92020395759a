/*
 * The posting run's pure logic: the engine's command line and working
 * directory, the heading, and the message text taken from the message file.
 */
#include "posting/posting.h"

#include <cstring>

char szTempDir[PATH_TEXT_SIZE];
char szMessageFile[PATH_TEXT_SIZE];
char szCommandLine[COMMAND_LINE_SIZE];
char szWorkDir[PATH_TEXT_SIZE];

#define CR 13

static const char szEngineWord[] = "VURN ";
static const char szHeadingText[] = "Error messages for ";
static const char szOmissionNotice[] = "\r\nAdditional message(s) omitted\r\n";

#ifdef _WIN32
#define PATH_SEPARATOR '\\'
#define ROOT_SEPARATOR_INDEX 2 /* C:\ */
#else
#define PATH_SEPARATOR '/'
#define ROOT_SEPARATOR_INDEX 0 /* / */
#endif

/* QuoteArgument: one argument as the engine's start-up code splits it back.
 * Bare when it holds no blank, tab or quote and is not empty; otherwise in
 * quotes, where a run of backslashes before a quote is doubled plus one (the
 * quote then literal) and a run before the closing quote is doubled. */
int QuoteArgument(char *szDestination, const char *szArgument) {
    char *p = szDestination;
    if (szArgument[0] != '\0' && strpbrk(szArgument, " \t\"") == NULL) {
        strcpy(p, szArgument);
        return (int)strlen(szArgument);
    }
    *p++ = '"';
    for (const char *s = szArgument;; s++) {
        size_t nBackslashes = 0;
        while (*s == '\\') s++, nBackslashes++;
        if (*s == '\0') {
            memset(p, '\\', 2 * nBackslashes), p += 2 * nBackslashes;
            break;
        }
        if (*s == '"') {
            memset(p, '\\', 2 * nBackslashes + 1), p += 2 * nBackslashes + 1;
        } else {
            memset(p, '\\', nBackslashes), p += nBackslashes;
        }
        *p++ = *s;
    }
    *p++ = '"';
    *p = '\0';
    return (int)(p - szDestination);
}

/* BuildCommandLine: "VURN", the journal path, the message file's path. */
void BuildCommandLine(char *szDestination, const char *szJournal, const char *szMessagePath) {
    char *p = szDestination;
    strcpy(p, szEngineWord);
    p += sizeof szEngineWord - 1;
    p += QuoteArgument(p, szJournal);
    *p++ = ' ';
    QuoteArgument(p, szMessagePath);
}

/* BuildWorkDirFor: the journal path cut before its last separator, keeping
 * the separator of a root so that the root itself is the directory. The
 * search stops at index 0: there the directory is empty, or the root when
 * the root's separator stands at index 0 (POSIX's /). */
void BuildWorkDirFor(char *szDestination, const char *szJournal, char chSeparator,
                     int nRootIndex) {
    int nLength = (int)strlen(szJournal);
    if (nLength == 0) {
        szDestination[0] = '\0';
        return;
    }
    int i = nLength - 1;
    while (i > 0 && szJournal[i] != chSeparator) i--;
    int nKeep = (i == nRootIndex && szJournal[i] == chSeparator) ? i + 1 : i;
    memcpy(szDestination, szJournal, nKeep);
    szDestination[nKeep] = '\0';
}

/* BuildWorkDir: the journal's folder, by this platform's separator. */
void BuildWorkDir(char *szDestination, const char *szJournal) {
    BuildWorkDirFor(szDestination, szJournal, PATH_SEPARATOR, ROOT_SEPARATOR_INDEX);
}

/* BuildHeading: the fixed words, then the shortened journal path written
 * straight behind them, over their NUL. */
void BuildHeading(char *szDestination, const char *szJournal) {
    memcpy(szDestination, szHeadingText, sizeof szHeadingText);
    ShortenPath(szDestination + sizeof szHeadingText - 1, szJournal, HEADING_PATH_LIMIT);
}

/* ReadMessages: at most 4096 bytes, cut after the last complete line and
 * followed by the notice when the source held more. */
void ReadMessages(char *pBlock, BYTESOURCE pfnSource, void *pContext) {
    BYTEREADER reader;
    StartByteReader(&reader, pfnSource, pContext);
    int n = 0;
    int fOverflow = 0;
    for (;;) {
        int c = ReadNextByte(&reader);
        if (c == -1) break;
        if (n >= MESSAGE_TEXT_MAX) {
            fOverflow = 1; /* this byte is dropped, and nothing more is read */
            break;
        }
        pBlock[n++] = (char)c;
    }
    if (!fOverflow) {
        pBlock[n] = '\0';
        return;
    }
    /* Index 0 is not tested: without a CR at 1 or above two bytes are kept. */
    int i = MESSAGE_TEXT_MAX - 1;
    while (i > 0 && pBlock[i] != CR) i--;
    int k = i + 2;
    if (k > MESSAGE_TEXT_MAX) k = MESSAGE_TEXT_MAX;
    memcpy(pBlock + k, szOmissionNotice, sizeof szOmissionNotice);
}
