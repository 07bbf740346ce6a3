; The per-user installer of Zandrel: it needs no administrator rights, installs below the user's
; own local application data and registers its uninstaller under HKCU. scripts/windows-package
; builds it from a staged folder, the current folder of makensis -NOCD, and defines:
;   VERSION        the project's version, as 0.6.0
;   TARGET         amd64-unicode for the x86_64 programs, x86-unicode for the i686 ones
;   MAIN_EXE       the program of the Start-menu entry, relative to the install folder
;   SIZE_KB        the installed size, for the list of installed programs
;   INSTALL_NSH    the File lines of every staged file
;   UNINSTALL_NSH  the Delete and RMDir lines that take exactly those files away
;   OUTFILE        the installer to write
; A 64-bit installer for the 64-bit programs, a 32-bit one for the 32-bit programs.
Target ${TARGET}
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION | TARGET | MAIN_EXE | SIZE_KB | INSTALL_NSH | UNINSTALL_NSH | OUTFILE
  !error "zandrel.nsi is built by scripts/windows-package"
!endif

!define PRODUCT "Zandrel"
!define PUBLISHER "Zandrel developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zandrel"
!define UNINSTALLER "Uninstall.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The desktop program may be started from the last page; a console program would only flash.
!if "${MAIN_EXE}" == "bin\zandrel.exe"
  !define MUI_FINISHPAGE_RUN "$INSTDIR\${MAIN_EXE}"
!endif
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the one for systems in neither; a Japanese system gets Japanese.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString NAME_SendTo ${LANG_ENGLISH} "Send to menu"
LangString NAME_SendTo ${LANG_JAPANESE} "「送る」メニュー"
LangString DESC_Program ${LANG_ENGLISH} "The programs, their help and the Start-menu entry."
LangString DESC_Program ${LANG_JAPANESE} "プログラム、ヘルプ、スタートメニューの項目。"
LangString DESC_SendTo ${LANG_ENGLISH} "Hand files and folders to Zandrel from Explorer: Send to > Zandrel."
LangString DESC_SendTo ${LANG_JAPANESE} "エクスプローラーの「送る」>「Zandrel」でファイルやフォルダを Zandrel に渡します。"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) ${PUBLISHER}"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Zandrel" SecProgram
  SectionIn RO
  SetShellVarContext current
  ; The folder above the install folder (%LOCALAPPDATA%\Programs, say) goes with the uninstall
  ; when this installer made it.
  ${GetParent} "$INSTDIR" $0
  IfFileExists "$0\*.*" +2 0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeParentFolder" 1
  !include "${INSTALL_NSH}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${MAIN_EXE}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${MAIN_EXE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Explorer's Send to menu hands the selected files and folders to the program as its arguments:
; one drop. Offered only for the desktop program; selected by default, so /S installs it too.
!if "${MAIN_EXE}" == "bin\zandrel.exe"
Section "$(NAME_SendTo)" SecSendTo
  SetShellVarContext current
  CreateShortcut "$SENDTO\${PRODUCT}.lnk" "$INSTDIR\${MAIN_EXE}"
SectionEnd
!endif

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} $(DESC_Program)
!if "${MAIN_EXE}" == "bin\zandrel.exe"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecSendTo} $(DESC_SendTo)
!endif
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; Only what the installer put there goes: the folder itself stays when the user added files to it.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SENDTO\${PRODUCT}.lnk"
  !include "${UNINSTALL_NSH}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "MadeParentFolder"
  ${If} $0 == 1
    ${GetParent} "$INSTDIR" $1
    RMDir "$1"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
