# The game's screens as the scripts, the host and mods reach them: one module holding every name of the
# screens' modules, so that `import vrnscreens` and `vrnscreens.<name>` keep working whichever module a name
# lives in. It also hands the engine's classes to the scripts through GkPythonExtensions.
#
# The screens' modules, installed in this order before this one:
#   vrnscreens_widgets    what a screen holds: widgets, bounds, warnings, the host's entry points on screens
#   vrnscreens_layout     the shown screens as one display list for the host to draw
#   vrnscreens_scenes     what the engine draws into a screen: leaderheads, models, movies, minimap, spaceship
#   vrnscreens_controls   the screen methods for panels, pictures, buttons, labels, bars and lines
#   vrnscreens_lists      the screen methods for multi lists, tables, list boxes, drop-downs and edit boxes
#   vrnscreens_api        GyGInterfaceScreen, made of the screen itself and the three parts above
#   vrnscreens_input      what the host's wheel, scroll bars, drop-downs and clicks on rows do
#   vrnscreens_interface  GyInterface, GyAudioGame, GyGlobeLayerManager, GyEngine, GyCamera
#   vrnscreens_popups     GyPopup, PopupReturn and GyPopupInfo
#   vrnscreens_diplomacy  GyDiplomacy and the host's diplomacy screen
#
# The names are the modules' own objects: a dictionary or list read here is the one its module changes.
# A module-level name that is assigned anew (a test's clock) is assigned in the module that reads it.
import types as _types

import GkPythonExtensions as _gk
import vrnscreens_widgets
import vrnscreens_layout
import vrnscreens_scenes
import vrnscreens_controls
import vrnscreens_lists
import vrnscreens_api
import vrnscreens_input
import vrnscreens_interface
import vrnscreens_popups
import vrnscreens_diplomacy

_MODULES = (vrnscreens_widgets, vrnscreens_layout, vrnscreens_scenes, vrnscreens_controls, vrnscreens_lists,
            vrnscreens_api, vrnscreens_input, vrnscreens_interface, vrnscreens_popups, vrnscreens_diplomacy)

for _module in _MODULES:
    for _name, _value in vars(_module).items():
        if not _name.startswith('__') and not isinstance(_value, _types.ModuleType):
            globals()[_name] = _value

if hasattr(_gk, 'GyUserProfile'):
    vrnscreens_interface._patchProfile(_gk.GyUserProfile)
for _name in ('GyGInterfaceScreen', 'GyInterface', 'GyGlobeLayerManager', 'GyAudioGame', 'GyEngine', 'GyCamera',
              'getClockText', 'GyPopup', 'GyPopupInfo', 'PopupReturn', 'GyDiplomacy'):
    setattr(_gk, _name, globals()[_name])
del _module, _name, _value
