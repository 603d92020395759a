/*
 * ShortenPath: a path fitted into a number of characters for display. It
 * keeps the path's start (a drive or the two separators of a network path,
 * then one leading piece), puts "..." where characters were dropped, and
 * keeps the end, beginning it at a separator where one lies close to the cut.
 * Under the UTF-8 code page a path in UTF-8 is never cut inside a
 * character; under a single-byte code page every byte is a character.
 */
#include "posting/posting.h"

#include <cstring>

/* Below this limit the look for a separator could run past the path's end. */
#define SHORTEN_MIN_LIMIT 13
#define SEPARATOR_LOOK 6 /* the cut point and the five characters after it */

static int IsSeparator(char c) { return c == '\\' || c == '/'; }

/* IsValidUtf8: whether the text is well-formed UTF-8 (shortest forms only, no
 * surrogates, nothing above U+10FFFF). Only such a path is cut at character
 * boundaries; any other is cut by bytes. */
static int IsValidUtf8(const unsigned char *s) {
    while (*s) {
        unsigned c = *s++;
        int nMore;
        unsigned lowest;
        if (c < 0x80) continue;
        if (c >= 0xC2 && c <= 0xDF) {
            nMore = 1;
            lowest = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            nMore = 2;
            lowest = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            nMore = 3;
            lowest = 0x10000;
        } else {
            return 0;
        }
        unsigned code = c & (0x3F >> nMore);
        for (int i = 0; i < nMore; i++, s++) {
            if ((*s & 0xC0) != 0x80) return 0; /* also stops at the terminator */
            code = (code << 6) | (*s & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    }
    return 1;
}

/* CutsAtCharacters: whether the path's characters are UTF-8 sequences:
 * the code page is UTF-8 and the path is well-formed in it. */
static int CutsAtCharacters(const char *szPath) {
    return GetACP() == CP_UTF8 && IsValidUtf8((const unsigned char *)szPath);
}

/* ToCharacterStart: the cut moved forward past the continuation bytes of a
 * UTF-8 character it would split; the terminator ends the move. */
static const char *ToCharacterStart(const char *p, int bUtf8) {
    if (bUtf8)
        while ((*(const unsigned char *)p & 0xC0) == 0x80) p++;
    return p;
}

void ShortenPath(char *szDestination, const char *szPath, unsigned limit) {
    size_t n = strlen(szPath);
    if (n <= limit) {
        memcpy(szDestination, szPath, n + 1);
        return;
    }
    if (limit < SHORTEN_MIN_LIMIT) {
        /* Too little room for a start, "..." and an end: the path's last
         * `limit` characters, which still end with the file's name. */
        strcpy(szDestination, ToCharacterStart(szPath + n - limit, CutsAtCharacters(szPath)));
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

    /* The tail starts at a separator a few places on from the cut point, or
     * else at the cut point itself; in a UTF-8 path never inside a character,
     * so the cut then moves on to the next one and the result only shrinks. */
    const char *pCut = szPath + nPrefix + nLead + skip;
    const char *pTail = ToCharacterStart(pCut, CutsAtCharacters(szPath));
    for (int k = 0; k < SEPARATOR_LOOK; k++) {
        if (IsSeparator(pCut[k])) {
            pTail = pCut + k;
            break;
        }
    }
    strcpy(p, pTail);
}
