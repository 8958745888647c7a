/*
 * Turns command-line words into an Options record and key scripts into the bytes of the keys, and
 * composes the help text and the one-line record of an interrupt call. parse_options and
 * parse_key_script are thin wrappers: the parsers behind them return nothing on failure and leave
 * a message in error, which the wrappers make printable before handing it on. The small converters
 * at the top (number_in, split, hex_byte, named_key) report failure as an empty optional and leave
 * the wording of the message to their callers. Options are read strictly left to right, and the
 * checks that concern several options together wait until all words are read.
 */
#include "platform/host/options.h"

#include "platform/helpers.h"
#include "platform/host/serial_link.h"
#include "platform/key_codes.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace host {
namespace {

// A whole decimal number in [low, high], nothing else.
std::optional<long> number_in(const std::string& s, long low, long high) {
    // Six digits hold every limit asked for here (65535 at most) and keep v at 999999 or less, so
    // the multiplication below cannot overflow even a 32-bit long. Leading zeros count towards the
    // six.
    if (s.empty() || s.size() > 6) return std::nullopt;
    long v = 0;
    for (const char c : s) {
        // A sign or a space fails here too, so "-1", "+5" and " 7" are refused and not read as
        // numbers.
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return std::nullopt;
    return v;
}

// Cuts s at each sep and keeps empty parts, so n separators give n + 1 parts: "615:4:17" gives
// three, "615:4:17:" four, and an empty string one empty part. Callers rely on this when they test
// the number of parts.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (const char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // The last part has no separator after it, so it is added here, also when it is empty.
    parts.push_back(cur);
    return parts;
}

// Reads "C:H:S". An empty part, as in "615::17", fails in number_in, and a trailing colon fails on
// the count of parts.
std::optional<emu::Disk> parse_disk(const std::string& s) {
    const std::vector<std::string> p = split(s, ':');
    if (p.size() != 3) return std::nullopt;
    const auto c = number_in(p[0], 1, 65535);
    const auto h = number_in(p[1], 1, 256);
    const auto sec = number_in(p[2], 1, 63);
    if (!c || !h || !sec) return std::nullopt;
    // The ranges checked above make these casts lossless: 65535 and 256 fit 16 bits, 63 fits 8.
    return emu::Disk{static_cast<uint16_t>(*c), static_cast<uint16_t>(*h), static_cast<uint8_t>(*sec)};
}

// One or two hex digits in either case, without a 0x prefix, give 0 to 255: "80" goes 8, then 8 *
// 16 + 0 = 128. The result is an int in an optional, so that the valid byte 0 stays distinct from
// a failure.
std::optional<int> hex_byte(const std::string& s) {
    if (s.empty() || s.size() > 2) return std::nullopt;
    int v = 0;
    for (const char c : s) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

// A key that can be written as {name} in a script. An extended key becomes two bytes, a zero and
// then code; any other becomes the single byte code.
struct NamedKey {
    const char* name;
    bool extended;
    int16_t code;
};
// Names are spelled here as the help text shows them; named_key folds both sides to upper case
// before comparing. F1 to F10, Alt with a letter and raw bytes are worked out in named_key and
// need no row.
constexpr NamedKey named_keys[] = {
    {"Enter", false, key_enter},  {"Esc", false, key_esc},
    {"Tab", false, key_tab},      {"Backspace", false, key_backspace},
    {"Up", true, key_up},         {"Down", true, key_down},
    {"Left", true, key_left},     {"Right", true, key_right},
    {"Home", true, key_home},     {"End", true, key_end},
    {"PgUp", true, key_page_up},  {"PgDn", true, key_page_down},
    {"Insert", true, key_insert}, {"Delete", true, key_delete},
};

// Key names are case-blind, as the programs' command names are: {enter},
// {ESC}, {f1}, {alt+x} and {0XFF} are keys too.
std::string upper_case(std::string text) {
    // Folds the ASCII letters by hand, so the result does not depend on the locale and bytes above
    // 7Fh stay as they are.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Takes the text between the braces and tries the table first, then F1 to F10, Alt with a letter,
// and 0xNN. The answer may contain zero bytes, so it must be handled by its length and not as a C
// string.
std::optional<std::string> named_key(const std::string& given) {
    const std::string name = upper_case(given);
    for (const NamedKey& k : named_keys) {
        if (name == upper_case(k.name)) {
            // The braces matter: they build a string of the two listed characters. With
            // parentheses, std::string('\0', c) would mean zero copies of c, an empty string.
            return k.extended ? std::string{'\0', static_cast<char>(k.code)}
                              : std::string(1, static_cast<char>(k.code));
        }
    }
    if (name.size() >= 2 && name[0] == 'F') {
        // The function keys have consecutive codes counted from key_f1: F1 gives key_f1 - 1 + 1 =
        // key_f1, and F10 gives key_f1 + 9. F11 is out of range, matches none of the later forms
        // and ends as an unknown key.
        if (const auto n = number_in(name.substr(1), 1, 10))
            return std::string{'\0', static_cast<char>(key_f1 - 1 + *n)};
    }
    // Exactly five characters, so one letter follows the plus sign. The name is already in upper
    // case, hence the test for A to Z alone, which also keeps the index into key_alt_letters
    // between 0 and 25.
    if (name.size() == 5 && name.compare(0, 4, "ALT+") == 0) {
        const char letter = name[4];
        if (letter >= 'A' && letter <= 'Z')
            return std::string{'\0', static_cast<char>(key_alt_letters[letter - 'A'])};
    }
    // Both digits are required: {0x03} is a key, {0x3} is not. {0x00} gives a string of one zero
    // byte, which is not the same as an empty string.
    if (name.size() == 4 && name.compare(0, 2, "0X") == 0) {
        if (const auto b = hex_byte(name.substr(2))) return std::string(1, static_cast<char>(*b));
    }
    return std::nullopt;
}

// An error message echoes what the user typed: control bytes in it show as
// \xNN, so that the message stays one line and sends the terminal nothing.
std::string printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Plain char may be signed; without this cast a byte such as C3h would be negative, fall
        // below 20h and be escaped, which would break up UTF-8 text in the message.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) {
            out.push_back(c);
        } else {
            // Backslash, x, two digits and the closing zero fill the five bytes exactly.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

// One of the names in table: sets target to its value. Otherwise the error
// names the option and lists the names ("expected a, b or c").
template <typename T, size_t N>
bool choose(const std::string& option, const std::optional<std::string>& value,
            const std::pair<const char*, T> (&table)[N], T& target, std::string& error) {
    // A missing value has already been reported by the caller's value(), so error is left as it
    // stands.
    if (!value) return false;
    for (const auto& [name, v] : table) {
        if (*value == name) {
            target = v;
            return true;
        }
    }
    // The list is built from the table, so a new entry appears in the message by itself. With five
    // names the separators are three commas and a final "or": "strict, dosbox, seabios, bochs or
    // xtbios".
    error = option + " " + *value + ": expected ";
    for (size_t i = 0; i < N; ++i)
        error += std::string(i == 0 ? "" : (i + 1 == N ? " or " : ", ")) + table[i].first;
    return false;
}

// Declared ahead because the two public wrappers come before the definitions. The unnamed
// namespace reopened further down is the same one, so the definitions there belong to these
// declarations.
std::optional<std::string> parse_key_script_as_given(const std::string& script, std::string& error);
std::optional<Options> parse_options_as_given(const std::vector<std::string>& args, std::string& error);

}  // namespace

// The keys come back unchanged, control bytes included; the message alone is made printable. A
// message that reaches parse_options from here is passed through printable a second time, which
// changes nothing: the escapes are plain characters by then.
std::optional<std::string> parse_key_script(const std::string& script, std::string& error) {
    auto keys = parse_key_script_as_given(script, error);
    if (!keys) error = printable(error);
    return keys;
}

// Every failure in the parser behind this passes through here, so messages there may quote the
// user's words raw. On success error is not touched.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
    auto options = parse_options_as_given(args, error);
    if (!options) error = printable(error);
    return options;
}

namespace {

// Copies characters as they are and replaces each {name} by the bytes of named_key. A closing
// brace outside a name is an ordinary character.
std::optional<std::string> parse_key_script_as_given(const std::string& script, std::string& error) {
    std::string out;
    for (size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        // Tested before the search for a closing brace, so "{{Enter}" types the text "{Enter}" and
        // not a key.
        if (i + 1 < script.size() && script[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        const size_t close = script.find('}', i + 1);
        if (close == std::string::npos) {
            // Positions are counted in bytes from 1, as a user would count them: in "ab{x" the
            // brace has index 2 and is reported at 3.
            error = "unclosed { at position " + std::to_string(i + 1);
            return std::nullopt;
        }
        // For "ab{Enter}" the brace is at 2 and close at 8, so the name is the 5 bytes from index
        // 3. "{}" gives an empty name, which fails as an unknown key.
        const std::string name = script.substr(i + 1, close - i - 1);
        const auto bytes = named_key(name);
        if (!bytes) {
            error = "unknown key {" + name + "}";
            return std::nullopt;
        }
        out += *bytes;
        // Leaves i on the closing brace; the loop's own step then moves past it.
        i = close;
    }
    return out;
}

// Reads the words once, from left to right, and stops at the first error. Where an option with a
// single value is repeated, the last one counts; --disk and --keys add up instead.
std::optional<Options> parse_options_as_given(const std::vector<std::string>& args, std::string& error) {
    Options o;
    bool disks_given = false;
    bool no_disks = false;
    std::vector<emu::Disk> disks;
    // The options come first: the first word that is not one, and every
    // word after it, is the program's command line; "--" ends the options
    // and is dropped, so that a command line may start with "--".
    bool options_done = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Has to come before the next test, which would take -h for the first word of the
        // program's command line. After the options have ended it is such a word.
        if (!options_done && a == "-h") {  // as --help
            o.help = true;
            continue;
        }
        // Once options_done is set, this takes every word, also a second "--", so the program
        // receives that one.
        if (options_done || a.size() < 2 || a.compare(0, 2, "--") != 0) {
            o.arguments.push_back(a);
            options_done = true;
            continue;
        }
        if (a == "--") {
            options_done = true;
            continue;
        }
        // --name=value or --name value
        std::string name = a;
        std::optional<std::string> inline_value;
        // Split at the first equals sign, so a value may contain others: "--trace=a=b" names the
        // file "a=b". "--trace=" has an inline value that is empty, and the next word is not taken
        // for it.
        if (const size_t eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            inline_value = a.substr(eq + 1);
        }
        // Steps i past the word it takes, so each option may call it once at most. The next word
        // is taken whatever it looks like: in "--keys --headless" the second word is the script.
        // On failure error is already set, and the caller just returns.
        auto value = [&]() -> std::optional<std::string> {
            if (inline_value) return inline_value;
            if (i + 1 < args.size()) return args[++i];
            error = name + ": missing value";
            return std::nullopt;
        };
        // For options that are switched on by their name alone. "--headless=no" is refused, so it
        // cannot be mistaken for switching the option off.
        auto flag = [&](bool& target) {
            if (inline_value) {
                error = name + ": takes no value";
                return false;
            }
            target = true;
            return true;
        };
        if (name == "--disk") {
            const auto v = value();
            if (!v) return std::nullopt;
            const auto d = parse_disk(*v);
            if (!d) {
                error = "--disk " + *v + ": expected C:H:S with C 1-65535, H 1-256, S 1-63";
                return std::nullopt;
            }
            // Collected apart from o.machine.disks, so that the disks given replace the ones the
            // machine starts with and do not add to them. The order on the command line is kept.
            disks.push_back(*d);
            disks_given = true;
        } else if (name == "--no-disks") {
            if (!flag(no_disks)) return std::nullopt;
        } else if (name == "--disk-error") {
            const auto v = value();
            if (!v) return std::nullopt;
            const auto b = hex_byte(*v);
            if (!b) {
                error = "--disk-error " + *v + ": expected a hex byte such as 80";
                return std::nullopt;
            }
            o.machine.disk_error = static_cast<uint8_t>(*b);
        } else if (name == "--firmware") {
            static const std::pair<const char*, emu::Firmware> firmwares[] = {
                {"strict", emu::Firmware::strict},
                {"dosbox", emu::Firmware::dosbox},
                {"seabios", emu::Firmware::seabios},
                {"bochs", emu::Firmware::bochs},
                {"xtbios", emu::Firmware::xtbios}};
            // value() runs before choose is entered; a missing value arrives there as an empty
            // optional with the message already in error.
            if (!choose(name, value(), firmwares, o.machine.firmware, error)) return std::nullopt;
        } else if (name == "--display") {
            static const std::pair<const char*, emu::Display> kinds[] = {
                {"vga", emu::Display::vga},
                {"ega", emu::Display::ega},
                {"cga", emu::Display::cga},
                {"mda", emu::Display::mda},
                {"hercules", emu::Display::hercules}};
            if (!choose(name, value(), kinds, o.machine.display, error)) return std::nullopt;
        } else if (name == "--cursor") {
            const auto v = value();
            if (!v) return std::nullopt;
            const std::vector<std::string> p = split(*v, ':');
            // The count is tested before p[0] and p[1] are used. With any other number of parts
            // both results stay empty, and one message covers a wrong form and a number out of
            // range.
            const auto r = p.size() == 2 ? number_in(p[0], 1, 25) : std::nullopt;
            const auto c = p.size() == 2 ? number_in(p[1], 1, 80) : std::nullopt;
            if (!r || !c) {
                error = "--cursor " + *v + ": expected ROW:COLUMN with row 1-25, column 1-80";
                return std::nullopt;
            }
            o.machine.cursor_row = static_cast<int>(*r);
            o.machine.cursor_column = static_cast<int>(*c);
        } else if (name == "--keys") {
            const auto v = value();
            if (!v) return std::nullopt;
            std::string why;
            // The reason goes into a string of its own so that the option's name can be put before
            // it.
            const auto bytes = parse_key_script(*v, why);
            if (!bytes) {
                error = "--keys: " + why;
                return std::nullopt;
            }
            // Repeated options are joined in order: "--keys a --keys {Enter}" types a and then
            // Enter. keys_given is kept as well, because an empty script leaves keys empty just as
            // no --keys does.
            o.keys += *bytes;
            o.keys_given = true;
        } else if (name == "--headless") {
            if (!flag(o.headless)) return std::nullopt;
        } else if (name == "--crlf") {
            if (!flag(o.crlf)) return std::nullopt;
        } else if (name == "--screen-dump" || name == "--screen-text" || name == "--trace" ||
                   name == "--screenshot" || name == "--screenshot-font") {
            const auto v = value();
            if (!v) return std::nullopt;
            // Reached by "--trace=" and by an empty word after the name; caught here, it is
            // reported with the option's name.
            if (v->empty()) {
                error = name + ": missing file name";
                return std::nullopt;
            }
            (name == "--screen-dump"       ? o.screen_dump
             : name == "--screen-text"     ? o.screen_text
             : name == "--screenshot"      ? o.screenshot
             : name == "--screenshot-font" ? o.screenshot_font
                                           : o.trace) = *v;
        } else if (name == "--serial1" || name == "--serial2") {
            const auto v = value();
            if (!v) return std::nullopt;
            std::string why;
            // The form of the link is checked now, so that a malformed one stops the parsing; the
            // text itself is stored unchanged.
            if (!valid_serial_spec(*v, why)) {
                error = name;
                error += " " + why;
                return std::nullopt;
            }
            o.serial[name == "--serial1" ? 0 : 1] = *v;
        } else if (name == "--critical-error") {
            const auto v = value();
            if (!v) return std::nullopt;
            const auto b = hex_byte(*v);
            // The order of the tests matters: *b may be read once b is known to hold a value. 0C
            // is accepted, 0D is refused.
            if (!b || *b > 0x0C) {
                error = "--critical-error " + *v + ": expected a DOS critical-error code 00 to 0C (hex)";
                return std::nullopt;
            }
            o.critical_error = static_cast<uint8_t>(*b);
        } else if (name == "--dos-results") {
            if (!flag(o.dos_results)) return std::nullopt;
        } else if (name == "--help") {
            // Sets a flag and reads on, so a malformed option after --help is still an error.
            if (!flag(o.help)) return std::nullopt;
        } else if (name == "--version") {
            if (!flag(o.version)) return std::nullopt;
        } else {
            error = name + ": unknown option (see --help)";
            return std::nullopt;
        }
    }
    // Checked after the loop, so the two conflict in whichever order they were given.
    if (no_disks && disks_given) {
        error = "--no-disks: cannot be combined with --disk";
        return std::nullopt;
    }
    // With neither option the disks that Options starts with stay.
    if (no_disks) o.machine.disks.clear();
    if (disks_given) o.machine.disks = disks;
    return o;
}

}  // namespace

namespace {

// Where the screen goes on the terminal, and what Ctrl-C does there.
std::string terminal_help(TerminalScreen screen) {
    // Both texts end with a line break, so the shared part below can follow either of them
    // directly.
    const std::string where =
        screen == TerminalScreen::alternate
            ? "The screen is drawn on the terminal's alternate screen: at the end the\n"
              "terminal shows again what it showed before, and the program's standard\n"
              "output follows, as with the dialog programs of shell scripts. A screen the\n"
              "program leaves without waiting for a key (a notice) is printed below the\n"
              "command line.\n"
            : "The screen is drawn on the terminal's normal screen, and its last frame\n"
              "stays there after the end with the shell prompt below it, as on DOS.\n";
    // The first operand joined to where makes a std::string; the literals after it are one long
    // literal to the compiler, so each line needs its own line break.
    return "The terminal:\n" + where +
           "A terminal that cannot move the cursor (TERM=dumb) is given the rows of the\n"
           "screen that changed as plain lines whenever the program waits for a key, and\n"
           "at the end. DOS standard output is on the screen as well, unless it goes to\n"
           "a file or to /dev/null (as > FILE and > NUL on DOS).\n"
           "\n"
           "Ctrl-C at the terminal is the PC's Ctrl-Break: it ends the program with\n"
           "status 130 and the terminal given back, as SIGINT does, unless the program\n"
           "has hooked INT 1Bh or INT 23h, whose routine it then reaches. The byte 3\n"
           "itself (Ctrl-C as a key) comes from --keys {0x03}, or from standard input\n"
           "in a headless run.\n"
           "\n";
}

}  // namespace

// Puts the program's own help first, then the options, the terminal's behaviour and the exit
// statuses. The ranges, names and key spellings are written out by hand here: a change to
// parse_options_as_given, named_key or the tables must be made in this text too. The conditional
// near the end needs its parentheses, since + binds more tightly than ?:. The answers argument
// chooses one line, the heading of the exit statuses.
std::string usage(const std::string& program_help, TerminalScreen screen, Answers answers) {
    return program_help +
           "\n"
           "Options come first: they end at the first word that is not an option, or at\n"
           "--, which is dropped; every word after that is the program's command line,\n"
           "also one that starts with --.\n"
           "\n"
           "Machine options (the emulated PC the program runs on):\n"
           "  --disk C:H:S        add a fixed disk: C cylinders (1-65535), H heads (1-256),\n"
           "                      S sectors per track (1-63); repeatable, the first is 80h.\n"
           "                      Default: --disk 615:4:17 --disk 820:6:26\n"
           "  --no-disks          a machine without fixed disks\n"
           "  --disk-error HH     every INT 13h call fails with carry set and AH = HH (hex)\n"
           "  --firmware NAME     how the fixed-disk firmware answers: strict (default),\n"
           "                      dosbox, seabios, bochs, xtbios\n"
           "  --display KIND      vga (default), ega, cga, mda, hercules\n"
           "  --cursor R:C        text cursor position at start (default 1:1)\n"
           "  --keys SCRIPT       keys typed before any from the terminal: characters,\n"
           "                      {Enter} {Esc} {Tab} {Backspace} {Up} {Down} {Left} {Right}\n"
           "                      {Home} {End} {PgUp} {PgDn} {Insert} {Delete} {F1}-{F10}\n"
           "                      {Alt+A}-{Alt+Z} {0xNN} (a raw byte) and {{ for {; the\n"
           "                      names in any case ({enter}, {ESC})\n"
           "  --serial1 LINK      connect COM1 (3F8h, IRQ4): tcp:PORT is a peer listening\n"
           "                      on 127.0.0.1:PORT; file:IN[,OUT] receives the bytes of IN\n"
           "                      (and writes what is sent to OUT)\n"
           "  --serial2 LINK      the same for COM2 (2F8h, IRQ3)\n"
           "  --critical-error HH DOS calls on drive A: meet critical error HH (hex, 02 =\n"
           "                      drive not ready)\n"
           "\n"
           "The terminal and the outputs:\n"
           "  --headless          draw nothing; keys from --keys, else raw bytes from\n"
           "                      standard input. Without it the screen is drawn on the\n"
           "                      terminal (also when standard output is redirected: then\n"
           "                      on /dev/tty, keys from there too), and headless only when\n"
           "                      there is no terminal\n"
           "  --crlf              standard output keeps the program's CR LF line ends\n"
           "                      (default: LF)\n"
           "  --screen-dump FILE  at exit write the 4000 bytes of the text page\n"
           "  --screen-text FILE  at exit write the 25 rows as UTF-8 text\n"
           "  --trace FILE        one line per firmware interrupt\n"
           "  --screenshot FILE   at exit write the screen as a PNG the way a VGA shows it\n"
           "                      (720 x 400; mda and hercules in their own colours)\n"
           "  --screenshot-font FILE\n"
           "                      its 8 x 16 PSF font (default: default8x16.psf.gz of\n"
           "                      Debian's console-data)\n"
           "  --help, --version   this text; the version\n"
           "\n" +
           terminal_help(screen) +
           (answers == Answers::shell
                ? "Exit status: the answer (above), unless the tool ends the run:\n"
                : "Exit status: the program's own (its errorlevel), unless the tool ends the run:\n") +
           "  123     Esc at the notice that the terminal is too small\n"
           "  124     a headless run waits for a key and none is left\n"
           "  125     the tool failed: a malformed option, a file of --screen-dump,\n"
           "          --screen-text, --trace or --screenshot that cannot be written or\n"
           "          a screenshot font that cannot be read (found before the program\n"
           "          runs), an output that could not all be written (standard\n"
           "          output, those files, a serial link's OUT)\n"
           "  128+N   ended by signal N: 129 SIGHUP, 130 SIGINT (Ctrl-C), 143 SIGTERM\n";
}

// Put together by hand: a trace can take millions of lines, and a
// formatted print of 14 fields costs several times the call it records.
std::string trace_line(const emu::CallRecord& c) {
    // Nothing below checks for room while writing text or hex digits. Everything before the carry
    // takes 109 bytes: 7 for "INT nn ", 47 for each of the two register groups, 4 for the arrow
    // and 4 for " CF=". That leaves 19 for the carry; a field added here must be counted against
    // this size.
    char line[128];
    char* p = line;
    // Like hex below, moves the shared p forward and writes no closing zero, so the order of the
    // calls is the order of the text.
    auto text = [&p](const char* t) {
        while (*t != '\0') *p++ = *t++;
    };
    // Writes a fixed number of digits, highest first, with leading zeros: 13h in two digits shifts
    // by 4 and then by 0 and gives "13". Bits above the digits asked for are dropped.
    auto hex = [&p](unsigned value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *p++ = hex_digit((value >> shift) & 0xFU);
    };
    // The names after the first carry their own leading space, so a group is 3 + 4 bytes for AX
    // and 4 + 4 for each of the other five, 47 in all.
    auto registers = [&](const RegisterBlock& r) {
        const std::pair<const char*, uint16_t> fields[] = {{"AX=", r.ax},  {" BX=", r.bx}, {" CX=", r.cx},
                                                           {" DX=", r.dx}, {" SI=", r.si}, {" DI=", r.di}};
        for (const auto& [name, value] : fields) {
            text(name);
            hex(value, 4);
        }
    };
    text("INT ");
    hex(c.number, 2);
    text(" ");
    registers(c.in);
    text(" -> ");
    registers(c.out);
    text(" CF=");
    // to_chars returns the place after its last digit, which becomes the end of the line.
    p = std::to_chars(p, line + sizeof line, c.out.carry).ptr;
    // Built from start and length, since the buffer has no closing zero. The line break is left to
    // the caller.
    return {line, static_cast<size_t>(p - line)};
}

}  // namespace host
