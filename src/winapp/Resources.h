// Identifiers of the program's resources: its icon, its dialogs and their controls. Read by the
// resource compiler as well as by the C++ sources.
#pragma once

#define IDI_GENIOCONV 1

#define IDD_CONVERT 100
#define IDC_FILE_LABEL 101
#define IDC_FILE_NAME 102
#define IDC_BROWSE 103
#define IDC_CONVERT 104
#define IDC_RECENT 105
#define IDC_UNIQUE_LABELS 106

#define IDD_SELECT_MODELS 200
#define IDC_MODELS_LABEL 201
#define IDC_FILTER 202
#define IDC_MODELS 203
#define IDC_ALL 204
#define IDC_NONE 205
#define IDC_PLAN 206
#define IDC_HIDDEN_TICKS 207
#define IDC_SAME_FOR_OTHERS 208

#define IDD_OUTPUT_NAME 300
#define IDC_OUTPUT_HEADER 301
#define IDC_OUTPUT_LABEL 302
#define IDC_OUTPUT_NAME 303

#define IDD_PROGRESS 400
#define IDC_PROGRESS_TEXT 401
#define IDC_PROGRESS_BAR 402

#define IDD_SUMMARY 500
#define IDC_SUMMARY_ICON 501
#define IDC_SUMMARY_HEADLINE 502
#define IDC_SUMMARY_DETAILS 503
#define IDC_OPEN_FOLDER 504
#define IDC_SAVE_DETAILS 505

// The items of the Recent menu: the first file, the next, ...
#define IDM_RECENT_FIRST 1000
