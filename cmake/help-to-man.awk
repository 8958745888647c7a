# Turns a program's --help text into the body of a manual page (roff), so
# that the page says what the program itself says:
#   line 1 "Usage: NAME ARGS"  -> SYNOPSIS
#   line 2 to the first empty line
#                              -> first paragraph of DESCRIPTION (indented
#                                 lines kept as they are), then the DOS usage
#   "Heading (remark):" lines  -> sections (.SH HEADING, the remark a paragraph)
#   indented "  TAG   text" lines, continued by lines indented as far as the
#   text                       -> tagged paragraphs (.TP)
#   "Exit status: ..."         -> EXIT STATUS
#   other lines                -> paragraphs; indented ones kept as they are
# Variables: name, summary, version; dos_usage (file: what the program
# prints for /?, its DOS usage text, shown as it stands); dos_name.

function esc(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    if (s ~ /^[.']/) s = "\\&" s
    return s
}

# Column where the text of an entry starts: after the first run of two or
# more blanks past the tag; 0 when there is none.
function text_column(s,    rest, i) {
    if (s !~ /^  [^ ]/) return 0
    rest = substr(s, 3)
    i = index(rest, "  ")
    if (i == 0) return 0
    i += 2
    while (substr(s, i + 1, 1) == " ") i++
    return i + 1
}

function flush_entry() {
    if (verbatim) print ".fi"
    verbatim = 0
    sub(/^ +/, "", text)
    if (tag != "") {
        print ".TP"
        print "\\fB" esc(tag) "\\fR"
        print esc(text)
    }
    tag = ""
    text = ""
}

# The DOS program and what it prints for /?, as it stands.
function dos_usage_paragraph(    dos_line) {
    print ".PP"
    print "The same program for DOS is \\fB" dos_name ".COM\\fR (in /usr/share/parkdisk/dos/ when installed from the package),"
    print "which takes no machine options; what it prints for \\fB/?\\fR:"
    print ".PP"
    print ".nf"
    while ((getline dos_line < dos_usage) > 0) {
        sub(/\r$/, "", dos_line)
        print (dos_line == "" ? ".sp" : esc(dos_line))
    }
    print ".fi"
}

{ line[NR] = $0 }

END {
    print ".TH " toupper(name) " 1 \"\" \"parkdisk " version "\" \"User Commands\""
    print ".nh"
    print ".SH NAME"
    print name " \\- " esc(summary)
    print ".SH SYNOPSIS"
    usage = line[1]
    sub(/^Usage: [^ ]+ ?/, "", usage)
    print ".B " name
    if (usage != "") print esc(usage)
    print ".SH DESCRIPTION"
    # The first paragraph runs to the first empty line; the DOS program's
    # usage follows it, in the place of that line.
    intro_end = NR + 1
    for (i = 2; i <= NR; i++)
        if (line[i] == "") {
            intro_end = i
            break
        }

    # Each section's text column: the most common one among its entries.
    section = 0
    for (i = intro_end + 1; i <= NR; i++) {
        if (line[i] ~ /^[A-Z][^ ].*:$/ || line[i] ~ /^Exit status: /) section++
        c = text_column(line[i])
        if (c > 0 && ++count[section, c] > best_count[section]) {
            best_count[section] = count[section, c]
            column[section] = c
        }
    }

    section = 0
    paragraph = 1
    for (i = 2; i <= NR; i++) {
        s = line[i]
        c = i < intro_end ? 0 : column[section]
        if (i == intro_end) {
            flush_entry()
            dos_usage_paragraph()
            paragraph = 0
        } else if (s ~ /^[A-Z][^ ].*:$/ && s !~ /^Exit status: /) {
            flush_entry()
            section++
            heading = substr(s, 1, length(s) - 1)
            remark = ""
            if (match(heading, / \(.*\)$/)) {
                remark = substr(heading, RSTART + 2, RLENGTH - 3)
                heading = substr(heading, 1, RSTART - 1)
            }
            print ".SH " toupper(esc(heading))
            if (remark != "") print toupper(substr(remark, 1, 1)) esc(substr(remark, 2)) "."
            paragraph = 0
        } else if (s == "") {
            flush_entry()
            paragraph = 0
        } else if (tag != "" && c > 0 && substr(s, 1, c - 1) ~ /^ +$/ && substr(s, c, 1) != " ") {
            text = text " " substr(s, c)
        } else if (c > 0 && s ~ /^  [^ ]/ && (length(s) < c || substr(s, c - 1, 1) == " ")) {
            flush_entry()
            tag = substr(s, 3, c - 3)
            sub(/ +$/, "", tag)
            text = substr(s, c)
            paragraph = 0
        } else if (c > 0 && s ~ /^  [^ ]/ && i < NR && substr(line[i + 1], 1, c - 1) ~ /^ +$/ &&
                   substr(line[i + 1], c, 1) != " ") {
            # A tag too long for its column: the text starts on the next line.
            flush_entry()
            tag = substr(s, 3)
            text = ""
            paragraph = 0
        } else if (s ~ /^ /) {
            # Indented lines one after another (an example) are one block.
            if (!verbatim) {
                flush_entry()
                print ".PP"
                print ".nf"
                verbatim = 1
            }
            print esc(s)
            paragraph = 0
        } else {
            flush_entry()
            if (s ~ /^Exit status: /) {
                section++
                print ".SH EXIT STATUS"
                sub(/^Exit status: /, "", s)
                s = toupper(substr(s, 1, 1)) substr(s, 2)
            } else if (!paragraph) {
                print ".PP"
            }
            print esc(s)
            paragraph = 1
        }
    }
    flush_entry()
    if (intro_end > NR) dos_usage_paragraph()
    # The other programs of the package, then the toolkit's documentation.
    print ".SH SEE ALSO"
    n = split("park_console park_screen toolkit_demo", programs, " ")
    others = 0
    for (i = 1; i <= n; i++)
        if (programs[i] != name) others++
    for (i = 1; i <= n; i++) {
        if (programs[i] == name) continue
        print ".BR " esc(programs[i]) " (1)" (--others > 0 ? "," : ";")
    }
    print "the toolkit's programming interface in"
    print ".IR /usr/share/doc/parkdisk/toolkit.md ."
}
