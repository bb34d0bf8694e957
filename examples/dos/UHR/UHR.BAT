@ECHO OFF
REM Uhr: zeigt Datum und Uhrzeit.
ECHO.
ECHO.|DATE
ECHO.|TIME
ECHO.
PAUSE
