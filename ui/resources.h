/*
 * Defines the numbers that join the tables in resources.cpp to the code that handles them, and
 * declares the access to those tables. A template and its dialog class have to use the same
 * constant, as kOverwriteControls and COverwriteDlg do with IDC_OVERWRITE_MESSAGE. Fixed labels
 * get no number here; they share kStaticId.
 */
#pragma once

#include "platform/language.h"
#include "ui/shell/templates.h"

namespace zandrel::ui {

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_ZANDREL_DIALOG = 102;
inline constexpr int IDD_ALART = 131;
inline constexpr int IDD_CONFIG = 132;
inline constexpr int IDD_OVERWRITE = 133;
inline constexpr int IDD_CREATED = 134;
inline constexpr int IDD_EXCLUDE = 135;
// The icon and the menu bar.
inline constexpr int IDR_MAINFRAME = 128;
// Strings.
inline constexpr int IDS_ABOUTBOX = 101;
// Controls.
inline constexpr int IDC_TO = 1000;
inline constexpr int IDC_FROM = 1001;
inline constexpr int IDC_RESULT_LOG = 1002;
inline constexpr int IDC_MESSAGE = 1007;
inline constexpr int IDC_FILE_TYPES = 1012;
inline constexpr int IDC_OVERWRITE_MESSAGE = 1013;
inline constexpr int IDC_CREATED_HEADING = 1014;
inline constexpr int IDC_CREATED_LIST = 1015;
inline constexpr int IDC_REMOVE_CREATED = 1016;
inline constexpr int IDC_EXCLUDE_PATTERNS = 1017;
// 6 and 7 equal the Windows values IDYES and IDNO. They sit beside buttons 1 and 2 in template
// 131, so they must differ from those.
inline constexpr int IDC_CONVERT = 6;
inline constexpr int IDC_NO_CONVERT = 7;
// Commands.
inline constexpr int IDM_ABOUTBOX = 0x0010;
// The program's own commands count up from here; 32780 is the next number free in this list.
inline constexpr int ID_CONFIG = 32771;
inline constexpr int ID_UNLISTED_TEXT = 32772;
inline constexpr int ID_UNLISTED_COPY = 32773;
inline constexpr int ID_INCLUDE_VCS = 32774;
inline constexpr int ID_EXCLUDE_BUILD = 32775;
inline constexpr int ID_EXCLUDE_PATTERNS = 32776;
inline constexpr int ID_TITLE_CASE = 32777;
inline constexpr int ID_LANGUAGE_JA = 32778;
inline constexpr int ID_LANGUAGE_EN = 32779;
// From here on the values are those of MFC's predefined commands.
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_HELP_FINDER = 57667;
inline constexpr int ID_CONTEXT_HELP = 57669;
inline constexpr int ID_HELP = 57670;
inline constexpr int ID_DEFAULT_HELP = 57671;

// The program's resource file: every template, menu, string and icon, its texts in the process's
// language (TextLanguage) or in `language`.
const shell::Resources& ZandrelResources();
const shell::Resources& ZandrelResources(Language language);

}  // namespace zandrel::ui
