/*
 * Loading the journal list at start-up and saving it at shutdown.
 */
#include <cstring>

#include "config/config.h"
#include "file_source.h"
#include "resource.h"

/* Bytes written in one call: the file goes by blocks, not by bytes, and a
 * long list in few calls. */
#define CONFIG_BLOCK_SIZE (1024 * 1024)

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

/* How long a save waits for another copy of the program to finish its own
 * save, which holds the new content's file, and how often it looks again;
 * after that it writes under a name of its own. */
#define SAVE_WAIT_MS 5000
#define SAVE_RETRY_MS 10

#ifdef _WIN32
#define IS_PATH_SEPARATOR(c) ((c) == '\\' || (c) == '/')
#else
#define IS_PATH_SEPARATOR(c) ((c) == '/')
#endif

/* A configuration file that exists but may not be written is left alone,
 * and so is anything in its place that is not a regular file. The new
 * content takes its place by renaming, which the file's own permissions
 * would not stop, so they are tested here. The test shares everything: a
 * hold another program has on the file (a backup reading it) does not stop
 * the rename, which no reader of the old file is hurt by. */
static BOOL MayReplaceConfig(void) {
    DWORD dwAttributes = GetFileAttributesA(szConfigPath);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES) return TRUE; /* missing: it is created */
    if (dwAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return FALSE;
    HANDLE hFile = CreateFileA(szConfigPath, GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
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

/* The configuration file's folder, its last separator kept. */
static void DeriveConfigFolder(char *szDestination) {
    size_t nLength = strlen(szConfigPath);
    while (nLength > 0 && !IS_PATH_SEPARATOR(szConfigPath[nLength - 1])) nLength--;
    memcpy(szDestination, szConfigPath, nLength);
    szDestination[nLength] = '\0';
}

/* One try at the fixed name: what a save that was cut short left there (a
 * file, or a link to one or to nothing) is removed, and the file is made
 * anew, unshared. A folder, a FIFO or a device there is left alone, and so
 * is a file that cannot be removed. ERROR_SHARING_VIOLATION when another
 * save holds the name, which is worth waiting for; any other failure means
 * that the name cannot be used. */
static HANDLE TryFixedNewConfig(const char *szNewConfig) {
    DWORD dwAttributes = GetFileAttributesA(szNewConfig);
    BOOL fLeftAlone = dwAttributes != INVALID_FILE_ATTRIBUTES &&
                      (dwAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    if (fLeftAlone) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    if (!DeleteFileA(szNewConfig)) {
        DWORD dwError = GetLastError();
        if (dwError == ERROR_SHARING_VIOLATION) return INVALID_HANDLE_VALUE;
        if (dwError != ERROR_FILE_NOT_FOUND) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
    }
    HANDLE hFile = CreateFileA(szNewConfig, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    /* Made again between the two steps: by another save, which holds it. */
    if (hFile == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
        SetLastError(ERROR_SHARING_VIOLATION);
    return hFile;
}

/* The new content's file under a unique temporary name beside the
 * configuration file, for when the fixed name cannot be used. */
static HANDLE OpenUniqueNewConfig(char *szNewConfig) {
    char szFolder[MAX_PATH];
    DeriveConfigFolder(szFolder);
    if (!GetTempFileNameA(szFolder, "ZEL", 0, szNewConfig)) return INVALID_HANDLE_VALUE;
    HANDLE hFile = CreateFileA(szNewConfig, GENERIC_WRITE, 0, NULL, TRUNCATE_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE) DeleteFileA(szNewConfig);
    return hFile;
}

/* The new content's file, open for writing and unshared, its name in
 * szNewConfig (MAX_PATH bytes): the fixed name, once a save of another copy
 * of the program that holds it is done (waited for SAVE_WAIT_MS at most),
 * else a unique name. Of two copies closing together, the later one thus
 * saves after the earlier one, and its list is the one kept. */
static HANDLE OpenNewConfig(char *szNewConfig) {
    DWORD dwStart = GetTickCount();
    for (;;) {
        DeriveNewConfigPath(szNewConfig);
        HANDLE hFile = TryFixedNewConfig(szNewConfig);
        if (hFile != INVALID_HANDLE_VALUE) return hFile;
        if (GetLastError() != ERROR_SHARING_VIOLATION || GetTickCount() - dwStart >= SAVE_WAIT_MS) break;
        Sleep(SAVE_RETRY_MS);
    }
    return OpenUniqueNewConfig(szNewConfig);
}

static BOOL WriteBlock(HANDLE hFile, const char *pBytes, DWORD cbBytes) {
    DWORD cbWritten = 0;
    return WriteFile(hFile, pBytes, cbBytes, &cbWritten, NULL) && cbWritten == cbBytes;
}

/* Writes szLastPicked and the list, in the list's order, each line with
 * CR LF, through blocks of abSaveBlock; FALSE on any failure. Each entry
 * is copied by the list straight into the block, where its CR LF follows. */
static BOOL WriteConfigLines(HWND hwndMain, HANDLE hFile) {
    DWORD cbBlock = 0;
    const char *szLine = szLastPicked;
    LRESULT nCount = SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETCOUNT, 0, 0);
    if (nCount < 0) nCount = 0; /* LB_ERR: no entry, but line 1 all the same */
    /* -1 stands for line 1, before the entries. */
    size_t cbLine = strlen(szLine);
    for (LRESULT i = -1; i < nCount; i++) {
        if (i >= 0) {
            LRESULT nLength = SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETTEXTLEN, i, 0);
            if (nLength < 0 || nLength > PATH_TEXT_MAX) continue; /* not a path text */
            cbLine = (size_t)nLength;
        }
        /* A line and its CR LF (room for the entry's NUL among them) always
         * fit a block that was just written out. */
        if (cbBlock + cbLine + 2 > CONFIG_BLOCK_SIZE) {
            if (!WriteBlock(hFile, abSaveBlock, cbBlock)) return FALSE;
            cbBlock = 0;
        }
        if (i >= 0) {
            szLine = abSaveBlock + cbBlock;
            /* The length copied, without its NUL, saves counting it again. */
            LRESULT nCopied = SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETTEXT, i, (LPARAM)szLine);
            if (nCopied < 0 || (size_t)nCopied != cbLine) continue;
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
 * it is whole on the disk: a full disk or a crash never leaves a short file,
 * and the new file is removed on every failure. The new file is held
 * unshared while it is written, so that a second copy of the program saving
 * at the same moment can neither remove it nor have it put in place half
 * written; that copy waits, then saves in its turn. */
void SaveConfig(HWND hwndMain) {
    char szNewConfig[MAX_PATH];
    if (szConfigPath[0] == '\0') return;
    if (!MayReplaceConfig()) return;

    HANDLE hFile = OpenNewConfig(szNewConfig);
    if (hFile == INVALID_HANDLE_VALUE) return;

    BOOL fWritten = WriteConfigLines(hwndMain, hFile) && FlushFileBuffers(hFile);
    if (!CloseHandle(hFile)) fWritten = FALSE;
    if (!fWritten || !PutInPlace(szNewConfig)) DeleteFileA(szNewConfig);
}
