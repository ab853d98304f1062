#!/usr/bin/python3
"""A small SNTP server for the clock helper's tests, on 127.0.0.1 only.

  sntp_responder.py MODE OFFSET DELAY

Prints its port, then answers every request as a stratum-2 server whose
clock is OFFSET seconds ahead of this machine's and which is DELAY seconds
away: the request is stamped as received only after that delay, so the
client measures it as round trip (a server's own processing time between
its two stamps does not count). MODE spoils the answer the way broken servers do:
good, silent (never answers), wrongport (answers from another port),
kod (kiss-o'-death RATE), zero (no transmit time), short (40 bytes).
"""
import socket
import struct
import sys
import time

NTP_EPOCH = 2208988800


def stamp(t):
    whole = int(t)
    return struct.pack("!II", (whole + NTP_EPOCH) & 0xFFFFFFFF, int((t - whole) * 2**32) & 0xFFFFFFFF)


def main():
    mode, offset, delay = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 0))
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    other.bind(("127.0.0.1", 0))
    print(server.getsockname()[1], flush=True)
    while True:
        data, peer = server.recvfrom(512)
        if mode == "silent" or len(data) < 48:
            continue
        time.sleep(delay)
        received = time.time() + offset
        stratum, refid = (0, b"RATE") if mode == "kod" else (2, b"LOCL")
        sent = time.time() + offset
        transmit = b"\0" * 8 if mode == "zero" else stamp(sent)
        answer = (struct.pack("!BBbb", (4 << 3) | 4, stratum, 6, -20) + b"\0" * 8 + refid + stamp(sent)
                  + data[40:48] + stamp(received) + transmit)
        if mode == "short":
            answer = answer[:40]
        (other if mode == "wrongport" else server).sendto(answer, peer)


if __name__ == "__main__":
    main()
