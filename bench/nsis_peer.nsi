; The NSIS peer of a packed stubra.exe, for bench/peer_run_wine.sh: the same
; job done the way NSIS does it. The installer and the payload are stored
; without compression and checked by CRC when the program starts; then a
; fresh folder in %TEMP% gets them, the installer is started from there and
; waited for, and the folder is removed. No window is shown. The program's
; exit code is the installer's.
;
;   makensis -V2 -DTARGET=amd64-unicode|x86-unicode -DINSTALLER=setup.exe
;            -DPAYLOAD=payload.bin -DOUTPUT=peer.exe bench/nsis_peer.nsi
;
; With -DPAYLOAD_FOLDER=folder in place of -DPAYLOAD, every file of that
; folder goes in under its own name instead of the one payload.

Target ${TARGET}
Name "Stubra bench peer"
OutFile "${OUTPUT}"
SetCompress off
CRCCheck on
SilentInstall silent
; Administrator rights, as stubra.exe's manifest asks.
RequestExecutionLevel admin

Section
    ; GetTempFileName makes a new empty file of a unique name in %TEMP%; its
    ; name becomes the fresh folder.
    GetTempFileName $0
    Delete $0
    CreateDirectory $0
    SetOutPath $0
    File "/oname=setup.exe" "${INSTALLER}"
    !ifdef PAYLOAD_FOLDER
        File "${PAYLOAD_FOLDER}/*"
    !else
        File "/oname=payload.bin" "${PAYLOAD}"
    !endif
    ; The installer runs in %TEMP%, where stubra.exe starts it too; the folder
    ; can then go.
    SetOutPath $TEMP
    ExecWait '"$0\setup.exe"' $1
    RMDir /r $0
    SetErrorLevel $1
SectionEnd
