# The game's scripts live in the asset layers and archives, not on Python's search path: this finder asks
# the engine's script index for them (vrnhost.find and vrnhost.source), which knows each script by its
# last dotted component only. It stands last on the meta path, so a game script never replaces a module
# of Python's own, and it answers a dotted name only inside a package it loaded itself: a game's utils.py
# is not email.utils.
import importlib.machinery
import importlib.util
import sys
import traceback

import vrnhost


class _VrnAssetImporter(object):
    def find_spec(self, fullname, path=None, target=None):
        parent, dot, _ = fullname.rpartition('.')
        if dot and getattr(getattr(sys.modules.get(parent), '__spec__', None), 'loader', None) is not self:
            return None
        found = vrnhost.find(fullname)
        if found is None:
            return None
        filename, is_package = found
        spec = importlib.machinery.ModuleSpec(fullname, self, origin=filename,
                                              is_package=bool(is_package))
        # __file__ becomes the display name ("<archive>:<key>" for an archive entry).
        spec.has_location = True
        return spec

    def create_module(self, spec):
        return None

    def exec_module(self, module):
        source = vrnhost.source(module.__name__).replace(b'\r\n', b'\n')
        code = compile(source, module.__spec__.origin, 'exec', dont_inherit=True)
        exec(code, module.__dict__)

    # Tracebacks show the lines of scripts that exist only inside an archive.
    def get_source(self, fullname):
        return importlib.util.decode_source(vrnhost.source(fullname))

    def get_filename(self, fullname):
        found = vrnhost.find(fullname)
        if found is None:
            raise ImportError(fullname, name=fullname)
        return found[0]

    def is_package(self, fullname):
        found = vrnhost.find(fullname)
        return found is not None and bool(found[1])


# Python's built-in traceback printer reads source lines from files only; the traceback module asks the
# module's loader, so tracebacks show the lines of scripts that exist only inside an archive.
def _vrn_excepthook(kind, value, tb):
    traceback.print_exception(kind, value, tb)


sys.excepthook = _vrn_excepthook
sys.meta_path.append(_VrnAssetImporter())
if not hasattr(sys, 'argv'):
    sys.argv = ['']
