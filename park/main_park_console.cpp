/*
 * Hands park_console_main to PC_PROGRAM with the program's name and the usage text for its
 * options.
 */
#include "park/park_console.h"
#include "platform/pc.h"

// Status 1 also answers a refused argument, and 0 a PC without fixed disks.
PC_PROGRAM(park_console_main, "park_console",
           "Usage: park_console [OPTION]... [/?]\n"
           "Parks the heads of the fixed disks one cylinder beyond the last (the first\n"
           "two drives) and reports each drive as plain lines on standard output. Its\n"
           "one argument, /?, prints the program's usage, as on DOS; the options below\n"
           "set up the emulated PC it runs on.\n"
           "Exit status 0 when every drive found was parked, 1 when a seek failed (the\n"
           "drive's line says it was not parked and gives the status AH).\n")
