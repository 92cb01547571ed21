# What the engine's screen modules share: text from whatever a script or the game core hands over, and the
# core's enumeration values by name. Installed before the modules that use it.
import GkPythonExtensions as _gk


def decoded(value):
    """Bytes as text: UTF-8, or Latin-1 when they are no UTF-8 (every byte is a character there)."""
    value = bytes(value)
    try:
        return value.decode('utf-8')
    except UnicodeDecodeError:
        return value.decode('latin-1')


def text(value):
    """A str for a str, bytes, None (empty) or anything else that str() takes."""
    if value is None:
        return ''
    if isinstance(value, str):
        return value
    if isinstance(value, (bytes, bytearray)):
        return decoded(value)
    return str(value)


def enum(enumName, name, fallback):
    """The value of the core's enum member as an int; the fallback when the core has no such name."""
    try:
        return int(getattr(getattr(_gk, enumName), name))
    except Exception:
        return fallback


def font(name):
    """The core's font type of that name (FontTypes), which every game core publishes."""
    return int(getattr(_gk.FontTypes, name))
