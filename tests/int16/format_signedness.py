#!/usr/bin/env python3
"""The signedness of formatted arguments, which -Wformat does not check.

Reads clang's AST of one translation unit (clang -Xclang -ast-dump=json) on
standard input and reports every call of a printf-like function of the
project (a variadic function with [[gnu::format]]: format_text, print_text
...) whose format literal gives an argument a conversion of the other
signedness:

  %d, %ld       an unsigned argument (uint16_t, unsigned, uint32_t ...):
                with a 16-bit int a uint16_t goes in as unsigned int and %d
                shows 32768 to 65535 as negative numbers
  %u, %x, %lu, %lx
                a signed argument (int16_t, int, int32_t ...): a negative
                value shows as 65535 or less on DOS, as 4294967295 or less
                on Linux

The argument's type is taken before the default argument promotions, so a
uint8_t (or bool), whose values every int holds, fits either. Run it on the
AST of each target: an expression such as uint16_t + uint16_t is unsigned
with a 16-bit int and signed with a 32-bit one, and must fit on both.
-Wformat checks the rest (the argument's size, pointers, the count).

Usage: clang++ ... -fsyntax-only -Xclang -ast-dump=json FILE | format_signedness.py TARGET
Prints one line per finding ("file:line:col: TARGET: ..."); exit status 1
when there is one.
"""
import json
import sys

NARROW_UNSIGNED = {"unsigned char", "bool", "char8_t"}
UNSIGNED = {"unsigned short", "unsigned int", "unsigned long", "unsigned long long"}
SIGNED = {"signed char", "char", "short", "int", "long", "long long"}


def children(node):
    return node.get("inner", []) if isinstance(node, dict) else []


def walk(node):
    stack = [node]
    while stack:
        n = stack.pop()
        yield n
        stack.extend(reversed(children(n)))


def literal_text(spelling):
    """The characters of a string literal as clang spells it ("..." with
    escapes); the escapes only need to be stepped over."""
    body = spelling[1:-1] if spelling.startswith('"') else spelling
    out = []
    i = 0
    while i < len(body):
        if body[i] == "\\" and i + 1 < len(body):
            out.append("\0")  # an escaped character is never a conversion
            i += 2
            continue
        out.append(body[i])
        i += 1
    return "".join(out)


def conversions(text):
    """The argument-consuming conversions of format_text's grammar, in
    order: d, u, x (each with an optional l), c and s."""
    found = []
    i = 0
    while i < len(text):
        if text[i] != "%":
            i += 1
            continue
        i += 1
        if i >= len(text):
            break
        c = text[i]
        if c == "l" and i + 1 < len(text) and text[i + 1] in "dux":
            i += 1
            found.append("l" + text[i])
        elif c in "duxcs":
            found.append(c)
        i += 1
    return found


def strip(node):
    """The expression below parentheses and implicit conversions (lvalue to
    rvalue, the integer promotions), so its type is the one written."""
    while node.get("kind") in ("ImplicitCastExpr", "ParenExpr") and children(node):
        if node.get("kind") == "ImplicitCastExpr" and node.get("castKind") not in (
            "LValueToRValue",
            "IntegralCast",
            "NoOp",
            "ArrayToPointerDecay",
            "FunctionToPointerDecay",
        ):
            break
        node = children(node)[0]
    return node


def type_name(node):
    t = node.get("type", {})
    name = t.get("desugaredQualType", t.get("qualType", ""))
    shown = t.get("qualType", "")
    for q in ("const ", "volatile "):
        name = name.replace(q, "")
        shown = shown.replace(q, "")
    return name.strip(), shown.strip()


class Where:
    """clang gives a location's file and line only where they differ from the
    location printed before it: follow them in the order they are printed
    (a node's loc, then its range), before the node's children."""

    def __init__(self):
        self.file = "?"
        self.line = 0
        self.col = 0

    def see(self, loc):
        if not loc:
            return
        if "spellingLoc" in loc or "expansionLoc" in loc:
            self.see(loc.get("spellingLoc"))
            self.see(loc.get("expansionLoc"))
            return
        self.file = loc.get("file", self.file)
        self.line = loc.get("line", self.line)
        self.col = loc.get("col", self.col)

    def node(self, n):
        """Follows n's own locations; returns where n begins."""
        self.see(n.get("loc"))
        rng = n.get("range", {})
        begin = rng.get("begin")
        self.see(begin)
        at = (self.file, self.line, self.col)  # after a macro: where it is expanded
        self.see(rng.get("end"))
        return at


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else "?"
    tree = json.load(sys.stdin)

    # The printf-like functions (by name: the attribute sits on each
    # declaration) and the format parameter: the last named one. The text of
    # each constant character array, for formats kept in one.
    formatters = {}
    texts = {}
    for n in walk(tree):
        kind = n.get("kind")
        if kind in ("FunctionDecl", "CXXMethodDecl") and n.get("variadic"):
            if any(c.get("kind") == "FormatAttr" for c in children(n)):
                params = [c for c in children(n) if c.get("kind") == "ParmVarDecl"]
                if params:
                    formatters[n.get("name")] = len(params) - 1
        elif kind == "VarDecl" and n.get("init") == "c":
            init = [c for c in children(n) if c.get("kind") == "StringLiteral"]
            if init:
                texts[n.get("id")] = init[0].get("value", "")

    where = Where()
    findings = set()
    for n in walk(tree):
        file_name, line, col = where.node(n)
        if n.get("kind") != "CallExpr":
            continue
        args = children(n)
        if not args:
            continue
        callee = strip(args[0])
        name = callee.get("referencedDecl", {}).get("name") if callee.get("kind") == "DeclRefExpr" else None
        if name not in formatters:
            continue
        at = formatters[name]
        passed = args[1:]
        if at >= len(passed):
            continue
        fmt = strip(passed[at])
        if fmt.get("kind") == "StringLiteral":
            spelling = fmt.get("value", "")
        elif fmt.get("kind") == "DeclRefExpr" and fmt.get("referencedDecl", {}).get("id") in texts:
            spelling = texts[fmt["referencedDecl"]["id"]]
        else:
            continue  # not a literal: the function's own caller is checked
        call_at = f"{file_name}:{line}:{col}"
        for conv, arg in zip(conversions(literal_text(spelling)), passed[at + 1 :]):
            if conv in ("c", "s"):
                continue
            written = strip(arg)
            t, shown = type_name(written)
            if t in NARROW_UNSIGNED:
                continue
            if conv in ("d", "ld") and t in UNSIGNED:
                findings.add(
                    f"{call_at}: {target}: %{conv} given '{shown}' ({t}), an unsigned type: "
                    'use %u ("%" FORMAT_U32 for 32 bits)'
                )
            elif conv not in ("d", "ld") and t in SIGNED:
                findings.add(
                    f"{call_at}: {target}: %{conv} given '{shown}' ({t}), a signed type: "
                    f"use %d, or make the value unsigned"
                )
    for f in sorted(findings):
        print(f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
