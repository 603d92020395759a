/*
 * WinMain: the program's entry. It works out where the configuration file
 * lies, creates the main window from its template, fills the journal list,
 * shows the window and serves it until the window is destroyed.
 */
#include "config/config.h"
#include "ui/ui.h"

#define MODULE_PATH_SIZE 255 /* the executable's path: at most 254 characters */

/* SetConfigPath: szConfigPath from the executable's own path. */
static void SetConfigPath(void) {
    char szExecutable[MODULE_PATH_SIZE];
    DWORD cchExecutable = GetModuleFileNameA(NULL, szExecutable, MODULE_PATH_SIZE);
    /* A path that did not fit was cut: it names no file of ours. */
    if (cchExecutable == 0 || cchExecutable >= MODULE_PATH_SIZE) {
        szConfigPath[0] = '\0';
        return;
    }
    DeriveConfigPath(szConfigPath, szExecutable);
}

/* RegisterMainClass: the private class that the dialog template names, with
 * MainWndProc as its procedure. */
static void RegisterMainClass(HINSTANCE hInstance) {
    WNDCLASSA wc;
    wc.style = 0;
    wc.lpfnWndProc = MainWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = DLGWINDOWEXTRA; /* the dialog manager keeps its data there */
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconA(hInstance, "QUILLFENICON");
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = NULL; /* the dialog manager paints the background */
    wc.lpszMenuName = NULL;
    wc.lpszClassName = "ZELVANECLASS";
    RegisterClassA(&wc);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    (void)lpCmdLine; /* the program takes nothing from its command line */
    MSG msg;

    SetConfigPath();
    if (hPrevInstance == NULL) RegisterMainClass(hInstance);

    HWND hwndMain = CreateDialogParamA(hInstance, "ZELVANEDIALOG", NULL, NULL, 0);
    if (hwndMain == NULL) {
        /* Without its window nothing could ever end the program. */
        MessageBoxA(NULL, "The program's window could not be created.", "Quillfen 3.0", MB_OK);
        return 1;
    }

    LoadConfig(hwndMain);
    /* A request to start maximised becomes a plain show. */
    ShowWindow(hwndMain, nCmdShow == SW_SHOWMAXIMIZED ? SW_SHOW : nCmdShow);
    UpdateWindow(hwndMain);

    /* Only the quit message ends the loop. */
    while (GetMessageA(&msg, NULL, 0, 0) != 0) {
        if (!IsDialogMessageA(hwndMain, &msg)) DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
