@ECHO OFF
REM Gruß: grüßt und sagt, in welchem Verzeichnis es läuft.
ECHO.
ECHO   Hallo! Hier spricht das Grußprogramm der Sammeldisk-Beispielsammlung.
ECHO   Ich laufe im Verzeichnis:
CD
ECHO.
PAUSE
