"""Writes one C++ source holding the engine's Python modules (src/python/modules/*.py): each file's text and
its code compiled now, so that the program carries its modules and starts without compiling them.

Usage: embed_modules.py OUTPUT SOURCE...

Run by the Python the engine embeds. A module's compiled code is a record: the magic number of the Python
that compiled it (4 bytes), the SHA-256 of the source it came from (32 bytes), the SHA-256 of the
marshalled code (32 bytes), then the marshalled code. The engine loads the code only when the magic number
and the source's digest match its own and the code's digest holds; otherwise it compiles the text.
"""
import hashlib
import importlib.util
import marshal
import os
import sys


def literal(data):
    """A C++ string literal of data, in lines of concatenated pieces, every byte as it is or escaped."""
    lines = []
    piece = []
    width = 0
    for byte in data:
        if 0x20 <= byte < 0x7F and byte not in b'"\\?':
            text = chr(byte)
        else:
            text = "\\%03o" % byte
        piece.append(text)
        width += len(text)
        if width >= 100 or byte == 0x0A:
            lines.append('"%s"' % "".join(piece))
            piece = []
            width = 0
    if piece or not lines:
        lines.append('"%s"' % "".join(piece))
    return "\n    ".join(lines)


def compiled_record(name, text):
    code = compile(text, name + ".py", "exec", dont_inherit=True, optimize=0)
    marshalled = marshal.dumps(code)
    return (importlib.util.MAGIC_NUMBER + hashlib.sha256(text).digest() + hashlib.sha256(marshalled).digest()
            + marshalled)


def main():
    output = sys.argv[1]
    body = []
    table = []
    for path in sorted(sys.argv[2:]):
        name = os.path.splitext(os.path.basename(path))[0]
        identifier = "".join(c if c.isalnum() else "_" for c in name)
        with open(path, "rb") as file:
            text = file.read()
        record = compiled_record(name, text)
        body.append("const char %s_text[] =\n    %s;\n" % (identifier, literal(text)))
        body.append("const char %s_code[] =\n    %s;\n" % (identifier, literal(record)))
        table.append('    {"%s", %s_text, {reinterpret_cast<const unsigned char*>(%s_code), %d}},\n'
                     % (name, identifier, identifier, len(record)))
    generated = """// Generated from src/python/modules by embed_modules.py; do not edit.
#include "python/embedded_sources.hpp"

#include <cstring>

namespace vrn::python {

namespace {

%s
struct Module
{
    const char* name;
    const char* text;
    std::span<const unsigned char> code;
};

const Module modules[] = {
%s};

const Module* find(const char* name)
{
    for (const Module& module : modules) {
        if (std::strcmp(module.name, name) == 0)
            return &module;
    }
    return nullptr;
}

} // namespace

const char* embeddedPythonSource(const char* name)
{
    const Module* module = find(name);
    return module != nullptr ? module->text : nullptr;
}

std::span<const unsigned char> embeddedPythonCode(const char* name)
{
    const Module* module = find(name);
    return module != nullptr ? module->code : std::span<const unsigned char>();
}

} // namespace vrn::python
""" % ("\n".join(body), "".join(table))
    # Written only when it changed, so that an unchanged module rebuilds nothing.
    try:
        with open(output, encoding="utf-8") as file:
            if file.read() == generated:
                return
    except OSError:
        pass
    with open(output + ".tmp", "w", encoding="utf-8") as file:
        file.write(generated)
    os.replace(output + ".tmp", output)


main()
