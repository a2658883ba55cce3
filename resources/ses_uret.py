#!/usr/bin/env python3
# Writes the lending desk's two sounds (16-bit PCM mono WAV, 22 050 Hz) beside this
# script: a short high beep for a scan that was done, a lower double beep for one that
# was refused. Run by hand when they are to change.
import math
import os
import struct
import wave

HIZ = 22050


def ton(hz, sn, genlik=0.45):
    n = int(HIZ * sn)
    kenar = int(HIZ * 0.008)  # soft edges: no click at the start and the end
    ornekler = []
    for i in range(n):
        g = min(1.0, i / kenar, (n - 1 - i) / kenar)
        ornekler.append(genlik * g * math.sin(2 * math.pi * hz * i / HIZ))
    return ornekler


def sessiz(sn):
    return [0.0] * int(HIZ * sn)


def yaz(ad, ornekler):
    yol = os.path.join(os.path.dirname(os.path.abspath(__file__)), ad)
    with wave.open(yol, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(HIZ)
        w.writeframes(b"".join(struct.pack("<h", int(x * 32767)) for x in ornekler))


yaz("masa_tamam.wav", ton(1320, 0.12))
yaz("masa_red.wav", ton(330, 0.14) + sessiz(0.07) + ton(330, 0.14))
