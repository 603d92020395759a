/*
 * Loading the journal list at start-up and saving it at shutdown.
 */
#include <cstring>

#include "config/config.h"
#include "file_source.h"
#include "resource.h"

/* Bytes written in one call: the file goes by blocks, not by bytes. */
#define CONFIG_BLOCK_SIZE FILE_BLOCK_SIZE

static FILESOURCE cfConfig;
FILESOURCE *fpConfig; /* the configuration file, open only while LoadConfig reads it */

/* The save's block of lines on their way to the new file. */
static char abSaveBlock[CONFIG_BLOCK_SIZE];

static void AddEntryToList(const char *szEntry, void *pContext) {
    SendDlgItemMessageA(static_cast<HWND>(pContext), IDC_JOURNAL_LIST, LB_ADDSTRING, 0,
                        (LPARAM)szEntry);
}

/* LoadConfig: line 1 into szLastPicked, every further line into the list.
 * Only a regular file is read: a FIFO or a device in its place is treated
 * as a file that cannot be read, and never waited on. */
void LoadConfig(HWND hwndMain) {
    if (szConfigPath[0] == '\0') return;
    HANDLE hFile = CreateFileA(szConfigPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE) return;
    fpConfig = &cfConfig;
    StartFileSource(fpConfig, hFile, FILE_BLOCK_SIZE);
    /* A read error counts as the end: what was read until then stays. */
    ReadConfig(ReadFileSourceBlock, fpConfig, szLastPicked, AddEntryToList, hwndMain);
    CloseHandle(hFile);
    fpConfig = NULL;
}

/* A configuration file that exists but may not be written is left alone,
 * and so is anything in its place that is not a regular file. The new
 * content takes its place by renaming, which the file's own permissions
 * would not stop, so they are tested here. */
static BOOL MayReplaceConfig(void) {
    DWORD dwAttributes = GetFileAttributesA(szConfigPath);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES) return TRUE; /* missing: it is created */
    if (dwAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
    HANDLE hFile = CreateFileA(szConfigPath, GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE) return FALSE;
    CloseHandle(hFile);
    return TRUE;
}

/* The new content's file: the configuration path with ".$$$" for ".CFG",
 * beside it in the same folder, so that the rename stays on one disk. The
 * name is always the same, so a save that was cut short leaves at most
 * this one file, which the next save removes. */
static void DeriveNewConfigPath(char *szDestination) {
    size_t nLength = strlen(szConfigPath);
    memcpy(szDestination, szConfigPath, nLength + 1);
    memcpy(szDestination + nLength - 4, ".$$$", 4);
}

static BOOL WriteBlock(HANDLE hFile, const char *pBytes, DWORD cbBytes) {
    DWORD cbWritten = 0;
    return WriteFile(hFile, pBytes, cbBytes, &cbWritten, NULL) && cbWritten == cbBytes;
}

/* Writes szLastPicked and the list, in the list's order, each line with
 * CR LF, through blocks of abSaveBlock; FALSE on any failure. Each entry
 * passes through szItemText. */
static BOOL WriteConfigLines(HWND hwndMain, HANDLE hFile) {
    DWORD cbBlock = 0;
    const char *szLine = szLastPicked;
    LRESULT nCount = SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETCOUNT, 0, 0);
    if (nCount < 0) nCount = 0; /* LB_ERR: no entry, but line 1 all the same */
    /* -1 stands for line 1, before the entries. */
    for (LRESULT i = -1; i < nCount; i++) {
        if (i >= 0) {
            LRESULT nLength = SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETTEXTLEN, i, 0);
            if (nLength < 0 || nLength > PATH_TEXT_MAX) continue; /* would not fit szItemText */
            SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETTEXT, i, (LPARAM)szItemText);
            szLine = szItemText;
        }
        size_t cbLine = strlen(szLine);
        /* A line and its CR LF always fit a block that was just written out. */
        if (cbBlock + cbLine + 2 > CONFIG_BLOCK_SIZE) {
            if (!WriteBlock(hFile, abSaveBlock, cbBlock)) return FALSE;
            cbBlock = 0;
        }
        cbBlock += (DWORD)PutConfigLine(abSaveBlock + cbBlock, szLine, cbLine);
    }
    return WriteBlock(hFile, abSaveBlock, cbBlock);
}

/* The new file takes the configuration file's name. An existing file is
 * replaced so that it keeps its attributes and who may read or write it. */
static BOOL PutInPlace(const char *szNewConfig) {
    if (GetFileAttributesA(szConfigPath) != INVALID_FILE_ATTRIBUTES)
        return ReplaceFileA(szConfigPath, szNewConfig, NULL, 0, NULL, NULL);
    return MoveFileExA(szNewConfig, szConfigPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

/* SaveConfig: szLastPicked and the list, in the list's order. The new
 * content goes to a new file beside the old one, which it replaces only once
 * it is whole on the disk: a full disk or a crash never leaves a short file.
 * The new file is opened without sharing, so that a second copy of the
 * program saving at the same moment can neither remove it nor have it put
 * in place half written; of two such saves one is made whole, the other
 * not at all. */
void SaveConfig(HWND hwndMain) {
    char szNewConfig[PATH_TEXT_SIZE];
    if (szConfigPath[0] == '\0') return;
    if (!MayReplaceConfig()) return;

    DeriveNewConfigPath(szNewConfig);
    DeleteFileA(szNewConfig); /* left by a save that was cut short; one in use stays */
    HANDLE hFile = CreateFileA(szNewConfig, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE) return;

    BOOL fWritten = WriteConfigLines(hwndMain, hFile) && FlushFileBuffers(hFile);
    if (!CloseHandle(hFile)) fWritten = FALSE;
    if (!fWritten || !PutInPlace(szNewConfig)) DeleteFileA(szNewConfig);
}
