/*
 * ShortenPath: a path fitted into a number of characters for display. It
 * keeps the path's start (a drive or the two separators of a network path,
 * then one leading piece), puts "..." where characters were dropped, and
 * keeps the end, beginning it at a separator where one lies close to the cut.
 */
#include "posting/posting.h"

#include <cstring>

/* Below this limit the look for a separator could run past the path's end. */
#define SHORTEN_MIN_LIMIT 13
#define SEPARATOR_LOOK 6 /* the cut point and the five characters after it */

static int IsSeparator(char c) { return c == '\\' || c == '/'; }

void ShortenPath(char *szDestination, const char *szPath, unsigned limit) {
    size_t n = strlen(szPath);
    if (n <= limit) {
        memcpy(szDestination, szPath, n + 1);
        return;
    }
    if (limit < SHORTEN_MIN_LIMIT) {
        /* Too little room for a start, "..." and an end: the path's last
         * `limit` characters, which still end with the file's name. */
        memcpy(szDestination, szPath + n - limit, limit + 1);
        return;
    }

    /* The characters dropped behind the kept start: the excess, and room for "...". */
    size_t skip = n - limit + 3;
    char *p = szDestination;

    /* A drive (any character and a colon: the letter itself is not tested),
     * or the two separators that begin a network path. */
    size_t nPrefix = 0;
    if (szPath[1] == ':' || (IsSeparator(szPath[0]) && IsSeparator(szPath[1]))) nPrefix = 2;

    const char *pLead = szPath + nPrefix;
    size_t nLead = 0;
    if (IsSeparator(pLead[0]))
        nLead = 1;
    else if (pLead[0] == '.' && IsSeparator(pLead[1]))
        nLead = 2;
    else if (pLead[0] == '.' && pLead[1] == '.' && IsSeparator(pLead[2]))
        nLead = 3;

    memcpy(p, szPath, nPrefix + nLead);
    p += nPrefix + nLead;
    memcpy(p, "...", 3);
    p += 3;

    /* The tail starts at the cut point, or at a separator a few places on. */
    const char *pTail = szPath + nPrefix + nLead + skip;
    for (int k = 0; k < SEPARATOR_LOOK; k++) {
        if (IsSeparator(pTail[k])) {
            pTail += k;
            break;
        }
    }
    strcpy(p, pTail);
}
