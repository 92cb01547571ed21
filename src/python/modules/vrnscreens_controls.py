# A screen's plain widgets as the scripts make and change them: panels, pictures, buttons, check boxes,
# labels and texts, the end-turn button, the help text area, stacked bars and lines. The _Controls part
# of GyGInterfaceScreen.
from vrnscreens_widgets import _MAX_BARS, _changed, _color, _count, _int, _set, _size, _str, _style, _text, _warn


# The square of an attached image button by its size.
_BUTTON_SQUARES = {0: 46, 1: 32, 2: 24, 3: 16}


class _Controls(object):
    """The screen methods that make and change its plain widgets: panels, pictures, buttons, check
    boxes, labels and texts, the end-turn button, the help text area, stacked bars and lines."""

    # Panels and separators.

    def addPanel(self, name, title, helpText, bVerticalLayout, bScrollable, iX, iY, iWidth, iHeight, eStyle):
        widget = self._s.add(name, 'panel')
        widget.text, widget.help = _text(title), _text(helpText)
        widget.vertical, widget.scroll = bool(bVerticalLayout), bool(bScrollable)
        self._rect(widget, iX, iY, iWidth, iHeight, 'addPanel')
        widget.pstyle = _style('PanelStyles', eStyle)

    def addScrollPanel(self, name, title, iX, iY, iWidth, iHeight, eStyle):
        self.addPanel(name, title, '', True, True, iX, iY, iWidth, iHeight, eStyle)

    def attachPanel(self, parent, name, title, helpText, bVerticalLayout, bScrollable, eStyle):
        widget = self._s.add(name, 'panel', parent, 'flow')
        widget.text, widget.help = _text(title), _text(helpText)
        widget.vertical, widget.scroll = bool(bVerticalLayout), bool(bScrollable)
        widget.pstyle = _style('PanelStyles', eStyle)

    def attachPanelAt(self, parent, name, title, helpText, bVerticalLayout, bScrollable, eStyle, iX, iY, iWidth,
                      iHeight, eWidgetType=-1, iData1=-1, iData2=-1):
        widget = self._s.add(name, 'panel', parent, 'rel')
        widget.text, widget.help = _text(title), _text(helpText)
        widget.vertical, widget.scroll = bool(bVerticalLayout), bool(bScrollable)
        widget.pstyle = _style('PanelStyles', eStyle)
        self._rect(widget, iX, iY, iWidth, iHeight, 'attachPanelAt')
        self._data(widget, eWidgetType, iData1, iData2)

    def setPanelSize(self, name, iX, iY, iWidth, iHeight):
        widget = self._w(name)
        if widget is None:
            return
        before = (widget.x, widget.y, widget.w, widget.h)
        self._rect(widget, iX, iY, iWidth, iHeight, 'setPanelSize')
        if (widget.x, widget.y, widget.w, widget.h) != before:
            _changed()

    def setPanelColor(self, name, iRed, iGreen, iBlue):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'color', (int(iRed) / 255.0, int(iGreen) / 255.0, int(iBlue) / 255.0, 1.0))

    def attachSeparator(self, parent, name, bVertical, fLength=0):
        widget = self._s.add(name, 'separator', parent, 'flow')
        widget.vertical = bool(bVertical)
        widget.size = _size(fLength, 'attachSeparator "%s" length' % widget.name)

    # Pictures, buttons and check boxes.

    def _picture(self, kind, mode, parent, name, texture, x, y, w, h, wt, d1, d2, what):
        widget = self._s.add(name, kind, parent, mode)
        widget.tex = _str(texture)
        self._rect(widget, x, y, w, h, what)
        self._data(widget, wt, d1, d2)
        return widget

    def addDDSQRX(self, name, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1):
        self._picture('image', 'abs', None, name, texture, iX, iY, iWidth, iHeight, eWidgetType, iData1, iData2,
                      'addDDSQRX')

    addDrawControl = addDDSQRX

    def addDDSQRXAt(self, name, parent, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1,
                    bOption=False):
        widget = self._picture('image', 'rel', parent, name, texture, iX, iY, iWidth, iHeight, eWidgetType,
                               iData1, iData2, 'addDDSQRXAt')
        widget.opt = bool(bOption)

    def addDrawControlAt(self, name, parent, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                         iData2=-1):
        self._picture('image', 'rel', parent, name, texture, iX, iY, iWidth, iHeight, eWidgetType, iData1, iData2,
                      'addDrawControlAt')

    def setImageButton(self, name, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1):
        self._picture('imagebutton', 'abs', None, name, texture, iX, iY, iWidth, iHeight, eWidgetType, iData1,
                      iData2, 'setImageButton')

    def setImageButtonAt(self, name, parent, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                         iData2=-1):
        self._picture('imagebutton', 'rel', parent, name, texture, iX, iY, iWidth, iHeight, eWidgetType, iData1,
                      iData2, 'setImageButtonAt')

    def attachImageButton(self, parent, name, texture, eSize, eWidgetType=-1, iData1=-1, iData2=-1,
                          bOption=False):
        square = _BUTTON_SQUARES.get(_int(eSize), 32)
        widget = self._picture('imagebutton', 'flow', parent, name, texture, 0, 0, square, square, eWidgetType,
                               iData1, iData2, 'attachImageButton')
        widget.opt = bool(bOption)

    def setButtonQRX(self, name, text, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1,
                     eStyle=0):
        widget = self._picture('button', 'abs', None, name, texture, iX, iY, iWidth, iHeight, eWidgetType, iData1,
                               iData2, 'setButtonQRX')
        widget.text = _text(text)
        widget.pstyle = _style('ButtonStyles', eStyle)

    def attachButtonQRX(self, parent, name, text, eWidgetType=-1, iData1=-1, iData2=-1, eStyle=0):
        widget = self._picture('button', 'flow', parent, name, '', 0, 0, 0, 24, eWidgetType, iData1, iData2,
                               'attachButtonQRX')
        widget.text = _text(text)
        widget.pstyle = _style('ButtonStyles', eStyle)

    def _checkBox(self, mode, parent, name, texture, hiliteTexture, x, y, w, h, wt, d1, d2, eStyle, what):
        widget = self._picture('checkbox', mode, parent, name, texture, x, y, w, h, wt, d1, d2, what)
        widget.tex2 = _str(hiliteTexture)
        widget.pstyle = _style('ButtonStyles', eStyle)
        return widget

    def addCheckBoxQRX(self, name, texture, hiliteTexture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                       iData2=-1, eStyle=0):
        self._checkBox('abs', None, name, texture, hiliteTexture, iX, iY, iWidth, iHeight, eWidgetType, iData1,
                       iData2, eStyle, 'addCheckBoxQRX')

    def addCheckBoxQRXAt(self, parent, name, texture, hiliteTexture, iX, iY, iWidth, iHeight, eWidgetType=-1,
                         iData1=-1, iData2=-1, eStyle=0, bOption=False):
        widget = self._checkBox('rel', parent, name, texture, hiliteTexture, iX, iY, iWidth, iHeight, eWidgetType,
                                iData1, iData2, eStyle, 'addCheckBoxQRXAt')
        widget.opt = bool(bOption)

    def attachCheckBoxQRX(self, parent, name, texture, hiliteTexture, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                          iData2=-1, eStyle=0):
        self._checkBox('flow', parent, name, texture, hiliteTexture, 0, 0, iWidth, iHeight, eWidgetType, iData1,
                       iData2, eStyle, 'attachCheckBoxQRX')

    def changeDDSQRX(self, name, texture):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'tex', _str(texture))

    changeDrawControl = changeImageButton = changeDDSQRX

    # Texts.

    def _label(self, kind, mode, name, parent, szText, uiFlags, fX, fY, fZ, eFont, eType, iData1, iData2):
        screen = self._s
        name = _str(name)
        parent = _str(parent)
        text, flags, font = _text(szText), _int(uiFlags, 1), _int(eFont, 1)
        values = (text, flags, int(fX), int(fY), float(fZ), font, _int(eType), _int(iData1), _int(iData2))
        widget = screen.widgets.get(name)
        owner = parent if parent in screen.widgets and parent != name else None
        if widget is not None and widget.kind == kind and widget.parent == owner:
            if (widget.text, widget.flags, widget.x, widget.y, widget.z, widget.font, widget.wt, widget.d1,
                    widget.d2) != values:
                (widget.text, widget.flags, widget.x, widget.y, widget.z, widget.font, widget.wt, widget.d1,
                 widget.d2) = values
                _changed()
            widget.mode = mode if owner is not None else 'abs'
            _set(widget, 'shown', True)
            return widget
        widget = screen.add(name, kind, parent, mode)
        (widget.text, widget.flags, widget.x, widget.y, widget.z, widget.font, widget.wt, widget.d1,
         widget.d2) = values
        return widget

    def setLabel(self, name, parent, szText, uiFlags, fX, fY, fZ, eFont=1, eType=-1, iData1=-1, iData2=-1):
        self._label('label', 'abs', name, parent, szText, uiFlags, fX, fY, fZ, eFont, eType, iData1, iData2)

    def setLabelAt(self, name, parent, szText, uiFlags, fX, fY, fZ, eFont=1, eType=-1, iData1=-1, iData2=-1):
        self._label('label', 'rel', name, parent, szText, uiFlags, fX, fY, fZ, eFont, eType, iData1, iData2)

    def setText(self, name, parent, szText, uiFlags, fX, fY, fZ, eFont=1, eType=-1, iData1=-1, iData2=-1):
        self._label('text', 'abs', name, parent, szText, uiFlags, fX, fY, fZ, eFont, eType, iData1, iData2)

    def setTextAt(self, name, parent, szText, uiFlags, fX, fY, fZ, eFont=1, eType=-1, iData1=-1, iData2=-1):
        self._label('text', 'rel', name, parent, szText, uiFlags, fX, fY, fZ, eFont, eType, iData1, iData2)

    def setHelpLabel(self, name, parent, szText, uiFlags, fX, fY, fZ, eFont, szHelpText):
        widget = self._label('label', 'abs', name, parent, szText, uiFlags, fX, fY, fZ, eFont, -1, -1, -1)
        _set(widget, 'help', _text(szHelpText))

    def modifyLabel(self, name, szText, uiFlags):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'text', _text(szText))
            _set(widget, 'flags', _int(uiFlags, widget.flags))

    modifyString = modifyLabel

    def attachLabel(self, parent, name, szText):
        widget = self._s.add(name, 'label', parent, 'flow')
        widget.text = _text(szText)

    def attachTextQRX(self, parent, name, text, eFont=1, eType=-1, iData1=-1, iData2=-1):
        widget = self._s.add(name, 'text', parent, 'flow')
        widget.text, widget.font = _text(text), _int(eFont, 1)
        self._data(widget, eType, iData1, iData2)

    def addMultilineText(self, name, szText, iX, iY, iWidth, iHeight, eType=-1, iData1=-1, iData2=-1, iJustify=1):
        widget = self._s.add(name, 'multiline')
        widget.text, widget.flags = _text(szText), _int(iJustify, 1)
        self._rect(widget, iX, iY, iWidth, iHeight, 'addMultilineText')
        self._data(widget, eType, iData1, iData2)

    def attachMultilineText(self, parent, name, szText, eType=-1, iData1=-1, iData2=-1, iJustify=1):
        widget = self._s.add(name, 'multiline', parent, 'flow')
        widget.text, widget.flags = _text(szText), _int(iJustify, 1)
        self._data(widget, eType, iData1, iData2)

    def _endTurnWidget(self, name):
        name = _str(name)
        kind = 'endbutton' if name == 'EndTurnButton' else 'endturn'
        widget = self._s.widgets.get(name)
        if widget is None:
            return self._s.add(name, kind)
        _set(widget, 'kind', kind)
        return widget

    def setEndTurnState(self, name, szText):
        _set(self._endTurnWidget(name), 'text', _text(szText))

    def showEndTurn(self, name):
        _set(self._endTurnWidget(name), 'shown', True)

    def hideEndTurn(self, name):
        self.hide(name)

    def setHelpTextArea(self, fWidth, eFont, fX, fY, fZ, bFloating, szArtFile, bExpandRight, bExpandDown, uiFlags,
                        iMinWidth):
        self._s.helpArea = (int(fX), int(fY), int(fWidth), int(iMinWidth), bool(bExpandRight), bool(bExpandDown))

    def setHelpTextString(self, szString):
        self._s.helpText = _text(szString)
        _changed()

    # Stacked bars.

    def addStackedBarQRX(self, name, iX, iY, iWidth, iHeight, iNumBars, eWidgetType=-1, iData1=-1, iData2=-1):
        self._bar('abs', None, name, iX, iY, iWidth, iHeight, iNumBars, eWidgetType, iData1, iData2)

    def addStackedBarQRXAt(self, name, parent, iX, iY, iWidth, iHeight, iNumBars, eWidgetType=-1, iData1=-1,
                           iData2=-1):
        self._bar('rel', parent, name, iX, iY, iWidth, iHeight, iNumBars, eWidgetType, iData1, iData2)

    def _bar(self, mode, parent, name, x, y, w, h, count, wt, d1, d2):
        widget = self._picture('bar', mode, parent, name, '', x, y, w, h, wt, d1, d2, 'addStackedBarQRX')
        count = _count(max(1, int(count)), _MAX_BARS, 'addStackedBarQRX "%s" bars' % widget.name)
        widget.bars = [[0.0, (0.5, 0.5, 0.5, 1.0)] for _ in range(count)]

    def _stackedBar(self, name, iBar):
        widget = self._w(name)
        index = int(iBar)
        if widget is None or widget.bars is None or index < 0:
            return None
        if index >= len(widget.bars):
            if index >= _MAX_BARS:
                _warn('stacked bar "%s": bar %d asked for, at most %d kept' % (widget.name, index, _MAX_BARS),
                      ('bars', widget.name))
                return None
            widget.bars.extend([0.0, (0.5, 0.5, 0.5, 1.0)] for _ in range(index + 1 - len(widget.bars)))
            _changed()
        return widget.bars[index]

    def setBarPercentage(self, name, iBar, fPercent):
        bar = self._stackedBar(name, iBar)
        if bar is not None and bar[0] != float(fPercent):
            bar[0] = float(fPercent)
            _changed()

    def _setBarColour(self, name, iBar, colour):
        bar = self._stackedBar(name, iBar)
        if bar is not None and bar[1] != colour:
            bar[1] = colour
            _changed()

    def setStackedBarColorsRGB(self, name, iBar, iRed, iGreen, iBlue, iAlpha=255):
        self._setBarColour(name, iBar, (int(iRed) / 255.0, int(iGreen) / 255.0, int(iBlue) / 255.0,
                                        int(iAlpha) / 255.0))

    def setStackedBarColorsAlpha(self, name, iBar, eColor, fAlpha):
        self._setBarColour(name, iBar, _color(eColor, fAlpha))

    def setStackedBarColors(self, name, iBar, eColor):
        self._setBarColour(name, iBar, _color(eColor, 1.0))

    # Lines.

    def addLineQRX(self, szDrawCtrlName, name, iStartX, iStartY, iEndX, iEndY, eColor):
        widget = self._s.add(name, 'line', szDrawCtrlName, 'rel')
        widget.points = (int(iStartX), int(iStartY), int(iEndX), int(iEndY))
        widget.color = _color(eColor, 1.0)

    def removeLineQRX(self, szDrawCtrlName, name):
        self._s.remove(_str(name))
