#!/usr/bin/env python3
"""Writes an English-like text for the side-by-side benchmarks, without network.

The words come from a word list (one a line) with a Zipf distribution over
their rank: the ranks start with the commonest English words in their usual
order, the rest of the list follows in an order shuffled with a fixed seed.
About 2% of the words carry a typing slip (two letters swapped, one dropped or
doubled, a vowel changed) and a few are common real misspellings; sentences
start with a capital and end with a period, some words are followed by a
comma, and a few tokens are numbers. Possessives are thinned out to one in ten. The same arguments give the same bytes.

usage: make_text.py WORD_LIST MISSPELLINGS OUT [BYTES]
"""

import random
import sys

COMMON = """the of and to a in is that it for was on with as he be by at are
this his not from or have but an they which you one had were her all she there
we been their has would will if when so more no who what about can out them up
into some could then other only its time than these two may like first over
any new very after our most also made my did just where many before those such
through must back years way much should well down because each people even
state how make while between own life here world still being under both same
work use last might long right another great old year day without us never"""

VOWELS = "aeiou"


def slip(word, rng):
    """The word with one typing slip, or the word itself when it is too short."""
    if len(word) < 4:
        return word
    i = rng.randrange(1, len(word) - 1)
    kind = rng.randrange(4)
    if kind == 0:
        return word[:i] + word[i + 1] + word[i] + word[i + 2:]
    if kind == 1:
        return word[:i] + word[i + 1:]
    if kind == 2:
        return word[:i] + word[i] + word[i:]
    if word[i] in VOWELS:
        return word[:i] + rng.choice(VOWELS.replace(word[i], "")) + word[i + 1:]
    return word[:i] + word[i + 1] + word[i] + word[i + 2:]


def hash_keep(word):
    return sum(word.encode("utf-8")) % 10 == 0


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    list_path, misspellings_path, out_path = sys.argv[1:4]
    size = int(sys.argv[4]) if len(sys.argv) == 5 else 5_000_000
    rng = random.Random(20261218)

    with open(list_path, encoding="utf-8") as f:
        listed = [w for w in f.read().split("\n") if w]
    with open(misspellings_path, encoding="utf-8") as f:
        misspelled = [w for w in f.read().split("\n") if w]
    common = COMMON.split()
    # Possessives are rare in running text: one in ten is kept.
    rest = sorted(w for w in set(listed) - set(common) if not w.endswith("'s") or hash_keep(w))
    rng.shuffle(rest)
    vocabulary = common + rest
    cumulative = []
    total = 0.0
    for rank in range(1, len(vocabulary) + 1):
        total += rank ** -1.07
        cumulative.append(total)

    out = []
    length = 0
    while length < size:
        paragraph = []
        for _ in range(rng.randrange(3, 9)):
            count = rng.randrange(6, 26)
            words = rng.choices(vocabulary, cum_weights=cumulative, k=count)
            sentence = []
            for n, word in enumerate(words):
                roll = rng.random()
                if roll < 0.02:
                    word = slip(word, rng)
                elif roll < 0.022:
                    word = rng.choice(misspelled)
                elif roll < 0.03:
                    word = rng.choice(["1998", "42", "3.14", "12:30", "2,500", "7th"])
                if n == 0:
                    word = word[:1].upper() + word[1:]
                elif rng.random() < 0.07:
                    word += ","
                sentence.append(word)
            paragraph.append(" ".join(sentence) + ".")
        text = " ".join(paragraph) + "\n\n"
        out.append(text)
        length += len(text.encode("utf-8"))
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
