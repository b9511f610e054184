; setup.exe: installs the program folder, the Start-menu entries and the installed-programs entry,
; and writes the uninstaller that takes them away again. Built by installer/build-setup.sh from
; the release.nsh that the release build generates (files, version, signing command).
;   setup.exe [/S] [/D=folder]            /D= comes last and is not quoted
;   uninstall.exe [/S] [/REMOVEDATA]      the program's own data stays unless asked for
Unicode true
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; The deliverable is called setup.exe; its manifest (execution level, supported systems) already
; keeps Windows' installer heuristics away from it.
!pragma warning disable 9000

!include "${TNX_RELEASE_NSH}"
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define TNX_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TarnixPro"
!define TNX_STARTMENU "$SMPROGRAMS\${TNX_PRODUCT}"
; Written by the MSI package (installer/tarnix.wxs) for an installation of its own.
!define TNX_MSI_KEY "Software\${TNX_PRODUCT}"
; The event source of the console's cleans in the Application log.
!define TNX_EVENT_SOURCE_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\${TNX_PRODUCT}"
!define TNX_UNINSTALLER "uninstall.exe"
!ifdef TNX_HAS_CLEANER
  !define TNX_ICON_FILE "tarnix.exe"
!else
  ; Until the windowed cleaner ships, the entry shows the uninstaller's icon.
  !define TNX_ICON_FILE "${TNX_UNINSTALLER}"
!endif
; How long the cleaner gets to close when asked, as the updater gives it.
!define TNX_CLOSE_WAIT_MS 8000

Name "${TNX_PRODUCT}"
OutFile "${TNX_OUT}"
; A 32-bit program: "Program Files (x86)" on 64-bit Windows.
InstallDir "$PROGRAMFILES\${TNX_PRODUCT}"
; Installing again goes where the last install went.
InstallDirRegKey HKLM "${TNX_UNINSTALL_KEY}" "InstallLocation"
BrandingText "${TNX_PRODUCT} ${TNX_VERSION}"

!ifdef TNX_SIGN
  !finalize '${TNX_SIGN} "%1"' = 0
  !ifdef TNX_UNINSTALLER_COPY
    ; The signed uninstaller is also kept beside setup.exe, where the release checks its signature.
    !uninstfinalize '${TNX_SIGN} "%1" && cp "%1" "${TNX_UNINSTALLER_COPY}"' = 0
  !else
    !uninstfinalize '${TNX_SIGN} "%1"' = 0
  !endif
!endif

VIProductVersion "${TNX_VERSION}"
VIFileVersion "${TNX_VERSION}"

Var RemoveData

!define MUI_ABORTWARNING
; The product's icon and picture, not the packager's: on setup.exe and the uninstaller, and on
; the welcome and finish pages of both.
!define MUI_ICON "${TNX_ICON}"
!define MUI_UNICON "${TNX_ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${TNX_WELCOME_BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${TNX_WELCOME_BITMAP}"
!define MUI_LANGDLL_REGISTRY_ROOT HKLM
!define MUI_LANGDLL_REGISTRY_KEY "${TNX_UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Installer Language"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${TNX_DIST}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!ifdef TNX_HAS_CLEANER
  !define MUI_FINISHPAGE_RUN "$INSTDIR\tarnix.exe"
!endif
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH

; The program's five interface languages; the user's own is the default.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Dutch"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "PortugueseBR"
!insertmacro MUI_LANGUAGE "Spanish"

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${TNX_PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${TNX_COMPANY}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${TNX_COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${TNX_PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${TNX_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${TNX_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "setup.exe"

; The cleaner's language file for the language of setup: its first interface language.
LangString TnxLngFile ${LANG_ENGLISH} "english.lng"
LangString TnxLngFile ${LANG_DUTCH} "dutch.lng"
LangString TnxLngFile ${LANG_ITALIAN} "italian.lng"
LangString TnxLngFile ${LANG_PORTUGUESEBR} "portbr.lng"
LangString TnxLngFile ${LANG_SPANISH} "spanish.lng"

LangString TnxStillRunning ${LANG_ENGLISH} "${TNX_PRODUCT} is still running and did not close ($0).$\r$\n$\r$\nClose it, then run this program again."
LangString TnxStillRunning ${LANG_DUTCH} "${TNX_PRODUCT} is nog actief en werd niet afgesloten ($0).$\r$\n$\r$\nSluit het programma en start dit programma opnieuw."
LangString TnxStillRunning ${LANG_ITALIAN} "${TNX_PRODUCT} è ancora in esecuzione e non si è chiuso ($0).$\r$\n$\r$\nChiudere il programma ed eseguire di nuovo questo programma."
LangString TnxStillRunning ${LANG_PORTUGUESEBR} "O ${TNX_PRODUCT} ainda está em execução e não foi fechado ($0).$\r$\n$\r$\nFeche-o e execute este programa novamente."
LangString TnxStillRunning ${LANG_SPANISH} "${TNX_PRODUCT} sigue en ejecución y no se ha cerrado ($0).$\r$\n$\r$\nCiérrelo y vuelva a ejecutar este programa."

LangString TnxInstalledByMsi ${LANG_ENGLISH} "${TNX_PRODUCT} is installed here from its Windows Installer package (MSI), which your administrator deploys and upgrades.$\r$\n$\r$\nRemove that installation first (Programs and Features, or: $0), then run this program again."
LangString TnxInstalledByMsi ${LANG_DUTCH} "${TNX_PRODUCT} is hier geïnstalleerd vanuit het Windows Installer-pakket (MSI), dat uw beheerder verspreidt en bijwerkt.$\r$\n$\r$\nVerwijder eerst die installatie (Programma's en onderdelen, of: $0) en start dit programma daarna opnieuw."
LangString TnxInstalledByMsi ${LANG_ITALIAN} "${TNX_PRODUCT} è installato qui dal pacchetto Windows Installer (MSI), che l'amministratore distribuisce e aggiorna.$\r$\n$\r$\nRimuovere prima quell'installazione (Programmi e funzionalità, oppure: $0), quindi eseguire di nuovo questo programma."
LangString TnxInstalledByMsi ${LANG_PORTUGUESEBR} "O ${TNX_PRODUCT} está instalado aqui pelo pacote do Windows Installer (MSI), que o seu administrador distribui e atualiza.$\r$\n$\r$\nRemova primeiro essa instalação (Programas e Recursos, ou: $0) e execute este programa novamente."
LangString TnxInstalledByMsi ${LANG_SPANISH} "${TNX_PRODUCT} está instalado aquí desde su paquete de Windows Installer (MSI), que su administrador distribuye y actualiza.$\r$\n$\r$\nQuite primero esa instalación (Programas y características, o: $0) y vuelva a ejecutar este programa."

LangString TnxRemoveData ${LANG_ENGLISH} "Also remove your settings, trace logs, saved lists and downloaded updates from $INSTDIR?"
LangString TnxRemoveData ${LANG_DUTCH} "Ook uw instellingen, logbestanden, opgeslagen lijsten en gedownloade updates uit $INSTDIR verwijderen?"
LangString TnxRemoveData ${LANG_ITALIAN} "Rimuovere anche le impostazioni, i file di log, gli elenchi salvati e gli aggiornamenti scaricati da $INSTDIR?"
LangString TnxRemoveData ${LANG_PORTUGUESEBR} "Remover também as suas configurações, registros, listas salvas e atualizações baixadas de $INSTDIR?"
LangString TnxRemoveData ${LANG_SPANISH} "¿Eliminar también la configuración, los registros, las listas guardadas y las actualizaciones descargadas de $INSTDIR?"

; Asks a cleaner that runs from $INSTDIR to close, as the updater does (WM_CLOSE to its window,
; then a wait for its process), and makes sure no program of the folder still holds a binary
; that is about to be replaced or removed. Either failure stops with a message (exit code 2 in
; silent mode) before any file is touched.
!macro TNX_CLOSE_CLEANER UN
Function ${UN}TnxCheckNotInUse
  ; A program file that a running process maps cannot be opened for writing.
  Exch $0
  ${If} ${FileExists} "$INSTDIR\$0"
    ClearErrors
    FileOpen $1 "$INSTDIR\$0" a
    ${If} ${Errors}
      MessageBox MB_OK|MB_ICONSTOP "$(TnxStillRunning)" /SD IDOK
      Abort
    ${EndIf}
    FileClose $1
  ${EndIf}
  Pop $0
FunctionEnd

Function ${UN}TnxCloseCleaner
  ; Candidates are the top-level windows captioned with the product's name; the cleaner's is the
  ; one whose process runs this folder's tarnix.exe (a folder window of the same name is not).
  StrCpy $R0 0
  ${Do}
    System::Call 'user32::FindWindowExW(p 0, p R0, p 0, w "${TNX_PRODUCT}") p.R0'
    ${If} $R0 P= 0
      ${Break}
    ${EndIf}
    StrCpy $R1 0
    System::Call 'user32::GetWindowThreadProcessId(p R0, *i .R1)'
    ; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION
    System::Call 'kernel32::OpenProcess(i 0x00101000, i 0, i R1) p.R2'
    ${If} $R2 P<> 0
      StrCpy $R3 ""
      System::Call 'kernel32::QueryFullProcessImageNameW(p R2, i 0, w .R3, *i ${NSIS_MAX_STRLEN})'
      ${If} $R3 == "$INSTDIR\tarnix.exe"
        DetailPrint "Closing $R3"
        System::Call 'user32::PostMessageW(p R0, i 0x0010, p 0, p 0)'
        System::Call 'kernel32::WaitForSingleObject(p R2, i ${TNX_CLOSE_WAIT_MS}) i.R4'
        System::Call 'kernel32::CloseHandle(p R2)'
        ${If} $R4 <> 0
          StrCpy $0 "tarnix.exe"
          MessageBox MB_OK|MB_ICONSTOP "$(TnxStillRunning)" /SD IDOK
          Abort
        ${EndIf}
        ; The window list changed: look again from the top.
        StrCpy $R0 0
      ${Else}
        System::Call 'kernel32::CloseHandle(p R2)'
      ${EndIf}
    ${EndIf}
  ${Loop}
  !insertmacro TNX_FOR_EACH_BINARY ${UN}TNX_CHECK_BINARY
FunctionEnd
!macroend
!macro TNX_CHECK_BINARY FILE
  Push "${FILE}"
  Call TnxCheckNotInUse
!macroend
!macro un.TNX_CHECK_BINARY FILE
  Push "${FILE}"
  Call un.TnxCheckNotInUse
!macroend
!insertmacro TNX_CLOSE_CLEANER ""
!insertmacro TNX_CLOSE_CLEANER "un."

Function .onInit
  SetShellVarContext all
  SetRegView 32
  !insertmacro MUI_LANGDLL_DISPLAY
  ; An installation of the MSI package belongs to Windows Installer: its files, its entry and its
  ; upgrades. Exit code 3 in silent mode.
  ReadRegStr $0 HKLM "${TNX_MSI_KEY}" "InstalledBy"
  ${If} $0 == "msi"
    ReadRegStr $0 HKLM "${TNX_MSI_KEY}" "UninstallCommand"
    MessageBox MB_OK|MB_ICONSTOP "$(TnxInstalledByMsi)" /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
FunctionEnd

Section "-Program" SecProgram
  Call TnxCloseCleaner
  ; Only the program's files are written: "tarnix.xml", "traces\", "saves\" and "updates\" of an
  ; older install stay as they are.
  !insertmacro TNX_INSTALL_FILES
  ; A first install tells the cleaner the language chosen here; it reads the file once.
  ${IfNot} ${FileExists} "$INSTDIR\tarnix.xml"
  ${AndIfNot} ${FileExists} "$INSTDIR\tarnix.ini"
    WriteINIStr "$INSTDIR\tarnix.ini" "startup" "filename" "$(TnxLngFile)"
  ${EndIf}
  WriteUninstaller "$INSTDIR\${TNX_UNINSTALLER}"

  CreateDirectory "${TNX_STARTMENU}"
  !ifdef TNX_HAS_CLEANER
    CreateShortcut "${TNX_STARTMENU}\${TNX_PRODUCT}.lnk" "$INSTDIR\tarnix.exe"
  !else
    ; Until the windowed cleaner ships, the entry opens a console with a scan of the machine.
    CreateShortcut "${TNX_STARTMENU}\${TNX_PRODUCT}.lnk" "$SYSDIR\cmd.exe" '/k ""$INSTDIR\tarnixc.exe" scan"' \
                   "$INSTDIR\${TNX_ICON_FILE}" 0
  !endif
  CreateShortcut "${TNX_STARTMENU}\Uninstall ${TNX_PRODUCT}.lnk" "$INSTDIR\${TNX_UNINSTALLER}"

  ; The installed-programs entry, in the 32-bit registry view as for every 32-bit program.
  WriteRegStr HKLM "${TNX_UNINSTALL_KEY}" "DisplayName" "${TNX_PRODUCT}"
  WriteRegStr HKLM "${TNX_UNINSTALL_KEY}" "DisplayVersion" "${TNX_VERSION}"
  WriteRegStr HKLM "${TNX_UNINSTALL_KEY}" "Publisher" "${TNX_COMPANY}"
  WriteRegStr HKLM "${TNX_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${TNX_ICON_FILE},0"
  WriteRegStr HKLM "${TNX_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${TNX_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${TNX_UNINSTALLER}"'
  WriteRegStr HKLM "${TNX_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${TNX_UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${TNX_UNINSTALL_KEY}" "VersionMajor" ${TNX_VERSION_MAJOR}
  WriteRegDWORD HKLM "${TNX_UNINSTALL_KEY}" "VersionMinor" ${TNX_VERSION_MINOR}
  WriteRegDWORD HKLM "${TNX_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${TNX_UNINSTALL_KEY}" "NoRepair" 1
  ; The uninstaller speaks the language chosen here; a silent install records it too.
  WriteRegStr HKLM "${TNX_UNINSTALL_KEY}" "Installer Language" $LANGUAGE
  ; The events of tarnixc's cleans take their texts from its message table; information, warning
  ; and error are the types it writes.
  WriteRegExpandStr HKLM "${TNX_EVENT_SOURCE_KEY}" "EventMessageFile" "$INSTDIR\tarnixc.exe"
  WriteRegDWORD HKLM "${TNX_EVENT_SOURCE_KEY}" "TypesSupported" 7
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${TNX_UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 32
  !insertmacro MUI_UNGETLANGUAGE
  StrCpy $RemoveData 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEDATA" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveData 1
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; Everything below is named relative to the folder the uninstaller belongs to; without one
  ; nothing is removed.
  ${If} $INSTDIR == ""
  ${OrIfNot} ${FileExists} "$INSTDIR\${TNX_UNINSTALLER}"
    Abort
  ${EndIf}
  Call un.TnxCloseCleaner

  ; The automatic clean's task would start a program that is no longer there: tarnixc takes its
  ; own task away while it still can.
  ${If} ${FileExists} "$INSTDIR\tarnixc.exe"
    nsExec::Exec '"$INSTDIR\tarnixc.exe" schedule remove'
    Pop $0
  ${EndIf}

  !insertmacro TNX_UNINSTALL_FILES
  Delete "$INSTDIR\tarnix.ini"
  Delete "$INSTDIR\${TNX_UNINSTALLER}"

  ; The program's own data: the options, trace logs, saved lists and downloads.
  ${If} $RemoveData <> 1
    ${If} ${FileExists} "$INSTDIR\tarnix.xml"
    ${OrIf} ${FileExists} "$INSTDIR\traces\*.*"
    ${OrIf} ${FileExists} "$INSTDIR\saves\*.*"
    ${OrIf} ${FileExists} "$INSTDIR\updates\*.*"
      MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(TnxRemoveData)" /SD IDNO IDNO keep
      StrCpy $RemoveData 1
      keep:
    ${EndIf}
  ${EndIf}
  ${If} $RemoveData = 1
    Delete "$INSTDIR\tarnix.xml"
    RMDir /r "$INSTDIR\traces"
    RMDir /r "$INSTDIR\saves"
    RMDir /r "$INSTDIR\updates"
  ${EndIf}
  ; Only an empty folder goes: whatever else the user keeps there stays.
  RMDir "$INSTDIR"

  Delete "${TNX_STARTMENU}\${TNX_PRODUCT}.lnk"
  Delete "${TNX_STARTMENU}\Uninstall ${TNX_PRODUCT}.lnk"
  RMDir "${TNX_STARTMENU}"
  DeleteRegKey HKLM "${TNX_EVENT_SOURCE_KEY}"
  DeleteRegKey HKLM "${TNX_UNINSTALL_KEY}"
SectionEnd
