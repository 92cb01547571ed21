# Popups: those the scripts build and answer themselves (GyPopup, answered through PopupReturn), and those
# they hand to the game core (GyPopupInfo).
import vrnhost
import GkPythonExtensions as _gk
from vrnscreens_widgets import _count, _int, _log, _str, _text, _warn
from vrnscreens_interface import _Reporting, _none


_P_TEXT, _P_BUTTON, _P_RADIO, _P_CHECK, _P_SEPARATOR, _P_IMAGE, _P_EDIT = range(7)
_C_RADIO, _C_PULLDOWN, _C_LISTBOX = 0, 1, 2
_SPIN_GROUPS = 10000
# Items of one popup; a script that asks for more gets them cut here and named once.
_MAX_POPUP_ITEMS = 10000

_popups = {}
_popupNumber = [0]


class _ReportingNone(_Reporting):
    """Answers a method it lacks with None, reported once."""

    def __getattr__(self, name):
        if name.startswith('__'):
            raise AttributeError(name)
        _log(type(self).__name__ + '.' + name)
        return _none


def _lastInt(args, default=0):
    return _int(args[-1], default) if args else default


class GyPopup(_ReportingNone):
    def __init__(self, iID=-1, eContextType=-1, bDynamic=True):
        self.id = _int(iID)
        self.context = _int(eContextType)
        self.header = ''
        self.items = []
        self.userData = None
        self.buttons = 0
        self.spinners = {}
        self.tables = {}
        self.handler = None

    def isNone(self):
        return False

    def setUserData(self, userData):
        self.userData = userData

    setPosition = setSize = setTimer = setEditBoxMaxCharCount = _none
    createPullDown = createPullDownXY = createPythonPullDown = createPythonPullDownXY = _none
    createListBox = createListBoxXY = createPythonListBox = createPythonListBoxXY = _none
    setTableCellSize = setTableYSize = addTableCellImage = addTableCellDDS = _none

    def _add(self, kind, text='', help='', icon='', id=-1, group=0, checked=False, control=0):
        if len(self.items) >= _MAX_POPUP_ITEMS:
            _warn('popup "%s": more than %d items asked for: the rest left out' % (self.header[:40],
                                                                                 _MAX_POPUP_ITEMS))
            return None
        item = [kind, _text(text), _text(help), _str(icon), _int(id), _int(group, 0), bool(checked),
                _int(control, 0)]
        self.items.append(item)
        return item

    def _find(self, kind, control, group, id):
        for item in self.items:
            if item[0] == kind and item[7] == control and item[5] == group and item[4] == id:
                return item
        return None

    def setHeaderString(self, szText, uiFlags=4):
        self.header = _text(szText)

    def setBodyString(self, szText, uiFlags=1):
        self._add(_P_TEXT, szText)

    def setPythonBodyString(self, szText, szName, szHelpText, uiFlags=1):
        self._add(_P_TEXT, szText, szHelpText)

    def setPythonBodyStringXY(self, szText, szName, szHelpText, iX=-1, iY=-1, uiFlags=1):
        self._add(_P_TEXT, szText, szHelpText)

    def addSeparator(self, *args):
        self._add(_P_SEPARATOR)

    def _choices(self, kind, count, group, checkFirst):
        group = _int(group, 0)
        count = _count(max(0, _int(count, 0)), _MAX_POPUP_ITEMS, 'popup "%s" choices' % self.header[:40])
        for index in range(count):
            self._add(kind, id=index, group=group, checked=checkFirst and index == 0)

    def createRadioButtons(self, iNumButtons, iGroup=0):
        self._choices(_P_RADIO, iNumButtons, iGroup, True)

    createPythonRadioButtons = createRadioButtons

    def _setChoiceText(self, kind, id, text, help, group):
        item = self._find(kind, _C_RADIO, _int(group, 0), _int(id))
        if item is not None:
            item[1] = _text(text)
            if help is not None:
                item[2] = _text(help)

    def setRadioButtonText(self, id, szText, iGroup=0):
        self._setChoiceText(_P_RADIO, id, szText, None, iGroup)

    def setPythonRadioButtonText(self, id, szText, szHelpText, iGroup=0):
        self._setChoiceText(_P_RADIO, id, szText, szHelpText, iGroup)

    def createCheckBoxes(self, iNumBoxes, iGroup=0):
        self._choices(_P_CHECK, iNumBoxes, iGroup, False)

    createPythonCheckBoxes = createCheckBoxes

    def setCheckBoxText(self, id, szText, iGroup=0):
        self._setChoiceText(_P_CHECK, id, szText, None, iGroup)

    def setPythonCheckBoxText(self, id, szText, szHelpText, iGroup=0):
        self._setChoiceText(_P_CHECK, id, szText, szHelpText, iGroup)

    def setCheckBoxState(self, id, bChecked, iGroup=0):
        item = self._find(_P_CHECK, _C_RADIO, _int(iGroup, 0), _int(id))
        if item is not None:
            item[6] = bool(bChecked)

    def createEditBox(self, szText, *args):
        self._add(_P_EDIT, szText, group=_lastInt(args))

    def createEditBoxXY(self, szText, iX=-1, iY=-1, iGroup=0):
        self._add(_P_EDIT, szText, group=iGroup)

    def createPythonEditBox(self, szText, szHelpText, iGroup=0):
        self._add(_P_EDIT, szText, szHelpText, group=iGroup)

    def createPythonEditBoxXY(self, szText, szHelpText, iGroup=0, iX=-1, iY=-1):
        self._add(_P_EDIT, szText, szHelpText, group=iGroup)

    def createSpinBox(self, iIndex, szHelpText, iDefault, iIncrement, iMax, iMin):
        index = _int(iIndex, 0)
        default = _int(iDefault, 0)
        self.spinners[index] = (default, _int(iMin, 0), _int(iMax, 0))
        self._add(_P_EDIT, str(default), szHelpText, group=_SPIN_GROUPS + index)

    def _addChoice(self, control, text, id, group):
        group = _int(group, 0)
        first = not any(item[0] == _P_RADIO and item[7] == control and item[5] == group for item in self.items)
        self._add(_P_RADIO, text, id=_int(id, 0), group=group, checked=first, control=control)

    def addPullDownString(self, szText, iID=0, iGroup=0):
        self._addChoice(_C_PULLDOWN, szText, iID, iGroup)

    def addListBoxString(self, szText, iID=0, iGroup=0):
        self._addChoice(_C_LISTBOX, szText, iID, iGroup)

    def _select(self, control, id, group):
        id, group = _int(id), _int(group, 0)
        for item in self.items:
            if item[0] == _P_RADIO and item[7] == control and item[5] == group:
                item[6] = item[4] == id

    def setSelectedPulldownID(self, iID, iGroup=0):
        self._select(_C_PULLDOWN, iID, iGroup)

    def setSelectedListBoxStringID(self, iID, iGroup=0):
        self._select(_C_LISTBOX, iID, iGroup)

    def addButton(self, szText):
        self.addPythonButton('', szText, '')

    def addButtonXY(self, szText, iX=-1, iY=-1):
        self.addPythonButton('', szText, '')

    def addPythonButton(self, szFunctionName, szButtonText, szHelpText, szArt='', iData1=-1, iData2=-1,
                        bOption=True):
        art = _str(szArt)
        icon = art if art.lower().endswith('.dds') else ''
        if self._add(_P_BUTTON, szButtonText, szHelpText, icon, self.buttons) is not None:
            self.buttons += 1

    def addPythonButtonXY(self, szFunctionName, szButtonText, szHelpText, szArt='', iData1=-1, iData2=-1,
                          bOption=True, iX=-1, iY=-1):
        self.addPythonButton(szFunctionName, szButtonText, szHelpText, szArt)

    def addDDS(self, szImageLocation, iX=0, iY=0, iWidth=0, iHeight=0):
        self._add(_P_IMAGE, icon=szImageLocation)

    def addPythonDDS(self, szImageLocation, szHelpText, *args):
        self._add(_P_IMAGE, help=szHelpText, icon=szImageLocation)

    def createTable(self, iRows, iColumns, iGroup=0):
        self.tables[_int(iGroup, 0)] = {}

    def addTableCellText(self, iRow, iCol, szText, iGroup=0):
        self.tables.setdefault(_int(iGroup, 0), {})[(_int(iRow, 0), _int(iCol, 0))] = _text(szText)

    def completeTableAndAttach(self, iGroup=0, iX=-1, iY=-1):
        cells = self.tables.pop(_int(iGroup, 0), {})
        for row in sorted(set(row for row, column in cells)):
            texts = [cells[key] for key in sorted(key for key in cells if key[0] == row) if cells[key]]
            self._add(_P_TEXT, '    '.join(texts))

    def launch(self, bCreateOkButton=True, eState=0):
        _popupNumber[0] += 1
        number = _popupNumber[0]
        _popups[number] = self
        vrnhost.popup_launch(number, self.header, [tuple(item) for item in self.items], bool(bCreateOkButton),
                             _int(eState, 0) == 0)
        return number


class PopupReturn(_ReportingNone):
    def __init__(self):
        self.button = -1
        self.chosen = {}
        self.checked = {}
        self.edits = {}
        self.spinners = {}

    def getButtonClicked(self):
        return self.button

    def getSelectedRadioButton(self, iGroup=0):
        return self.chosen.get((_C_RADIO, _int(iGroup, 0)), -1)

    def getSelectedPullDownValue(self, iGroup=0):
        return self.chosen.get((_C_PULLDOWN, _int(iGroup, 0)), -1)

    def getSelectedListBoxValue(self, iGroup=0):
        return self.chosen.get((_C_LISTBOX, _int(iGroup, 0)), -1)

    def getCheckboxBitfield(self, iGroup=0):
        return self.checked.get(_int(iGroup, 0), 0)

    def getEditBoxString(self, iGroup=0):
        return self.edits.get(_int(iGroup, 0), '')

    def getSpinnerWidgetValue(self, iGroup=0):
        return self.spinners.get(_int(iGroup, 0), 0)

    def _chosenOf(self, control):
        return sum(1 for key in self.chosen if key[0] == control)

    def getRadioButtonSize(self):
        return self._chosenOf(_C_RADIO)

    def getPulldownSize(self):
        return self._chosenOf(_C_PULLDOWN)

    def getListBoxSize(self):
        return self._chosenOf(_C_LISTBOX)

    def getCheckboxSize(self):
        return len(self.checked)

    def getEditboxSize(self):
        return len(self.edits)

    def getSpinnerWidsize(self):
        return len(self.spinners)


def _spinValue(text, default):
    try:
        return int(text.strip())
    except (AttributeError, ValueError):
        return default


def _entries(values, size, what):
    # The host's answer lists, entry by entry: an entry of the wrong shape is named once and skipped.
    for entry in values:
        try:
            entry = tuple(entry)
            if len(entry) == size:
                yield entry
                continue
        except TypeError:
            pass
        _warn('popup answer: a %s entry %r is no %d-tuple: skipped' % (what, type(entry).__name__, size))


def popupAnswered(number, button, chosen, checked, edits):
    popup = _popups.pop(number, None)
    if popup is None or (popup.handler is None and (popup.id == -1 or popup.context == -1)):
        return
    answer = PopupReturn()
    answer.button = _int(button)
    texts = {}
    for group, text in _entries(edits, 2, 'edit'):
        texts[_int(group, 0)] = _text(text)
    for index, (default, low, high) in popup.spinners.items():
        value = _spinValue(texts.get(_SPIN_GROUPS + index), default)
        answer.spinners[index] = min(max(value, min(low, high)), max(low, high))
    answer.edits = dict((group, text) for group, text in texts.items() if group < _SPIN_GROUPS)
    for control, group, id in _entries(chosen, 3, 'chosen'):
        answer.chosen[(_int(control, 0), _int(group, 0))] = _int(id)
    for group, bits in _entries(checked, 2, 'checked'):
        answer.checked[_int(group, 0)] = _int(bits, 0)
    if popup.handler is not None:
        popup.handler(answer)
        return
    events = __import__('GkEventInterface')
    events.applyEvent((popup.id, _gk.GyGame().getActivePlayer(), popup.userData, answer))


class GyPopupInfo(_ReportingNone):
    def __init__(self):
        self.type = 0
        self.data = [-1, -1, -1]
        self.flags = 0
        self.options = [False, False]
        self.text = ''
        self.onFocus = self.onClicked = self.module = ''
        self.buttons = []

    def isNone(self):
        return False

    def setButtonPopupType(self, eValue):
        self.type = _int(eValue, 0)

    def getButtonPopupType(self):
        types = getattr(_gk, 'ButtonPopupTypes', None)
        try:
            return types(self.type)
        except Exception:
            return self.type

    def setData1(self, iValue):
        self.data[0] = _int(iValue)

    def setData2(self, iValue):
        self.data[1] = _int(iValue)

    def setData3(self, iValue):
        self.data[2] = _int(iValue)

    def getData1(self):
        return self.data[0]

    def getData2(self):
        return self.data[1]

    def getData3(self):
        return self.data[2]

    def setFlags(self, iValue):
        self.flags = _int(iValue, 0)

    def getFlags(self):
        return self.flags

    def setOption1(self, bValue):
        self.options[0] = bool(bValue)

    def setOption2(self, bValue):
        self.options[1] = bool(bValue)

    def getOption1(self):
        return self.options[0]

    def getOption2(self):
        return self.options[1]

    def setText(self, szText):
        self.text = _text(szText)

    def getText(self):
        return self.text

    def setOnFocusPythonCallback(self, szName):
        self.onFocus = _str(szName)

    def getOnFocusPythonCallback(self):
        return self.onFocus

    def setOnClickedPythonCallback(self, szName):
        self.onClicked = _str(szName)

    def getOnClickedPythonCallback(self):
        return self.onClicked

    def setPythonModule(self, szName):
        self.module = _str(szName)

    def getPythonModule(self):
        return self.module

    def addPythonButton(self, szText, szArt=''):
        if len(self.buttons) >= _MAX_POPUP_ITEMS:
            _warn('popup info: more than %d buttons asked for: the rest left out' % _MAX_POPUP_ITEMS)
            return
        self.buttons.append((_text(szText), _str(szArt)))

    def getNumPythonButtons(self):
        return len(self.buttons)

    def getPythonButtonText(self, i):
        return self.buttons[int(i)][0]

    def getPythonButtonArt(self, i):
        return self.buttons[int(i)][1]

    def addPopup(self, iPlayer):
        vrnhost.popup_info_add(_int(iPlayer), self.type, self.data[0], self.data[1], self.data[2], self.flags,
                               self.options[0], self.options[1], self.text, self.onFocus, self.onClicked,
                               self.module, list(self.buttons))
