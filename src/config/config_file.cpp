/*
 * Loading the journal list at start-up and saving it at shutdown.
 */
#include <cstdio>
#include <cstring>

#include "config/config.h"
#include "posting/posting.h"
#include "ui/resource.h"

FILE *fpConfig; /* the configuration file, open only while LoadConfig reads it */

static void AddEntryToList(const char *szEntry, void *pContext) {
    SendDlgItemMessageA(static_cast<HWND>(pContext), IDC_JOURNAL_LIST, LB_ADDSTRING, 0,
                        (LPARAM)szEntry);
}

/* LoadConfig: line 1 into szLastPicked, every further line into the list. */
void LoadConfig(HWND hwndMain) {
    if (szConfigPath[0] == '\0') return;
    fpConfig = fopen(szConfigPath, "rb");
    if (fpConfig == NULL) return;
    /* A read error counts as the end: what was read until then stays. */
    ReadConfig(ReadFileByte, fpConfig, szLastPicked, AddEntryToList, hwndMain);
    fclose(fpConfig);
    fpConfig = NULL;
}

/* The list's entries in its order, each passed through szItemText. */
static std::vector<std::string> ListEntries(HWND hwndMain) {
    std::vector<std::string> entries;
    LRESULT nCount = SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < nCount; i++) {
        LRESULT nLength = SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETTEXTLEN, i, 0);
        if (nLength < 0 || nLength > PATH_TEXT_MAX) continue; /* would not fit szItemText */
        SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETTEXT, i, (LPARAM)szItemText);
        entries.emplace_back(szItemText);
    }
    return entries;
}

/* A configuration file that exists but may not be written is left alone.
 * The new content takes its place by renaming, which the file's own
 * permissions would not stop, so they are tested here. */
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

/* Writes the bytes into the empty file just made for them and syncs it;
 * FALSE on any failure. */
static BOOL WriteWholeFile(const char *szPath, const std::string &bytes) {
    HANDLE hFile = CreateFileA(szPath, GENERIC_WRITE, 0, NULL, TRUNCATE_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE) return FALSE;
    DWORD cbWritten = 0;
    BOOL fWritten = WriteFile(hFile, bytes.data(), (DWORD)bytes.size(), &cbWritten, NULL) &&
                    cbWritten == bytes.size() && FlushFileBuffers(hFile);
    if (!CloseHandle(hFile)) fWritten = FALSE;
    return fWritten;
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
 * it is whole on the disk: a full disk or a crash never leaves a short file. */
void SaveConfig(HWND hwndMain) {
    if (szConfigPath[0] == '\0') return;
    if (!MayReplaceConfig()) return;

    std::string bytes = FormatConfig(szLastPicked, ListEntries(hwndMain));

    char szFolder[PATH_TEXT_SIZE];
    char szNewConfig[MAX_PATH];
    /* The folder the file lies in, cut from its path as the engine's working
     * directory is cut from a journal's. */
    BuildWorkDir(szFolder, szConfigPath);
    if (GetTempFileNameA(szFolder, "zlv", 0, szNewConfig) == 0) return;

    if (!WriteWholeFile(szNewConfig, bytes) || !PutInPlace(szNewConfig)) DeleteFileA(szNewConfig);
}
