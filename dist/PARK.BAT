@ECHO OFF
REM Parks the heads and warns when a drive could not be parked.
REM PARKCON ends with errorlevel 0 when every drive it found was parked,
REM 1 when a seek failed, 255 when it cannot run on this machine.
PARKCON
IF ERRORLEVEL 1 GOTO WARN
ECHO You may switch the machine off now.
GOTO END
:WARN
ECHO WARNING: the heads are NOT parked. Do not move the machine.
:END
