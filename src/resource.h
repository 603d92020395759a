/*
 * resource.h: the control identifiers shared by the resource script (ui/)
 * and the code of every module that names a control.
 */
#ifndef ZELVANE_RESOURCE_H
#define ZELVANE_RESOURCE_H

#define IDC_JOURNAL_LIST 100
#define IDC_MESSAGES_LABEL 101
#define IDC_MESSAGES 102
#define IDC_ADD 103
#define IDC_REMOVE 104
#define IDC_RUN 105 /* the button "&Post" */
#define IDC_CLOSE 106

#endif /* ZELVANE_RESOURCE_H */
