#!/usr/bin/env bash
# Every global of the programs (the writable data of the park, demo and
# toolkit libraries of the Linux build) is put back as at load by
# reset_program_state (tests/program_state.h). A global that other modules
# use is reset there by its name. A module's own state (its anonymous
# namespace) is one object, which the module's reset function
# (reset_<module>_state or scr_restart, called by reset_program_state) puts
# back whole by assigning a fresh one: `state = State{};`. A new global that
# is neither fails here, before tests and fuzz inputs come to depend on the
# order they run in.
set -u
source "$(dirname "$0")/../common.sh"
need_tools objdump c++filt python3
libraries=(libpark_code.a libdemo_code.a libparkdisk_toolkit.a)
for l in "${libraries[@]}"; do [[ -f $BIN/$l ]] || { echo "FAIL no $BIN/$l" >&2; exit 1; }; done

scratch_dir work program-state
# "object symbol" for each symbol in a writable data section (not the
# read-only data after relocation), names demangled, once each.
for l in "${libraries[@]}"; do
    objdump -t "$BIN/$l" | awk '
        /file format/ { object = $1; sub(/:$/, "", object) }
        /^[0-9a-f]+ / {
            section = ""
            for (i = 1; i <= NF; i++) if ($i ~ /^\.(bss|data|tbss|tdata)/) section = $i
            name = $NF
            sub(/\.[0-9]+$/, "", name)  # a part of a global the optimiser split
            if (section != "" && section !~ /^\.data\.rel\.ro/ && name !~ /^\./) print object, name
        }'
done | c++filt | sort -u >"$work/globals"

python3 - "$SRC" "$work/globals" <<'PY' || failures=$((failures + 1))
import os, re, sys
src, listing = sys.argv[1], sys.argv[2]
state = open(os.path.join(src, "tests/program_state.h")).read()
sources = [os.path.relpath(os.path.join(d, f), src)
           for top in ("park", "demo", "toolkit", "services", "platform")
           for d, _, files in os.walk(os.path.join(src, top)) for f in files if f.endswith(".cpp")]

# Modules whose state stays in several globals, each reset by name in the
# module's reset function: one object would take its zero members from BSS
# into the DOS file (its initialised members make the whole object .data).
several = {"park_console.cpp", "demo_services.cpp", "screen.cpp"}

def word(name, text):
    return re.search(r"\b" + re.escape(name) + r"\b", text) is not None

def reset_bodies(path):
    # The bodies of the module's reset functions that reset_program_state calls.
    text = open(os.path.join(src, path)).read()
    bodies = []
    for m in re.finditer(r"^void (reset_\w+_state|scr_restart)\(\) \{(?: ([^\n]*) \}$|\n(.*?)^\})", text, re.S | re.M):
        if word(m.group(1), state):
            bodies.append((m.group(2) or m.group(3)).strip())
    return bodies

bad = []
count = 0
module_state = {}  # unit -> the names of its anonymous namespace's globals
for line in open(listing):
    obj, symbol = line.rstrip("\n").split(" ", 1)
    if symbol.startswith(("__", "guard variable", "vtable for", "typeinfo")):
        continue  # the sanitizers' and the compiler's own
    count += 1
    unit = obj[:-2] if obj.endswith(".o") else obj  # name.cpp.o -> name.cpp
    if "(" in symbol.replace("(anonymous namespace)", ""):
        bad.append(f"{unit}: {symbol}: a static variable inside a function; make it part of the module's state")
        continue
    if symbol.startswith("(anonymous namespace)::"):
        module_state.setdefault(unit, []).append(symbol.split("::", 1)[1])
    elif not word(symbol, state):
        bad.append(f"{unit}: {symbol} is not reset by name in tests/program_state.h")

for unit, names in sorted(module_state.items()):
    bodies = [b for p in sources if os.path.basename(p) == unit for b in reset_bodies(p)]
    if unit in several:
        bad += [f"{unit}: {n} is not reset by its module's reset function" for n in names
                if not any(word(n, b) for b in bodies)]
    elif len(names) != 1:
        bad.append(f"{unit}: the module's state is {len(names)} globals ({', '.join(names)}); make it one object")
    elif not any(re.fullmatch(re.escape(names[0]) + r" = \w+\{\};", b) for b in bodies):
        bad.append(f"{unit}: {names[0]} is not put back whole (`{names[0]} = State{{}};`) by its module's reset function")
for unit in sorted(several - set(module_state)):
    bad.append(f"{unit}: keeps no globals of its own now; take it out of the checker's list of modules with several")
for b in bad:
    print("FAIL " + b, file=sys.stderr)
print(f"{count} globals of the programs, {len(bad)} not reset")
sys.exit(1 if bad or count == 0 else 0)
PY
exit $((failures > 0))
