#include "park/park_console.h"
#include "platform/pc.h"

PC_PROGRAM(park_console_main, "park_console")
