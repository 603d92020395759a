/*
 * posting.h: one posting run. The engine VURN is started on the selected
 * journal with a fresh message file, and what it wrote there is shown.
 *
 * Pure routines first (texts and bytes only), then the command itself.
 */
#ifndef ZELVANE_POSTING_H
#define ZELVANE_POSTING_H

#include "common.h"

/* Each of the two paths on the engine's command line can take at most twice
 * its length and two quotation marks once it is quoted for the engine. */
#define QUOTED_PATH_MAX (2 * PATH_TEXT_MAX + 2)
/* "VURN ", the two paths with a blank between them, and the NUL. */
#define COMMAND_LINE_SIZE (5 + QUOTED_PATH_MAX + 1 + QUOTED_PATH_MAX + 1)

#define HEADING_SIZE 56         /* "Error messages for ", 35 characters and the NUL */
#define HEADING_PATH_LIMIT 35   /* longest journal path shown whole */
#define MESSAGE_TEXT_MAX 4096   /* most bytes taken from the message file */
#define MESSAGE_BLOCK_SIZE 4146 /* the kept bytes and the omission notice */

/* ---- Buffers (global, for the whole run) ------------------------------------- */
extern char szTempDir[PATH_TEXT_SIZE];         /* the temporary-files folder, with a trailing separator */
extern char szMessageFile[PATH_TEXT_SIZE];     /* the run's message file; emptied when none could be made */
extern char szCommandLine[COMMAND_LINE_SIZE];  /* the engine's command line */
extern char szWorkDir[PATH_TEXT_SIZE];         /* the engine's working directory */

/* ---- Pure routines ------------------------------------------------------------------ */

/* "VURN", the journal path and the message file's path, each written so that
 * the engine's start-up splits it back whole. */
void BuildCommandLine(char *szDestination, const char *szJournal, const char *szMessagePath);

/* Writes one argument for the command line, quoted where it must be; returns
 * the number of characters written (the terminating NUL not counted). */
int QuoteArgument(char *szDestination, const char *szArgument);

/* The engine's working directory: the journal's folder. */
void BuildWorkDir(char *szDestination, const char *szJournal);
/* The same for a given separator and the index at which a root's separator
 * stands ('\\' and 2 for C:\ on Windows, '/' and 0 on POSIX). */
void BuildWorkDirFor(char *szDestination, const char *szJournal, char chSeparator,
                     int nRootIndex);

/* "Error messages for " and the journal path shortened to 35 characters. */
void BuildHeading(char *szDestination, const char *szJournal);

/* Fills pBlock (MESSAGE_BLOCK_SIZE bytes) with at most 4096 bytes from the
 * source and, when the source held more, the omission notice. Takes at
 * most 4096 + 1 bytes of the source. */
void ReadMessages(char *pBlock, BYTESOURCE pfnSource, void *pContext);

/* Fits a path into `limit` characters for display (see shorten_path.cpp). */
void ShortenPath(char *szDestination, const char *szPath, unsigned limit);

/* ---- The command ----------------------------------------------------------------------- */
void PostJournal(HWND hwndMain);
/* Deletes the message file of a run that the end of the session cuts short. */
void EndPostingRun(void);

#endif /* ZELVANE_POSTING_H */
