#!/usr/bin/env python3
"""Writes the licence texts that come with the Qt DLLs of the Windows
delivery, from the Qt source that was built (Debian's qt6-base source
package, as scripts/build-qt-windows.sh keeps it):

  qt-notices.py SOURCE-FOLDER OUTPUT-FOLDER

OUTPUT-FOLDER gets, with Windows line ends, LGPL-3.0-only.txt and GPL-3.0-only.txt (Qt's own copies
of the licences it is used under) and Qt-third-party-notices.txt: for each
third-party part compiled into Qt Core, Qt Gui, Qt Widgets or the Windows
platform and style plug-ins, its name, version, copyright, licence and the
licence's text, as Qt's attribution files in the source give them.
"""
import json
import pathlib
import posixpath
import shutil
import sys
import tarfile

# The folders of the source whose attribution files describe code that the
# DLLs of the delivery hold, with the build's options (no network, SQL, D-Bus,
# OpenGL, Vulkan, JPEG or printing support).
FOLDERS = [
    "src/corelib/text",
    "src/corelib/kernel",
    "src/corelib/tools",
    "src/gui/painting",
    "src/gui/text",
    "util/gradientgen",
    "src/3rdparty/blake2",
    "src/3rdparty/double-conversion",
    "src/3rdparty/easing",
    "src/3rdparty/freetype",
    "src/3rdparty/harfbuzz-ng",
    "src/3rdparty/icc",
    "src/3rdparty/libpng",
    "src/3rdparty/md4",
    "src/3rdparty/md4c",
    "src/3rdparty/md5",
    "src/3rdparty/pcre2",
    "src/3rdparty/rfc6234",
    "src/3rdparty/sha1",
    "src/3rdparty/sha3",
    "src/3rdparty/tinycbor",
    "src/3rdparty/zlib",
]
# Parts of those folders that only other systems build.
OTHER_SYSTEMS = {"qeventdispatcher_cf"}

LICENCES = {"LICENSES/LGPL-3.0-only.txt": "LGPL-3.0-only.txt", "LICENSES/GPL-3.0-only.txt": "GPL-3.0-only.txt"}


def read_source(source_folder):
    """The files this needs from the source tarball, by their paths inside
    the source tree."""
    tarballs = sorted(pathlib.Path(source_folder).glob("*.orig.tar.*"))
    if len(tarballs) != 1:
        sys.exit(f"qt-notices: expected one *.orig.tar.* in {source_folder}, found {len(tarballs)}")
    wanted_folders = tuple(folder + "/" for folder in FOLDERS)
    files = {}
    with tarfile.open(tarballs[0]) as tar:
        for member in tar:
            if not member.isfile():
                continue
            path = member.name.split("/", 1)[1] if "/" in member.name else member.name
            if path in LICENCES or path.startswith(wanted_folders):
                files[path] = tar.extractfile(member).read().decode("utf-8", "replace").lstrip("\ufeff")
    return files


def attributions(files):
    for folder in FOLDERS:
        text = files.get(folder + "/qt_attribution.json")
        if text is None:
            sys.exit(f"qt-notices: {folder}/qt_attribution.json is not in the source")
        # Qt's attribution files have line breaks inside strings.
        entries = json.loads(text, strict=False)
        for entry in entries if isinstance(entries, list) else [entries]:
            if entry.get("Id") not in OTHER_SYSTEMS:
                yield folder, entry


def licence_texts(files, folder, entry):
    names = entry.get("LicenseFiles") or ([entry["LicenseFile"]] if entry.get("LicenseFile") else [])
    for name in names:
        path = posixpath.normpath(posixpath.join(folder, name))
        if path not in files:
            sys.exit(f"qt-notices: the licence file {path} of {entry.get('Id')} is not in the source")
        yield files[path]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: qt-notices.py SOURCE-FOLDER OUTPUT-FOLDER")
    files = read_source(sys.argv[1])
    # Written whole into a folder beside the output, which then takes its
    # place: a run cut short leaves no output that looks complete.
    final = pathlib.Path(sys.argv[2])
    output = final.with_name(final.name + ".part")
    shutil.rmtree(output, ignore_errors=True)
    output.mkdir(parents=True)
    for path, name in LICENCES.items():
        (output / name).write_text(files[path], encoding="utf-8", newline="\r\n")

    parts = []
    for folder, entry in attributions(files):
        lines = [
            entry.get("Name", entry["Id"]),
            "=" * len(entry.get("Name", entry["Id"])),
            f"Used: {' '.join(entry.get('QtUsage', '').split())}",
        ]
        if entry.get("Version"):
            lines.append(f"Version: {entry['Version']}")
        if entry.get("Homepage"):
            lines.append(f"Homepage: {entry['Homepage']}")
        lines.append(f"Licence: {entry.get('License', '')} ({entry.get('LicenseId', '')})")
        lines.append("Copyright: " + "\n           ".join(entry.get("Copyright", "").splitlines()))
        texts = list(licence_texts(files, folder, entry))
        if not texts:
            lines.append("(The licence's text is in the source files themselves.)")
        parts.append("\n".join(lines) + "\n\n" + "\n\n".join(text.rstrip() for text in texts))
    head = ("Third-party parts of Qt in the Qt DLLs shipped with the Zarno FW Updater, as Qt's\n"
            "attribution files list them, each with its licence.\n")
    (output / "Qt-third-party-notices.txt").write_text(
        head + "\n\n" + "\n\n\n".join(parts) + "\n", encoding="utf-8", newline="\r\n")
    shutil.rmtree(final, ignore_errors=True)
    output.rename(final)


if __name__ == "__main__":
    main()
