@ECHO OFF
REM Install command of the Notizblock, run from the medium as NOTIZSET D:\SAMMEL\NOTIZ:
REM makes that directory (and the one above it) and copies the program into it.
IF "%1"=="" GOTO SYNTAX
IF NOT EXIST NOTIZ\NOTIZ.BAT GOTO NOFILE
IF NOT EXIST %1\..\NUL MD %1\..
IF NOT EXIST %1\NUL MD %1
COPY NOTIZ\NOTIZ.BAT %1 >NUL
IF NOT EXIST %1\NOTIZ.BAT GOTO FAILED
ECHO Notizblock nach %1 kopiert.
GOTO END
:SYNTAX
ECHO Aufruf: NOTIZSET Laufwerk:\Verzeichnis
GOTO END
:NOFILE
ECHO NOTIZ\NOTIZ.BAT fehlt auf dem Datentraeger.
GOTO END
:FAILED
ECHO Der Notizblock konnte nicht nach %1 kopiert werden.
:END
