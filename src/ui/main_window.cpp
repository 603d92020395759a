/*
 * MainWndProc: the main window's procedure. It answers creation, the close
 * request and destruction, and the commands of the journal list and the four
 * buttons; the dialog manager does everything else.
 */
#include <cstring>

#include "config/config.h"
#include "posting/posting.h"
#include "resource.h"
#include "ui/ui.h"

static const char szProgramCaption[] = "Quillfen 3.0";

/* Remove and Post are enabled exactly while a journal is selected. */
static void EnableJournalCommands(HWND hwnd, BOOL fEnable) {
    EnableWindow(GetDlgItem(hwnd, IDC_RUN), fEnable);
    EnableWindow(GetDlgItem(hwnd, IDC_REMOVE), fEnable);
}

/* OnSelectionChange: the user chose an entry, or none. */
static void OnSelectionChange(HWND hwnd) {
    LRESULT nIndex = SendDlgItemMessageA(hwnd, IDC_JOURNAL_LIST, LB_GETCURSEL, 0, 0);
    EnableJournalCommands(hwnd, nIndex >= 0);
}

/* The journal list keeps one entry per line of the configuration file, so a
 * name with a line break in it could not come back as it was; and reading
 * the file stops at a 0x1A byte, so such a name would lose every line after
 * it (all of the list, when it is the last pick on line 1). */
static BOOL ConfigFileCanKeep(const char *szPath) { return strpbrk(szPath, "\r\n\x1A") == NULL; }

/* FindJournal: the index of the entry that names the file szPath names, or
 * LB_ERR. The list box matches without regard to letter case, as file names
 * do on Windows; elsewhere two names that differ in case are two files, so
 * only an entry equal byte for byte counts: each case-blind match in turn,
 * until the search comes round again. */
static LRESULT FindJournal(HWND hwnd, const char *szPath) {
#ifdef _WIN32
    return SendDlgItemMessageA(hwnd, IDC_JOURNAL_LIST, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)szPath);
#else
    char szEntry[PATH_TEXT_SIZE];
    LRESULT nLength = (LRESULT)strlen(szPath);
    LRESULT nIndex = SendDlgItemMessageA(hwnd, IDC_JOURNAL_LIST, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)szPath);
    while (nIndex >= 0) {
        /* An entry of another length cannot be equal (nor overrun szEntry). */
        if (SendDlgItemMessageA(hwnd, IDC_JOURNAL_LIST, LB_GETTEXTLEN, (WPARAM)nIndex, 0) == nLength) {
            SendDlgItemMessageA(hwnd, IDC_JOURNAL_LIST, LB_GETTEXT, (WPARAM)nIndex, (LPARAM)szEntry);
            if (strcmp(szEntry, szPath) == 0) return nIndex;
        }
        LRESULT nNext = SendDlgItemMessageA(hwnd, IDC_JOURNAL_LIST, LB_FINDSTRINGEXACT, (WPARAM)nIndex,
                                            (LPARAM)szPath);
        if (nNext <= nIndex) break; /* round to the first match again */
        nIndex = nNext;
    }
    return LB_ERR;
#endif
}

/* AddJournal: the user picks a file; it joins the list unless an entry
 * naming the same file is there already (see FindJournal), and is selected either way,
 * with the focus on Post. A name the configuration file cannot keep is
 * refused with a message. */
static void AddJournal(HWND hwnd) {
    static const char szFilter[] = "All files (*.*)\0*.*\0";
    char szEarlierPick[PATH_TEXT_SIZE];
    OPENFILENAMEA ofn;

    /* The dialog writes its pick straight into szLastPicked: the earlier one
     * is kept to put back when the pick is refused. */
    memcpy(szEarlierPick, szLastPicked, sizeof szEarlierPick);
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = hwnd;
    ofn.lpstrFilter = szFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szLastPicked;
    ofn.nMaxFile = PATH_TEXT_SIZE;
    ofn.lpstrTitle = "Journal File";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    ofn.lpstrDefExt = "";

    if (GetOpenFileNameA(&ofn)) {
        if (!ConfigFileCanKeep(szLastPicked)) {
            /* Keep the earlier pick, too: it is line 1 of the file. */
            memcpy(szLastPicked, szEarlierPick, sizeof szEarlierPick);
            MessageBoxA(hwnd,
                        "This file cannot be added: its name contains a line break or "
                        "the character 0x1A, which the journal list cannot keep.\r\n"
                        "Rename the file, then add it again.",
                        szProgramCaption, MB_OK);
        } else {
            LRESULT nIndex = FindJournal(hwnd, szLastPicked);
            if (nIndex < 0)
                nIndex = SendDlgItemMessageA(hwnd, IDC_JOURNAL_LIST, LB_ADDSTRING, 0,
                                             (LPARAM)szLastPicked);
            SendDlgItemMessageA(hwnd, IDC_JOURNAL_LIST, LB_SETCURSEL, (WPARAM)nIndex, 0);
            EnableJournalCommands(hwnd, TRUE);
            SetFocus(GetDlgItem(hwnd, IDC_RUN));
        }
    }
    /* After Cancel too: the dialog may have covered the window. */
    InvalidateRect(hwnd, NULL, TRUE);
}

/* RemoveJournal: the selected entry leaves the list; the one that followed
 * it, if any, is selected in its place. */
static void RemoveJournal(HWND hwnd) {
    LRESULT nIndex = SendDlgItemMessageA(hwnd, IDC_JOURNAL_LIST, LB_GETCURSEL, 0, 0);
    if (nIndex < 0) return;
    SendDlgItemMessageA(hwnd, IDC_JOURNAL_LIST, LB_DELETESTRING, (WPARAM)nIndex, 0);
    if (SendDlgItemMessageA(hwnd, IDC_JOURNAL_LIST, LB_SETCURSEL, (WPARAM)nIndex, 0) == LB_ERR)
        EnableJournalCommands(hwnd, FALSE);
}

/* OnCommand: the commands of the journal list and the four buttons. */
static LRESULT OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDC_JOURNAL_LIST:
        /* Double clicks and focus changes of the list change nothing. */
        if (HIWORD(wParam) == LBN_SELCHANGE) OnSelectionChange(hwnd);
        return 0;
    case IDC_ADD:
        AddJournal(hwnd);
        return 0;
    case IDC_REMOVE:
        RemoveJournal(hwnd);
        return 0;
    case IDC_RUN:
        PostJournal(hwnd);
        return 0;
    case IDC_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    }
    /* Every other ID, the message box's, IDOK (Enter) and IDCANCEL (Esc)
     * among them, goes to the dialog manager: the window stays open. */
    return DefDlgProcA(hwnd, WM_COMMAND, wParam, lParam);
}

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        /* The list box still exists here: the save reads it. */
        SaveConfig(hwnd);
        PostQuitMessage(0);
        return 0;
    case WM_ENDSESSION:
        /* The session ends and the process with it, without WM_DESTROY:
         * the list is saved here as it would be on a close, and a run cut
         * short leaves no message file behind. */
        if (wParam) {
            SaveConfig(hwnd);
            EndPostingRun();
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_COMMAND:
        return OnCommand(hwnd, wParam, lParam);
    }
    return DefDlgProcA(hwnd, message, wParam, lParam);
}
