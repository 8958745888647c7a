#include "park/park_screen.h"
#include "platform/pc.h"

PC_PROGRAM(park_screen_main, "park_screen")
