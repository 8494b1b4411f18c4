; The Windows installer of genioconv: genioconv-VERSION-setup.exe (packaging/windows/Installer.cmake
; runs makensis on it). It installs for the user who runs it, without administrator rights: the
; programs into %LOCALAPPDATA%\Programs\genioconv, a Start-menu entry, "Convert to GENIO" on .12da
; and .12daz files, and an entry in the list of installed programs; everything in HKCU. Its
; uninstaller takes all of it away again. /S installs and uninstalls without a window.
;
; makensis -DVERSION=x.y.z -DPROGRAMS=FOLDER -DOUTFILE=setup.exe -DICON=genioconv.ico genioconv.nsi
; where FOLDER holds genioconv.exe, genioconv-gui.exe and README.md.

!ifndef VERSION | PROGRAMS | OUTFILE | ICON
  !error "makensis needs -DVERSION, -DPROGRAMS, -DOUTFILE and -DICON"
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!define PRODUCT "genioconv"
!define PUBLISHER "The genioconv authors"
!define GUI_EXE "genioconv-gui.exe"
!define CLI_EXE "genioconv.exe"
!define UNINSTALL_EXE "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define APP_PATHS "Software\Microsoft\Windows\CurrentVersion\App Paths"
!define CLASSES "Software\Classes"
!define CONVERT_VERB "Convert to GENIO"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "${ICON}"
UninstallIcon "${ICON}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Setup will install genioconv ${VERSION}, the converter of 12d ASCII files into \
  MX GENIO files, for you alone: the desktop program, the command line genioconv.exe, a Start-menu entry and \
  $\"${CONVERT_VERB}$\" on .12da and .12daz files.$\r$\n$\r$\nNo administrator rights are needed.$\r$\n$\r$\n\
  Click Next to continue."
!define MUI_FINISHPAGE_RUN "$INSTDIR\${GUI_EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Start genioconv"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A file type the desktop program opens: its own class (named EXT's type, "Convert to GENIO" as
; its verb), offered in "Open with" for EXT, and "Convert to GENIO" on every EXT file whatever
; program opens it. EXT opens in genioconv only when no other program holds it already.
!macro RegisterType EXT CLASS DESCRIPTION
  WriteRegStr HKCU "${CLASSES}\${CLASS}" "" "${DESCRIPTION}"
  WriteRegStr HKCU "${CLASSES}\${CLASS}\DefaultIcon" "" '"$INSTDIR\${GUI_EXE}",0'
  WriteRegStr HKCU "${CLASSES}\${CLASS}\shell" "" "convert"
  WriteRegStr HKCU "${CLASSES}\${CLASS}\shell\convert" "" "${CONVERT_VERB}"
  WriteRegStr HKCU "${CLASSES}\${CLASS}\shell\convert\command" "" '"$INSTDIR\${GUI_EXE}" "%1"'
  WriteRegStr HKCU "${CLASSES}\${EXT}\OpenWithProgids" "${CLASS}" ""
  WriteRegStr HKCU "${CLASSES}\SystemFileAssociations\${EXT}\shell\${CLASS}" "" "${CONVERT_VERB}"
  WriteRegStr HKCU "${CLASSES}\SystemFileAssociations\${EXT}\shell\${CLASS}" "Icon" '"$INSTDIR\${GUI_EXE}",0'
  WriteRegStr HKCU "${CLASSES}\SystemFileAssociations\${EXT}\shell\${CLASS}\command" "" '"$INSTDIR\${GUI_EXE}" "%1"'
  ReadRegStr $0 HKCR "${EXT}" ""
  ${If} $0 == ""
    WriteRegStr HKCU "${CLASSES}\${EXT}" "" "${CLASS}"
  ${EndIf}
!macroend

; Takes away what RegisterType wrote, and nothing that another program wrote beside it.
!macro UnregisterType EXT CLASS
  DeleteRegKey HKCU "${CLASSES}\${CLASS}"
  DeleteRegKey HKCU "${CLASSES}\SystemFileAssociations\${EXT}\shell\${CLASS}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\SystemFileAssociations\${EXT}\shell"
  DeleteRegKey /ifempty HKCU "${CLASSES}\SystemFileAssociations\${EXT}"
  DeleteRegValue HKCU "${CLASSES}\${EXT}\OpenWithProgids" "${CLASS}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\${EXT}\OpenWithProgids"
  ReadRegStr $0 HKCU "${CLASSES}\${EXT}" ""
  ${If} $0 == "${CLASS}"
    DeleteRegValue HKCU "${CLASSES}\${EXT}" ""
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${CLASSES}\${EXT}"
!macroend

Section "genioconv"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\${GUI_EXE}"
  File "${PROGRAMS}\${CLI_EXE}"
  File "${PROGRAMS}\README.md"
  WriteUninstaller "$INSTDIR\${UNINSTALL_EXE}"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${GUI_EXE}" "" "$INSTDIR\${GUI_EXE}" 0 \
    SW_SHOWNORMAL "" "Convert 12d ASCII files into MX GENIO files"

  !insertmacro RegisterType ".12da" "genioconv.12da" "12d ASCII file"
  !insertmacro RegisterType ".12daz" "genioconv.12daz" "12d ASCII archive"
  ; Both programs start by name from the Run box and the Start menu's search.
  WriteRegStr HKCU "${APP_PATHS}\${GUI_EXE}" "" "$INSTDIR\${GUI_EXE}"
  WriteRegStr HKCU "${APP_PATHS}\${CLI_EXE}" "" "$INSTDIR\${CLI_EXE}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${GUI_EXE}",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALL_EXE}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALL_EXE}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ; Explorer shows the new verbs and icons at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  !insertmacro UnregisterType ".12da" "genioconv.12da"
  !insertmacro UnregisterType ".12daz" "genioconv.12daz"
  DeleteRegKey HKCU "${APP_PATHS}\${GUI_EXE}"
  DeleteRegKey HKCU "${APP_PATHS}\${CLI_EXE}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  Delete "$INSTDIR\${GUI_EXE}"
  Delete "$INSTDIR\${CLI_EXE}"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\${UNINSTALL_EXE}"
  ; Only the folder the installer made, and only when nothing else was put in it. The desktop
  ; program's settings (%APPDATA%\genioconv) are the user's and stay.
  RMDir "$INSTDIR"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
