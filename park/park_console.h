#pragma once
// The console park program: the park report as lines on standard output.
int park_console_main();
