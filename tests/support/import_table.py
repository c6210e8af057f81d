#!/usr/bin/env python3
"""Checks that a Windows executable imports, in its import table, nothing but Windows' KnownDLLs.

The loader resolves an executable's imports before the program runs, looking in the executable's own folder
first, except for the KnownDLLs, which always come from the system folder: any other DLL named in the import table
can be planted beside a downloaded executable and run in it. Delay-loaded DLLs are not in that table (the program
loads them itself, from the system folder alone). Prints the imported DLLs, then each that is not a KnownDLL, and
exits 1 when there is one.

usage: import_table.py OBJDUMP EXE
"""
import re
import subprocess
import sys

# The KnownDLLs of Windows 8.1 and later (HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs),
# ntdll.dll being one by nature.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll", "gdi32.dll",
    "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll",
    "ntdll.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll",
    "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
}


def imported_dlls(dump):
    """The DLL names of the import table, from objdump -p's text (which leaves the delay-import table alone)."""
    names = []
    in_imports = False
    for line in dump.splitlines():
        if line.startswith("The Import Tables"):
            in_imports = True
        elif line and not line[0].isspace():
            in_imports = False
        match = re.match(r"\s*DLL Name: (\S+)", line)
        if match and in_imports:
            names.append(match.group(1).lower())
    return names


def main(argv):
    objdump, exe = argv[1], argv[2]
    dump = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, check=True).stdout
    imports = imported_dlls(dump)
    if not imports:
        print("no import table found in %s" % exe)
        return 1
    print("imported: " + ", ".join(sorted(set(imports))))
    unknown = sorted(set(imports) - KNOWN_DLLS)
    for name in unknown:
        print("%s is imported but is no KnownDLL: the loader would take it from the executable's folder" % name)
    return 1 if unknown else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
