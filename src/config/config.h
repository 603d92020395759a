/*
 * config.h: the configuration file beside the executable, which keeps the
 * journal list and the path picked last in the Add dialog.
 *
 * Pure routines first (texts and bytes only), then the two steps that join
 * them to the file system and the list box.
 */
#ifndef ZELVANE_CONFIG_H
#define ZELVANE_CONFIG_H

#include <string>
#include <string_view>
#include <vector>

#include "common.h"

/* ---- Buffers (global, for the whole run) --------------------------------- */
extern char szConfigPath[PATH_TEXT_SIZE]; /* empty: this run has no file */
extern char szLastPicked[PATH_TEXT_SIZE]; /* line 1; the Add dialog's buffer */
extern char szItemText[PATH_TEXT_SIZE];   /* one entry on its way; the journal of a run */

/* The next character of the file, fetched but not yet consumed: 0 to 255,
 * or -1 at the end. Used only while the file is read. */
extern int nLookahead;

/* ---- Pure routines ------------------------------------------------------------ */

/* The configuration path for an executable path: the same path with ".CFG"
 * in place of a final ".EXE" (any letter case), or empty when the path does
 * not end so. Both are path texts. */
void DeriveConfigPath(char *szDestination, const char *szExecutablePath);

/* The next character the reader sees after the reading rules (every CR
 * dropped, 0x1A ends the file), or -1. */
int FetchConfigChar(BYTEREADER *pReader);

/* Reads one line into szDestination (PATH_TEXT_SIZE bytes) from nLookahead
 * on, and leaves nLookahead at the first character behind the line. A longer
 * line keeps its first 256 characters. */
void ReadConfigLine(char *szDestination, BYTEREADER *pReader);

/* Reads a whole file: line 1 into szLast, then each further line into
 * szItemText, handed to pfnEntry as soon as it has been read. */
typedef void (*CONFIGENTRYPROC)(const char *szEntry, void *pContext);
void ReadConfig(BYTESOURCE pfnSource, void *pSourceContext, char *szLast,
                CONFIGENTRYPROC pfnEntry, void *pEntryContext);

/* A whole file's bytes, read as ReadConfig reads them: the last-picked path
 * and the entries in file order. */
struct CONFIGCONTENT {
    std::string lastPicked;
    std::vector<std::string> entries; /* in file order */
};
CONFIGCONTENT ParseConfig(std::string_view fileBytes);

/* Writes one line as the file holds it, its cbLine bytes and CR LF, at
 * pDestination (cbLine + 2 bytes); answers how many bytes that is. */
size_t PutConfigLine(char *pDestination, const char *pLine, size_t cbLine);

/* The file's bytes: each line followed by CR LF, nothing after the last. */
std::string FormatConfig(const char *szLast, const std::vector<std::string> &entries);

/* ---- Start-up and shutdown steps -------------------------------------------------- */

/* Fills szLastPicked and the journal list from the file named by szConfigPath;
 * leaves both empty when there is no path or the file cannot be read. */
void LoadConfig(HWND hwndMain);

/* Writes szLastPicked and the journal list to the file named by szConfigPath;
 * writes nothing when there is no path or the file may not be written. */
void SaveConfig(HWND hwndMain);

#endif /* ZELVANE_CONFIG_H */
