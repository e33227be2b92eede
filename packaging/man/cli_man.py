#!/usr/bin/env python3
"""Makes korvasto-cli's manual page from its own --help and --version and
the sections written by hand, so that the page cannot disagree with --help.

    cli_man.py PROGRAM SECTIONS EPOCH OUTPUT

SECTIONS holds roff under headings in brackets ([NAME], [DESCRIPTION],
[FILES], [ENVIRONMENT], [EXAMPLES], [SEE ALSO]): each is put where a manual
page has it, the hand-written DESCRIPTION before the first paragraph of
--help. The page is dated by EPOCH (the changelog's, so that the same source
gives the same page), EPOCH its time in seconds.

--help is read by its shape, so that an option added to it comes out as the
others do: usage lines, a paragraph, then blocks under a heading that ends in
a colon. In the options, a line starting with two blanks and a dash begins an
option, and the column its first line's description starts at (two blanks
after the option, or the column of the lines that continue it) holds the
description; a heading's block of `  TAG  text` lines becomes a list, a
line of its own ending in a colon inside it a sub-heading. "Examples" adds
what the hand-written examples lack; "Lists" belongs to one run and is left
out.
"""
import re
import subprocess
import sys
import time

program, sections_path, epoch, output = sys.argv[1:5]
date = time.strftime("%Y-%m-%d", time.gmtime(int(epoch)))


def run(*args):
    env = {"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"}
    return subprocess.run([program, *args], check=True, capture_output=True, text=True,
                          env=env).stdout


def roff(text):
    """Text as roff shows it: backslashes and dashes escaped, no line
    starting with a control character."""
    text = text.replace("\\", "\\e").replace("-", "\\-").replace('"', "\\(dq")
    return "\\&" + text if text[:1] in (".", "'") else text


def plain(text):
    """What roff text shows, its escapes undone, to compare commands."""
    for escape, shown in (("\\(dq", '"'), ("\\-", "-"), ("\\e", "\\"), ("\\&", "")):
        text = text.replace(escape, shown)
    return text


def bold(text):
    return "\\fB" + roff(text) + "\\fR"


def tag(text):
    """An option or key with its arguments: the option bold, each argument
    in capitals italic."""
    words = []
    for word in text.split(" "):
        if re.fullmatch(r"[A-Z][A-Z0-9_.\[\]=|%.]*", word) or word in ("|",):
            words.append("\\fI" + roff(word) + "\\fR")
        else:
            words.append(bold(word))
    return " ".join(words)


def read_sections(path):
    sections, name = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = re.fullmatch(r"\[([A-Z ]+)\]\n", line)
            if m:
                name = m.group(1)
                sections[name] = []
            elif name:
                sections[name].append(line.rstrip("\n"))
    return {k: "\n".join(v).strip("\n") for k, v in sections.items()}


def blocks_of(help_text):
    """Usage lines, the description's lines, and (heading, lines) blocks;
    the options are the block under no heading after the description."""
    lines = help_text.rstrip("\n").split("\n")
    usage = []
    while lines and re.match(r"(usage: |       )korvasto-cli", lines[0]):
        usage.append(re.sub(r"^(usage: |\s+)korvasto-cli ", "", lines.pop(0)))
    description = []
    while lines and not lines[0].startswith(" ") and not lines[0].endswith(":"):
        description.append(lines.pop(0))
    blocks, heading = [], "OPTIONS"
    current = []
    for line in lines:
        if line and not line.startswith(" ") and line.endswith(":"):
            blocks.append((heading, current))
            heading, current = line[:-1], []
        else:
            current.append(line)
    blocks.append((heading, current))
    return usage, description, blocks


def entries(lines):
    """(tag, text) items and ("", sub-heading) markers of a list block. An
    item's tag starts a line, its text follows after two blanks or more, or
    at the column its continuing lines start at (for a tag as wide as the
    column, one blank before it); a line further in than the tag's by three
    or more continues the item."""
    def depth(line):
        return len(line) - len(line.lstrip(" "))

    lines = [l for l in lines if l.strip()]
    continuing, last = [], None
    for line in lines:
        if last is not None and depth(line) >= last + 3:
            continuing.append(depth(line))
        else:
            last = depth(line)
    if not continuing:
        # No item runs on: the column is where most texts start.
        for line in lines:
            gap = re.search(r"\S(\s{2,})\S", line)
            if gap:
                continuing.append(gap.end(1))
    column = max(set(continuing), key=continuing.count) if continuing else None

    items, last = [], None
    for line in lines:
        body = line.strip()
        if items and items[-1][0] and depth(line) >= last + 3:
            items[-1] = (items[-1][0], (items[-1][1] + " " + body).strip())
            continue
        last = depth(line)
        if body.endswith(":") and not re.search(r"\s{2}", body):
            items.append(("", body[:-1]))
            continue
        gap = re.search(r"\s{2,}", line[last:])
        if gap and (column is None or last + gap.start() < column):
            items.append((line[last:last + gap.start()], line[last + gap.end():].strip()))
        elif column and len(line) > column and line[column - 1] == " " and line[column] != " ":
            items.append((line[last:column - 1].strip(), line[column:].strip()))
        else:
            items.append((body, ""))
    return items


def listing(items, width):
    """A list of tags and texts; with a width, a dense one (a table of keys)
    whose texts start at that column."""
    out = [".PD 0", ".nh", ".ad l"] if width else []
    for key, text in items:
        if not key:
            out.append(".SS " + roff(text[:1].upper() + text[1:]))
            continue
        out.append(".TP %d" % width if width else ".TP")
        out.append(tag(key))
        out.append(roff(text) if text else "")
    return out + ([".ad", ".hy", ".PD"] if width else [])


def main():
    help_text = run("--help")
    version = run("--version").strip()
    sections = read_sections(sections_path)
    usage, description, blocks = blocks_of(help_text)

    page = [
        '.\\" Made by packaging/man/cli_man.py from korvasto-cli --help; edit',
        '.\\" packaging/man/korvasto-cli.sections.in or --help, not this file.',
        '.TH KORVASTO-CLI 1 "%s" "%s" "User Commands"' % (date, roff(version)),
        ".SH NAME", sections["NAME"], ".SH SYNOPSIS",
    ]
    for i, line in enumerate(usage):
        if i:
            page.append(".br")
        page.append(".B korvasto-cli")
        page.append(" ".join(tag(w) if w.isupper() or w.startswith("-") else roff(w)
                             for w in line.split(" ")))
    page += [".SH DESCRIPTION", roff(" ".join(description)), ".PP",
             sections.get("DESCRIPTION", "")]

    examples = sections.get("EXAMPLES", "")
    rest = []
    for heading, lines in blocks:
        name = heading.upper()
        if name == "LISTS":
            continue
        if name == "EXAMPLES":
            # --help's examples that the hand-written ones lack, with the
            # note in brackets as their text.
            shown = {plain(c) for c in re.findall(r"^\.B (.*)$", examples, re.M)}
            for line in filter(str.strip, lines):
                m = re.match(r"\s*(korvasto-cli.*?)(?:\s{2,}\((.*)\))?$", line)
                command = m.group(1).strip()
                if command not in shown:
                    examples += "\n.TP\n.B %s\n%s" % (roff(command), roff(m.group(2) or ""))
            continue
        if name.startswith("THE KEYS"):
            keys = entries(lines)
            width = max(len(key) for key, _ in keys) + 2
            page += [".SH KEYS", roff(heading + ":")] + listing(keys, width)
        elif name == "OPTIONS":
            page += [".SH OPTIONS"] + listing(entries(lines), 0)
        else:
            rest += [".SH " + roff(name)] + listing(entries(lines), 4 if name == "EXIT STATUS"
                                                    else 0)
    page += rest
    for name in ("ENVIRONMENT", "FILES"):
        if name in sections:
            page += [".SH " + name, sections[name]]
    if examples:
        page += [".SH EXAMPLES", examples.strip("\n")]
    if "SEE ALSO" in sections:
        page += [".SH SEE ALSO", sections["SEE ALSO"]]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(line for line in page if line != "") + "\n")


main()
