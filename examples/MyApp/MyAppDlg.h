// MyAppDlg.h : header file
//

#pragma once

// CMyAppDlg dialog
class CMyAppDlg : public CDialog {
  // Construction
 public:
  CMyAppDlg(CWnd* pParent = NULL);  // standard constructor

  // Dialog Data
  enum { IDD = IDD_MYAPP_DIALOG };

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);  // DDX/DDV support

  // Implementation
 protected:
  HICON m_hIcon;
  CString m_strStatus;

  // Generated message map functions
  virtual BOOL OnInitDialog();
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  DECLARE_MESSAGE_MAP()
};
