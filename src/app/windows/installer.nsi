; The per-user installer of Zanfer Uploader, made by makensis (cmake/windows_installer.cmake passes the defines):
;   VERSION       the program's version as it shows it (the first two parts of the project's)
;   FILE_VERSION  the project's version in four parts, for the installer's version resource
;   EXECUTABLE    the built zanfer-uploader.exe
;   MARK          installed.txt, which tells the program it is installed (its settings then live in %APPDATA%)
;   ICON          the application icon
;   OUTPUT        the installer to write
; No administrator rights: everything goes into the user's own folders and registry hive. Silent with /S; an
; installer run over an installed copy upgrades it in place, keeping the user's settings and choices.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"

!define PRODUCT "Zanfer Uploader"
!define PUBLISHER "The Zanfer Uploader developers"
!define PROGRAM "zanfer-uploader.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ZanferUploader"
; The Explorer menu entry for files of every type. MultiSelectModel Player keeps it in the menu for a selection of
; any size; Explorer then runs the command once per file, and the runs hand their files to the first.
!define VERB_KEY "Software\Classes\*\shell\ZanferUploader"
!define VERB_LABEL "Zanfer Uploader でアップロード"
!define SHORTCUT_NAME "Zanfer Uploader.lnk"
; Held by every run of the program (src/platform/process/running_mutex.h).
!define RUNNING_MUTEX "Local\ZanferUploader.Running"
; The program's settings folder in %APPDATA% (src/core/CMakeLists.txt).
!define SETTINGS_FOLDER "Zanfer Uploader"
!define SETTINGS_FILE "ZanferUploader.setting"

Name "${PRODUCT}"
OutFile "${OUTPUT}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1041 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The pages' own texts come from NSIS's Japanese language file.
!insertmacro MUI_LANGUAGE "Japanese"

LangString PROGRAM_RUNNING ${LANG_JAPANESE} "${PRODUCT} が起動しています。${PRODUCT} のウィンドウとコンソールをすべて閉じてから再試行してください。"

; Waits, with the user, until no run of the program is left: replacing or removing the executable under a run
; would fail half-way. Silent, it ends the installer at once with status 2 and nothing changed.
!macro DEFINE_WAIT_FOR_PROGRAM PREFIX
Function ${PREFIX}WaitForProgram
    ${Do}
        System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
        ${If} $0 P= 0
            ${Break}
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r0)'
        ${If} ${Silent}
            SetErrorLevel 2
            Quit
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(PROGRAM_RUNNING)" IDRETRY +3
        SetErrorLevel 2
        Quit
    ${Loop}
FunctionEnd
!macroend
!insertmacro DEFINE_WAIT_FOR_PROGRAM ""
!insertmacro DEFINE_WAIT_FOR_PROGRAM "un."

Section "-${PRODUCT}"
    Call WaitForProgram
    SetOutPath "$INSTDIR"
    File "/oname=${PROGRAM}" "${EXECUTABLE}"
    File "/oname=installed.txt" "${MARK}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "$SMPROGRAMS\${SHORTCUT_NAME}" "$INSTDIR\${PROGRAM}"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The same shortcut the settings window's box makes (src/platform/desktop/send_to_win32.cpp), so the box shows it ticked.
Section "送る" SEC_SEND_TO
    SetOutPath "$INSTDIR"
    CreateShortcut "$SENDTO\${SHORTCUT_NAME}" "$INSTDIR\${PROGRAM}"
SectionEnd

Section "${VERB_LABEL}" SEC_VERB
    WriteRegStr HKCU "${VERB_KEY}" "" "${VERB_LABEL}"
    WriteRegStr HKCU "${VERB_KEY}" "Icon" "$INSTDIR\${PROGRAM},0"
    WriteRegStr HKCU "${VERB_KEY}" "MultiSelectModel" "Player"
    WriteRegStr HKCU "${VERB_KEY}\command" "" '"$INSTDIR\${PROGRAM}" --explorer-verb "%1"'
SectionEnd

; A box left unticked takes away what an earlier install of it made.
Section "-choices"
    ${IfNot} ${SectionIsSelected} ${SEC_SEND_TO}
        Delete "$SENDTO\${SHORTCUT_NAME}"
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SEC_VERB}
        DeleteRegKey HKCU "${VERB_KEY}"
    ${EndIf}
    ; SHCNE_ASSOCCHANGED: Explorer reads its menus anew.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Function .onInit
    Call WaitForProgram
    ; An upgrade keeps the user's choices as they stand now, made here or since (the settings window's box).
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "UninstallString"
    ${If} $0 != ""
        ${IfNot} ${FileExists} "$SENDTO\${SHORTCUT_NAME}"
            !insertmacro UnselectSection ${SEC_SEND_TO}
        ${EndIf}
        ClearErrors
        ReadRegStr $1 HKCU "${VERB_KEY}\command" ""
        ${If} ${Errors}
            !insertmacro UnselectSection ${SEC_VERB}
        ${EndIf}
    ${EndIf}
FunctionEnd

Section "-un.${PRODUCT}"
    Call un.WaitForProgram
    Delete "$INSTDIR\${PROGRAM}"
    Delete "$INSTDIR\installed.txt"
    Delete "$INSTDIR\${UNINSTALLER}"
    ; Only when empty: a settings file the user put beside the program stays, unless asked for below.
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${SHORTCUT_NAME}"
    Delete "$SENDTO\${SHORTCUT_NAME}"
    DeleteRegKey HKCU "${VERB_KEY}"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; Unticked: the settings (the domain and the API key) outlive the program unless asked for, here or with
; /REMOVESETTINGS on the uninstaller's command line.
Section /o "un.設定 (ドメインと API キー) も削除する" SEC_REMOVE_SETTINGS
    Delete "$APPDATA\${SETTINGS_FOLDER}\${SETTINGS_FILE}"
    RMDir "$APPDATA\${SETTINGS_FOLDER}"
    Delete "$INSTDIR\${SETTINGS_FILE}"
    RMDir "$INSTDIR"
SectionEnd

Function un.onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVESETTINGS" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SEC_REMOVE_SETTINGS}
    ${EndIf}
FunctionEnd
