#!/usr/bin/env python3
"""Reads a release's winget manifests for tests/e2e/release.sh, in one go (each start of
Python with its YAML and schema libraries costs seconds on a busy machine).

  release-manifests.py RELEASE_DIR SCHEMA_DIR USER_PATH USER_LOG MACHINE_PATH MACHINE_LOG

prints one fact a line, its name and its values separated by tabs:
  valid               "yes", or what does not validate against the 1.10.0 schemas
  sha.SCOPE           the InstallerSha256 of the machine or user installer
  command.SCOPE       the setup's arguments as winget gives them for that scope: the switches
                      in winget's order (experience, log, custom, location) with the paths
                      put in, split into words the way a Windows program splits its command line
  codes               every exit code that has a response; response.CODE its response
  entry.NAME          a value of the AppsAndFeaturesEntries' entry
"""
import glob
import json
import os
import sys

import jsonschema
import yaml


def load(release, kind):
    def kind_of(path):
        if path.endswith(".installer.yaml"):
            return "installer"
        return "defaultLocale" if ".locale." in os.path.basename(path) else "version"
    files = [f for f in glob.glob(os.path.join(release, "winget", "*.yaml")) if kind_of(f) == kind]
    if len(files) != 1:
        sys.exit(f"expected one {kind} manifest in {release}/winget, found {len(files)}")
    with open(files[0], encoding="utf-8") as f:
        return files[0], yaml.safe_load(f)


def windows_words(line):
    """Splits a command line as a Windows program's start-up code does (no backslash rules
    are needed for these switches)."""
    words, word, quoted, started = [], "", False, False
    for c in line:
        if c == '"':
            quoted, started = not quoted, True
        elif c in " \t" and not quoted:
            if started:
                words.append(word)
            word, started = "", False
        else:
            word, started = word + c, True
    if started:
        words.append(word)
    return words


def installer_for(manifest, scope):
    found = [i for i in manifest["Installers"] if i.get("Scope") == scope]
    if len(found) != 1:
        sys.exit(f"expected one installer of scope {scope}, found {len(found)}")
    return found[0]


def main():
    release, schemas, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    facts = []
    problems = []
    documents = {}
    for kind in ("version", "installer", "defaultLocale"):
        name, document = load(release, kind)
        documents[kind] = document
        with open(os.path.join(schemas, f"manifest.{kind}.1.10.0.json"), encoding="utf-8") as f:
            schema = json.load(f)
        for error in jsonschema.Draft7Validator(schema).iter_errors(document):
            problems.append(f"{os.path.basename(name)}: {'/'.join(map(str, error.path))}: {error.message}")
        if document.get("ManifestVersion") != "1.10.0":
            problems.append(f"{os.path.basename(name)}: ManifestVersion {document.get('ManifestVersion')}")
    facts.append(("valid", "yes" if not problems else "; ".join(problems)))
    manifest = documents["installer"]
    for scope, (install_path, log_path) in zip(("user", "machine"), (paths[0:2], paths[2:4])):
        installer = installer_for(manifest, scope)
        facts.append((f"sha.{scope}", installer["InstallerSha256"]))
        switches = installer["InstallerSwitches"]
        line = " ".join([switches["Silent"], switches["Log"], switches["Custom"], switches["InstallLocation"]])
        line = line.replace("<LOGPATH>", log_path).replace("<INSTALLPATH>", install_path)
        facts.append((f"command.{scope}", *windows_words(line)))
        facts.append((f"upgrade.{scope}", switches.get("Upgrade", "")))
    codes = manifest["ExpectedReturnCodes"]
    facts.append(("codes", " ".join(str(c["InstallerReturnCode"]) for c in codes)))
    facts += [(f"response.{c['InstallerReturnCode']}", c["ReturnResponse"]) for c in codes]
    for key, value in manifest["AppsAndFeaturesEntries"][0].items():
        facts.append((f"entry.{key}", value))
    for fact in facts:
        print("\t".join(str(part) for part in fact))
    return 0


if __name__ == "__main__":
    sys.exit(main())
