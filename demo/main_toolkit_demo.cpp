/*
 * Makes toolkit_demo_main the program to run, named toolkit_demo.
 */
#include "demo/toolkit_demo.h"
#include "platform/pc.h"

PC_PROGRAM(toolkit_demo_main, "toolkit_demo")
