#!/usr/bin/env python3
"""Prints a libFuzzer dictionary of the native table's keywords (short and long
forms) and choice words."""
import pathlib
import re

TABLES = pathlib.Path(__file__).resolve().parent.parent / "remote" / "parser" / "tables"
words = set()
for name in ("native.tsv", "native-records.tsv"):
    for line in (TABLES / name).read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        column = line.split("\t")[1 if name == "native.tsv" else 2]
        for keyword in re.split(r"[:|\[\]\"?#]+", column):
            if keyword:
                words.add(keyword.upper())
                words.add(re.sub(r"[a-z]+", "", keyword))
for word in sorted(words):
    print(f'"{word}"')
for symbol in (":", ";", ",", "?", "*", "#H", "#15", "#0", "''", '""', "E-", " MV", " MOHM"):
    print('"' + symbol.replace('"', '\\"') + '"')
