#!/usr/bin/env python3
"""Coverage of the internal synthesizer's default data over a Brazilian Portuguese word list.

  tools/measure_internal.py [--build BUILD] [--words N] [--list FILE] [--show K]

Takes N words (default 10,000) of the word list (default /usr/share/dict/brazilian, UTF-8):
every word written only in lower-case letters, accented ones included, at an even step through
the list. It reports

  (a) how many units fall back to noise or to silence when the internal synthesizer speaks the
      words (`oralis say --engine internal`, which counts the units it could not find), and
  (b) the share of words whose phone string from `oralis phonetic` (the rule files of the data
      folder) agrees with espeak-ng's Brazilian transcription once its symbols are mapped onto
      ours (the mapping is below and in voices/README.md).

Stress is not compared: the rules mark it by the fixed stress finder, and phones only are
measured. The first K disagreements are listed (default 20).
"""
import argparse
import ctypes
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# ---- the words ----


def pick_words(path, count):
    with open(path, encoding="utf-8") as f:
        words = [w.strip() for w in f]
    plain = [w for w in words if re.fullmatch(r"[a-zà-ÿç]+", w)]
    step = max(1, len(plain) // count)
    return plain[::step][:count]


# ---- espeak-ng ----


class Espeak:
    def __init__(self):
        self.lib = ctypes.CDLL("libespeak-ng.so.1")
        self.lib.espeak_Initialize.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_char_p,
                                               ctypes.c_int]
        self.lib.espeak_TextToPhonemes.restype = ctypes.c_char_p
        self.lib.espeak_TextToPhonemes.argtypes = [ctypes.POINTER(ctypes.c_char_p), ctypes.c_int,
                                                   ctypes.c_int]
        if self.lib.espeak_Initialize(2, 0, None, 0) < 0:  # synchronous, no sound device
            sys.exit("measure_internal: espeak-ng cannot start")
        if self.lib.espeak_SetVoiceByName(b"pt-br") != 0:
            sys.exit("measure_internal: espeak-ng has no pt-br voice")

    def phonemes(self, word):
        """espeak-ng's phoneme mnemonics of the word, stress marks dropped."""
        text = ctypes.c_char_p(word.encode("utf-8"))
        tokens = []
        while text.value:
            got = self.lib.espeak_TextToPhonemes(ctypes.byref(text), 1, ord("_") << 8)
            if got:
                tokens += [t.strip("',") for t in got.decode().replace(" ", "_").split("_")]
        return [t for t in tokens if t]


# ---- espeak-ng's symbols onto ours ----

ESPEAK_VOWELS = {"a", "&", "&~", "e", "E", "i", "o", "O", "o~", "u", "u~", "U", "y", "eI", "aI",
                 "aU", "eU", "oI", "uI", "iU", "EU", "OI", "EI", "&U~"}
NASAL = {"a": "a~", "&": "a~", "&~": "a~", "e": "e~", "eI": "e~", "i": "i~", "o": "o~",
         "o~": "o~", "u": "u~", "u~": "u~"}
ORAL = {"&~": "a", "o~": "o", "u~": "u"}
PLAIN = {"a": ["a"], "&": ["a"], "&~": ["a~"], "e": ["e"], "E": ["eh"], "i": ["i"], "o": ["o"],
         "O": ["oh"], "o~": ["o~"], "u": ["u"], "u~": ["u~"], "U": ["u"], "y": ["i"],
         "eI": ["e", "y"], "aI": ["a", "y"], "aU": ["a", "w"], "eU": ["e", "w"],
         "oI": ["o", "y"], "uI": ["u", "y"], "iU": ["i", "w"], "EU": ["eh", "w"],
         "OI": ["oh", "y"], "EI": ["eh", "y"], "&U~": ["a~", "w"], "j": ["y"], "w": ["w"],
         "*": ["r"], "R": ["r"], "r": ["r"], "x": ["rr"], "h": ["rr"], "tS": ["tch"],
         "dZ": ["dj"], "S": ["x"], "Z": ["j"], "n^": ["nh"], "s#": ["s"], "ts": ["t", "s"]}


def map_espeak(tokens):
    """Our phones for espeak-ng's mnemonics. A vowel before the nasal coda N (or m before p, b)
    is our nasal vowel; the nasal diphthong of a final -em is e~ y; the nasalisation espeak-ng
    gives a vowel before a nasal consonant of the next syllable is dropped; the tap, the tap in
    clusters and a final r are our r; coda l is the glide w; the epenthetic vowel @- after a
    coda r and the marker ; are dropped."""
    t = [x for x in tokens if x not in (";", "@-")]
    out = []
    i = 0
    while i < len(t):
        x = t[i]
        nxt = t[i + 1] if i + 1 < len(t) else None
        after = t[i + 2] if i + 2 < len(t) else None
        rest = t[i + 2:]
        if x in NASAL and nxt == "N":
            out.append(NASAL[x])
            if x == "eI" and (not rest or rest in (["s"], ["s#"], ["z"])):
                out.append("y")
            i += 2
            continue
        if x in NASAL and nxt == "m" and after in ("p", "b"):
            out.append(NASAL[x])
            i += 2
            continue
        if x in ORAL and nxt in ("m", "n", "n^") and after in ESPEAK_VOWELS:
            out.append(ORAL[x])
            i += 1
            continue
        if x == "l" and nxt == "j":
            out.append("lh")
            i += 2
            continue
        if x == "l" and (nxt is None or nxt not in ESPEAK_VOWELS | {"j", "w"}):
            out.append("w")
            i += 1
            continue
        out += PLAIN.get(x, [x])
        i += 1
    return glides_as_vowels(out)


def glides_as_vowels(phones):
    return ["i" if p == "y" else "u" if p == "w" else p for p in phones]


# ---- ours ----

MULTI = ("tch", "dj", "nh", "lh", "rr", "eh", "oh")


def our_phones(phonetic):
    s = re.sub(r"[\[\]/ ]", "", phonetic).lower()
    out = []
    i = 0
    while i < len(s):
        if s[i] == "~" and out:
            out[-1] += "~"
            i += 1
            continue
        for m in MULTI:
            if s.startswith(m, i):
                out.append(m)
                i += len(m)
                break
        else:
            out.append(s[i])
            i += 1
    return glides_as_vowels(out)


def run(cmd, env):
    return subprocess.run(cmd, env=env, capture_output=True, text=True, encoding="utf-8")


def transcribe(oralis, env, words, batch=400):
    result = []
    for start in range(0, len(words), batch):
        chunk = words[start:start + batch]
        args = []
        for w in chunk:
            args += [w, ","]
        got = run([oralis, "phonetic"] + args, env)
        if got.returncode != 0:
            sys.exit("measure_internal: oralis phonetic failed: " + got.stderr.strip())
        pieces = got.stdout.strip().split("[ /_,]")[:len(chunk)]
        if len(pieces) != len(chunk):
            sys.exit("measure_internal: oralis phonetic gave %d words for %d" %
                     (len(pieces), len(chunk)))
        result += pieces
    return result


MISSING = re.compile(r"(\d+) units? fell back to noise, (\d+) to silence")


def missing_units(oralis, env, words, batch=400):
    noise = silence = 0
    names = []
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "words.wav")
        for start in range(0, len(words), batch):
            got = run([oralis, "say", "--engine", "internal", "-o", wav] +
                      words[start:start + batch], env)
            if got.returncode != 0:
                sys.exit("measure_internal: oralis say failed: " + got.stderr.strip())
            found = MISSING.search(got.stderr)
            if found:
                noise += int(found.group(1))
                silence += int(found.group(2))
                names.append(got.stderr.strip())
    return noise, silence, names


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--words", type=int, default=10000)
    parser.add_argument("--list", default="/usr/share/dict/brazilian")
    parser.add_argument("--show", type=int, default=20)
    args = parser.parse_args()

    oralis = os.path.join(args.build, "oralis")
    data = os.path.join(args.build, "voices", "data", "difones")
    sample = os.path.join(args.build, "voices", "internal-sample")
    for needed in (oralis, os.path.join(data, "ORALIS.IND"), os.path.join(sample, "ORALIS.INI")):
        if not os.path.exists(needed):
            sys.exit("measure_internal: %s is missing; build the target internal_voice first"
                     % needed)
    env = dict(os.environ, ORALIS_LETTERS_RULES_DIR=data, ORALIS_WINDIR=sample,
               ORALIS_BACKEND="headless")

    words = pick_words(args.list, args.words)
    espeak = Espeak()
    ours = transcribe(oralis, env, words)
    agree = 0
    shown = 0
    for word, phonetic in zip(words, ours):
        mine = our_phones(phonetic)
        theirs = map_espeak(espeak.phonemes(word))
        if mine == theirs:
            agree += 1
        elif shown < args.show:
            shown += 1
            print("differs: %-20s ours %-28s espeak-ng %s" %
                  (word, " ".join(mine), " ".join(theirs)))
    noise, silence, names = missing_units(oralis, env, words)
    for line in names[:args.show]:
        print(line)
    print("words: %d of %s" % (len(words), args.list))
    print("(a) units that fell back to noise: %d, to silence: %d" % (noise, silence))
    print("(b) phone strings that agree with espeak-ng: %d of %d (%.1f %%)" %
          (agree, len(words), 100.0 * agree / len(words)))


if __name__ == "__main__":
    main()
