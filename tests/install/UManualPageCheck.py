#!/usr/bin/env python3
"""Holds a program's manual page to its --help, so that the two cannot drift apart.

usage: UManualPageCheck.py PAGE PROGRAM DESCRIPTION

- The NAME line reads "<program> \\- DESCRIPTION", the build's one-line description.
- Every option that "PROGRAM --help" lists is the tag of an item (.TP) of the page;
  every option an item names is one the program lists.
- For a program with commands ("Subcommands:" in its help), each command has a
  subsection (.SS) whose heading begins with its name, and each option of
  "PROGRAM COMMAND --help" is an item of a subsection whose heading names the
  command (or "every command"); an option documented under a heading that names
  a command is one that command lists. The program's own options are items of a
  subsection that names the program.
- Each argument that the help names under "Positionals:" is named on the page.
- The page has an EXIT STATUS section, and man formats it without a warning.

Prints each fault on a line of its own and ends with status 1 when there is any.
"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")


def run_help(program, *command):
    done = subprocess.run([program, *command, "--help"], capture_output=True, text=True, check=False)
    if done.returncode != 0:
        raise SystemExit(f"{program} {' '.join(command)} --help ended with status {done.returncode}: {done.stderr}")
    return done.stdout


def help_sections(text):
    """Help lines by the heading ("Options:", "Positionals:", ...) they follow."""
    sections, heading = {}, ""
    for line in text.splitlines():
        if line and not line[0].isspace() and line.rstrip().endswith(":"):
            heading = line.rstrip()[:-1]
            continue
        sections.setdefault(heading, []).append(line)
    return sections


def help_options(text):
    """Options in the first column of the help's option lines."""
    found = set()
    for line in text.splitlines():
        stripped = line.lstrip()
        if line[:1].isspace() and stripped.startswith("-"):
            found.update(OPTION.findall(re.split(r"\s{2,}", stripped)[0]))
    return found


def help_words(lines):
    """The first word of each entry in a help section (commands, positionals)."""
    return [line.split()[0] for line in lines if line[:2] == "  " and line[2:3] not in (" ", "")]


def plain(roff):
    """A roff line as text: escapes and font changes resolved, macro names dropped."""
    text = re.sub(r"^\.[A-Za-z]+\s*", "", roff)
    text = re.sub(r"\\f[BIRP]|\\&", "", text)
    return text.replace("\\-", "-").replace("\\e", "\\").replace('"', "")


def page_items(page):
    """(subsection heading, section heading, options of the item's tag) for every .TP item."""
    items, section, subsection = [], "", ""
    lines = page.splitlines()
    for number, line in enumerate(lines):
        if line.startswith(".SH"):
            section, subsection = plain(line).strip(), ""
        elif line.startswith(".SS"):
            subsection = plain(line).strip()
        elif line.startswith(".TP") and number + 1 < len(lines):
            items.append((subsection, section, set(OPTION.findall(plain(lines[number + 1])))))
    return items


def names(heading, scope, program):
    words = heading.replace(",", " ").split()
    if scope == program:
        return program in words
    return scope in words or "every command" in heading


def check(page_path, program, description):
    faults = []
    page = open(page_path, encoding="utf-8").read()
    name = program.rsplit("/", 1)[-1]

    name_lines = [l for i, l in enumerate(page.splitlines()) if i and page.splitlines()[i - 1].startswith(".SH NAME")]
    if not name_lines or plain(name_lines[0]) != f"{name} - {description}":
        faults.append(f"the NAME line is not \"{name} \\- {description}\"")
    if not re.search(r'^\.SH "?EXIT STATUS"?$', page, re.M):
        faults.append("no EXIT STATUS section")

    top = run_help(program)
    scopes = {name: top}
    commands = help_words(help_sections(top).get("Subcommands", []))
    for command in commands:
        scopes[command] = run_help(program, command)
    items = page_items(page)
    text = "\n".join(plain(l) for l in page.splitlines())

    for scope, help_text in scopes.items():
        listed = help_options(help_text)
        for argument in help_words(help_sections(help_text).get("Positionals", [])):
            if not re.search(rf"\b{re.escape(argument)}\b", text):
                faults.append(f"{scope}: the argument {argument} is not named on the page")
        if not commands:
            documented = set().union(*(options for _, _, options in items)) if items else set()
            faults += [f"{name}: {o} is listed by --help but is not an item of the page" for o in sorted(listed - documented)]
            faults += [f"{name}: the page documents {o}, which --help does not list" for o in sorted(documented - listed)]
            continue
        if scope != name and not re.search(rf'^\.SS "?{re.escape(scope)}\b', page, re.M):
            faults.append(f"the command {scope} has no subsection of its own")
        documented = set()
        for subsection, _, options in items:
            if names(subsection, scope, name):
                documented |= options
                for option in sorted(options - listed):
                    faults.append(f"{scope}: the page documents {option} under \"{subsection}\", "
                                  f"which \"{' '.join(filter(None, [name, scope if scope != name else '']))} --help\" "
                                  "does not list")
        for option in sorted(listed - documented):
            faults.append(f"{scope}: {option} is listed by --help but is no item under a heading that names {scope}")
    if commands:
        every = set().union(*(help_options(h) for h in scopes.values()))
        for subsection, section, options in items:
            for option in sorted(options - every):
                faults.append(f"the page documents {option} (under \"{subsection or section}\"), which no --help lists")

    formatted = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page_path],
                               capture_output=True, text=True, check=False)
    if formatted.returncode != 0 or formatted.stderr.strip():
        faults.append(f"man warns: {formatted.stderr.strip()} (status {formatted.returncode})")
    return faults


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    faults = check(*sys.argv[1:])
    for fault in faults:
        print(f"{sys.argv[1]}: {fault}")
    if not faults:
        print(f"{sys.argv[1]}: in step with {sys.argv[2]} --help")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
