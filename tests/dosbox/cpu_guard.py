#!/usr/bin/env python3
"""The processor check at the start of a .COM program, from its ELF image.

Usage: cpu_guard.py NAME.elf NAME.COM

1. The instructions from _start up to __cpu_checked, as objdump decodes them
   for the 8086, are all 8086 instructions: no operand- or address-size
   prefix, no 0Fh opcode, no FS/GS prefix, nothing the 80186 added (push of
   an immediate, shifts by a count other than 1 or CL, pusha/popa,
   enter/leave, bound, ins/outs, imul with an immediate).
2. The same instructions are stepped through on three models of what POPF
   keeps of FLAGS bits 12-15: the 8086/80186 (always set), the 80286 in real
   mode (always clear) and the 386 (bits 12-14 as written, 15 clear). The
   older two must print one line through INT 21h 09h that names the 80386 and
   end through INT 21h 4Ch with a non-zero status, without reaching
   __cpu_checked; the 386 must reach __cpu_checked with no DOS call and its
   flags and stack as DOS gave them.
Prints one line per finding, "ok ..." lines otherwise; exits 1 on a fault.
"""
import re
import subprocess
import sys

ALLOWED = {
    # The 8086 instruction set (AT&T mnemonics as objdump -m i8086 prints them).
    "aaa", "aad", "aam", "aas", "adc", "add", "and", "call", "lcall", "cbw", "clc", "cld",
    "cli", "cmc", "cmp", "cmpsb", "cmpsw", "cwd", "daa", "das", "dec", "div", "hlt", "idiv",
    "imul", "in", "inc", "int", "int3", "into", "iret", "ja", "jae", "jb", "jbe", "jcxz", "je",
    "jg", "jge", "jl", "jle", "jmp", "ljmp", "jne", "jno", "jnp", "jns", "jo", "jp", "js",
    "lahf", "lds", "lea", "les", "lock", "lods", "lodsb", "lodsw", "loop", "loope", "loopne",
    "mov", "movsb", "movsw", "movs", "mul", "neg", "nop", "not", "or", "out", "pop", "popf",
    "push", "pushf", "rcl", "rcr", "rep", "repz", "repnz", "ret", "lret", "rol", "ror", "sahf",
    "sal", "sar", "sbb", "scas", "scasb", "scasw", "shl", "shr", "stc", "std", "sti", "stos",
    "stosb", "stosw", "sub", "test", "wait", "xchg", "xlat", "xor",
}
SHIFTS = {"rcl", "rcr", "rol", "ror", "sal", "sar", "shl", "shr"}
FORBIDDEN_FIRST_BYTES = {0x0F: "0Fh opcode", 0x66: "operand-size prefix", 0x67: "address-size prefix",
                         0x64: "FS prefix", 0x65: "GS prefix"}


def symbol(elf, name):
    for line in subprocess.run(["nm", elf], capture_output=True, text=True, check=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == name:
            return int(parts[0], 16)
    sys.exit(f"FAIL {elf}: no symbol {name}")


def listing(com, start, stop):
    out = subprocess.run(["objdump", "-D", "-b", "binary", "-m", "i8086", "--adjust-vma=0x100",
                          f"--start-address={start:#x}", f"--stop-address={stop:#x}", com],
                         capture_output=True, text=True, check=True).stdout
    code = []
    for line in out.splitlines():
        m = re.match(r"^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(\S+)\s*(.*)$", line)
        if m:
            code.append((int(m.group(1), 16), bytes.fromhex(m.group(2)), m.group(3), m.group(4).strip()))
    return code


def check_8086(code):
    faults = []
    for addr, raw, mnem, ops in code:
        where = f"{addr:04X}h {raw.hex(' ')} {mnem} {ops}"
        if raw[0] in FORBIDDEN_FIRST_BYTES:
            faults.append(f"{where}: {FORBIDDEN_FIRST_BYTES[raw[0]]}")
        elif mnem not in ALLOWED:
            faults.append(f"{where}: not an 8086 instruction")
        elif mnem == "push" and ops.startswith("$"):
            faults.append(f"{where}: push of an immediate (80186)")
        elif mnem in SHIFTS and ops.startswith("$"):
            faults.append(f"{where}: shift by an immediate count (80186)")
        elif mnem == "imul" and "," in ops:
            faults.append(f"{where}: imul with more than one operand (80186)")
    return faults


REG16 = ["ax", "bx", "cx", "dx", "si", "di", "bp", "sp"]
REG8 = {"al": ("ax", 0), "ah": ("ax", 8), "bl": ("bx", 0), "bh": ("bx", 8),
        "cl": ("cx", 0), "ch": ("cx", 8), "dl": ("dx", 0), "dh": ("dx", 8)}
CF, ZF, SF, OF = 0x0001, 0x0040, 0x0080, 0x0800
MODELS = {
    "8086": lambda v: v | 0xF000,
    "80286": lambda v: v & 0x0FFF,
    "386": lambda v: v & 0x7FFF,
}


def run(code, image, model, checked, start_flags):
    """Steps code; returns (outcome, dos_calls, regs, flags)."""
    by_addr = {addr: (mnem, ops) for addr, _, mnem, ops in code}
    next_addr = {code[i][0]: (code[i + 1][0] if i + 1 < len(code) else checked) for i in range(len(code))}
    regs = {r: 0 for r in REG16}
    regs["sp"] = 0xFFFE
    stack = {}
    flags = start_flags
    calls = []
    ip = code[0][0]

    def get(op):
        op = op.lstrip("%")
        if op in REG8:
            r, shift = REG8[op]
            return (regs[r] >> shift) & 0xFF, 8
        return regs[op], 16

    def put(op, value):
        op = op.lstrip("%")
        if op in REG8:
            r, shift = REG8[op]
            regs[r] = (regs[r] & ~(0xFF << shift) & 0xFFFF) | ((value & 0xFF) << shift)
        else:
            regs[op] = value & 0xFFFF

    def push(v):
        regs["sp"] = (regs["sp"] - 2) & 0xFFFF
        stack[regs["sp"]] = v

    def pop():
        v = stack.pop(regs["sp"])
        regs["sp"] = (regs["sp"] + 2) & 0xFFFF
        return v

    for _ in range(100):
        if ip == checked:
            return "checked", calls, regs, flags
        if ip not in by_addr:
            return f"left the check at {ip:04X}h", calls, regs, flags
        mnem, ops = by_addr[ip]
        args = [a.strip() for a in ops.split(",")] if ops else []
        ip = next_addr[ip]
        if mnem == "pushf":
            push(flags)
        elif mnem == "popf":
            flags = MODELS[model](pop()) | 0x0002
        elif mnem == "push":
            push(get(args[0])[0])
        elif mnem == "pop":
            put(args[0], pop())
        elif mnem == "mov":
            put(args[1], int(args[0].lstrip("$"), 16) if args[0].startswith("$") else get(args[0])[0])
        elif mnem in ("and", "or", "xor"):
            a, width = get(args[1])
            b = int(args[0].lstrip("$"), 16) if args[0].startswith("$") else get(args[0])[0]
            r = {"and": a & b, "or": a | b, "xor": a ^ b}[mnem]
            put(args[1], r)
            flags &= ~(CF | ZF | SF | OF) & 0xFFFF
            if r == 0:
                flags |= ZF
            if r >> (width - 1) & 1:
                flags |= SF
        elif mnem in ("jg", "jle"):
            zf, sf, of = bool(flags & ZF), bool(flags & SF), bool(flags & OF)
            greater = not zf and sf == of
            if greater == (mnem == "jg"):
                ip = int(args[0], 16)
        elif mnem == "int" and args == ["$0x21"]:
            ah = regs["ax"] >> 8
            if ah == 0x09:
                text = bytearray()
                offset = regs["dx"] - 0x100
                while 0 <= offset < len(image) and image[offset] != ord("$"):
                    text.append(image[offset])
                    offset += 1
                calls.append(("print", bytes(text)))
            elif ah == 0x4C:
                calls.append(("exit", regs["ax"] & 0xFF))
                return "exit", calls, regs, flags
            else:
                return f"INT 21h function {ah:02X}h", calls, regs, flags
        else:
            return f"no model of {mnem} {ops}", calls, regs, flags
    return "did not end", calls, regs, flags


def main():
    elf, com = sys.argv[1], sys.argv[2]
    name = com.rsplit("/", 1)[-1]
    start, checked = symbol(elf, "_start"), symbol(elf, "__cpu_checked")
    image = open(com, "rb").read()
    code = listing(com, start, checked)
    faults = check_8086(code) if code else ["no instructions before __cpu_checked"]
    for f in faults:
        print(f"FAIL {name}: {f}")
    if faults:
        return 1
    print(f"ok {name}: {len(code)} instructions, {checked - start} bytes, all 8086")
    bad = 0
    for model in MODELS:
        start_flags = 0x7202 if model == "386" else 0x0202
        if model == "8086":
            start_flags |= 0xF000
        outcome, calls, regs, flags = run(code, image, model, checked, start_flags)
        if model == "386":
            good = outcome == "checked" and not calls and flags == start_flags and regs["sp"] == 0xFFFE
        else:
            good = (outcome == "exit" and len(calls) == 2 and calls[0][0] == "print" and
                    b"80386" in calls[0][1] and calls[0][1].endswith(b"\r\n") and
                    calls[0][1].count(b"\r\n") == 1 and calls[1][1] != 0)
        if good:
            print(f"ok {name} [{model}]: {outcome} {calls}")
        else:
            print(f"FAIL {name} [{model}]: {outcome}, DOS calls {calls}, flags {flags:04X}, SP {regs['sp']:04X}")
            bad = 1
    return bad


if __name__ == "__main__":
    sys.exit(main())
