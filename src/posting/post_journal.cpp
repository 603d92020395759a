/*
 * PostJournal: one run of the posting engine on the selected journal.
 */
#include <cstdlib>
#include <cstring>

#include "config/config.h"
#include "file_source.h"
#include "posting/posting.h"
#include "resource.h"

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

/* The heading, then what the engine wrote, at most 4096 bytes of it. Only
 * the very file made for the run is read: whatever the engine left in its
 * place (a link, a FIFO, a folder) counts as a file that is not there. */
static void ShowMessages(HWND hwndMain) {
    char szHeading[HEADING_SIZE];
    BuildHeading(szHeading, szItemText);
    SetDlgItemTextA(hwndMain, IDC_MESSAGES_LABEL, szHeading);

    HANDLE hMessages = CreateFileA(szMessageFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hMessages == INVALID_HANDLE_VALUE) {
        SetDlgItemTextA(hwndMain, IDC_MESSAGES_LABEL, szTempFileError);
        return;
    }
    char *pBlock = static_cast<char *>(malloc(MESSAGE_BLOCK_SIZE));
    if (pBlock != NULL) { /* without a block the box stays empty */
        static FILESOURCE source; /* a block too large for the stack */
        /* The reader stops after the kept bytes and one more. */
        StartFileSource(&source, hMessages, MESSAGE_TEXT_MAX + 1);
        ReadMessages(pBlock, ReadFileSourceBlock, &source);
        SetDlgItemTextA(hwndMain, IDC_MESSAGES, pBlock);
    }
    CloseHandle(hMessages);
    free(pBlock);
}

/* Keys and clicks made while the engine ran were made at a window that
 * showed nothing new: the user never saw what they would act on, so they
 * are dropped (two presses of Post would post the journal twice more). */
static void DiscardInputOfTheRun(void) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageA(&msg, NULL, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
}

/* Whether szMessageFile names the file of a run that has not yet ended. */
static BOOL fMessageFileMade = FALSE;

/* The name the run's message file had: whatever now stands there, of the
 * engine's making, goes with it (a folder only when empty: what the engine
 * put inside is not ours to delete). */
static void DeleteMessageFile(void) {
    fMessageFileMade = FALSE;
    if (!DeleteFileA(szMessageFile)) RemoveDirectoryA(szMessageFile);
}

/* EndPostingRun: the session ends while a run is under way (its error box
 * is open): the run's message file goes now, since the run never returns. */
void EndPostingRun(void) {
    if (fMessageFileMade) DeleteMessageFile();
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
    /* On the screen before the engine starts: while it runs the window
     * cannot paint, and must not show the last run's result as this one's.
     * The texts are controls: UpdateWindow would paint the window alone. */
    RedrawWindow(hwndMain, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendDlgItemMessageA(hwndMain, IDC_JOURNAL_LIST, LB_GETTEXT, nIndex, (LPARAM)szItemText);

    if (!CreateMessageFile()) {
        /* Without a message file no engine runs, and nothing is deleted:
         * szMessageFile must not still name a file of an earlier run. */
        szMessageFile[0] = '\0';
        SetDlgItemTextA(hwndMain, IDC_MESSAGES_LABEL, szTempFileError);
        return;
    }

    /* From here on every way out deletes the message file. */
    fMessageFileMade = TRUE;
    BuildCommandLine(szCommandLine, szItemText, szMessageFile);
    BuildWorkDir(szWorkDir, szItemText);
    if (RunEngine()) {
        ShowMessages(hwndMain);
        /* The messages are shown before the file goes: deleting a large
         * file takes the system a while. */
        RedrawWindow(hwndMain, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
        DiscardInputOfTheRun();
    } else {
        MessageBoxA(hwndMain, "Error in calling VURN.EXE", "Quillfen 3.0", MB_OK);
    }
    DeleteMessageFile();
}
