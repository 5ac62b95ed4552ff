#!/usr/bin/env python3
"""Fails when a folder includes a header of a layer above it.

usage: check-layer-includes.py SOURCE_DIR LAYERS [PROGRAM=TOP ...]

LAYERS is the layer order, bottom first, separated by commas; a layer may include its
own headers and those of the layers below it. Each PROGRAM=TOP names a program folder
that may include its own headers and those of the layers up to TOP. An include counts
for the folder it names ("winutil/folders.h"), for the folder a relative path leads to
("../x.h"), and a bare name for the including file's own folder or classlib/ (the one
folder on every include path). Other includes (system, the C++ library) are not ours.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.c', '.rc', '.in')


def target_folder(source_dir, file_path, quote, name, folders):
    """The folder of ours that an include names, or None."""
    if name.startswith('.'):
        resolved = os.path.normpath(os.path.join(os.path.dirname(file_path), name))
        return os.path.relpath(resolved, source_dir).split(os.sep)[0]
    if '/' in name:
        first = name.split('/')[0]
        return first if first in folders else None
    if quote != '"':
        return None
    if os.path.exists(os.path.join(os.path.dirname(file_path), name)):
        return os.path.relpath(file_path, source_dir).split(os.sep)[0]
    if os.path.exists(os.path.join(source_dir, 'classlib', name)):
        return 'classlib'
    return None


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    source_dir = os.path.abspath(argv[1])
    layers = argv[2].split(',')
    rank = {layer: i for i, layer in enumerate(layers)}
    # What each checked folder may include.
    allowed = {layer: set(layers[:i + 1]) for i, layer in enumerate(layers)}
    for program in argv[3:]:
        folder, top = program.split('=')
        if top not in rank:
            sys.stderr.write(f'check-layer-includes: {top} is not a layer\n')
            return 2
        allowed[folder] = set(layers[:rank[top] + 1]) | {folder}
    folders = set(allowed)

    faults = []
    for folder in sorted(folders):
        for root, dirs, files in os.walk(os.path.join(source_dir, folder)):
            dirs.sort()
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(root, file_name)
                with open(path, encoding='utf-8', errors='replace') as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = target_folder(source_dir, path, match.group(1), match.group(2), folders)
                        if target is not None and target not in allowed[folder]:
                            faults.append(f'{os.path.relpath(path, source_dir)}:{number}: includes '
                                          f'"{match.group(2)}" from {target}/, which {folder}/ may not use')
    for fault in faults:
        sys.stderr.write(fault + '\n')
    if faults:
        sys.stderr.write('check-layer-includes: a folder may include only its own layer and those below it '
                         f'(bottom first: {", ".join(layers)})\n')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
