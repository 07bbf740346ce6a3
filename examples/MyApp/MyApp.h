// MyApp.h : main header file for the MyApp application
//

#pragma once

#ifndef __AFXWIN_H__
#error "include 'stdafx.h' before including this file for PCH"
#endif

#include "resource.h"  // main symbols

#define MYAPP_VERSION_MAJOR 1
#define MYAPP_VERSION_MINOR 2
#define MYAPP_PROFILE_NAME _T("myapp.ini")

// CMyAppApp:
// See MyApp.cpp for the implementation of this class
//

class CMyAppApp : public CWinApp {
 public:
  CMyAppApp();

  // Overrides
 public:
  virtual BOOL InitInstance();

  // Implementation

  DECLARE_MESSAGE_MAP()
};

extern CMyAppApp theApp;
