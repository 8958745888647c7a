/*
 * Registers park_screen_main through PC_PROGRAM, with the name and usage text of the windowed park
 * program.
 */
#include "park/park_screen.h"
#include "platform/pc.h"

// Both /? and a refused argument return before the window is drawn, so neither waits for a key.
PC_PROGRAM(park_screen_main, "park_screen",
           "Usage: park_screen [OPTION]... [/?]\n"
           "Parks the heads of the fixed disks one cylinder beyond the last (the first\n"
           "two drives), reports each drive in a framed window in the middle of the text\n"
           "screen, waits for a key and leaves the window on the screen. Its one\n"
           "argument, /?, prints the program's usage, as on DOS; the options below set\n"
           "up the emulated PC it runs on.\n"
           "Exit status 0 when every drive found was parked, 1 when a seek failed (the\n"
           "drive's line says it was not parked and gives the status AH).\n")
