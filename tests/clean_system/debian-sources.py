#!/usr/bin/env python3
"""Prints this machine's apt sources for Debian bookworm (and its updates and security suites)
as deb822 stanzas, from /etc/apt/sources.list and /etc/apt/sources.list.d/*; status 1 if none."""
import glob
import sys

KEYRING = "/usr/share/keyrings/debian-archive-keyring.gpg"


def stanzas_of_sources(text):
    for block in text.split("\n\n"):
        fields = {}
        for line in block.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            key, value = line.split(":", 1)
            fields[key.strip()] = value.strip()
        if fields.get("Types", "").split().count("deb") and fields.get("Enabled", "yes") != "no":
            yield fields.get("URIs", "").split(), fields.get("Suites", "").split()


def stanzas_of_list(text):
    for line in text.splitlines():
        words = line.split("#", 1)[0].split()
        if len(words) >= 3 and words[0] == "deb":
            words = [w for w in words[1:] if not w.startswith("[")]
            yield [words[0]], [words[1]]


found = []
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*")):
    try:
        text = open(path, encoding="utf-8").read()
    except OSError:
        continue
    parse = stanzas_of_sources if path.endswith(".sources") else stanzas_of_list if path.endswith(".list") else None
    if parse is None:
        continue
    for uris, suites in parse(text):
        suites = [s for s in suites if s == "bookworm" or s.startswith("bookworm-")]
        uris = [u for u in uris if "debian" in u]
        if uris and suites:
            found.append((uris, suites))

if not found:
    sys.exit(1)
# The stanza with bookworm itself first: its mirror is the one debootstrap reads.
found.sort(key=lambda stanza: "bookworm" not in stanza[1])
print("\n\n".join(
    f"Types: deb\nURIs: {' '.join(u)}\nSuites: {' '.join(s)}\nComponents: main\nSigned-By: {KEYRING}"
    for u, s in found))
