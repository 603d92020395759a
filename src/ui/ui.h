/*
 * ui.h: the main window's procedure and the program's entry function.
 */
#ifndef ZELVANE_UI_H
#define ZELVANE_UI_H

#include <win32.h>

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

#endif /* ZELVANE_UI_H */
