#!/usr/bin/env python3
"""Test peer on a serial line carried over TCP on 127.0.0.1: listens, waits
for the program's '>' (its port is ready), sends COUNT bytes (1 to 255,
never 0, which the driver cannot tell from nothing) and reads the echo
back. Bounded: gives up after TIMEOUT seconds.

usage: serial_peer.py PORT COUNT READY_FILE [TIMEOUT]
PORT 0 takes a free port; READY_FILE receives the port once listening.
Prints 'echo complete N' and exits 0 when all N bytes came back in order;
otherwise prints what went wrong and exits 1."""
import os
import select
import socket
import sys
import time


WINDOW = 64


def main():
    port, count, ready = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    timeout = float(sys.argv[4]) if len(sys.argv) > 4 else 60.0
    data = bytes(1 + (i * 7 + i // 255) % 255 for i in range(count))
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    with open(ready + ".tmp", "w") as f:
        f.write("%d\n" % server.getsockname()[1])
    os.rename(ready + ".tmp", ready)
    deadline = time.monotonic() + timeout
    server.settimeout(timeout)
    try:
        conn, _ = server.accept()
    except socket.timeout:
        print("no connection")
        return 1
    conn.setblocking(False)
    sent = 0
    got = bytearray()
    ready = False
    while len(got) < count and time.monotonic() < deadline:
        # At most WINDOW bytes on their way, so that a busy machine at the
        # far end is not flooded beyond what its line would carry.
        room = WINDOW - (sent - len(got))
        want_write = [conn] if ready and sent < count and room > 0 else []
        r, w, _ = select.select([conn], want_write, [], 0.2)
        # The far end may drop the line at any time (an emulator that ends
        # resets the connection): that ends the echo, reported below.
        try:
            if w:
                sent += conn.send(data[sent:sent + min(room, 256)])
            chunk = conn.recv(4096) if r else None
        except (ConnectionResetError, BrokenPipeError):
            break
        if r:
            if not chunk:
                break
            got += chunk
            if not ready and got:
                if got[0] != ord(">"):
                    print("no ready mark: first byte %d" % got[0])
                    return 1
                ready = True
                del got[0]
    conn.close()
    if bytes(got) == data:
        print("echo complete %d" % count)
        return 0
    for i, (a, b) in enumerate(zip(got, data)):
        if a != b:
            print("echo differs at byte %d: %d, sent %d (%d of %d back)" % (i, a, b, len(got), count))
            return 1
    print("echo short: %d of %d bytes back, %d sent" % (len(got), count, sent))
    return 1


if __name__ == "__main__":
    sys.exit(main())
