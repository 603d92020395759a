/*
 * PostJournal: one run of the posting engine on the selected journal.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/config.h"
#include "posting/posting.h"
#include "ui/resource.h"

static const char szTempFileError[] = "Temporary file error";

/* The message file's name behind the folder: "qlf", four hex digits, ".TMP". */
#define MESSAGE_FILE_NAME_LENGTH 11

/* Starts the engine and waits for its end, however long it takes. FALSE
 * when it could not be started. */
static BOOL RunEngine(void) {
    STARTUPINFOA si;
    PROCESS_INFORMATION pi;
    memset(&si, 0, sizeof si); /* no position, size, show state or handles prescribed */
    si.cb = sizeof si; /* the structure's size: 68 bytes on 32-bit Windows */
    if (!CreateProcessA(NULL, szCommandLine, NULL, NULL, FALSE, 0, NULL, szWorkDir, &si, &pi))
        return FALSE;
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return TRUE;
}

/* The heading, then what the engine wrote, at most 4096 bytes of it. */
static void ShowMessages(HWND hwndMain) {
    char szHeading[HEADING_SIZE];
    BuildHeading(szHeading, szItemText);
    SetDlgItemTextA(hwndMain, IDC_MESSAGES_LABEL, szHeading);

    FILE *fpMessages = fopen(szMessageFile, "rb");
    if (fpMessages == NULL) {
        SetDlgItemTextA(hwndMain, IDC_MESSAGES_LABEL, szTempFileError);
        return;
    }
    char *pBlock = static_cast<char *>(malloc(MESSAGE_BLOCK_SIZE));
    if (pBlock != NULL) { /* without a block the box stays empty */
        ReadMessages(pBlock, ReadFileByte, fpMessages);
        SetDlgItemTextA(hwndMain, IDC_MESSAGES, pBlock);
    }
    fclose(fpMessages);
    free(pBlock);
}

/* Creates the empty message file; FALSE when no such file could be made,
 * or when its full path would not fit szMessageFile. */
static BOOL CreateMessageFile(void) {
    DWORD cchTempDir = GetTempPathA(PATH_TEXT_SIZE, szTempDir);
    if (cchTempDir == 0 || cchTempDir + MESSAGE_FILE_NAME_LENGTH > PATH_TEXT_MAX) return FALSE;
    return GetTempFileNameA(szTempDir, "qlf", 0, szMessageFile) != 0;
}

/* PostJournal: runs the engine on the selected journal and shows what it
 * wrote; without a selection it does nothing. */
void PostJournal(HWND hwndMain) {
    LRESULT nIndex = SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETCURSEL, 0, 0);
    if (nIndex < 0) return;

    SetDlgItemTextA(hwndMain, IDC_MESSAGES_LABEL, "");
    SetDlgItemTextA(hwndMain, IDC_MESSAGES, "");
    SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETTEXT, nIndex, (LPARAM)szItemText);

    if (!CreateMessageFile()) {
        /* Without a message file no engine runs, and nothing is deleted:
         * szMessageFile must not still name a file of an earlier run. */
        szMessageFile[0] = '\0';
        SetDlgItemTextA(hwndMain, IDC_MESSAGES_LABEL, szTempFileError);
        return;
    }

    /* From here on every way out deletes the message file. */
    BuildCommandLine(szCommandLine, szItemText, szMessageFile);
    BuildWorkDir(szWorkDir, szItemText);
    if (RunEngine())
        ShowMessages(hwndMain);
    else
        MessageBoxA(hwndMain, "Error in calling VURN.EXE", "Quillfen 3.0", MB_OK);
    DeleteFileA(szMessageFile);
}
