# A screen's widgets of rows and choices as the scripts fill them: multi lists, tables (sorted, with rows
# picked), list boxes, drop-downs, edit boxes and sliders, and the cities a table's picked rows select.
# The _Lists part of GyGInterfaceScreen.
import vrnhost
import GkPythonExtensions as _gk
from vrnscreens_widgets import (_MAX_COLUMNS, _MAX_DEPTH, _MAX_ITEMS, _MAX_LISTS, _MAX_ROWS, _changed, _count, _int,
                                _nothing, _set, _size, _str, _style, _text, _warn)
from vrnscreens_scenes import _read


# The cities a table's rows selected last.
_citySelection = [()]


def _rowCity(row, column):
    gc = _gk.GyGlobalContext()
    zoomCity = _read(lambda: int(_gk.WidgetTypes.WIDGET_ZOOM_CITY))
    for index in sorted(row):
        cell = row[index]
        if zoomCity is not None and cell[2] == zoomCity and cell[3] >= 0:
            city = _read(lambda: gc.getPlayer(cell[3]).getCity(cell[4]))
            if city is not None and not _read(city.isNone):
                return int(city.getOwner()), int(city.getID())
            break
    text = row.get(column, ('',))[0]

    def byName():
        player = gc.getPlayer(_gk.GyGame().getActivePlayer())
        city, it = player.firstCity(False)
        while city is not None and not city.isNone():
            name = _str(city.getName())
            if name and name in text:
                return int(city.getOwner()), int(city.getID())
            city, it = player.nextCity(it, False)
        return None
    return _read(byName)


class _Lists(object):
    """The screen methods for widgets holding rows and choices: multi lists, tables, list boxes,
    drop-downs, edit boxes and sliders, and the cities a table's picked rows select."""

    # Multi lists.

    def _multiList(self, mode, parent, name, helpText, x, y, w, h, numLists, defaultWidth, defaultHeight, eStyle):
        widget = self._picture('multilist', mode, parent, name, '', x, y, w, h, -1, -1, -1,
                               'addMultiListControlQRX')
        widget.help = _text(helpText)
        count = _count(max(1, int(numLists)), _MAX_LISTS, 'multi list "%s" lists' % widget.name)
        widget.lists = [[] for _ in range(count)]
        widget.defw = _size(defaultWidth, 'multi list "%s" button width' % widget.name)
        widget.defh = _size(defaultHeight, 'multi list "%s" button height' % widget.name)
        widget.pstyle = _style('TableStyles', eStyle)

    def addMultiListControlQRX(self, name, helpText, iX, iY, iWidth, iHeight, numLists, defaultWidth,
                               defaultHeight, eStyle=0):
        self._multiList('abs', None, name, helpText, iX, iY, iWidth, iHeight, numLists, defaultWidth,
                        defaultHeight, eStyle)

    def addMultiListControlQRXAt(self, name, parent, iX, iY, iWidth, iHeight, numLists, defaultWidth,
                                 defaultHeight, eStyle=0):
        self._multiList('rel', parent, name, '', iX, iY, iWidth, iHeight, numLists, defaultWidth, defaultHeight,
                        eStyle)

    def attachMultiListControlQRX(self, parent, name, helpText, numLists, defaultWidth, defaultHeight, eStyle=0):
        self._multiList('flow', parent, name, helpText, 0, 0, 0, 0, numLists, defaultWidth, defaultHeight, eStyle)

    def appendMultiListButton(self, name, szTexture, listId, eWidgetType=-1, iData1=-1, iData2=-1,
                              bOption=False):
        widget = self._w(name)
        if widget is None or widget.lists is None:
            return
        index = int(listId)
        if index < 0:
            return
        if index >= _MAX_LISTS:
            _warn('multi list "%s": list %d asked for, at most %d kept' % (widget.name, index, _MAX_LISTS),
                  ('lists', widget.name))
            return
        if sum(len(buttons) for buttons in widget.lists) >= _MAX_ITEMS:
            _warn('multi list "%s": more than %d buttons' % (widget.name, _MAX_ITEMS))
            return
        while len(widget.lists) <= index:
            widget.lists.append([])
        widget.lists[index].append([_str(szTexture), _int(eWidgetType), _int(iData1), _int(iData2),
                                    bool(bOption), None])
        _changed()

    def clearMultiList(self, name):
        widget = self._w(name)
        if widget is None or widget.lists is None:
            return
        held = any(widget.lists)
        widget.lists = [[] for _ in widget.lists]
        if held:
            _changed()

    def disableMultiListButton(self, name, iListId, iIndexId, szTexture):
        widget = self._w(name)
        if widget is None or widget.lists is None:
            return
        listId, index = int(iListId), int(iIndexId)
        if not (0 <= listId < len(widget.lists) and 0 <= index < len(widget.lists[listId])):
            return
        widget.lists[listId][index][5] = _str(szTexture) or '-'
        _changed()

    selectMultiList = enableMultiListPulse = _nothing

    # Tables.

    def addTableControlQRX(self, name, numColumns, iX, iY, iWidth, iHeight, bIncludeHeaders, bDrawGrid, iconWidth,
                           iconHeight, style=0):
        widget = self._s.add(name, 'table')
        self._rect(widget, iX, iY, iWidth, iHeight, 'addTableControlQRX')
        self._table(widget, numColumns, bIncludeHeaders, iconWidth, iconHeight, style)
        return widget

    def addTableControlQRXWithHelp(self, name, numColumns, iX, iY, iWidth, iHeight, bIncludeHeaders, bDrawGrid,
                                   iconWidth, iconHeight, style, szHelpText):
        widget = self.addTableControlQRX(name, numColumns, iX, iY, iWidth, iHeight, bIncludeHeaders, bDrawGrid,
                                         iconWidth, iconHeight, style)
        widget.help = _text(szHelpText)

    def attachTableControlQRX(self, parent, name, numColumns, bIncludeHeaders, bDrawGrid, iconWidth, iconHeight,
                              style=0):
        widget = self._s.add(name, 'table', parent, 'flow')
        self._table(widget, numColumns, bIncludeHeaders, iconWidth, iconHeight, style)

    def _table(self, widget, numColumns, headers, iconWidth, iconHeight, style):
        count = _count(max(1, int(numColumns)), _MAX_COLUMNS, 'table "%s" columns' % widget.name)
        widget.columns = [['', 0, False] for _ in range(count)]
        widget.rows = []
        widget.cells = {}
        widget.headers = bool(headers)
        widget.iconw = _size(iconWidth, 'table "%s" icon width' % widget.name)
        widget.iconh = _size(iconHeight, 'table "%s" icon height' % widget.name)
        widget.pstyle = _style('TableStyles', style)

    def _tableOf(self, name):
        widget = self._w(name)
        return widget if widget is not None and widget.rows is not None else None

    def setTableColumnHeader(self, name, iColumn, header, iWidth):
        widget = self._tableOf(name)
        column = int(iColumn)
        if widget is None or column < 0:
            return
        if column >= _MAX_COLUMNS:
            _warn('table "%s": column %d asked for, at most %d kept' % (widget.name, column, _MAX_COLUMNS),
                  ('columns', widget.name))
            return
        while len(widget.columns) <= column:
            widget.columns.append(['', 0, False])
        widget.columns[column][0] = _text(header)
        widget.columns[column][1] = _size(iWidth, 'table "%s" column width' % widget.name)
        _changed()

    def setTableColumnRightJustify(self, name, iCol):
        widget = self._tableOf(name)
        column = int(iCol)
        if widget is not None and 0 <= column < len(widget.columns):
            widget.columns[column][2] = True

    def _rowsUpTo(self, widget, count):
        if count > _MAX_ROWS:
            _warn('table "%s": %d rows asked for, at most %d kept' % (widget.name, count, _MAX_ROWS),
                  ('rows', widget.name))
            count = _MAX_ROWS
        if count > len(widget.rows):
            widget.rows.extend({} for _ in range(count - len(widget.rows)))
        return count

    def appendTableRow(self, name):
        widget = self._tableOf(name)
        if widget is None:
            return 0
        row = len(widget.rows)
        if self._rowsUpTo(widget, row + 1) <= row:
            return row - 1
        _changed()
        return row

    def setTableNumRows(self, name, numRows):
        widget = self._tableOf(name)
        if widget is None:
            return
        count = self._rowsUpTo(widget, max(0, int(numRows)))
        del widget.rows[count:]
        _changed()

    def getTableNumRows(self, name):
        widget = self._tableOf(name)
        return len(widget.rows) if widget is not None else 0

    def getTableNumColumns(self, name):
        widget = self._tableOf(name)
        return len(widget.columns) if widget is not None else 0

    def setTableText(self, name, iColumn, iRow, text, szIcon='', eWidgetType=-1, iData1=-1, iData2=-1,
                     iJustify=1):
        widget = self._tableOf(name)
        row, column = int(iRow), int(iColumn)
        if widget is None or row < 0 or not 0 <= column < _MAX_COLUMNS:
            return
        if self._rowsUpTo(widget, row + 1) <= row:
            return
        widget.rows[row][column] = (_text(text), _str(szIcon), _int(eWidgetType), _int(iData1), _int(iData2),
                                    _int(iJustify, 1))
        _changed()

    setTableInt = setTableDate = setTableText

    def getTableText(self, name, iColumn, iRow):
        widget = self._tableOf(name)
        row = int(iRow)
        if widget is None or not 0 <= row < len(widget.rows):
            return ''
        cell = widget.rows[row].get(int(iColumn))
        return cell[0] if cell is not None else ''

    def attachControlToTableCell(self, szControl, szTable, iRow, iColumn):
        control, table = self._w(szControl), self._tableOf(szTable)
        if control is None or table is None:
            return
        if control is table or self._holds(control, table):
            _warn('screen %d: "%s" put into a cell of "%s", which it holds: left out' % (self._s.id, control.name,
                                                                                       table.name))
            return
        table.cells[(int(iRow), int(iColumn))] = control.name
        control.mode = 'cell'
        _changed()

    def _holds(self, outer, inner):
        # Whether inner is attached, at any depth, to outer.
        name, depth = inner.parent, 0
        while name is not None and depth <= _MAX_DEPTH:
            if name == outer.name:
                return True
            parent = self._s.widgets.get(name)
            name, depth = (parent.parent if parent is not None else None), depth + 1
        return False

    def enableSort(self, name):
        widget = self._tableOf(name)
        if widget is not None and widget.sort is None:
            widget.sort = (-1, False)
            _changed()

    def selectRow(self, name, iRow, bSelected):
        widget = self._w(name)
        if widget is None:
            return
        row = int(iRow)
        if widget.rows is not None:
            picked = widget.picked | {row} if bSelected else widget.picked - {row}
            _set(widget, 'picked', frozenset(picked))
        else:
            _set(widget, 'selected', row if bSelected else -1)

    def isRowSelected(self, name, iRow):
        widget = self._w(name)
        if widget is None:
            return False
        if widget.rows is not None:
            return int(iRow) in widget.picked
        return widget.selected == int(iRow)

    setTableRowHeight = enableSelect = enableGridlines = _nothing

    # List boxes, pull-downs, edit boxes and sliders.

    def addListBoxQRX(self, name, helpText, iX, iY, iWidth, iHeight, eStyle=0):
        widget = self._s.add(name, 'listbox')
        widget.help, widget.items = _text(helpText), []
        self._rect(widget, iX, iY, iWidth, iHeight, 'addListBoxQRX')

    def attachListBoxQRX(self, parent, name, helpText, eStyle=0):
        widget = self._s.add(name, 'listbox', parent, 'flow')
        widget.help, widget.items = _text(helpText), []

    def _itemsOf(self, name):
        widget = self._w(name)
        if widget is None or widget.items is None:
            return None
        if len(widget.items) >= _MAX_ITEMS:
            _warn('list "%s": more than %d items' % (widget.name, _MAX_ITEMS))
            return None
        return widget

    def appendListBoxString(self, name, item, eType=-1, iData1=-1, iData2=-1, iJustify=1):
        widget = self._itemsOf(name)
        if widget is not None:
            widget.items.append((_text(item), _int(eType), _int(iData1), _int(iData2), _int(iJustify, 1)))
            _changed()

    appendListBoxStringNoUpdate = appendListBoxString

    def prependListBoxString(self, name, item, eType=-1, iData1=-1, iData2=-1, iJustify=1):
        widget = self._itemsOf(name)
        if widget is not None:
            widget.items.insert(0, (_text(item), _int(eType), _int(iData1), _int(iData2), _int(iJustify, 1)))
            _changed()

    def setListBoxStringQRX(self, name, iIndex, item, eType=-1, iData1=-1, iData2=-1, iJustify=1):
        widget = self._w(name)
        index = int(iIndex)
        if widget is not None and widget.items is not None and 0 <= index < len(widget.items):
            widget.items[index] = (_text(item), _int(eType), _int(iData1), _int(iData2), _int(iJustify, 1))
            _changed()

    def setSelectedListBoxStringQRX(self, name, iIndex):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'selected', int(iIndex))

    def clearListBoxQRX(self, name):
        widget = self._w(name)
        if widget is not None and widget.items:
            widget.items = []
            _changed()

    updateListBox = _nothing

    def addDropDownBoxQRX(self, name, iX, iY, iWidth, eWidgetType=-1, iData1=-1, iData2=-1, eFontType=1):
        widget = self._picture('dropdown', 'abs', None, name, '', iX, iY, iWidth, 24, eWidgetType, iData1, iData2,
                               'addDropDownBoxQRX')
        widget.items, widget.font = [], _int(eFontType, 1)

    def attachDropDownBoxQRX(self, parent, name, bEnabled=True):
        widget = self._picture('dropdown', 'flow', parent, name, '', 0, 0, 150, 24, -1, -1, -1,
                               'attachDropDownBoxQRX')
        widget.items, widget.enabled = [], bool(bEnabled)

    def addPullDownString(self, name, szString, iType, iData, bSelected):
        widget = self._itemsOf(name)
        if widget is None:
            return
        widget.items.append((_text(szString), _int(iType), _int(iData), -1, 0))
        if bSelected or widget.selected < 0:
            widget.selected = len(widget.items) - 1
        _changed()

    def getSelectedPullDownID(self, name):
        widget = self._w(name)
        return widget.selected if widget is not None else -1

    def _pullDownItem(self, name, iIndex):
        widget = self._w(name)
        index = int(iIndex)
        if widget is None or widget.items is None or not 0 <= index < len(widget.items):
            return None
        return widget.items[index]

    def getPullDownData(self, name, iIndex):
        item = self._pullDownItem(name, iIndex)
        return item[2] if item is not None else -1

    def getPullDownType(self, name, iIndex):
        item = self._pullDownItem(name, iIndex)
        return item[1] if item is not None else -1

    def addEditBoxQRX(self, name, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1, eFont=1):
        widget = self._s.add(name, 'edit')
        self._rect(widget, iX, iY, iWidth, iHeight, 'addEditBoxQRX')

    def setEditBoxString(self, name, szString):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'text', _text(szString))

    def getEditBoxString(self, name):
        widget = self._w(name)
        return widget.text if widget is not None else ''

    setEditBoxMaxCharCount = setEditBoxTextColor = _nothing

    def addSlider(self, name, iX, iY, iWidth, iHeight, iDefault, iMin, iMax, eWidgetType=-1, iData1=-1, iData2=-1,
                  bIsVertical=False):
        widget = self._s.add(name, 'slider')
        self._rect(widget, iX, iY, iWidth, iHeight, 'addSlider')
        widget.size = int(iDefault)

    # The interface's selected cities from a table's picked rows.

    def updateAppropriateCitySelection(self, szName='', iNumRows=0, iColumn=1):
        widget = self._w(szName)
        if widget is None or not widget.rows or not widget.picked:
            return
        limit = min(len(widget.rows), int(iNumRows))
        found = []
        for row in sorted(widget.picked):
            if row >= limit:
                continue
            city = _rowCity(widget.rows[row], int(iColumn))
            if city is not None:
                found.append(city)
        found = tuple(found)
        if not found:
            return
        if found == _citySelection[0] and all(vrnhost.ui_city_selected(owner, city) for owner, city in found):
            return
        _citySelection[0] = found
        vrnhost.ui_clear_cities()
        for owner, city in found:
            vrnhost.ui_add_city(owner, city, False)
