/* open_dialog_ids.h: the controls of the open dialog, shared by its
   resource script and its dialog procedure. IDOK and IDCANCEL are its two
   buttons. */
#ifndef ZELVANE_COMDLG_OPEN_DIALOG_IDS_H
#define ZELVANE_COMDLG_OPEN_DIALOG_IDS_H

#define IDC_OPEN_FILE_NAME_LABEL 0x442
#define IDC_OPEN_FILE_NAME 0x480
#define IDC_OPEN_FILE_LIST 0x460
#define IDC_OPEN_FOLDERS_LABEL 0x443
#define IDC_OPEN_FOLDER_PATH 0x440
#define IDC_OPEN_FOLDER_LIST 0x461
#define IDC_OPEN_TYPE_LABEL 0x441
#define IDC_OPEN_FILE_TYPE 0x470

#endif
