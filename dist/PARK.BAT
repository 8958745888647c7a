@ECHO OFF
REM Parks the heads and says whether the machine may be switched off.
REM PARKCON ends with errorlevel 0 when every drive it found was parked,
REM 1 when a seek failed or an argument was refused, 255 when it cannot
REM run on this machine. A program that is not found leaves the errorlevel
REM as an earlier one set it, often 0: so PARKCON itself first sets it to 1
REM (it refuses /X and touches no drive), and only its own run can bring it
REM back to 0. Keep this file beside PARKCON.COM, or PARKCON on the PATH.
PARKCON /X > NUL
IF NOT ERRORLEVEL 1 GOTO MISSING
PARKCON
IF ERRORLEVEL 1 GOTO WARN
ECHO You may switch the machine off now.
GOTO END
:MISSING
ECHO PARKCON.COM was not found: nothing was parked. Run PARK.BAT from
ECHO the folder that holds PARKCON.COM, or put that folder on the PATH.
GOTO END
:WARN
ECHO WARNING: the heads are NOT parked. Do not move the machine.
:END
