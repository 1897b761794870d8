#!/usr/bin/env python3
"""Synthesises the game's sound effects into resources/Sounds/ as 16-bit mono WAV files.

Every sound is made here from sines, a fixed noise source and envelopes: no samples or recordings.
The output is the same on every run; --check renders them again and fails when a committed file
differs (beyond one step of rounding, which another maths library may take differently) or is silent.

    python3 tools/soundgen/soundgen.py            # write resources/Sounds/*.wav
    python3 tools/soundgen/soundgen.py --check    # are the committed files current?
"""

import argparse
import math
import os
import struct
import sys
import wave

RATE = 22050
TAU = 2.0 * math.pi
# The quietest a committed sound may be (RMS of its samples, full scale 1).
MIN_RMS = 0.01
# Two renders on different maths libraries may round a sample one step apart; allow two.
TOLERANCE = 2


class Noise:
    """A small fixed noise source, so the output never depends on Python's random module."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) / 8388608.0 - 1.0


def midi(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def env(t, attack, decay):
    """Rises linearly over `attack`, then falls exponentially with time constant `decay`."""
    if t < 0:
        return 0.0
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def samples(seconds):
    return [0.0] * int(round(seconds * RATE))


def add(out, start, seconds, fn):
    """Adds fn(t) for t from 0 over `seconds`, starting `start` seconds into `out`."""
    first = int(round(start * RATE))
    for i in range(int(round(seconds * RATE))):
        j = first + i
        if j >= len(out):
            break
        out[j] += fn(i / RATE)


def lowpass(values, cutoff, passes=1, circular=False):
    """One-pole low-pass; a circular run settles on the loop's end first, so a loop stays seamless."""
    a = 1.0 - math.exp(-TAU * cutoff / RATE)
    out = list(values)
    for _ in range(passes):
        y = 0.0
        if circular:
            for x in out:
                y += a * (x - y)
        for i, x in enumerate(out):
            y += a * (x - y)
            out[i] = y
    return out


def fade_out(values, seconds=0.02):
    """Brings the end to silence, so a sound that is cut off there does not click."""
    n = min(len(values), int(seconds * RATE))
    out = list(values)
    for i in range(n):
        out[len(out) - 1 - i] *= i / n
    return out


def normalise(values, peak):
    top = max(abs(v) for v in values) or 1.0
    return [v * peak / top for v in values]


def bell(f, decay, partials=((1.0, 1.0), (2.0, 0.35), (3.0, 0.12))):
    return lambda t: sum(a * math.sin(TAU * f * m * t) for m, a in partials) * env(t, 0.003, decay)


# --- the sounds ---------------------------------------------------------------------------------


def engine_loop():
    """One second of a four-cylinder note at 60 firings a second; every part repeats a whole number
    of times in the second, so the loop has no seam. The game raises its pitch with the speed."""
    n = RATE
    noise = Noise(0xE9)
    hiss = lowpass([noise.next() for _ in range(n)], 900, passes=2, circular=True)
    phases = [0.0, 1.1, 2.3, 0.4, 1.9, 2.8, 0.7, 1.5, 2.2, 0.2, 1.3, 2.6]
    out = []
    for i in range(n):
        t = i / RATE
        firing = 60.0
        tone = 0.0
        for h in range(1, 13):
            tone += math.sin(TAU * firing * h * t + phases[h - 1]) / h ** 0.9
        rumble = 0.45 * math.sin(TAU * 30.0 * t)  # the crank's half order
        # Each firing is a puff: the hiss swells with it.
        puff = 0.5 + 0.5 * math.sin(TAU * firing * t)
        wobble = 1.0 + 0.06 * math.sin(TAU * 3.0 * t) + 0.04 * math.sin(TAU * 7.0 * t)
        x = (tone * 0.55 + rumble + hiss[i] * 1.8 * puff) * wobble
        out.append(math.tanh(x * 0.9))
    return normalise(out, 0.7)


def pickup_map():
    """A map fragment: a quick rising arpeggio of bells over a paper rustle."""
    out = samples(0.7)
    for k, note in enumerate((76, 80, 83, 88)):
        add(out, 0.06 * k, 0.6 - 0.06 * k, bell(midi(note), 0.16 + 0.04 * k))
    noise = Noise(0x3A9)
    rustle = lowpass([noise.next() for _ in range(len(out))], 3000)
    for i in range(len(out)):
        out[i] += rustle[i] * 0.9 * env(i / RATE, 0.02, 0.05)
    return normalise(out, 0.65)


def pickup_car():
    """A car part: a metal clank (partials that are not harmonics) and a ratchet of three clicks."""
    out = samples(0.55)
    ratios = ((1.0, 1.0), (2.76, 0.6), (5.40, 0.35), (8.93, 0.2))
    add(out, 0.0, 0.5, lambda t: sum(a * math.sin(TAU * 330.0 * m * t) for m, a in ratios) * env(t, 0.001, 0.09))
    add(out, 0.0, 0.2, lambda t: math.sin(TAU * (90 + 60 * math.exp(-t * 40)) * t) * env(t, 0.001, 0.05) * 1.2)
    noise = Noise(0xCA7)
    for k in range(3):
        add(out, 0.2 + 0.07 * k, 0.03, lambda t: noise.next() * env(t, 0.0005, 0.006) * 0.8)
        add(out, 0.2 + 0.07 * k, 0.06, lambda t: math.sin(TAU * 1800.0 * t) * env(t, 0.0005, 0.012) * 0.4)
    return normalise(out, 0.65)


def square(f, t, softness=6):
    """A square wave made of its first odd harmonics: bright but not harsh."""
    return sum(math.sin(TAU * f * (2 * k + 1) * t) / (2 * k + 1) for k in range(softness))


def coin(f1, f2, decay):
    """A coin: a short first note, then the higher one ringing out."""

    def fn(t):
        if t < 0.07:
            return square(f1, t, 4) * min(1.0, t / 0.002)
        return square(f2, t, 4) * math.exp(-(t - 0.07) / decay)

    return fn


def pickup_money():
    """Money: the two-note coin."""
    out = samples(0.45)
    add(out, 0.0, 0.45, coin(midi(83), midi(88), 0.12))
    return normalise(out, 0.55)


def bonus_money():
    """The online bonus: three coins rising and a shimmer over them."""
    out = samples(1.0)
    for k, (a, b) in enumerate(((83, 88), (86, 91), (88, 95))):
        add(out, 0.11 * k, 0.6, coin(midi(a), midi(b), 0.14))
    add(out, 0.3, 0.7, lambda t: (math.sin(TAU * 2637.0 * t) + math.sin(TAU * 3136.0 * t)) * 0.25
        * env(t, 0.05, 0.2) * (0.6 + 0.4 * math.sin(TAU * 18 * t)))
    return normalise(out, 0.6)


def camera_flash():
    """The speed camera: a shutter's two clicks and the whine of the flash recharging."""
    out = samples(0.7)
    noise = Noise(0xF1A5)
    for start in (0.0, 0.05):
        burst = [noise.next() for _ in range(int(0.02 * RATE))]
        smooth = lowpass(burst, 2500)
        add(out, start, 0.02, lambda t, b=burst, s=smooth: (b[min(int(t * RATE), len(b) - 1)]
            - s[min(int(t * RATE), len(b) - 1)]) * env(t, 0.0005, 0.004) * 1.5)
    phase = [0.0]

    def whine(t):
        phase[0] += TAU * (1500.0 + 3000.0 * (1 - math.exp(-t * 5))) / RATE
        return math.sin(phase[0]) * 0.35 * env(t, 0.03, 0.18)

    add(out, 0.06, 0.62, whine)
    return normalise(out, 0.6)


def gate():
    """A gate passed: a bright fifth, struck like a bell."""
    out = samples(0.6)
    add(out, 0.0, 0.6, bell(midi(84), 0.18))
    add(out, 0.0, 0.6, bell(midi(91), 0.15))
    return normalise(out, 0.6)


def countdown_tick():
    """One of the last five seconds: a short, firm beep."""
    out = samples(0.15)
    add(out, 0.0, 0.15, lambda t: (math.sin(TAU * 1046.5 * t) + 0.3 * math.sin(TAU * 2093.0 * t))
        * min(1.0, t / 0.002) * (1.0 if t < 0.06 else math.exp(-(t - 0.06) / 0.012)))
    return normalise(out, 0.6)


def brass(f, t):
    """A soft brass: a sawtooth's first harmonics."""
    return sum(math.sin(TAU * f * k * t) / k ** 1.3 for k in range(1, 9))


def finish():
    """The finish: a rising fanfare into a held major chord."""
    out = samples(1.6)
    for k, note in enumerate((72, 76, 79)):
        add(out, 0.11 * k, 0.16, lambda t, f=midi(note): brass(f, t) * min(1.0, t / 0.01) * math.exp(-t / 0.2))
    for note in (72, 76, 79, 84):
        add(out, 0.33, 1.27, lambda t, f=midi(note): brass(f, t) * 0.6 * min(1.0, t / 0.02)
            * (1.0 if t < 0.6 else math.exp(-(t - 0.6) / 0.2)) * (1 + 0.03 * math.sin(TAU * 5.5 * t)))
    return normalise(out, 0.65)


def failure():
    """The time ran out: four falling notes, the last one drawn out and wavering."""
    out = samples(1.5)
    for k, note in enumerate((67, 66, 65)):
        add(out, 0.22 * k, 0.22, lambda t, f=midi(note): brass(f, t) * min(1.0, t / 0.01) * math.exp(-t / 0.12))
    phase = [0.0]

    def last(t):
        phase[0] += TAU * midi(64) * (1 + 0.012 * math.sin(TAU * 5 * t)) / RATE
        return sum(math.sin(phase[0] * k) / k ** 1.3 for k in range(1, 9)) * min(1.0, t / 0.01) \
            * (1.0 if t < 0.5 else math.exp(-(t - 0.5) / 0.15))

    add(out, 0.66, 0.84, last)
    return normalise(out, 0.65)


def tap():
    """An interface tap: a short soft click."""
    out = samples(0.06)
    noise = Noise(0x7A9)
    add(out, 0.0, 0.06, lambda t: (math.sin(TAU * 1600.0 * t) * 0.7 + noise.next() * 0.3) * env(t, 0.0008, 0.008))
    return normalise(out, 0.55)


SOUNDS = {
    "engine_loop": engine_loop,
    "pickup_map": pickup_map,
    "pickup_car": pickup_car,
    "pickup_money": pickup_money,
    "bonus_money": bonus_money,
    "camera_flash": camera_flash,
    "gate": gate,
    "countdown_tick": countdown_tick,
    "finish": finish,
    "failure": failure,
    "tap": tap,
}


# Played in a loop: left as made, with no fade at the end.
LOOPS = {"engine_loop"}


def render(name):
    values = SOUNDS[name]()
    return to_pcm(values if name in LOOPS else fade_out(values))


# --- files --------------------------------------------------------------------------------------


def to_pcm(values):
    return [max(-32767, min(32767, int(round(v * 32767)))) for v in values]


def write_wav(path, pcm):
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(pcm), *pcm))
    os.replace(tmp, path)


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getframerate() != RATE:
            raise ValueError("not 16-bit mono at %d Hz" % RATE)
        data = w.readframes(w.getnframes())
    return list(struct.unpack("<%dh" % (len(data) // 2), data))


def rms(pcm):
    return math.sqrt(sum((v / 32767.0) ** 2 for v in pcm) / max(len(pcm), 1))


def check(folder, name, pcm):
    path = os.path.join(folder, name + ".wav")
    try:
        committed = read_wav(path)
    except (OSError, EOFError, ValueError, wave.Error, struct.error) as e:
        return "%s: does not read as the tool writes it: %s" % (path, e)
    if len(committed) != len(pcm):
        return "%s: %d samples, the tool makes %d" % (path, len(committed), len(pcm))
    worst = max((abs(a - b) for a, b in zip(committed, pcm)), default=0)
    if worst > TOLERANCE:
        return "%s: differs from what the tool makes (by up to %d steps)" % (path, worst)
    if rms(committed) < MIN_RMS:
        return "%s: silent (RMS %.4f)" % (path, rms(committed))
    return None


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="Synthesise the game's sound effects.")
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "resources", "Sounds"),
                    help="the folder to write (default: resources/Sounds)")
    ap.add_argument("--check", action="store_true", help="write nothing; fail when a committed file is stale")
    args = ap.parse_args(argv)
    folder = os.path.normpath(args.out)
    stale = []
    for name in SOUNDS:
        pcm = render(name)
        if rms(pcm) < MIN_RMS:  # a mistake in the tool itself
            print("soundgen: %s renders silent" % name, file=sys.stderr)
            return 1
        if args.check:
            problem = check(folder, name, pcm)
            if problem:
                stale.append(problem)
            continue
        os.makedirs(folder, exist_ok=True)
        write_wav(os.path.join(folder, name + ".wav"), pcm)
        print(os.path.join(folder, name + ".wav"))
    for problem in stale:
        print("soundgen: " + problem, file=sys.stderr)
    if stale:
        print("soundgen: regenerate with: python3 tools/soundgen/soundgen.py", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
