// MyApp.cpp : Defines the class behaviors for the application.
//

#include "MyApp.h"

#include "MyAppDlg.h"
#include "stdafx.h"

#ifdef _DEBUG
#define new DEBUG_NEW
#endif

// CMyAppApp

BEGIN_MESSAGE_MAP(CMyAppApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

// CMyAppApp construction

CMyAppApp::CMyAppApp() {
  // TODO: add construction code here,
  // Place all significant initialization in InitInstance
}

// The one and only CMyAppApp object

CMyAppApp theApp;

// CMyAppApp initialization

BOOL CMyAppApp::InitInstance() {
  CWinApp::InitInstance();

  // Only one Myapp window at a time: a second start just brings the first one forward.
  HANDLE hMutex = ::CreateMutex(NULL, TRUE, _T("myapp-single-instance"));
  if (hMutex != NULL && ::GetLastError() == ERROR_ALREADY_EXISTS) {
    CWnd* pOther = CWnd::FindWindow(NULL, _T("MyApp"));
    if (pOther != NULL) pOther->SetForegroundWindow();
    return FALSE;
  }

  // Settings are kept in the registry under HKCU\Software\MyApp
  SetRegistryKey(_T("MyApp"));
  TRACE(_T("MYAPP: version %d.%d\n"), MYAPP_VERSION_MAJOR, MYAPP_VERSION_MINOR);

  CMyAppDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  // Since the dialog has been closed, return FALSE so that we exit the
  //  application, rather than start the application's message pump.
  return FALSE;
}
