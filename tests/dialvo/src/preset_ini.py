#!/usr/bin/env python3
"""Prints the keys and values of a Dialvo preset file as Python's configparser
reads it: one "key<TAB>value" line per key of the general section, the keys
percent-decoded as the INI writer stores them.

usage: preset_ini.py <file>"""
import configparser
import sys
import urllib.parse

parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
parser.optionxform = str
with open(sys.argv[1], encoding="utf-8") as f:
    parser.read_file(f)
if parser.sections() != ["General"]:
    sys.exit("sections: %r" % parser.sections())
for key, value in parser.items("General"):
    print("%s\t%s" % (urllib.parse.unquote(key), value))
