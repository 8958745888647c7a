#pragma once
// The console park program: the park report as lines on standard output.
int park_console_main();

// The report texts as at load (the tests run many programs in one process).
void reset_park_console_state();
