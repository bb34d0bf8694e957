@ECHO OFF
REM Zeigt die Liesmich-Datei, die mit dem Grußprogramm kam; das Startmenü startet es in dessen Verzeichnis.
ECHO.
TYPE LIESMICH.TXT
