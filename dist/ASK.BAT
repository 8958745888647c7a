@ECHO OFF
REM Asks before parking the heads; parks them only on Y.
REM TKDEMO YESNO ends with the key pressed, upper-cased, as its errorlevel:
REM Y is 89. IF ERRORLEVEL n is true for n and everything above it, so the
REM tests go from the highest down, and the last line sends every other key
REM (N, Esc, ...) to NO instead of falling through into YES.
TKDEMO YESNO "Park the heads now" > NUL
IF ERRORLEVEL 90 GOTO NO
IF ERRORLEVEL 89 GOTO YES
GOTO NO
:YES
CALL PARK.BAT
GOTO END
:NO
ECHO The heads were not parked.
:END
