; The Windows installer of Korvasto. tools/windows/build.sh makes it from the
; folder it zips:
;   makensis -INPUTCHARSET UTF8 -DVERSION=0.1.0 -DSOURCE=folder
;            -DREMOVE=remove.nsh -DOUTFILE=setup.exe installer.nsi
; REMOVE holds a Delete line for every file of SOURCE, so that uninstalling
; removes what was installed and nothing else the user put in the folder.
;
; It installs for the current user by default, without administrator rights,
; into %LOCALAPPDATA%\Programs\Korvasto; /AllUsers installs into Program
; Files for every user, which needs them. /S installs silently, /D=FOLDER
; (last) picks the folder.
Unicode true
; A 64-bit installer for the 64-bit programs; it needs no 32-bit Wine either.
Target amd64-unicode
!include LogicLib.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvasto"
!define ZH_SHORTCUT "$SMPROGRAMS\Korvasto 字体汉字覆盖.lnk"
!define EN_SHORTCUT "$SMPROGRAMS\Korvasto.lnk"

Name "Korvasto ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Korvasto"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Korvasto"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "the Korvasto developers"
VIAddVersionKey "FileDescription" "Korvasto ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "MIT License, the Korvasto developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var all_users

; Picks the current user's or every user's folders, menu and uninstall key
; (SHCTX), after /AllUsers on the command line; every user's need an
; administrator.
!macro choose_users un
Function ${un}choose_users
  StrCpy $all_users 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${If} ${Errors}
    SetShellVarContext current
    Return
  ${EndIf}
  UserInfo::GetAccountType
  Pop $R2
  ${If} $R2 != "Admin"
    MessageBox MB_ICONSTOP "Installing or removing Korvasto for all users needs administrator rights." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
  StrCpy $all_users 1
  SetShellVarContext all
FunctionEnd
!macroend
!insertmacro choose_users ""
!insertmacro choose_users "un."

Function .onInit
  ; /D has set $INSTDIR already: only the current user's default moves.
  SetShellVarContext current
  StrCpy $R9 0
  ${If} $INSTDIR == "$LOCALAPPDATA\Programs\Korvasto"
    StrCpy $R9 1
  ${EndIf}
  Call choose_users
  ${If} $all_users == 1
  ${AndIf} $R9 == 1
    StrCpy $INSTDIR "$PROGRAMFILES64\Korvasto"
  ${EndIf}
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The windows read the lists from the folder they are started in: the
  ; shortcuts start them in the install folder, where the lists are.
  SetOutPath "$INSTDIR"
  CreateShortcut "${ZH_SHORTCUT}" "$INSTDIR\korvasto-zh.exe"
  CreateShortcut "${EN_SHORTCUT}" "$INSTDIR\korvasto-en.exe"

  ${If} $all_users == 1
    StrCpy $R0 " /AllUsers"
  ${Else}
    StrCpy $R0 ""
  ${EndIf}
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Korvasto"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "the Korvasto developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvasto-en.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"$R0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S$R0'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $R1 $R2 $R3
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $R1
SectionEnd

Function un.onInit
  Call un.choose_users
FunctionEnd

Section Uninstall
  Delete "${ZH_SHORTCUT}"
  Delete "${EN_SHORTCUT}"
  !include "${REMOVE}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
