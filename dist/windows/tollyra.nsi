; The Windows setup program of Tollyra, built by make-setup.sh on Debian with
; the NSIS that scripts/windows/build-nsis.sh builds, from the runnable
; Windows folder (make-setup.sh writes the file lists):
;   makensis -DVERSION=1.0.0 -DOUTFILE=FILE -DICON=FILE -DFILES=files.nsh
;            -DUNFILES=unfiles.nsh -DRECORD=record.nsh tollyra.nsi
; It installs for the current user alone (the user's own programs folder)
; or for all users (Program Files). It starts with the rights of whoever
; started it: an install for the current user never asks for administrator
; rights; the all-users mode starts this setup once more, elevated, and the
; unelevated one starts the game at the end if the player asks for it. /S
; installs and uninstalls silently, /AllUsers and /CurrentUser choose the
; mode on the command line. It never touches the player's folder, which the
; game prepares at its first start and which outlives an uninstall.

; A 64-bit setup for a 64-bit game.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "Tollyra"
!define PUBLISHER "Tollyra developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tollyra"
!define SETTINGS_KEY "Software\Tollyra"
; What an install laid down, one value per file and folder, beside its
; InstallLocation: an upgrade removes exactly that, without running any
; program from the installed folder.
!define RECORD_KEY "Software\Tollyra\Installed"
; The exit code of an elevated setup whose player ticked "run" on the
; finish page: the unelevated setup that started it then starts the game.
!define EXIT_RUN_GAME 10
!define ERROR_CANCELLED 1223

; The manifest asks for no elevation (asInvoker).
!define MULTIUSER_EXECUTIONLEVEL Standard
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
; An upgrade goes where the installed version is, in its mode.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"

!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include LogicLib.nsh
!include nsDialogs.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${FILEVERSION}"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка ${PRODUCT}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunGame

Var Params
Var GivenFolder
Var ParentStartsGame
Var ModePage.AllUsers

Page custom ModePageShow ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE FolderPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; Starts this program once more with administrator rights (Windows asks the
; player) with the parameters in $0, waits for it and quits with its exit
; code. Returns only when it could not be started (the player said no).
!macro ELEVATE UN
Function ${UN}Elevate
  !if "${UN}" == ""
    StrCpy $1 "$EXEPATH"
  !else
    ; The uninstaller runs from a copy in the temporary folder: elevate the
    ; one in the installed folder instead.
    StrCpy $1 "$INSTDIR\Uninstall.exe"
  !endif
  ; SHELLEXECUTEINFOW, 64-bit: SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC.
  System::Call '*(i 112, i 0x140, p $HWNDPARENT, w "runas", w r1, w r0, p 0, i 1, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0)p.r2'
  System::Call 'shell32::ShellExecuteExW(p r2)i.r3'
  System::Call '*$2(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r4)'
  System::Free $2
  ${If} $3 == 0
  ${OrIf} $4 == 0
    Return
  ${EndIf}
  ${If} $HWNDPARENT != 0
    HideWindow
  ${EndIf}
  System::Call 'kernel32::WaitForSingleObject(p r4, i -1)'
  System::Call 'kernel32::GetExitCodeProcess(p r4, *i .r5)'
  System::Call 'kernel32::CloseHandle(p r4)'
  !if "${UN}" == ""
    ${If} $5 = ${EXIT_RUN_GAME}
      ; This setup runs as the player: so does the game it starts.
      ReadRegStr $6 HKLM "${SETTINGS_KEY}" "InstallLocation"
      Exec '"$6\tollyra.exe"'
      StrCpy $5 0
    ${EndIf}
  !endif
  SetErrorLevel $5
  Quit
FunctionEnd
!macroend
!insertmacro ELEVATE ""
!insertmacro ELEVATE "un."

Function .onInit
  SetRegView 64
  ${GetParameters} $Params
  UserInfo::GetAccountType
  Pop $0
  ${GetOptions} $Params "/AllUsers" $1
  ${IfNot} ${Errors}
  ${AndIf} $0 != "Admin"
    ; /D= must come last and is not part of $Params.
    StrCpy $0 "$Params /ParentStartsGame"
    ${If} $INSTDIR != ""
      StrCpy $0 "$0 /D=$INSTDIR"
    ${EndIf}
    Call Elevate
    MessageBox MB_OK|MB_ICONSTOP "Для установки для всех пользователей нужны права администратора." /SD IDOK
    SetErrorLevel ${ERROR_CANCELLED}
    Quit
  ${EndIf}
  ; The modes set their default folder: a folder given with /D= wins.
  StrCpy $GivenFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
  ; Run elevated already ("Run as administrator", or by the setup above),
  ; it installs for all users unless told otherwise.
  ${GetOptions} $Params "/CurrentUser" $1
  ${If} ${Errors}
  ${AndIf} $MultiUser.Privileges == "Admin"
    Call MultiUser.InstallMode.AllUsers
  ${EndIf}
  ${If} $GivenFolder != ""
    StrCpy $INSTDIR $GivenFolder
  ${EndIf}
  ${GetOptions} $Params "/ParentStartsGame" $1
  ${IfNot} ${Errors}
    StrCpy $ParentStartsGame 1
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
  ${un.GetParameters} $Params
  ; The mode of the install this uninstaller belongs to: the one given, else
  ; the one whose record names this folder.
  StrCpy $2 ""
  ${un.GetOptions} $Params "/AllUsers" $1
  ${IfNot} ${Errors}
    StrCpy $2 "AllUsers"
  ${EndIf}
  ${un.GetOptions} $Params "/CurrentUser" $1
  ${IfNot} ${Errors}
    StrCpy $2 "CurrentUser"
  ${EndIf}
  ${If} $2 == ""
    StrCpy $2 "CurrentUser"
    ReadRegStr $1 HKLM "${SETTINGS_KEY}" "InstallLocation"
    ${If} $1 == $INSTDIR
      StrCpy $2 "AllUsers"
    ${EndIf}
  ${EndIf}
  UserInfo::GetAccountType
  Pop $0
  ${If} $2 == "AllUsers"
  ${AndIf} $0 != "Admin"
    StrCpy $0 "/AllUsers"
    ${If} ${Silent}
      StrCpy $0 "$0 /S"
    ${EndIf}
    Call un.Elevate
    MessageBox MB_OK|MB_ICONSTOP "Для удаления установки для всех пользователей нужны права администратора." /SD IDOK
    SetErrorLevel ${ERROR_CANCELLED}
    Quit
  ${EndIf}
  !insertmacro MULTIUSER_UNINIT
  ${If} $2 == "AllUsers"
    Call un.MultiUser.InstallMode.AllUsers
  ${Else}
    Call un.MultiUser.InstallMode.CurrentUser
  ${EndIf}
FunctionEnd

; The mode page, for a player who started the setup without administrator
; rights and without a mode on the command line.
Function ModePageShow
  ${If} $MultiUser.Privileges == "Admin"
    Abort
  ${EndIf}
  ${GetOptions} $Params "/CurrentUser" $1
  ${IfNot} ${Errors}
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Режим установки" "Выберите, для кого установить ${PRODUCT}."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 24u "Установка только для вас не требует прав администратора. Для установки для всех пользователей Windows спросит пароль администратора."
  Pop $0
  ${NSD_CreateRadioButton} 10u 34u -10u 12u "Только для меня"
  Pop $1
  ${NSD_CreateRadioButton} 10u 52u -10u 12u "Для всех пользователей этого компьютера"
  Pop $ModePage.AllUsers
  ; An upgrade of an install for all users defaults to that mode.
  ReadRegStr $2 HKLM "${SETTINGS_KEY}" "InstallLocation"
  ReadRegStr $3 HKCU "${SETTINGS_KEY}" "InstallLocation"
  ${If} $2 != ""
  ${AndIf} $3 == ""
    ${NSD_Check} $ModePage.AllUsers
  ${Else}
    ${NSD_Check} $1
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModePage.AllUsers $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $0 "/AllUsers /ParentStartsGame"
    Call Elevate
    MessageBox MB_OK|MB_ICONEXCLAMATION "Без прав администратора ${PRODUCT} можно установить только для себя."
    Abort
  ${EndIf}
FunctionEnd

; Whether $INSTDIR is a folder an all-users install may use; $0 is empty
; when it is, else the reason. Under Program Files standard users cannot
; write; elsewhere only a folder that does not exist yet (the setup makes it
; and keeps users out before anything goes in) or the one this setup
; recorded for the installed version.
Function CheckFolder
  StrCpy $0 ""
  ${If} $MultiUser.InstallMode != "AllUsers"
    Return
  ${EndIf}
  ; A plain full path: no "..", no relative parts to slip out of Program Files.
  System::Call 'kernel32::GetFullPathNameW(w "$INSTDIR", i ${NSIS_MAX_STRLEN}, w .r1, p 0)i.r2'
  ${If} $2 <> 0
    StrCpy $INSTDIR $1
  ${EndIf}
  Call IsUnderProgramFiles
  ${If} $1 == 1
    Return
  ${EndIf}
  ReadRegStr $1 HKLM "${SETTINGS_KEY}" "InstallLocation"
  ${If} $1 == $INSTDIR
    Return
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\*.*"
  ${OrIf} ${FileExists} "$INSTDIR"
    StrCpy $0 "Папка $INSTDIR уже есть. Для установки для всех пользователей выберите новую папку или папку в $PROGRAMFILES64."
  ${EndIf}
FunctionEnd

; $1 = 1 when $INSTDIR lies under Program Files.
Function IsUnderProgramFiles
  StrCpy $1 0
  ${ForEach} $2 1 2 + 1
    ${If} $2 == 1
      StrCpy $3 "$PROGRAMFILES64\"
    ${Else}
      StrCpy $3 "$PROGRAMFILES\"
    ${EndIf}
    StrLen $4 $3
    StrCpy $5 $INSTDIR $4
    ${If} $5 == $3
      StrCpy $1 1
    ${EndIf}
  ${Next}
FunctionEnd

Function FolderPageLeave
  Call CheckFolder
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION $0
    Abort
  ${EndIf}
FunctionEnd

; Outside Program Files a folder for all users gets rules that keep standard
; users out before anything is copied there: owned by the Administrators, no
; rules inherited from the folder above, full control for the system and the
; Administrators, reading for the users.
Function ProtectFolder
  Call IsUnderProgramFiles
  ${If} $MultiUser.InstallMode != "AllUsers"
  ${OrIf} $1 == 1
    Return
  ${EndIf}
  CreateDirectory "$INSTDIR"
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /setowner *S-1-5-32-544'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$INSTDIR" /inheritance:r /grant:r *S-1-5-18:(OI)(CI)F *S-1-5-32-544:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX'
  Pop $1
  ${If} $0 != 0
  ${OrIf} $1 != 0
    MessageBox MB_OK|MB_ICONSTOP "Не удалось закрыть папку $INSTDIR от записи пользователями." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

; Removes what the installed version recorded in this mode's registry hive
; for this folder. It runs no program from the folder: for all users it
; runs elevated, and the old uninstaller is only as safe as the folder.
Function RemoveInstalled
  ReadRegStr $0 SHCTX "${SETTINGS_KEY}" "InstallLocation"
  ${If} $0 != $INSTDIR
    Return
  ${EndIf}
  ; Files ("f…") first, then the folders ("d…", deepest first), whatever
  ; order the registry lists them in; only plain names below the folder.
  ${ForEach} $6 1 2 + 1
    StrCpy $1 0
    ${Do}
      EnumRegValue $2 SHCTX "${RECORD_KEY}" $1
      ${If} $2 == ""
        ${Break}
      ${EndIf}
      ReadRegStr $3 SHCTX "${RECORD_KEY}" $2
      StrCpy $4 $2 1
      ${WordFind} $3 ".." "E#" $5
      ${If} ${Errors}
      ${AndIf} $3 != ""
        ${If} $4 == "f"
        ${AndIf} $6 == 1
          Delete "$INSTDIR\$3"
        ${ElseIf} $4 == "d"
        ${AndIf} $6 == 2
          RMDir "$INSTDIR\$3"
        ${EndIf}
      ${EndIf}
      IntOp $1 $1 + 1
    ${Loop}
  ${Next}
  Delete "$INSTDIR\Uninstall.exe"
  DeleteRegKey SHCTX "${RECORD_KEY}"
FunctionEnd

Function RunGame
  ${If} $MultiUser.Privileges != "Admin"
    ; This setup runs as the player.
    Exec '"$INSTDIR\tollyra.exe"'
  ${ElseIf} $ParentStartsGame == 1
    SetErrorLevel ${EXIT_RUN_GAME}
  ${Else}
    ; Started elevated by hand: the running Explorer, which runs as the
    ; logged-on player without elevation, starts the game.
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\tollyra.exe"'
  ${EndIf}
FunctionEnd

Section "Tollyra" SecGame
  SectionIn RO
  ; A silent install has no folder page: the same check here.
  Call CheckFolder
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP $0 /SD IDOK
    Abort
  ${EndIf}
  Call ProtectFolder
  ; An upgrade first removes the installed version's files, so that nothing
  ; of the old version lingers.
  Call RemoveInstalled
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  !include "${RECORD}"
  CreateShortcut "$SMPROGRAMS\Tollyra.lnk" "$INSTDIR\tollyra.exe" "" "$INSTDIR\tollyra.exe" 0

  WriteRegStr SHCTX "${SETTINGS_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tollyra.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "Ярлык на рабочем столе" SecDesktop
  CreateShortcut "$DESKTOP\Tollyra.lnk" "$INSTDIR\tollyra.exe" "" "$INSTDIR\tollyra.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecGame} "Игра Tollyra и всё, что ей нужно для работы."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Значок Tollyra на рабочем столе."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  !include "${UNFILES}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Tollyra.lnk"
  Delete "$DESKTOP\Tollyra.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "${RECORD_KEY}"
  DeleteRegKey SHCTX "${SETTINGS_KEY}"
SectionEnd
