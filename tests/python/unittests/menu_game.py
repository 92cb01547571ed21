"""A small game's infos as GkPythonExtensions gives them, for the host's own modules: two playable
civilizations with three leaders, one that is not playable, and the world, climate, sea level, era, speed and
difficulty tables."""
from screens_host import load_screens, screens_extensions


class _Info(object):
    def __init__(self, type_, description, short='', leaders=(), playable=True, path=''):
        self.type, self.description, self.short = type_, description, short or description
        self.leaders, self.playable, self.path = set(leaders), playable, path

    def getType(self):
        return self.type

    def getDescription(self):
        return self.description

    def getShortDescription(self, form=0):
        return self.short

    def isLeaders(self, leader):
        return leader in self.leaders

    def isPlayable(self):
        return self.playable

    def getPath(self):
        return self.path

    def getButton(self):
        return ''


TABLES = {
    'Civilization': [_Info('CIVILIZATION_RED', 'Red Empire', 'Red', leaders=(1, 2)),
                     _Info('CIVILIZATION_BLUE', 'Blue Kingdom', 'Blue', leaders=(0,)),
                     _Info('CIVILIZATION_BARBARIAN', 'Barbarians', leaders=(3,), playable=False)],
    'LeaderHead': [_Info('LEADER_CORA', 'Cora'), _Info('LEADER_ANSEL', 'Ansel'), _Info('LEADER_BRAM', 'Bram'),
                   _Info('LEADER_BARBARIAN', 'Barbarian')],
    'World': [_Info('WORLDSIZE_TINY', 'Tiny'), _Info('WORLDSIZE_SMALL', 'Small'),
              _Info('WORLDSIZE_STANDARD', 'Standard')],
    'Climate': [_Info('CLIMATE_ARID', 'Arid'), _Info('CLIMATE_TEMPERATE', 'Temperate')],
    'SeaLevel': [_Info('SEALEVEL_LOW', 'Low'), _Info('SEALEVEL_MEDIUM', 'Medium')],
    'Era': [_Info('ERA_ANCIENT', 'Ancient'), _Info('ERA_CLASSICAL', 'Classical')],
    'GameSpeed': [_Info('GAMESPEED_QUICK', 'Quick'), _Info('GAMESPEED_NORMAL', 'Normal')],
    'Handicap': [_Info('HANDICAP_SETTLER', 'Settler'), _Info('HANDICAP_NOBLE', 'Noble'),
                 _Info('HANDICAP_DEITY', 'Deity')],
}


def menu_extensions(defines=None, art=None):
    extensions = screens_extensions()
    defines = dict(defines or {})
    art = dict(art if art is not None else {'MAINMENU_LOAD': 'Art/Interface/MainMenu/Background.tga'})

    class GyGlobalContext(extensions.GyGlobalContext):
        def getDefineINT(self, name):
            return defines.get(name, 0)

        def getInfoTypeForString(self, name):
            for table in TABLES.values():
                for index, info in enumerate(table):
                    if info.type == name:
                        return index
            return -1

        def getInterfaceArtInfo(self, name):
            return _Info(name, '', path=art[name]) if name in art else None

        def __getattr__(self, name):
            for table, infos in TABLES.items():
                if name == 'getNum%sInfos' % table:
                    return lambda: len(infos)
                if name == 'get%sInfo' % table:
                    return lambda i: infos[i]
            raise AttributeError(name)

    class GyTranslator(object):
        def getText(self, key, args):
            return key

    extensions.GyGlobalContext = GyGlobalContext
    extensions.GyTranslator = GyTranslator
    return extensions


def load_with_screens(name, extensions=None, host=None):
    """vrnscreens and the module `name` over the same fakes; returns (module, screens)."""
    import sys
    from module_loader import run_module
    extensions = extensions if extensions is not None else menu_extensions()
    screens = load_screens(host, extensions)
    saved = sys.modules.get('vrnscreens')
    sys.modules['vrnscreens'] = screens
    try:
        module = run_module(name, screens.host, extensions)
    finally:
        if saved is None:
            sys.modules.pop('vrnscreens', None)
        else:
            sys.modules['vrnscreens'] = saved
    # The module keeps its own reference to vrnscreens, imported while it ran.
    return module, screens
