"""Runs one of the engine's embedded sources as a module, with stand-ins for the engine's native modules."""
import importlib.util
import io
import os
import sys
import types

MODULES = os.environ.get('VRN_PYTHON_MODULES',
                         os.path.join(os.path.dirname(__file__), '..', '..', '..', 'src', 'python', 'modules'))


class FakeHost(types.ModuleType):
    """vrnhost as the engine gives it: records what the modules report and log."""

    def __init__(self, scripts=None):
        super().__init__('vrnhost')
        self.scripts = scripts or {}
        self.logs = {}
        self.reported = []
        self.allowed = 0
        self.texts = []

    def log(self, name, text):
        if isinstance(text, bytes):
            text = text.decode('latin-1')
        self.logs[name] = self.logs.get(name, '') + text

    def unimplemented(self, name):
        self.reported.append(name)

    def allow_default_impl(self):
        self.allowed += 1

    def get_text(self, key, args):
        self.texts.append((key, tuple(args)))
        return key

    def get_object_text(self, key, form):
        return '%s:%d' % (key, form)

    def find(self, name):
        entry = self.scripts.get(name.lower().rpartition('.')[2])
        return None if entry is None else (entry[0], entry[1])

    def source(self, name):
        entry = self.scripts.get(name.lower().rpartition('.')[2])
        if entry is None:
            raise ImportError(name)
        return entry[2]


_compiled = {}


def _code(name):
    # Compiled once per run of the suite: each test runs the module afresh from the same code.
    if name not in _compiled:
        with open(os.path.join(MODULES, name + '.py'), encoding='utf-8') as source:
            _compiled[name] = compile(source.read(), name + '.py', 'exec')
    return _compiled[name]


def _executed(name):
    module = types.ModuleType(name)
    module.__file__ = name + '.py'
    exec(_code(name), module.__dict__)
    return module


class _EngineModules(object):
    """Finds the engine's other modules while one runs, as the host has them installed: each runs afresh
    from its source the first time it is imported, so that no test sees another's screens."""

    def __init__(self):
        self.loaded = []

    def find_spec(self, name, path=None, target=None):
        if path is not None or not os.path.isfile(os.path.join(MODULES, name + '.py')):
            return None
        return importlib.util.spec_from_loader(name, self)

    def create_module(self, spec):
        return None

    def exec_module(self, module):
        module.__file__ = module.__name__ + '.py'
        exec(_code(module.__name__), module.__dict__)
        self.loaded.append(module.__name__)


def run_module(name, host, extensions=None, environ=None):
    """Runs src/python/modules/<name>.py as the module `name`; returns it. The engine's modules it imports
    run afresh with it unless a test put them in sys.modules. Standard streams, the environment and
    sys.modules are restored afterwards."""
    saved = {key: sys.modules.get(key) for key in ('vrnhost', 'GkPythonExtensions', name)}
    saved_streams = sys.stdout, sys.stderr, sys.__stderr__
    saved_environ = dict(os.environ)
    finder = _EngineModules()
    sys.modules['vrnhost'] = host
    sys.modules['GkPythonExtensions'] = extensions if extensions is not None else fake_extensions()
    sys.meta_path.insert(0, finder)
    if environ is not None:
        os.environ.clear()
        os.environ.update(environ)
    error = io.StringIO()
    sys.__stderr__ = error
    try:
        module = _executed(name)
        module.error_stream = error
        module.captured_streams = sys.stdout, sys.stderr
        return module
    finally:
        sys.meta_path.remove(finder)
        sys.stdout, sys.stderr, sys.__stderr__ = saved_streams
        os.environ.clear()
        os.environ.update(saved_environ)
        for key in finder.loaded:
            sys.modules.pop(key, None)
        for key, value in saved.items():
            if value is None:
                sys.modules.pop(key, None)
            else:
                sys.modules[key] = value


def fake_extensions():
    extensions = types.ModuleType('GkPythonExtensions')

    class GyFractal(object):
        pass

    extensions.GyFractal = GyFractal
    return extensions
