// The smallest program on the installed toolkit: one notice, left on the
// screen; its left column is the exit status.
#include "platform/pc.h"
#include "toolkit/message_box.h"

static int hello() { return show_notice("Hello from the toolkit"); }

PC_PROGRAM(hello, "hello")
