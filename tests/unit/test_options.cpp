/*
 * Feeds word lists, key scripts and a hand-filled call record to the host's option parsing, key
 * script parsing and trace formatting, and compares what comes back. Both parsers return a value
 * that tests false on failure and put the reason in a string passed to them, so the tests assert
 * success before they dereference a result. No machine is started: its configuration is examined
 * as plain data.
 */
#include "platform/host/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::parse_key_script;
using host::parse_options;

TEST(Options, DefaultsAndDisks) {
    std::string error;
    auto o = parse_options({}, error);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->machine.disks.size(), 2U);
    EXPECT_EQ(o->machine.disks[0].cylinders, 615);
    EXPECT_EQ(o->machine.disks[1].sectors, 26);

    // Disks given by hand replace the default pair: two options leave two disks, not four.
    // 65535:256:63 is the largest geometry taken, since one more in any field is refused (see
    // MalformedOptionsNameTheOption).
    o = parse_options(
        {"--disk", "65535:256:63", "--disk=1:1:1", "--display", "hercules", "--cursor", "12:30"}, error);
    ASSERT_TRUE(o) << error;
    ASSERT_EQ(o->machine.disks.size(), 2U);
    EXPECT_EQ(o->machine.disks[0].cylinders, 65535);
    EXPECT_EQ(o->machine.disks[0].heads, 256);
    EXPECT_EQ(o->machine.disks[1].cylinders, 1);
    EXPECT_EQ(o->machine.display, emu::Display::hercules);
    EXPECT_EQ(o->machine.cursor_row, 12);
    EXPECT_EQ(o->machine.cursor_column, 30);

    // The error code is hexadecimal without a prefix, so aa becomes 0xAA. YESNO ends the options,
    // and a word with blanks in it stays one argument.
    o = parse_options({"--no-disks", "--disk-error", "aa", "YESNO", "Park the heads"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->machine.disks.empty());
    EXPECT_EQ(o->machine.disk_error, 0xAA);
    EXPECT_EQ(o->arguments, (std::vector<std::string>{"YESNO", "Park the heads"}));
}

// The options end at the first word that is not one, or at "--" (dropped):
// what follows is the program's command line, options or not.
TEST(Options, OptionsEndAtTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> arguments;
        bool help;
        emu::Display display;
    };
    // Only the first "--" is dropped, so "--display=ega -- -- x" leaves "--" and "x". A lone "-"
    // or "/?" is no option and starts the command line itself. --help does not stop the parsing:
    // the YESNO after it is still collected.
    const std::vector<Case> cases{
        {{"YESNO", "--help"}, {"YESNO", "--help"}, false, emu::Display::vga},
        {{"--display", "mda", "MENU", "T", "--display", "cga"},
         {"MENU", "T", "--display", "cga"},
         false,
         emu::Display::mda},
        {{"/?", "--bogus"}, {"/?", "--bogus"}, false, emu::Display::vga},
        {{"-", "--help"}, {"-", "--help"}, false, emu::Display::vga},
        {{"--", "--help"}, {"--help"}, false, emu::Display::vga},
        {{"--display=ega", "--", "--", "x"}, {"--", "x"}, false, emu::Display::ega},
        {{"--help", "--", "YESNO"}, {"YESNO"}, true, emu::Display::vga},
        {{"--"}, {}, false, emu::Display::vga},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::string error;
        const auto o = parse_options(c.args, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->arguments, c.arguments);
        EXPECT_EQ(o->help, c.help);
        EXPECT_EQ(o->machine.display, c.display);
    }
}

TEST(Options, FirmwareProfiles) {
    struct Case {
        std::vector<std::string> args;
        emu::Firmware firmware;
    };
    const std::vector<Case> cases{
        {{}, emu::Firmware::strict},
        {{"--firmware", "strict"}, emu::Firmware::strict},
        {{"--firmware", "dosbox"}, emu::Firmware::dosbox},
        {{"--firmware=seabios"}, emu::Firmware::seabios},
        {{"--firmware", "bochs", "--disk-error", "40"}, emu::Firmware::bochs},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto o = parse_options(c.args, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(o->machine.firmware, c.firmware);
    }
}

TEST(Options, MalformedOptionsNameTheOption) {
    struct Case {
        std::vector<std::string> args;
        // A part of the error text: the option alone, or with its value where the message must
        // quote that too.
        std::string named;
    };
    // Many rows sit one step outside a range: 65536 cylinders, 257 heads, 64 sectors, row 26,
    // column 81. Others have a missing or empty value, a value given to a plain flag
    // (--headless=1), or --no-disks together with --disk.
    const std::vector<Case> cases{
        {{"--disk", "0:4:17"}, "--disk 0:4:17"},
        {{"--disk", "615:4"}, "--disk 615:4"},
        {{"--disk", "abc"}, "--disk abc"},
        {{"--disk", "615:257:17"}, "--disk"},
        {{"--disk", "615:4:64"}, "--disk"},
        {{"--disk", "65536:4:17"}, "--disk"},
        {{"--disk", "615:4:17:1"}, "--disk"},
        {{"--disk", "-1:4:17"}, "--disk"},
        {{"--disk"}, "--disk"},
        {{"--bogus"}, "--bogus"},
        {{"--display", "svga"}, "--display"},
        {{"--cursor", "26:1"}, "--cursor"},
        {{"--cursor", "1:81"}, "--cursor"},
        {{"--cursor", "0:0"}, "--cursor"},
        {{"--disk-error", "xyz"}, "--disk-error"},
        {{"--firmware", "ami"}, "--firmware ami"},
        {{"--firmware"}, "--firmware"},
        {{"--keys", "{Nope}"}, "--keys"},
        {{"--keys", "{Enter"}, "--keys"},
        {{"--no-disks", "--disk", "1:1:1"}, "--no-disks"},
        {{"--headless=1"}, "--headless"},
        {{"--trace", ""}, "--trace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        std::string error;
        EXPECT_FALSE(parse_options(c.args, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

TEST(KeyScript, Names) {
    struct Case {
        std::string script;
        std::string bytes;
    };
    using namespace std::string_literals;
    // Expected bytes that hold a NUL need the s suffix: from a plain literal the string would end
    // at the first NUL, and {Up} would be compared with an empty string. Extended keys give two
    // bytes, 0 and a scan code, so {Up} is 00 48. "{{" stands for one brace, and a lone "}" for
    // itself.
    const std::vector<Case> cases{
        {"ab", "ab"},
        {"{Enter}{Esc}{Tab}{Backspace}", "\r\x1b\t\b"},
        {"{Up}{Down}{Left}{Right}", "\0\x48\0\x50\0\x4b\0\x4d"s},
        {"{Home}{End}{PgUp}{PgDn}{Insert}{Delete}", "\0\x47\0\x4f\0\x49\0\x51\0\x52\0\x53"s},
        {"{F1}{F10}", "\0\x3b\0\x44"s},
        {"{Alt+S}{Alt+a}{Alt+Z}", "\0\x1f\0\x1e\0\x2c"s},
        {"{0x00}{0xff}{{x", "\0\xff{x"s},
        {"}", "}"},
        // Names in any case.
        {"{enter}{ESC}{tAB}{backspace}{pgup}{PGDN}", "\r\x1b\t\b\0\x49\0\x51"s},
        {"{f1}{f10}{alt+s}{ALT+Z}{0XfF}", "\0\x3b\0\x44\0\x1f\0\x2c\xff"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string error;
        const auto bytes = parse_key_script(c.script, error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_EQ(*bytes, c.bytes);
    }
    // Function keys run from F1 to F10, a hexadecimal byte needs two digits, and a name must match
    // whole, so {Enterx} is not taken for {Enter}.
    for (const std::string bad :
         {"{", "{F11}", "{f0}", "{0x1}", "{0xZZ}", "{Alt+1}", "{alt+}", "{}", "{Enterx}"}) {
        std::string error;
        EXPECT_FALSE(parse_key_script(bad, error)) << bad;
    }
}

// Registers before the arrow are those of the call, those after it the reply; fields left unset
// here print as zeros.
TEST(Trace, LineFormat) {
    emu::CallRecord c;
    c.number = 0x13;
    c.in.ax = 0x0800;
    c.in.dx = 0x0080;
    c.out.cx = 0x6691;
    c.out.dx = 0x0302;
    EXPECT_EQ(host::trace_line(c),
              "INT 13 AX=0800 BX=0000 CX=0000 DX=0080 SI=0000 DI=0000 -> AX=0000 BX=0000 CX=6691 "
              "DX=0302 SI=0000 DI=0000 CF=0");
}
