"""The screens module run over a fake vrnhost and a fake GkPythonExtensions: every vrnhost call is recorded
and answered from a table the test fills."""
import enum
import types

from module_loader import FakeHost, fake_extensions, run_module


class ScreensHost(FakeHost):
    """vrnhost for vrnscreens: texts measure 7 pixels a character; any other function records its call
    and answers what `answers` holds for its name (None without an entry)."""

    def __init__(self):
        super().__init__()
        self.calls = []
        self.answers = {}

    def ui_text_width(self, text, font=-1):
        return 7 * len(text)

    def ui_text_measured(self):
        return True

    def ui_text_height(self, text, width, font=1):
        return 16 * (1 + (7 * len(text)) // max(1, width))

    def __getattr__(self, name):
        if name.startswith('__'):
            raise AttributeError(name)

        def call(*args):
            self.calls.append((name,) + args)
            answer = self.answers.get(name)
            if isinstance(answer, BaseException):
                raise answer
            return answer(*args) if callable(answer) else answer
        return call

    def called(self, name):
        return [call[1:] for call in self.calls if call[0] == name]


PanelStyles = enum.IntEnum('PanelStyles', ['PANEL_STYLE_EMPTY', 'PANEL_STYLE_TOPBAR', 'PANEL_STYLE_MAIN',
                                           'PANEL_STYLE_STANDARD'], start=0)
ButtonStyles = enum.IntEnum('ButtonStyles', ['BUTTON_STYLE_STANDARD', 'BUTTON_STYLE_ETCHED'], start=0)
TableStyles = enum.IntEnum('TableStyles', ['TABLE_STYLE_STANDARD', 'TABLE_STYLE_EMPTY'], start=0)
FontTypes = enum.IntEnum('FontTypes', ['TITLE_FONT', 'GAME_FONT', 'SMALL_FONT', 'MENU_FONT',
                                       'MENU_HIGHLIGHT_FONT'], start=0)


class _Colour(object):
    def __init__(self, r, g, b, a):
        self.r, self.g, self.b, self.a = r, g, b, a


class _Info(object):
    def __init__(self, colour):
        self.colour = colour

    def getColor(self):
        return self.colour


class GyGlobalContext(object):
    # Colour 0 is red, 1 half-transparent blue; any other index cannot be read.
    colours = {0: _Colour(1.0, 0.0, 0.0, 1.0), 1: _Colour(0.0, 0.0, 1.0, 0.5)}

    def getColorInfo(self, index):
        return _Info(self.colours[index])


def screens_extensions():
    extensions = fake_extensions()
    for value in (PanelStyles, ButtonStyles, TableStyles, FontTypes, GyGlobalContext):
        setattr(extensions, value.__name__, value)
    return extensions


def load_screens(host=None, extensions=None):
    host = host if host is not None else ScreensHost()
    extensions = extensions if extensions is not None else screens_extensions()
    module = run_module('vrnscreens', host, extensions)
    module.host, module.extensions = host, extensions
    return module
