/* open_dialog_ids.h: the controls of the open dialog, shared by its
   resource script and its dialog procedure. IDOK and IDCANCEL are its two
   buttons. */
#ifndef ZELVANE_COMDLG_OPEN_DIALOG_IDS_H
#define ZELVANE_COMDLG_OPEN_DIALOG_IDS_H

#define IDC_OPEN_FILE_NAME_LABEL 1001
#define IDC_OPEN_FILE_NAME 1002
#define IDC_OPEN_FILE_LIST 1003
#define IDC_OPEN_FOLDERS_LABEL 1004
#define IDC_OPEN_FOLDER_PATH 1005
#define IDC_OPEN_FOLDER_LIST 1006
#define IDC_OPEN_TYPE_LABEL 1007
#define IDC_OPEN_FILE_TYPE 1008
#define IDC_OPEN_PLACES_LABEL 1009
#define IDC_OPEN_PLACES 1010

#endif
