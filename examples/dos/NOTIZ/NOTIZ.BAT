@ECHO OFF
REM Notizblock: adds one line to NOTIZEN.TXT beside the program, or lists them all (LISTE).
ECHO.
IF "%1"=="LISTE" GOTO LISTE
IF "%1"=="liste" GOTO LISTE
ECHO   Neue Notiz: schreiben Sie NOTIZ gefolgt von Ihrem Text.
IF "%1"=="" GOTO END
ECHO %1 %2 %3 %4 %5 %6 %7 %8 %9 >> NOTIZEN.TXT
ECHO   Notiz gespeichert.
GOTO END
:LISTE
ECHO   Ihre Notizen:
IF EXIST NOTIZEN.TXT TYPE NOTIZEN.TXT
IF NOT EXIST NOTIZEN.TXT ECHO     (noch keine)
:END
