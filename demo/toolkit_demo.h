// The toolkit demo program. Without arguments it takes the user through
// every dialog on a backdrop and ends with the screen as it found it. With a
// command it runs one toolkit call, prints the result (and the edited text)
// on standard output and ends with the result as its exit status (-1 as
// 255), so that a batch file can ask a question.
#pragma once

int toolkit_demo_main();

// The demo's command line, field and answers as at load (the tests run many
// programs in one process).
void reset_toolkit_demo_state();
