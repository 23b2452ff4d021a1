"""Prints deb-src entries for the Debian entries of the given apt source files (one-line .list
files and deb822 .sources files), as deb822 stanzas, so that `apt-get source` reads from the machine's own mirrors."""
import sys

codename, paths = sys.argv[1], sys.argv[2:]
out = []
for path in paths:
    try:
        text = open(path, encoding="utf-8").read()
    except OSError:
        continue
    if path.endswith(".sources"):
        for stanza in text.split("\n\n"):
            fields = {}
            for line in stanza.splitlines():
                if line.startswith("#") or ":" not in line or line[0].isspace():
                    continue
                key, value = line.split(":", 1)
                fields[key.strip()] = value.strip()
            if "deb" not in fields.get("Types", "").split():
                continue
            suites = [s for s in fields.get("Suites", "").split() if s.split("-")[0] == codename]
            if not suites or fields.get("Enabled", "yes") == "no":
                continue
            entry = ["Types: deb-src", "URIs: " + fields.get("URIs", ""), "Suites: " + " ".join(suites),
                     "Components: " + fields.get("Components", "main")]
            if "Signed-By" in fields:
                entry.append("Signed-By: " + fields["Signed-By"])
            out.append("\n".join(entry))
    else:
        for line in text.splitlines():
            words = line.split("#", 1)[0].split()
            if len(words) < 3 or words[0] != "deb":
                continue
            rest = words[1:]
            options = [rest.pop(0)] if rest[0].startswith("[") else []
            uri, suite, components = rest[0], rest[1], rest[2:]
            if suite.split("-")[0] != codename:
                continue
            entry = ["Types: deb-src", "URIs: " + uri, "Suites: " + suite, "Components: " + " ".join(components)]
            for option in " ".join(options).strip("[]").split():
                if option.startswith("signed-by="):
                    entry.append("Signed-By: " + option.split("=", 1)[1])
            out.append("\n".join(entry))
print("\n\n".join(out))
