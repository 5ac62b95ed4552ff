#!/usr/bin/env python3
"""Writes the winget manifests of a release (multi-file form, manifest version 1.10.0) and
validates each against its JSON schema; a manifest that does not validate is never written.

  wingetManifests.py --identity IDENTITY.json --exit-codes setupstate/exitCodes.h
                     --setup vantrelDLSetup.exe --installer-url URL --schemas DIR --out DIR

IDENTITY.json comes from the host tool product_identity (the product's names and version as
the programs are built with them). The exit codes are read from the setup's own header, so a
code without a response below stops the build. On failure: one line on stderr, status 1.
"""
import argparse
import hashlib
import json
import os
import re
import sys
import tempfile

import jsonschema
import yaml

MANIFEST_VERSION = "1.10.0"
LOCALE = "en-US"

# What winget tells the user for each of the setup's exit codes (setupstate/exitCodes.h).
RESPONSES = {
    "exitRunningCopy": "packageInUse",          # vantrelDL is running; nothing was done
    "exitCancelled": "cancelledByUser",         # a wizard started with switches was ended
    "exitInstallErrors": "contactSupport",      # the installation failed and was undone (see the log)
    "exitNotEnoughSpace": "diskFull",
    "exitFolderRefused": "invalidParameter",    # the folder (/D=, winget's --location) was refused
    "exitBadCommandLine": "invalidParameter",
    "exitElevationRefused": "blockedByPolicy",  # all users without administrator rights
    "exitDamagedPayload": "custom",             # the downloaded setup is damaged: fetch it again
    "exitRunInProgress": "installInProgress",   # another installation or removal runs; nothing was done
    "exitNewerVersionInstalled": "downgrade",   # a newer version is installed; nothing was done
}


class Failure(Exception):
    pass


def exit_codes(header):
    with open(header, encoding="utf-8") as f:
        codes = re.findall(r"^\s*(exit\w+)\s*=\s*(-?\d+)\s*,", f.read(), re.M)
    if not codes:
        raise Failure(f"no exit codes found in {header}")
    table = []
    for name, value in codes:
        if int(value) == 0:
            continue
        if name not in RESPONSES:
            raise Failure(f"the exit code {value} ({name}) has no response in the manifest's table")
        table.append((int(value), RESPONSES[name]))
    return table


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest().upper()


def manifests(identity, sha256, url, codes):
    package = {"PackageIdentifier": identity["PackageIdentifier"], "PackageVersion": identity["PackageVersion"]}
    version = dict(package, DefaultLocale=LOCALE, ManifestType="version", ManifestVersion=MANIFEST_VERSION)

    def installer(scope, scope_switch):
        entry = {
            "Architecture": "x64",
            "Scope": scope,
            "InstallerUrl": url,
            "InstallerSha256": sha256,
            # winget puts the location last, which /D= needs: it takes the rest of the line.
            "InstallerSwitches": {
                "Silent": "/S",
                "SilentWithProgress": "/S",
                "InstallLocation": "/D=<INSTALLPATH>",
                "Log": '/LOG="<LOGPATH>"',
                "Custom": scope_switch,
                # An upgrade closes a running vantrelDL and starts it again afterwards.
                "Upgrade": "/CLOSEAPPLICATIONS",
            },
        }
        if scope == "machine":
            entry["ElevationRequirement"] = "elevatesSelf"
        return entry

    returns = []
    for code, response in codes:
        item = {"InstallerReturnCode": code, "ReturnResponse": response}
        if response in ("custom", "contactSupport"):
            item["ReturnResponseUrl"] = identity["PublisherUrl"]
        returns.append(item)
    installer_manifest = dict(
        package,
        InstallerType="exe",
        InstallModes=["interactive", "silent", "silentWithProgress"],
        ExpectedReturnCodes=returns,
        UpgradeBehavior="install",
        ProductCode=identity["ProductCode"],
        AppsAndFeaturesEntries=[{
            "DisplayName": identity["PackageName"],
            "Publisher": identity["Publisher"],
            "DisplayVersion": identity["PackageVersion"],
            "ProductCode": identity["ProductCode"],
        }],
        Installers=[installer("machine", "/ALLUSERS"), installer("user", "/CURRENTUSER")],
        ManifestType="installer",
        ManifestVersion=MANIFEST_VERSION,
    )
    locale = dict(
        package,
        PackageLocale=LOCALE,
        Publisher=identity["Publisher"],
        PublisherUrl=identity["PublisherUrl"],
        PackageName=identity["PackageName"],
        License=identity["License"],
        Copyright=identity["Copyright"],
        ShortDescription=identity["ShortDescription"],
        ManifestType="defaultLocale",
        ManifestVersion=MANIFEST_VERSION,
    )
    base = identity["PackageIdentifier"]
    return [
        (f"{base}.yaml", "version", version),
        (f"{base}.installer.yaml", "installer", installer_manifest),
        (f"{base}.locale.{LOCALE}.yaml", "defaultLocale", locale),
    ]


def validate(name, kind, document, schemas):
    schema_file = os.path.join(schemas, f"manifest.{kind}.{MANIFEST_VERSION}.json")
    with open(schema_file, encoding="utf-8") as f:
        schema = json.load(f)
    errors = sorted(jsonschema.Draft7Validator(schema).iter_errors(document), key=lambda e: list(e.path))
    if errors:
        where = "/".join(str(p) for p in errors[0].path) or "(top)"
        raise Failure(f"the manifest {name} does not validate against {os.path.basename(schema_file)}: "
                      f"{where}: {errors[0].message}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--identity", "--exit-codes", "--setup", "--installer-url", "--schemas", "--out"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    try:
        with open(args.identity, encoding="utf-8") as f:
            identity = json.load(f)
        documents = manifests(identity, sha256_of(args.setup), args.installer_url, exit_codes(args.exit_codes))
        texts = []
        for name, kind, document in documents:
            text = (f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{MANIFEST_VERSION}.schema.json\n"
                    + yaml.safe_dump(document, sort_keys=False, allow_unicode=True, width=1000))
            # Validate what a reader of the file gets, not the dictionary it was made from.
            validate(name, kind, yaml.safe_load(text), args.schemas)
            texts.append((name, text))
        os.makedirs(args.out, exist_ok=True)
        for name, text in texts:
            handle, temporary = tempfile.mkstemp(dir=args.out, prefix=".partial-")
            with os.fdopen(handle, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
            os.chmod(temporary, 0o644)
            os.replace(temporary, os.path.join(args.out, name))
    except (Failure, OSError, ValueError, KeyError) as error:
        message = error if isinstance(error, Failure) else f"{type(error).__name__}: {error}"
        print(f"winget manifests failed: {message}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
