; Setup program of the Tindervale client (틴더베일).
;
; Built by build-setup.sh, which defines:
;   TV_VERSION  the version of the program's own version resource (res/Version.rc2)
;   TV_PAYLOAD  the generated list of what is laid down (Payload.nsh)
;   TV_DIST     the folder holding the deliverables and SKIN
;   TV_ICON     the program's icon
;   TV_OUTFILE  where the setup program goes
;
; How it installs, so that a failure never leaves half an installation:
;   1. the target folder is tried for writing and free space;
;   2. a running client is asked to close through OVKillPs.dll, and its
;      process is waited for (under Wine a process ends about 5 s after its
;      window has gone, so the wait is on the process, not on a file lock);
;   3. everything is extracted into a staging folder beside the target;
;   4. each top-level entry is swapped in by renames, the old one moved
;      aside; a failed rename puts every entry back as it was.
; The settings file and the registry values are never touched by an upgrade.
; Silent mode (/S) answers every question with its default and ends with
; exit code 2 when it installs nothing.

Unicode true
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define CAPTION      "틴더베일(베타)"
!define SHORTCUT     "$SMPROGRAMS\틴더베일.lnk"
!define UNINST_KEY   "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tindervale"
!define PROGRAM_KEY  "SOFTWARE\Tindervale"
!define RUN_KEY      "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALLER  "Uninstall.exe"
!define STAGE_NAME   "~setup.new"
!define ASIDE_NAME   "~setup.old"
; How long a client may take to end after its window was asked to close.
!define CLOSE_WAIT_MS 20000
!define TASK_TOOL_WAIT_MS 30000
; Exit code of a setup or uninstall that changed nothing.
!define EXIT_NOTHING_DONE 2

!include "${TV_PAYLOAD}"

Name "틴더베일"
Caption "틴더베일(베타) ${TV_VERSION} 설치"
UninstallCaption "틴더베일(베타) 제거"
OutFile "${TV_OUTFILE}"
InstallDir "$PROGRAMFILES\Tindervale"
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
BrandingText "Tindervale"

!define MUI_ICON "${TV_ICON}"
!define MUI_UNICON "${TV_ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TITLE "틴더베일(베타) 설치"
!define MUI_WELCOMEPAGE_TEXT "틴더베일(베타) ${TV_VERSION}을(를) 설치합니다.$\r$\n$\r$\n틴더베일이 실행 중이면 먼저 종료합니다.$\r$\n설정과 창 위치는 그대로 남습니다.$\r$\n$\r$\n계속하려면 [다음]을 누르세요."
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\OrvynMain.exe"
!define MUI_FINISHPAGE_RUN_TEXT "틴더베일 실행"
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Korean"

; The same version as the program's own resource.
VIProductVersion "${TV_VERSION}"
VIFileVersion "${TV_VERSION}"
VIAddVersionKey /LANG=${LANG_KOREAN} "CompanyName" "Tindervale"
VIAddVersionKey /LANG=${LANG_KOREAN} "FileDescription" "틴더베일 설치 프로그램"
VIAddVersionKey /LANG=${LANG_KOREAN} "FileVersion" "${TV_VERSION}"
VIAddVersionKey /LANG=${LANG_KOREAN} "LegalCopyright" "Tindervale"
VIAddVersionKey /LANG=${LANG_KOREAN} "InternalName" "TindervaleSetup"
VIAddVersionKey /LANG=${LANG_KOREAN} "OriginalFilename" "TindervaleSetup.exe"
VIAddVersionKey /LANG=${LANG_KOREAN} "ProductName" "${CAPTION}"
VIAddVersionKey /LANG=${LANG_KOREAN} "ProductVersion" "${TV_VERSION}"

Var CreatedFolder   ; 1 when this run made $INSTDIR
Var AskedFolder     ; the folder given with /D=, before NSIS checks it
Var Stage
Var Aside

; Ends a run that changed nothing: a message (none in silent mode) and exit
; code 2.
!macro TV_GIVE_UP TEXT
    MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
    SetErrorLevel ${EXIT_NOTHING_DONE}
    Quit
!macroend

; ---------------------------------------------------------------------------
; Closing the running client, shared by the setup and the uninstaller.
; OVKillPs.dll takes the caption in the system's ANSI code page (949 on Korean
; Windows); the System plug-in's "m" type converts it so. $0 is left empty
; when no client runs any more, else it holds the reason in Korean.
!macro TV_CLOSE_CLIENT_FUNCTION PREFIX WHO WHAT
Function ${PREFIX}CloseClient
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $9
    InitPluginsDir
    SetOutPath "$PLUGINSDIR"
    File "${TV_DIST}/OVKillPs.dll"
    System::Call 'kernel32::LoadLibraryW(w "$PLUGINSDIR\OVKillPs.dll") p.r9'
    ${If} $9 P= 0
        StrCpy $0 "${WHO}의 구성 요소(OVKillPs.dll)를 불러올 수 없습니다.$\r$\n${WHAT} 중단합니다."
        Goto done
    ${EndIf}
    again:
    StrCpy $0 ""
    System::Call '$PLUGINSDIR\OVKillPs.dll::Dll_FindWindow(m "${CAPTION}") i.r1 ?c'
    ${If} $1 == "error"
        StrCpy $0 "${WHO}의 구성 요소(OVKillPs.dll)를 불러올 수 없습니다.$\r$\n${WHAT} 중단합니다."
        Goto done
    ${EndIf}
    ${If} $1 = 0
        Goto done
    ${EndIf}
    DetailPrint "실행 중인 틴더베일에 종료를 요청합니다."
    ; The process behind the window the library addresses (the same narrow
    ; look-up), opened before the request so that its end cannot be missed.
    System::Call 'user32::FindWindowA(p 0, m "${CAPTION}") p.r2'
    StrCpy $3 0
    StrCpy $4 0
    ${If} $2 P<> 0
        System::Call 'user32::GetWindowThreadProcessId(p r2, *i .r3)'
        System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r3) p.r4'
    ${EndIf}
    System::Call '$PLUGINSDIR\OVKillPs.dll::Dll_KillPs(m "${CAPTION}") i.r1 ?c'
    ${If} $4 P<> 0
        System::Call 'kernel32::WaitForSingleObject(p r4, i ${CLOSE_WAIT_MS}) i.r5'
        System::Call 'kernel32::CloseHandle(p r4)'
        ${If} $5 = 0
            ; Ended: look again, another copy's window may carry the title.
            Goto again
        ${EndIf}
    ${Else}
        ; No process to wait for (no rights to it): wait for the window.
        StrCpy $5 0
        ${Do}
            System::Call 'user32::IsWindow(p r2) i.r1'
            ${IfThen} $1 = 0 ${|} Goto again ${|}
            Sleep 250
            IntOp $5 $5 + 250
        ${LoopUntil} $5 >= ${CLOSE_WAIT_MS}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "실행 중인 ${CAPTION}이(가) 종료되지 않았습니다.$\r$\n프로그램을 직접 종료한 뒤 [다시 시도]를 누르세요.$\r$\n[취소]를 누르면 ${WHAT} 중단합니다." /SD IDCANCEL IDRETRY again
    StrCpy $0 "${CAPTION}이(가) 실행 중이어서 ${WHAT} 중단했습니다."
    done:
    ; Unloaded, so that the plug-in folder can be removed at the end.
    ${If} $9 P<> 0
        System::Call 'kernel32::FreeLibrary(p r9)'
    ${EndIf}
    SetOutPath "$TEMP"
    Pop $9
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
FunctionEnd
!macroend

!insertmacro TV_CLOSE_CLIENT_FUNCTION "" "설치 프로그램" "설치를"
!insertmacro TV_CLOSE_CLIENT_FUNCTION "un." "제거 프로그램" "제거를"

; ---------------------------------------------------------------------------
; The target folder: can it be made and written, is there room? $0 is empty
; when it can take the installation, else the reason in Korean. Makes
; $INSTDIR when missing (and notes that in $CreatedFolder).
Function ProbeTarget
    Push $1
    Push $2
    Push $3
    StrCpy $0 ""
    StrCpy $CreatedFolder 0
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
        ClearErrors
        CreateDirectory "$INSTDIR"
        ${If} ${Errors}
        ${OrIfNot} ${FileExists} "$INSTDIR\*.*"
            StrCpy $0 "설치 폴더를 만들 수 없습니다:$\r$\n$INSTDIR$\r$\n다른 폴더를 선택하세요."
            Goto done
        ${EndIf}
        StrCpy $CreatedFolder 1
    ${EndIf}
    ClearErrors
    FileOpen $1 "$INSTDIR\~setup.probe" w
    ${If} ${Errors}
        StrCpy $0 "설치 폴더에 쓸 수 없습니다:$\r$\n$INSTDIR$\r$\n다른 폴더를 선택하세요."
        Goto done
    ${EndIf}
    FileClose $1
    Delete "$INSTDIR\~setup.probe"
    ; Staging needs room for a whole copy beside the old one; 1 MB to spare.
    SectionGetSize 0 $2
    IntOp $2 $2 + 1024
    System::Call 'kernel32::GetDiskFreeSpaceExW(w "$INSTDIR", *l .r1, p 0, p 0) i.r3'
    ${If} $3 <> 0
        System::Int64Op $1 / 1024
        Pop $1
        System::Int64Op $1 < $2
        Pop $3
        ${If} $3 <> 0
            System::Int64Op $2 / 1024
            Pop $2
            System::Int64Op $1 / 1024
            Pop $1
            StrCpy $0 "디스크 공간이 부족합니다.$\r$\n필요한 공간: $2 MB, 남은 공간: $1 MB$\r$\n공간을 비우거나 다른 폴더를 선택하세요."
            Goto done
        ${EndIf}
    ${EndIf}
    done:
    Pop $3
    Pop $2
    Pop $1
FunctionEnd

; Removes $INSTDIR again when this run made it and it is still empty.
Function DropCreatedFolder
    ${If} $CreatedFolder = 1
        RMDir "$INSTDIR"
        StrCpy $CreatedFolder 0
    ${EndIf}
FunctionEnd

; NSIS puts its default in place of a /D= folder it cannot use (below a file,
; say) and takes /D= off $CMDLINE before .onInit runs, so the folder is read
; from the process's own command line: the rest after " /D=".
Function .onInit
    StrCpy $AskedFolder ""
    System::Call 'kernel32::GetCommandLineW() w.r0'
    StrLen $2 $0
    StrCpy $1 0
    ${DoWhile} $1 < $2
        StrCpy $3 $0 4 $1
        ${If} $3 == " /D="
            IntOp $1 $1 + 4
            StrCpy $AskedFolder $0 "" $1
            ${ExitDo}
        ${EndIf}
        IntOp $1 $1 + 1
    ${Loop}
    ${Do}
        StrCpy $1 $AskedFolder 1 -1
        ${IfThen} $1 != "\" ${|} ${ExitDo} ${|}
        StrCpy $AskedFolder $AskedFolder -1
    ${Loop}
FunctionEnd

Function DirectoryLeave
    Push $0
    Call ProbeTarget
    Call DropCreatedFolder
    ${If} $0 != ""
        MessageBox MB_OK|MB_ICONEXCLAMATION "$0"
        Pop $0
        Abort
    ${EndIf}
    Pop $0
FunctionEnd

; ---------------------------------------------------------------------------
; The swap. An entry is moved aside (when installed) and the staged one moved
; in; the state of each entry is told by what is left in $Stage and $Aside.
!macro TV_SWAP_IN NAME
    ${If} $0 == ""
        ${If} ${FileExists} "$INSTDIR\${NAME}"
            ClearErrors
            Rename "$INSTDIR\${NAME}" "$Aside\${NAME}"
            ${If} ${Errors}
                StrCpy $0 "${NAME}"
            ${EndIf}
        ${EndIf}
    ${EndIf}
    ${If} $0 == ""
        ClearErrors
        Rename "$Stage\${NAME}" "$INSTDIR\${NAME}"
        ${If} ${Errors}
            StrCpy $0 "${NAME}"
        ${EndIf}
    ${EndIf}
!macroend

!macro TV_SWAP_BACK NAME
    ${IfNot} ${FileExists} "$Stage\${NAME}"
        Rename "$INSTDIR\${NAME}" "$Stage\${NAME}"
    ${EndIf}
    ${If} ${FileExists} "$Aside\${NAME}"
        Rename "$Aside\${NAME}" "$INSTDIR\${NAME}"
    ${EndIf}
!macroend

Function SwapBack
    !insertmacro TV_PAYLOAD_ENTRIES TV_SWAP_BACK
    !insertmacro TV_SWAP_BACK "${UNINSTALLER}"
FunctionEnd

; A failure after the target was touched: staged files go, moved entries come
; back, a folder this run made goes.
Function .onInstFailed
    ${If} $Stage != ""
        Call SwapBack
        RMDir /r "$Stage"
        RMDir "$Aside"
    ${EndIf}
    Call DropCreatedFolder
    SetErrorLevel ${EXIT_NOTHING_DONE}
FunctionEnd

Section "-틴더베일" SecProgram
    SetShellVarContext all
    StrCpy $Stage ""

    ; A silent setup whose folder NSIS found unusable would install into
    ; the default one instead: refuse.
    ${If} ${Silent}
    ${AndIf} $AskedFolder != ""
    ${AndIf} $INSTDIR != $AskedFolder
        !insertmacro TV_GIVE_UP "설치 폴더를 사용할 수 없습니다:$\r$\n$AskedFolder"
    ${EndIf}
    Call ProbeTarget
    ${If} $0 != ""
        Call DropCreatedFolder
        !insertmacro TV_GIVE_UP "$0"
    ${EndIf}

    Call CloseClient
    ${If} $0 != ""
        Call DropCreatedFolder
        !insertmacro TV_GIVE_UP "$0"
    ${EndIf}

    ; Leftovers of an earlier run that was cut off.
    RMDir /r "$INSTDIR\${STAGE_NAME}"
    RMDir /r "$INSTDIR\${ASIDE_NAME}"
    StrCpy $Stage "$INSTDIR\${STAGE_NAME}"
    StrCpy $Aside "$INSTDIR\${ASIDE_NAME}"

    DetailPrint "파일을 준비합니다."
    ClearErrors
    ; Thousands of skin pictures, one for each display scale: a line apiece
    ; in the details list would cost more than their copying.
    SetDetailsPrint none
    !insertmacro TV_PAYLOAD_EXTRACT $Stage
    SetDetailsPrint both
    WriteUninstaller "$Stage\${UNINSTALLER}"
    ; Out of the staging folder: a process's current folder cannot be moved
    ; or removed.
    SetOutPath "$INSTDIR"
    ${If} ${Errors}
        RMDir /r "$Stage"
        Call DropCreatedFolder
        !insertmacro TV_GIVE_UP "파일을 복사하지 못했습니다. 디스크 공간과 폴더 권한을 확인하세요.$\r$\n설치한 것이 없습니다."
    ${EndIf}

    DetailPrint "파일을 교체합니다."
    ClearErrors
    CreateDirectory "$Aside"
    StrCpy $0 ""
    !insertmacro TV_PAYLOAD_ENTRIES TV_SWAP_IN
    !insertmacro TV_SWAP_IN "${UNINSTALLER}"
    ${If} $0 != ""
        DetailPrint "교체하지 못했습니다: $0"
        Call SwapBack
        RMDir /r "$Stage"
        RMDir "$Aside"
        Call DropCreatedFolder
        !insertmacro TV_GIVE_UP "파일을 바꾸지 못했습니다 ($0).$\r$\n다른 프로그램이 사용 중일 수 있습니다. 설치 전 상태로 되돌렸습니다."
    ${EndIf}
    RMDir /r /REBOOTOK "$Aside"
    RMDir "$Stage"
    StrCpy $Stage ""
    SetOutPath "$INSTDIR"

    CreateShortCut "${SHORTCUT}" "$INSTDIR\OrvynMain.exe" "" "$INSTDIR\OrvynMain.exe" 0

    ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
    WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${CAPTION}"
    WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${TV_VERSION}"
    WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "Tindervale"
    WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\OrvynMain.exe,0"
    WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $1
    WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
SectionEnd

; ---------------------------------------------------------------------------
; The uninstaller. It removes what the setup laid down and what the program
; makes beside itself; the user's registry values stay unless the second
; component is ticked (never in silent mode).

Section "un.틴더베일 프로그램" SecUnProgram
    SectionIn RO
    SetShellVarContext all
    Call un.CloseClient
    ${If} $0 != ""
        !insertmacro TV_GIVE_UP "$0"
    ${EndIf}
    SetOutPath "$TEMP"

    SetDetailsPrint none
    !insertmacro TV_PAYLOAD_REMOVE "$INSTDIR"
    SetDetailsPrint both
    Delete "$INSTDIR\OrvynMain.ini"
    Delete "$INSTDIR\OrvynMain(*).dmp"
    Delete "$INSTDIR\OrvynMain(*).txt"
    Delete "$INSTDIR\OrvynUpdate.exe"
    Delete "$INSTDIR\OrvynUpdate2.exe"
    RMDir /r "$INSTDIR\${STAGE_NAME}"
    RMDir /r "$INSTDIR\${ASIDE_NAME}"
    Delete "$INSTDIR\${UNINSTALLER}"
    Delete "${SHORTCUT}"

    ; Start with Windows: the scheduled task, and the Run value of older
    ; versions. A task that is not there is no error. The task service may
    ; not answer; the uninstall must end all the same, so the tool is bounded.
    nsExec::Exec /TIMEOUT=${TASK_TOOL_WAIT_MS} '"$SYSDIR\schtasks.exe" /Delete /TN Tindervale /F'
    Pop $1
    DeleteRegValue HKLM "${RUN_KEY}" "Tindervale"

    DeleteRegKey HKLM "${UNINST_KEY}"
    ; Last, so that an emptied folder means the uninstall is through.
    RMDir "$INSTDIR"
SectionEnd

Section /o "un.사용자 설정 (레지스트리) 삭제" SecUnSettings
    DeleteRegKey HKCU "${PROGRAM_KEY}"
    DeleteRegKey HKLM "${PROGRAM_KEY}"
SectionEnd
