/*
 * Ties the about box to its dialog template, adding no behaviour.
 */
#include "ui/about_dlg.h"

#include "ui/resources.h"

namespace zandrel::ui {

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

}  // namespace zandrel::ui
