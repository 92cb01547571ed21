# The main menu the host shows before any game exists: a new game set up from the game's infos, a saved
# game, a multiplayer game to host or join, another mod, or the way out. It is one more screen of
# vrnscreens; the host forwards its clicks and Esc here and takes the player's choice with takeChoice().
import os
import re
import sys
import time
import traceback

import GkPythonExtensions as _gk
import vrncommon
import vrnscreens

_u = vrncommon.text
_enum = vrncommon.enum
_font = vrncommon.font

MENU = 31000

_FONT_LEFT, _FONT_RIGHT, _FONT_CENTER = 1, 2, 4
_NOTIFY_CLICKED = 0
_SAVE_EXTENSION = '.tarqironvalesave'
_DROPDOWNS = ('MenuLeader', 'MenuMap', 'MenuSize', 'MenuClimate', 'MenuSea', 'MenuEra', 'MenuSpeed',
              'MenuHandicap')

# The multiplayer port, where the menu's games are hosted unless VRN_MP_PORT names another (the host warns
# about a setting that is no port).
_PORT = 2056
_OPTIONS = 31002  # the options screen's file id


def _port():
    setting = os.environ.get('VRN_MP_PORT', '')
    return int(setting) if setting.isdigit() and setting.isascii() and 1 <= int(setting) <= 65535 else _PORT


_state = {
    'page': 'main',
    'title': '',
    'maps': [],
    'folders': [],
    'saves': [],
    'mods': [],
    'choice': None,
    'message': '',
    'picked': {},
    'host': 0,
    'humans': 2,
    'address': '127.0.0.1:%d' % _port(),
}


def _t(key, fallback):
    try:
        text = _u(_gk.GyTranslator().getText(key, ()))
    except Exception:
        text = ''
    return fallback if not text or text == key else text


def _screen():
    return vrnscreens.GyGInterfaceScreen('VantorelMainMenu', MENU)


def _gc():
    return _gk.GyGlobalContext()


# What the game offers.

def _leaders():
    gc = _gc()
    found = []
    for civ in range(gc.getNumCivilizationInfos()):
        info = gc.getCivilizationInfo(civ)
        if not info.isPlayable():
            continue
        for leader in range(gc.getNumLeaderHeadInfos()):
            if info.isLeaders(leader):
                found.append((_u(gc.getLeaderHeadInfo(leader).getDescription()), _u(info.getShortDescription(0)),
                              leader, civ))
    found.sort(key=lambda entry: (entry[0], entry[1]))
    return found


def _define(define, typeName, fallback=0):
    gc = _gc()
    value = gc.getDefineINT(define) if define else 0
    if value > 0:
        return value
    index = gc.getInfoTypeForString(typeName)
    return index if index >= 0 else fallback


def _infoRows():
    gc = _gc()
    return (
        ('MenuSize', 'TXT_KEY_MAIN_MENU_SELECT_WORLD_SIZE', 'World size', gc.getNumWorldInfos, gc.getWorldInfo,
         None, 'WORLDSIZE_STANDARD', 'size'),
        ('MenuClimate', 'TXT_KEY_MAIN_MENU_SELECT_CLIMATE', 'Climate', gc.getNumClimateInfos, gc.getClimateInfo,
         'STANDARD_CLIMATE', 'CLIMATE_TEMPERATE', 'climate'),
        ('MenuSea', 'TXT_KEY_MAIN_MENU_SELECT_SEALEVEL', 'Sea level', gc.getNumSeaLevelInfos, gc.getSeaLevelInfo,
         'STANDARD_SEALEVEL', 'SEALEVEL_MEDIUM', 'sea'),
        ('MenuEra', 'TXT_KEY_PEDIA_CATEGORY_ERA', 'Era', gc.getNumEraInfos, gc.getEraInfo, 'STANDARD_ERA',
         'ERA_ANCIENT', 'era'),
        ('MenuSpeed', 'TXT_KEY_MAIN_MENU_SELECT_GAME_SPEED', 'Game speed', gc.getNumGameSpeedInfos,
         gc.getGameSpeedInfo, 'STANDARD_GAMESPEED', 'GAMESPEED_NORMAL', 'speed'),
        ('MenuHandicap', 'TXT_KEY_MAIN_MENU_SELECT_DIFFICULTY', 'Difficulty', gc.getNumHandicapInfos,
         gc.getHandicapInfo, 'STANDARD_HANDICAP', 'HANDICAP_NOBLE', 'handicap'),
    )


_PAGES = ('main', 'new', 'load', 'multi', 'mods')


_AUTOSAVE = re.compile(r'^AutoSave_(.*)_[0-9A-F]{8}_(turn)?([0-9]+)$')


def _shownName(stem):
    # The host names its autosaves for files (the civilization, the map's seed, a rotating slot or the turn
    # of a kept copy) and play's quick save by its kind: the list shows what a player reads.
    match = _AUTOSAVE.match(stem)
    if match:
        civilization = match.group(1).replace('_', ' ').strip() or '?'
        if match.group(2):
            return 'Autosave: %s, turn %s' % (civilization, match.group(3))
        return 'Autosave: %s' % civilization
    if stem == 'QuickSave':
        return 'Quick save'
    return stem


def _saves():
    found = []
    for folder, label in _state['folders']:
        try:
            names = os.listdir(folder)
        except OSError:
            continue
        for name in names:
            if not name.lower().endswith(_SAVE_EXTENSION):
                continue
            path = os.path.join(folder, name)
            try:
                modified = os.path.getmtime(path)
            except OSError:
                continue
            found.append((path, _shownName(name[:-len(_SAVE_EXTENSION)]), label, modified))
    found.sort(key=lambda save: -save[3])
    return found


# Entry points of the host.

def show(title, maps, folders, message='', page='', mods=()):
    _state['title'] = _u(title)
    _state['maps'] = sorted((_u(name) for name in maps), key=lambda name: name.lower())
    _state['folders'] = [(_u(folder), _u(label)) for folder, label in folders]
    _state['mods'] = list(mods)
    _state['choice'] = None
    _state['message'] = _u(message)
    # A refusal is shown where saves are chosen; otherwise the page the host asked for (the command line
    # checks its name), else the main page.
    page = _u(page)
    _state['page'] = 'load' if _state['message'] else page if page in _PAGES else 'main'
    _draw()


def relayout():
    _draw()


def close():
    vrnscreens.reset(MENU)
    vrnscreens._screens.pop(MENU, None)
    vrnscreens._changed()


def takeChoice():
    choice = _state['choice']
    _state['choice'] = None
    return choice


def escape():
    # The options screen over the menu closes first.
    if vrnscreens.closeOnEscape(_OPTIONS):
        vrnscreens.hide(_OPTIONS)
        return True
    if _state['page'] != 'main':
        _keepPicks()
        _state['page'] = 'main'
        _draw()
    return True


def handleInput(args):
    if args[0] != _NOTIFY_CLICKED:
        return 0
    name = _u(args[5])
    page = {'MenuNew': 'new', 'MenuLoad': 'load', 'MenuMulti': 'multi', 'MenuMods': 'mods'}.get(name)
    if page is not None:
        _state['page'] = page
    elif name == 'MenuBack':
        _state['message'] = ''
        _keepPicks()
        _state['page'] = 'main'
    elif name == 'MenuExit':
        _state['choice'] = ('exit',)
        return 1
    elif name == 'MenuOptions':
        _showOptions()
        return 1
    elif name == 'MenuLaunch':
        _keepPicks()
        _launch()
        return 1
    elif name == 'MenuLoadGo':
        screen = _screen()
        for row, save in enumerate(_state['saves']):
            if screen.isRowSelected('MenuSaves', row):
                _state['choice'] = ('load', save[0], _state['host'])
                break
        return 1
    elif name == 'MenuModGo':
        screen = _screen()
        for row, mod in enumerate(_state['mods']):
            if screen.isRowSelected('MenuModList', row):
                _state['choice'] = ('mod', mod)
        return 1
    elif name in ('MenuHostNew', 'MenuHostLoad'):
        screen = _screen()
        selected = screen.getSelectedPullDownID('MenuHumans')
        humans = screen.getPullDownData('MenuHumans', selected) if selected >= 0 else _state['humans']
        _state['humans'] = humans
        _state['host'] = max(2, humans)
        _state['page'] = 'new' if name == 'MenuHostNew' else 'load'
    elif name == 'MenuJoin':
        address = _u(_screen().getEditBoxString('MenuAddress')).strip()
        if address:
            _state['address'] = address
            _state['choice'] = ('join', address)
        return 1
    else:
        return 0
    _draw()
    return 1


# The new-game page's choices.

def _keepPicks():
    screen = _screen()
    if screen._w('MenuLeader') is None:
        return
    for name in _DROPDOWNS:
        selected = screen.getSelectedPullDownID(name)
        if selected >= 0:
            _state['picked'][name] = selected


def _pickedData(screen, name):
    selected = screen.getSelectedPullDownID(name)
    return screen.getPullDownData(name, selected) if selected >= 0 else -1


def _launch():
    screen = _screen()
    gc = _gc()
    settings = {}
    leader = _pickedData(screen, 'MenuLeader')
    leaders = _leaders()
    if 0 <= leader < len(leaders):
        _, _, leaderIndex, civIndex = leaders[leader]
        settings['civ'] = _u(gc.getCivilizationInfo(civIndex).getType())
        settings['leader'] = _u(gc.getLeaderHeadInfo(leaderIndex).getType())
    mapIndex = _pickedData(screen, 'MenuMap')
    if 0 <= mapIndex < len(_state['maps']):
        settings['map'] = _state['maps'][mapIndex]
    for name, _, _, count, info, _, _, key in _infoRows():
        index = _pickedData(screen, name)
        if 0 <= index < count():
            settings[key] = _u(info(index).getType())
    settings['seed'] = int(time.time() * 1000) & 0x7fffffff
    settings['host'] = _state['host']
    _state['choice'] = ('new', settings)


# Drawing.

def _button(screen, name, text, x, y, w, h=40):
    screen.setButtonQRX(name, '<font=3>' + text + '</font>', '', x, y, w, h,
                        _enum('WidgetTypes', 'WIDGET_GENERAL', 0), -1, -1,
                        _enum('ButtonStyles', 'BUTTON_STYLE_STANDARD', 0))


def _label(screen, name, text, x, y):
    screen.setLabel(name, '', '<font=2>' + text + '</font>', _FONT_LEFT, x, y, 0,
                    _font('GAME_FONT'), -1, -1, -1)


def _page(screen, panel, header, w, h):
    W, H = vrnscreens._resolution
    x, y = (W - w) // 2, (H - h) // 2
    screen.addPanel(panel, '', '', True, False, x, y, w, h, _enum('PanelStyles', 'PANEL_STYLE_MAIN', 2))
    screen.setLabel(panel.replace('Panel', 'Header'), '', '<font=3b>' + header + '</font>', _FONT_CENTER, W // 2,
                    y + 18, 0, _font('TITLE_FONT'), -1, -1, -1)
    return x, y


def _background(screen, W, H):
    gc = _gc()
    for art in ('MAINMENU_LOAD_IVS', 'MAINMENU_LOAD'):
        try:
            info = gc.getInterfaceArtInfo(art)
            path = _u(info.getPath()) if info is not None else ''
        except Exception:
            path = ''
        if path:
            scale = max(W / 1024.0, H / 768.0)
            w, h = int(1024 * scale), int(768 * scale)
            screen.addDDSQRX('MenuBackground', path, (W - w) // 2, (H - h) // 2, w, h)
            return


def _draw():
    vrnscreens.reset(MENU)
    screen = _screen()
    W, H = vrnscreens._resolution
    screen.setDimensions(0, 0, W, H)
    screen.showScreen(_enum('PopupStates', 'POPUPSTATE_IMMEDIATE', 0), False)
    screen.setCloseOnEscape(False)
    _background(screen, W, H)
    screen.addPanel('MenuTitleBar', '', '', True, False, 0, 0, W, 56, _enum('PanelStyles', 'PANEL_STYLE_TOPBAR', 1))
    screen.setLabel('MenuTitle', '', '<font=4b>' + _state['title'] + '</font>', _FONT_CENTER, W // 2, 14, 0,
                    _font('TITLE_FONT'), -1, -1, -1)
    screen.setLabel('MenuVersion', '', '<font=1>vantorel - temporary menu</font>', _FONT_RIGHT, W - 12, H - 24, 0,
                    _font('SMALL_FONT'), -1, -1, -1)
    {'main': _drawMain, 'new': _drawNew, 'load': _drawLoad, 'multi': _drawMulti,
     'mods': _drawMods}[_state['page']](screen, W, H)


def _drawMain(screen, W, H):
    _state['host'] = 0
    x, y = _page(screen, 'MenuMainPanel', _t('TXT_KEY_MAIN_MENU_SINGLE_PLAYER', 'Single Player'), 360, 406)
    for name, key, fallback, dy in (('MenuNew', 'TXT_KEY_MAIN_MENU_NEW_GAME', 'New Game', 60),
                                    ('MenuLoad', 'TXT_KEY_MAIN_MENU_LOAD_GAME', 'Load Game', 112),
                                    ('MenuMulti', 'TXT_KEY_MAIN_MENU_MULTIPLAYER', 'Multiplayer', 164),
                                    ('MenuMods', 'TXT_KEY_MAIN_MENU_LOAD_MOD', 'Load a Mod', 216),
                                    ('MenuOptions', 'TXT_KEY_MAIN_MENU_OPTIONS', 'Options', 268),
                                    ('MenuExit', 'TXT_KEY_MAIN_MENU_EXIT_GAME', 'Exit Game', 336)):
        _button(screen, name, _t(key, fallback), x + 30, y + dy, 300)


def _showOptions():
    """The game's options screen, which its scripts put up (the engine draws and routes it)."""
    try:
        import GkScreensInterface
        show = getattr(GkScreensInterface, 'showOptionsScreen', None)
    except Exception:
        traceback.print_exc()
        return
    if show is None:
        sys.stderr.write('[vrncore] the game has no options screen\n')
        return
    try:
        show()
    except Exception:
        traceback.print_exc()


def _bottomButtons(screen, x, y, w, h, goName, goText):
    _button(screen, goName, goText, x + w - 230, y + h - 64, 200)
    _button(screen, 'MenuBack', _t('TXT_KEY_MAIN_MENU_GO_BACK', 'Go Back'), x + 30, y + h - 64, 200)


def _pullDown(screen, name, labelKey, labelFallback, entries, default, x, rowY, w):
    _label(screen, name + 'Label', _t(labelKey, labelFallback), x + 30, rowY + 4)
    screen.addDropDownBoxQRX(name, x + w - 340, rowY, 310, _enum('WidgetTypes', 'WIDGET_GENERAL', 0), -1, -1,
                             _font('GAME_FONT'))
    picked = _state['picked'].get(name, -1)
    chosen = picked if 0 <= picked < len(entries) else default
    for index, (text, data) in enumerate(entries):
        screen.addPullDownString(name, text, index, data, index == chosen)


def _drawNew(screen, W, H):
    w, h = 700, 560
    x, y = _page(screen, 'MenuNewPanel', _t('TXT_KEY_MAIN_MENU_NEW_GAME', 'New Game'), w, h)
    gc = _gc()
    rowY = y + 60
    leaders = [(_t('TXT_KEY_MAIN_MENU_RANDOM', 'Random'), -1)]
    leaders += [('%s (%s)' % (leader, civ), index) for index, (leader, civ, _, _) in enumerate(_leaders())]
    _pullDown(screen, 'MenuLeader', 'TXT_KEY_MAIN_MENU_CHOOSE_CIVILIZATION', 'Choose your Civilization', leaders, 0,
              x, rowY, w)
    rowY += 50
    maps = _state['maps']
    default = next((i for i, name in enumerate(maps) if name.lower() == 'continents'), 0)
    _pullDown(screen, 'MenuMap', 'TXT_KEY_MAIN_MENU_SELECT_MAP', 'Map', [(name, i) for i, name in enumerate(maps)],
              default, x, rowY, w)
    for name, key, fallback, count, info, define, typeName, _ in _infoRows():
        rowY += 50
        entries = [(_u(info(i).getDescription()), i) for i in range(count())]
        _pullDown(screen, name, key, fallback, entries, _define(define, typeName), x, rowY, w)
    _bottomButtons(screen, x, y, w, h, 'MenuLaunch', _t('TXT_KEY_MAIN_MENU_LAUNCH', 'Launch!'))


def _drawLoad(screen, W, H):
    w, h = 760, min(640, H - 120)
    x, y = _page(screen, 'MenuLoadPanel', _t('TXT_KEY_MAIN_MENU_LOAD_GAME_TITLE', 'Load Game'), w, h)
    _state['saves'] = _saves()
    screen.addTableControlQRX('MenuSaves', 3, x + 24, y + 56, w - 48, h - 140, True, False, 24, 24,
                              _enum('TableStyles', 'TABLE_STYLE_STANDARD', 0))
    screen.setTableColumnHeader('MenuSaves', 0, _t('TXT_KEY_MAIN_MENU_LOADSAVE_FILE_NAME', 'Filename'), w - 398)
    screen.setTableColumnHeader('MenuSaves', 1, '', 160)
    screen.setTableColumnHeader('MenuSaves', 2, _t('TXT_KEY_MAIN_MENU_LOADSAVE_MODIFIED', 'Modified'), 190)
    for path, name, label, modified in _state['saves']:
        row = screen.appendTableRow('MenuSaves')
        screen.setTableText('MenuSaves', 0, row, name, '', -1, -1, -1, _FONT_LEFT)
        screen.setTableText('MenuSaves', 1, row, label, '', -1, -1, -1, _FONT_LEFT)
        screen.setTableText('MenuSaves', 2, row, time.strftime('%Y-%m-%d %H:%M', time.localtime(modified)), '', -1,
                            -1, -1, _FONT_LEFT)
    if _state['saves']:
        screen.selectRow('MenuSaves', 0, True)
    if _state['message']:
        screen.setLabel('MenuMessage', '', '<color=255,96,96>' + _state['message'] + '</color>', _FONT_CENTER,
                        W // 2, y + h - 100, 0, _font('GAME_FONT'), -1, -1, -1)
    _bottomButtons(screen, x, y, w, h, 'MenuLoadGo', _t('TXT_KEY_MAIN_MENU_LOAD_GAME', 'Load Game'))


def _drawMulti(screen, W, H):
    w, h = 520, 380
    x, y = _page(screen, 'MenuMultiPanel', _t('TXT_KEY_MAIN_MENU_MULTIPLAYER', 'Multiplayer'), w, h)
    _label(screen, 'MenuHumansLabel', 'Human players', x + 30, y + 68)
    screen.addDropDownBoxQRX('MenuHumans', x + w - 190, y + 64, 160, _enum('WidgetTypes', 'WIDGET_GENERAL', 0), -1,
                             -1, _font('GAME_FONT'))
    for n in range(2, 9):
        screen.addPullDownString('MenuHumans', str(n), n - 2, n, n == _state['humans'])
    _button(screen, 'MenuHostNew', 'Host a new game', x + 30, y + 110, 460)
    _button(screen, 'MenuHostLoad', 'Host a saved game', x + 30, y + 162, 460)
    _label(screen, 'MenuAddressLabel', 'Join the game at', x + 30, y + 232)
    screen.addEditBoxQRX('MenuAddress', x + w - 290, y + 226, 260, 30, _enum('WidgetTypes', 'WIDGET_GENERAL', 0),
                         -1, -1, _font('GAME_FONT'))
    screen.setEditBoxString('MenuAddress', _state['address'])
    _bottomButtons(screen, x, y, w, h, 'MenuJoin', 'Join')


def _modName(folder):
    text = _u(folder).strip('\\/')
    return text.split('\\')[-1] if text else 'Iron Vale (no mod)'


def _drawMods(screen, W, H):
    w, h = 520, 420
    x, y = _page(screen, 'MenuModsPanel', _t('TXT_KEY_MAIN_MENU_LOAD_MOD', 'Load a Mod'), w, h)
    screen.addTableControlQRX('MenuModList', 1, x + 24, y + 56, w - 48, h - 140, False, False, 24, 24,
                              _enum('TableStyles', 'TABLE_STYLE_STANDARD', 0))
    screen.setTableColumnHeader('MenuModList', 0, '', w - 48)
    for mod in _state['mods']:
        row = screen.appendTableRow('MenuModList')
        screen.setTableText('MenuModList', 0, row, _modName(mod), '', -1, -1, -1, _FONT_LEFT)
    if _state['mods']:
        screen.selectRow('MenuModList', 0, True)
    else:
        screen.setLabel('MenuModsNone', '', '<font=2>No other mod has been played here yet: start one once with its '
                        '--mod.</font>', _FONT_CENTER, W // 2, y + 120, 0, _font('GAME_FONT'), -1,
                        -1, -1)
    _bottomButtons(screen, x, y, w, h, 'MenuModGo', _t('TXT_KEY_MAIN_MENU_LOAD_MOD', 'Load a Mod'))
