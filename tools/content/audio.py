"""Sound effects (Audio/FX/) and the music loop (Audio/BGM/), synthesised from note tables."""
import array
import math
import struct
import wave
import io

from hl.out import write_bytes

FX_RATE = 44100
BGM_RATE = 22050
PEAK = 10 ** (-3 / 20)  # -3 dBFS
TAU = 2 * math.pi


class Noise:
    """A fixed LCG so noise is identical on every run."""
    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def __call__(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.s / 2147483648.0 - 1.0


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C5', 'F#4', 'Bb3' -> midi number."""
    n = NOTE[name[0]]
    i = 1
    while name[i] in "#b":
        n += 1 if name[i] == "#" else -1
        i += 1
    return n + 12 * (int(name[i:]) + 1)


def env(t, dur, a=0.005, r=0.05):
    """Attack / release envelope; zero outside [0, dur]."""
    if t < 0 or t > dur:
        return 0.0
    e = 1.0
    if t < a:
        e = t / a
    if t > dur - r:
        e = min(e, (dur - t) / r)
    return e


def osc(kind, ph, duty=0.5):
    p = ph % 1.0
    if kind == "sine":
        return math.sin(TAU * p)
    if kind == "tri":
        return 4 * abs(p - 0.5) - 1
    if kind == "square":
        return 1.0 if p < duty else -1.0
    if kind == "saw":
        return 2 * p - 1
    raise ValueError(kind)


def tone(rate, dur, f0, f1=None, kind="sine", a=0.005, r=0.05, decay=0.0, duty=0.5, vib=0.0, amp=1.0):
    """A (swept) oscillator note; decay is an exponential fall per second."""
    f1 = f0 if f1 is None else f1
    n = int(dur * rate)
    out = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / rate
        f = f0 + (f1 - f0) * (t / dur)
        if vib:
            f *= 1 + vib * math.sin(TAU * 5.5 * t)
        ph += f / rate
        e = env(t, dur, a, r) * (math.exp(-decay * t) if decay else 1.0)
        out[i] = osc(kind, ph, duty) * e * amp
    return out


def noise(rate, dur, seed, a=0.002, r=0.05, decay=0.0, lp=1.0, amp=1.0):
    """Noise through a one-pole low-pass (lp = 1 is white)."""
    rnd = Noise(seed)
    n = int(dur * rate)
    out = [0.0] * n
    y = 0.0
    for i in range(n):
        t = i / rate
        k = lp(t) if callable(lp) else lp
        y += (rnd() - y) * k
        out[i] = y * env(t, dur, a, r) * (math.exp(-decay * t) if decay else 1.0) * amp
    return out


def bell(rate, dur, f, amp=1.0, decay=3.0):
    """Two-operator FM bell."""
    n = int(dur * rate)
    out = [0.0] * n
    for i in range(n):
        t = i / rate
        e = math.exp(-decay * t) * env(t, dur, 0.002, 0.08)
        m = math.sin(TAU * f * 3.5 * t) * 2.2 * math.exp(-4 * t)
        out[i] = math.sin(TAU * f * t + m) * e * amp
    return out


def mix_into(buf, part, at, rate, gain=1.0, wrap=False):
    o = int(at * rate)
    n = len(buf)
    for i, v in enumerate(part):
        j = o + i
        if j >= n:
            if not wrap:
                break
            j %= n
        buf[j] += v * gain


def lowpass(buf, k):
    y = 0.0
    for i, v in enumerate(buf):
        y += (v - y) * k
        buf[i] = y
    return buf


def normalise(buf, peak=PEAK):
    m = max(abs(v) for v in buf) or 1.0
    g = peak / m
    return [v * g for v in buf]


def level(buf, rms_db=-13.0):
    """Level-matches an effect: halfway between peak and loudness matching, then a soft limiter at -3 dBFS."""
    peak = max(abs(v) for v in buf) or 1.0
    rms = math.sqrt(sum(v * v for v in buf) / len(buf)) or 1.0
    g = math.sqrt((PEAK / peak) * (10 ** (rms_db / 20) / rms))
    out = []
    for v in buf:
        x = v * g
        if abs(x) > PEAK * 0.7:
            s = 1.0 if x > 0 else -1.0
            knee = PEAK * 0.7
            x = s * (knee + (PEAK - knee) * math.tanh((abs(x) - knee) / (PEAK - knee)))
        out.append(x)
    return normalise(out) if max(abs(v) for v in out) > PEAK else out


def wav_bytes(buf, rate):
    pcm = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in buf))
    if struct.pack("=h", 1) != struct.pack("<h", 1):
        pcm.byteswap()
    bio = io.BytesIO()
    with wave.open(bio, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())
    return bio.getvalue()


def seq(rate, total, parts):
    buf = [0.0] * int(total * rate)
    for at, part, gain in parts:
        mix_into(buf, part, at, rate, gain)
    return buf


# ------------------------------------------------------------------ effects
def fx_click_warning(r):
    return seq(r, 0.2, [(0.0, tone(r, 0.06, 196, 180, "square", duty=0.35, r=0.02), 0.5),
                        (0.09, tone(r, 0.08, 175, 150, "square", duty=0.35, r=0.03), 0.5)])


def fx_click_normal(r):
    return seq(r, 0.1, [(0.0, tone(r, 0.09, 1046, 1568, "sine", a=0.003, r=0.05), 1.0)])


def fx_jump(r):
    return seq(r, 0.16, [(0.0, tone(r, 0.14, 320, 760, "tri", a=0.003, r=0.08), 0.8),
                         (0.0, noise(r, 0.03, 11, lp=0.5, r=0.02), 0.25)])


def fx_dead(r):
    return seq(r, 0.5, [(0.0, noise(r, 0.35, 21, lp=lambda t: 0.9 - 2.2 * t, decay=7, r=0.1), 0.9),
                        (0.0, tone(r, 0.45, 420, 70, "square", duty=0.4, decay=5, r=0.15), 0.35),
                        (0.02, noise(r, 0.08, 22, lp=0.95, decay=30), 0.6)])


def fx_splash(r):
    parts = [(0.0, noise(r, 0.75, 31, lp=lambda t: 0.6 - 0.7 * t if t < 0.7 else 0.1, a=0.01, decay=4, r=0.2), 0.9)]
    rnd = Noise(32)
    for k in range(7):
        at = 0.08 + k * 0.085 + abs(rnd()) * 0.03
        f = 500 + abs(rnd()) * 700
        parts.append((at, tone(r, 0.07, f, f * 1.9, "sine", a=0.002, r=0.04), 0.25))
    return seq(r, 0.85, parts)


def fx_switch(r):
    return seq(r, 0.08, [(0.0, noise(r, 0.012, 41, lp=1.0, r=0.008), 0.7),
                         (0.004, tone(r, 0.06, 2093, 2093, "sine", decay=40, r=0.03), 0.6)])


def fx_coin(r):
    return seq(r, 0.38, [(0.0, tone(r, 0.07, midi(83), kind="square", duty=0.25, r=0.01), 0.45),
                         (0.065, tone(r, 0.3, midi(88), kind="square", duty=0.25, decay=7, r=0.08), 0.45)])


def fx_flush(r):
    buf = noise(r, 1.4, 51, lp=lambda t: 0.18 + 0.12 * math.sin(TAU * 3.0 * t) * (1 - t / 1.4), a=0.08, r=0.5)
    buf2 = noise(r, 1.4, 52, lp=0.05, a=0.2, r=0.6)
    return [a + b * 1.5 for a, b in zip(buf, buf2)]


def fx_buy_coin(r):
    parts = []
    for k, n in enumerate((79, 83, 86, 91, 95)):
        parts.append((k * 0.075, tone(r, 0.35, midi(n), kind="square", duty=0.25, decay=8, r=0.1), 0.35))
        parts.append((k * 0.075, bell(r, 0.4, midi(n + 12), decay=7), 0.25))
    return seq(r, 0.8, parts)


def fx_unlock(r):
    parts = []
    for k, n in enumerate((72, 76, 79, 84)):
        parts.append((k * 0.11, bell(r, 1.0, midi(n), decay=3.2), 0.5))
    parts.append((0.33, tone(r, 0.9, midi(84), kind="sine", vib=0.004, a=0.05, r=0.5), 0.25))
    parts.append((0.33, tone(r, 0.9, midi(88), kind="sine", vib=0.004, a=0.05, r=0.5), 0.2))
    return seq(r, 1.35, parts)


def brass(r, dur, f, amp=1.0):
    raw = tone(r, dur, f, kind="saw", a=0.04, r=0.15, vib=0.006)
    raw2 = tone(r, dur, f * 1.003, kind="saw", a=0.05, r=0.15, vib=0.006)
    return lowpass([(a + b) * 0.5 * amp for a, b in zip(raw, raw2)], 0.18)


def fx_best(r):
    parts = [(0.0, brass(r, 0.16, midi(67)), 0.6), (0.16, brass(r, 0.16, midi(72)), 0.6),
             (0.32, brass(r, 0.16, midi(76)), 0.6)]
    for n in (67, 72, 76, 79):
        parts.append((0.5, brass(r, 0.9, midi(n)), 0.35))
    parts.append((0.5, noise(r, 0.5, 61, lp=0.6, decay=6, r=0.2), 0.12))
    return seq(r, 1.45, parts)


FX = {
    "Buttons_04": fx_click_warning,
    "8BIT RETRO Beep Smooth Sine (mono)": fx_click_normal,
    "Walk 2 Foot 1": fx_jump,
    "Ice Footstep 2": fx_dead,
    "WaterSplash_05": fx_splash,
    "Button 2": fx_switch,
    "Tie game 3": fx_coin,
    "ToiletFlush_01": fx_flush,
    "Coin 2": fx_buy_coin,
    "MUSIC_EFFECT_Bell_Voice_Positive_06_stereo": fx_unlock,
    "MUSIC_EFFECT_Orchestral_Brass_Positive_09_stereo": fx_best,
}

# ------------------------------------------------------------------ music
BPM = 128
BEAT = 60.0 / BPM
BARS = 36  # 36 bars at 128 bpm = 67.5 s
CHORDS = {  # bar chords: root and triad, C major, bright and simple
    "C": ("C3", ["C4", "E4", "G4"]), "G": ("G2", ["B3", "D4", "G4"]), "Am": ("A2", ["A3", "C4", "E4"]),
    "F": ("F2", ["A3", "C4", "F4"]), "Dm": ("D3", ["A3", "D4", "F4"]), "Em": ("E3", ["G3", "B3", "E4"]),
}
PROGRESSION = (["C", "G", "Am", "F"] * 2 + ["F", "G", "Em", "Am", "Dm", "G", "C", "C"]
               + ["Am", "F", "C", "G"] * 2 + ["C", "G", "Am", "F"] * 2 + ["Dm", "G", "C", "G"])
# Melody phrases: "note:beats", "-" rests. Four bars each.
PHRASES = {
    "a": "E5:1 G5:1 C6:1 G5:1 | D5:1 G5:1 B5:2 | C5:1 E5:1 A5:1 G5:1 | F5:1 A5:1 C6:1 A5:1",
    "b": "E5:1 G5:1 C6:1 E6:1 | D6:2 B5:2 | C6:1 A5:1 E5:1 A5:1 | C6:2 -:2",
    "c": "A5:1.5 G5:0.5 F5:1 A5:1 | G5:1.5 F5:0.5 D5:2 | E5:1 G5:1 B5:1 E6:1 | C6:1 B5:1 A5:2",
    "d": "F5:1 A5:1 D6:1 A5:1 | G5:1 B5:1 D6:2 | E6:1 D6:1 C6:1 G5:1 | C6:3 -:1",
    "e": "C6:1 B5:0.5 A5:0.5 E5:2 | F5:1 A5:1 C6:2 | G5:1 C6:1 E6:1 C6:1 | B5:1 D6:1 G5:2",
}
MELODY = "a b c d e e a b d"


def melody_notes():
    out = []
    t = 0.0
    for ph in MELODY.split():
        for tok in PHRASES[ph].replace("|", " ").split():
            name, beats = tok.split(":")
            beats = float(beats)
            if name != "-":
                out.append((t, note(name), beats))
            t += beats * BEAT
    return out


def build_music():
    r = BGM_RATE
    total = BARS * 4 * BEAT
    buf = [0.0] * int(round(total * r))
    cache = {}

    def cached(key, fn):
        if key not in cache:
            cache[key] = fn()
        return cache[key]
    bar = 4 * BEAT
    for b, ch in enumerate(PROGRESSION[:BARS]):
        root, triad = CHORDS[ch]
        t0 = b * bar
        # bass: root on the beat, octave on the off-beat
        for k in range(4):
            n = note(root) + (12 if k % 2 else 0)
            part = cached(("bass", n), lambda n=n: tone(r, BEAT * 0.9, midi(n), kind="tri", a=0.004, r=0.05, decay=1.5))
            mix_into(buf, part, t0 + k * BEAT, r, 0.55, wrap=True)
        # chords: soft pulse stabs on the off-beats
        for k in range(4):
            for tn in triad:
                n = note(tn)
                part = cached(("pad", n), lambda n=n: tone(r, BEAT * 0.45, midi(n), kind="square", duty=0.125,
                                                            a=0.01, r=0.1, decay=3))
                mix_into(buf, part, t0 + k * BEAT + BEAT / 2, r, 0.07, wrap=True)
        # drums: kick on 1 and 3, snare on 2 and 4, hats on every eighth
        kick = cached("kick", lambda: tone(r, 0.18, 130, 45, "sine", a=0.001, r=0.06, decay=10))
        snare = cached("snare", lambda: noise(r, 0.16, 71, lp=0.7, a=0.001, decay=18, r=0.05))
        hat = cached("hat", lambda: [v - w for v, w in zip(noise(r, 0.04, 72, lp=1.0, decay=60, r=0.02),
                                                           noise(r, 0.04, 72, lp=0.4, decay=60, r=0.02))])
        intro = b < 2
        for k in range(4):
            if k % 2 == 0:
                mix_into(buf, kick, t0 + k * BEAT, r, 0.7, wrap=True)
            elif not intro:
                mix_into(buf, snare, t0 + k * BEAT, r, 0.28, wrap=True)
        for k in range(8):
            mix_into(buf, hat, t0 + k * BEAT / 2, r, 0.16 if k % 2 else 0.08, wrap=True)
    for (t, n, beats) in melody_notes():
        if t >= total:
            break
        part = cached(("lead", n, beats), lambda n=n, beats=beats: tone(
            r, beats * BEAT * 0.92, midi(n), kind="square", duty=0.25, a=0.008, r=0.06, vib=0.003, decay=0.8))
        mix_into(buf, part, t, r, 0.16, wrap=True)
        echo = cached(("echo", n, beats), lambda n=n, beats=beats: tone(
            r, beats * BEAT * 0.92, midi(n), kind="tri", a=0.01, r=0.06, decay=1.2))
        mix_into(buf, echo, t + BEAT * 0.75, r, 0.07, wrap=True)
    return normalise(lowpass(buf, 0.7), 10 ** (-4 / 20))


MUSIC_PATH = "Audio/BGM/Main"


def build(root):
    for name in sorted(FX):
        write_bytes(root, f"Audio/FX/{name}.wav", wav_bytes(level(FX[name](FX_RATE)), FX_RATE))
    write_bytes(root, MUSIC_PATH + ".wav", wav_bytes(build_music(), BGM_RATE))
