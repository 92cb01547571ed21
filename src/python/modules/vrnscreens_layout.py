# The layout: the shown screens turned into one flat display list for the host to draw (display()), with
# the scroll areas, scroll bars and the open drop-down list the host's input then acts on, and dump() of
# that list for a look at what a screen shows.
import re
import sys
import traceback

import vrnhost
from vrnscreens_widgets import _DIPLO, _MAX_DEPTH, _changed, _resolution, _screens, _text, _warn


# Callables run before each display list is made (the engine's other screens refresh there).
beforeDisplay = []

_FONT_LEFT, _FONT_RIGHT, _FONT_CENTER = 1, 2, 4
_TEXT_HEIGHT = {0: 22, 1: 18, 2: 16, 3: 18, 4: 18}
_LIST_ROW = 20
_DROP_ROW = 22
_BAR = 16

_areas = []
_bars = {}
_dropRects = {}
_drop = [None, 0]
_heights = {}
_widths = {}

_TAGS = re.compile(r'<[^>]*>')
_NUMBER = re.compile(r'\s*[-+]?\d[\d,]*(\.\d+)?')

_NO_WIDGET = (-1, -1, -1)


def _textWidth(text, font=-1):
    key = (text, font)
    width = _widths.get(key)
    if width is not None:
        return width
    width = vrnhost.ui_text_width(text, font)
    if vrnhost.ui_text_measured():
        if len(_widths) > 4000:
            _widths.clear()
        _widths[key] = width
    return width


def _textHeight(text, width, font=1):
    key = (text, width, font)
    height = _heights.get(key)
    if height is not None:
        return height
    try:
        height = vrnhost.ui_text_height(text, width, font)
    except Exception:
        height = (text.count('\n') + 1 + len(text) * 7 // max(1, width)) * 16
    if len(_heights) > 2000:
        _heights.clear()
    _heights[key] = height
    return height


def _clipped(rect, clip):
    if clip is None:
        return rect
    x0, y0 = max(rect[0], clip[0]), max(rect[1], clip[1])
    return (x0, y0, max(x0, min(rect[2], clip[2])), max(y0, min(rect[3], clip[3])))


def _overlaps(item, clip):
    x0, y0, x1, y1 = item[2], item[3], item[4], item[5]
    return (min(x0, x1) < clip[2] and max(x0, x1) > clip[0] and min(y0, y1) < clip[3] and
            max(y0, y1) > clip[1])


def _item(fileId, name, part, kind, rect, clip, style, text, tex, tex2, font, flags, state, enabled, hittest,
          color, data, option, z, order):
    return ((fileId, name, part), kind, rect[0], rect[1], rect[2], rect[3], clip, style, text, tex, tex2, font,
            flags, state, enabled, hittest, color, data[0], data[1], data[2], option, z, order)


def _origin(screen):
    if screen.dims is None:
        return 0, 0
    x, y, w, h = screen.dims
    return max(0, min(x, _resolution[0] - w)), max(0, min(y, _resolution[1] - h))


class _Layout(object):
    """One screen's layout into its items."""

    def __init__(self, screen, corner):
        self.s = screen
        self.corner = corner
        self.items = []
        self.depth = 0
        # What the screen covers: a line of text running past it is cut there, not drawn over the others.
        if screen.dims is None:
            self.box = (0, 0, _resolution[0], _resolution[1])
        else:
            self.box = (corner[0], corner[1], corner[0] + screen.dims[2], corner[1] + screen.dims[3])

    def widget(self, w, ox, oy, clip, cursor, cell=None):
        if not w.shown or (w.mode == 'cell') != (cell is not None):
            return
        if self.depth >= _MAX_DEPTH:
            _warn('screen %d: widgets nested deeper than %d under "%s": left out' % (self.s.id, _MAX_DEPTH, w.name))
            return
        self.depth += 1
        try:
            self._widget(w, ox, oy, clip, cursor, cell)
        finally:
            self.depth -= 1

    def _widget(self, w, ox, oy, clip, cursor, cell):
        if cell is not None:
            x, y = cell
        elif w.mode == 'abs':
            x, y = w.x + self.corner[0], w.y + self.corner[1]
        elif w.mode == 'rel':
            x, y = ox + w.x, oy + w.y
        elif w.mode == 'full':
            x, y = 0, 0
        else:
            x, y = cursor[0], cursor[1]
        width, height = self.size(w)
        if w.mode == 'flow':
            if width == 0:
                width = max(0, cursor[3] - (x - cursor[4]))
            if w.kind == 'multiline' and width > 0:
                height = max(height, _textHeight(w.text, width, w.font))
            if cursor[2]:
                cursor[1] += height + 2
            else:
                cursor[0] += width + 4
        flags = w.flags
        if w.kind in ('label', 'text', 'endturn'):
            if w.kind == 'text' and w.mode == 'rel':
                flags = (flags & ~(_FONT_RIGHT | _FONT_CENTER)) | _FONT_LEFT
            elif flags & _FONT_RIGHT:
                x -= width
            elif flags & _FONT_CENTER:
                x -= width // 2
            box = self.box
            if x < box[0] or x + width > box[2]:
                clip = _clipped(box, clip)
        emit = _EMITTERS.get(w.kind)
        if emit is not None and emit(self, w, x, y, width, height, ox, oy, clip):
            return
        self.items.append(self.single(w, (x, y, x + width, y + height), clip, flags))
        self.children(w, x, y, width, height, clip)

    def single(self, w, rect, clip, flags=None):
        return _item(self.s.id, w.name, -1, w.kind, rect, clip, w.style or w.pstyle, w.text, w.tex, w.tex2, w.font,
                     w.flags if flags is None else flags, w.state, w.enabled, w.hittest, w.color,
                     (w.wt, w.d1, w.d2), w.opt, w.z, w.seq)

    def children(self, w, x, y, width, height, clip):
        if not w.children:
            return
        scrolls = w.kind == 'panel' and w.scroll and width > 0 and height > 0
        if scrolls:
            box = (x, y, x + width, y + height)
            clip = _clipped(box, clip)
            x, y = x - w.hoffset, y - w.offset
            first = len(self.items)
        cursor = [x + 4, y + 4 + (18 if w.text else 0), w.vertical, max(0, width - 8), x + 4]
        widgets = self.s.widgets
        for name in list(w.children):
            child = widgets.get(name)
            if child is not None:
                self.widget(child, x, y, clip, cursor)
        if scrolls:
            emitted = [item for item in self.items[first:] if item[1] != 'scrollbar']
            w.extent = max([item[5] for item in emitted] + [cursor[1]]) + 4 - y
            w.hextent = max([item[4] for item in emitted] + [x]) + 4 - x
            # Measured whole, drawn in part: a panel of thousands of rows hands on only what its box shows.
            self.items[first:] = [item for item in self.items[first:]
                                  if item[1] == 'scrollbar' or _overlaps(item, clip)]
            self.scroll(w, box, 20, True)

    def size(self, w):
        kind = w.kind
        if w.mode == 'full':
            return _resolution[0], _resolution[1]
        if kind == 'label':
            return max(w.w, _textWidth(w.text, w.font)), _TEXT_HEIGHT.get(w.font, 18)
        if kind == 'text':
            return max(w.w, _textWidth(w.text, 3)), _TEXT_HEIGHT.get(w.font, 18)
        if kind == 'multiline':
            if w.mode != 'flow' and w.h > 0:
                return w.w, w.h
            lines = max(1, w.text.count('\n') + 1 + len(w.text) // 60)
            return w.w, max(w.h, lines * 16)
        if kind == 'separator':
            return (8, w.size or 8) if w.vertical else (w.size or 8, 8)
        if kind == 'panel' and w.mode == 'flow' and w.h == 0:
            return w.w, self.flowHeight(w)
        if kind == 'button' and w.w == 0:
            return len(w.text) * 8 + 16, w.h or 24
        return w.w, w.h

    def flowHeight(self, w):
        if self.depth >= _MAX_DEPTH:
            return 8
        self.depth += 1
        try:
            flowed, tallest = 0, 0
            height = 8
            for name in w.children:
                child = self.s.widgets.get(name)
                if child is None or not child.shown:
                    continue
                childHeight = self.size(child)[1]
                if child.mode == 'flow':
                    flowed += childHeight + 2
                    tallest = max(tallest, childHeight)
                elif child.mode == 'rel':
                    height = max(height, child.y + childHeight + 4)
            return max(height, 8 + (flowed if w.vertical else tallest))
        finally:
            self.depth -= 1

    def scroll(self, w, box, step, sideways):
        x0, y0, x1, y1 = box
        boxH, boxW = y1 - y0, x1 - x0
        offset = min(max(w.offset, 0), max(0, w.extent - boxH))
        hoffset = min(max(w.hoffset, 0), max(0, w.hextent - boxW)) if sideways else 0
        if (offset, hoffset) != (w.offset, w.hoffset):
            w.offset, w.hoffset = offset, hoffset
            _changed()
        down = w.extent > boxH > 0
        across = sideways and w.hextent > boxW > 0
        if not (down or across):
            return
        _areas.append((x0, y0, x1, y1, self.s.id, w.name, step, down, across))
        if down:
            rect = (x1 - _BAR, y0, x1, y1)
            self.scrollBar(w, -2, rect, float(w.offset) / w.extent, float(boxH) / w.extent)
        if across:
            rect = (x0, y1 - _BAR, x1 - _BAR if down else x1, y1)
            self.scrollBar(w, -3, rect, float(w.hoffset) / w.hextent, float(boxW) / w.hextent)

    def scrollBar(self, w, part, rect, start, fraction):
        _bars[(self.s.id, w.name, part)] = rect
        self.items.append(_item(self.s.id, w.name, part, 'scrollbar', rect, None, '', '', '', '', 0, 0, False, True,
                                0, None, _NO_WIDGET, False, -1000.0, w.seq) + (start, fraction))


def _emitMultiList(layout, w, x, y, width, height, ox, oy, clip):
    bw, bh = max(1, w.defw), max(1, w.defh)
    places = []
    column = row = 0
    for listIndex, buttons in enumerate(w.lists):
        for index, button in enumerate(buttons):
            if width > 0 and column > 0 and (column + 1) * bw > width:
                column, row = 0, row + 1
            places.append((listIndex, index, button, column, row))
            column += 1
        if column > 0:
            column, row = 0, row + 1
    box = clip
    top = y
    if height > 0:
        box = _clipped((x, y, x + width, y + height), clip)
        w.extent = row * bh
        layout.scroll(w, (x, y, x + width, y + height), max(1, bh // 3), False)
        top = y - w.offset
    for listIndex, index, button, column, row in places:
        bx, by = x + column * bw, top + row * bh
        if height > 0 and (by + bh <= box[1] or by >= box[3]):
            continue
        disabled = button[5]
        texture = disabled if disabled and disabled != '-' else button[0]
        layout.items.append(_item(layout.s.id, w.name, (listIndex << 16) | index, 'imagebutton',
                                  (bx, by, bx + bw, by + bh), box, w.style, '', texture, '', 1, 0, False,
                                  disabled is None and w.enabled, 0, None, button[1:4], button[4], w.z, w.seq))
    return True


def _sortKey(cell):
    if cell is None:
        return (2, 0, '')
    text = _TAGS.sub('', cell[0]).strip()
    number = _NUMBER.match(text)
    if number:
        try:
            return (0, float(number.group(0).replace(',', '').replace(' ', '')), text.lower())
        except ValueError:
            pass
    return (1, 0, text.lower())


def _rowOrder(w):
    order = list(range(len(w.rows)))
    if w.sort is not None and w.sort[0] >= 0:
        column = w.sort[0]
        rows = w.rows
        order.sort(key=lambda index: _sortKey(rows[index].get(column)))
        if w.sort[1]:
            order.reverse()
    return order


def _columnWidths(w, width, scrolls):
    # A scroll bar takes the table's right edge: the columns give it room from the right, so that a
    # right-aligned column (a score, a price) ends beside the bar instead of under it.
    widths = [columnWidth for _, columnWidth, _ in w.columns]
    if scrolls:
        excess = sum(widths) - max(0, width - _BAR)
        for column in range(len(widths) - 1, -1, -1):
            if excess <= 0:
                break
            taken = min(widths[column], excess)
            widths[column] -= taken
            excess -= taken
    return widths


def _emitTable(layout, w, x, y, width, height, ox, oy, clip):
    screenId = layout.s.id
    rowHeight = 24
    if any(cell[1] for row in w.rows for cell in row.values()):
        rowHeight = max(24, w.iconh)
    box = _clipped((x, y, x + width, y + height), clip) if height > 0 else clip
    rowsTop = y + (rowHeight if w.headers else 0)
    widths = _columnWidths(w, width, height > 0 and len(w.rows) * rowHeight > y + height - rowsTop > 0)
    rowsTop = y
    if w.headers:
        columnX = x
        for column, ((header, _, right), columnWidth) in enumerate(zip(w.columns, widths)):
            part = -100 - column if w.sort is not None else -1
            layout.items.append(_item(screenId, w.name, part, 'header',
                                      (columnX, y, columnX + columnWidth, y + rowHeight), box, w.style, header, '',
                                      '', 2, 2 if right else 1, False, True, 0, None, _NO_WIDGET, False, w.z, w.seq))
            columnX += columnWidth
        rowsTop = y + rowHeight
    if height > 0:
        rowsClip = (box[0], max(box[1], rowsTop), box[2], max(box[3], rowsTop))
    else:
        rowsClip = box
    w.extent = len(w.rows) * rowHeight
    bottom = y + height if height > 0 else rowsTop + w.extent
    layout.scroll(w, (x, rowsTop, x + width, bottom), rowHeight, False)
    order = _rowOrder(w)
    first, last = 0, len(order)
    if height > 0:
        first = max(0, w.offset // rowHeight)
        last = min(last, (w.offset + max(0, bottom - rowsTop)) // rowHeight + 1)
    columns = []
    columnX = x
    for (header, _, right), columnWidth in zip(w.columns, widths):
        columns.append((columnX, columnWidth, right))
        columnX += columnWidth
    cells = w.cells or {}
    widgets = layout.s.widgets
    for shown in range(first, last):
        rowY = rowsTop - w.offset + shown * rowHeight
        if height > 0 and (rowY + rowHeight <= rowsTop or rowY >= bottom):
            continue
        index = order[shown]
        row = w.rows[index]
        state = index in w.picked
        for column, (cellX, columnWidth, right) in enumerate(columns):
            cell = row.get(column)
            if cell is not None:
                layout.items.append(_item(screenId, w.name, (index << 8) | column, 'cell',
                                          (cellX, rowY, cellX + columnWidth, rowY + rowHeight), rowsClip, w.style,
                                          cell[0], cell[1], '', 2, 2 if right else cell[5], state, True, 0, None,
                                          cell[2:5], cell[6] if len(cell) > 6 else False, w.z, w.seq))
            control = cells.get((index, column))
            if control is not None and control in widgets:
                layout.widget(widgets[control], cellX, rowY, rowsClip, [cellX, rowY, True, columnWidth, cellX],
                              (cellX, rowY))
    return True


def _emitListBox(layout, w, x, y, width, height, ox, oy, clip):
    box = _clipped((x, y, x + width, y + height), clip) if height > 0 else clip
    w.extent = len(w.items) * _LIST_ROW
    bottom = y + height if height > 0 else y + w.extent
    layout.scroll(w, (x, y, x + width, bottom), _LIST_ROW, False)
    first, last = 0, len(w.items)
    if height > 0:
        first = max(0, w.offset // _LIST_ROW)
        last = min(last, (w.offset + height) // _LIST_ROW + 1)
    for index in range(first, last):
        text, wt, d1, d2, justify = w.items[index]
        rowY = y - w.offset + index * _LIST_ROW
        if height > 0 and (rowY + _LIST_ROW <= y or rowY >= bottom):
            continue
        layout.items.append(_item(layout.s.id, w.name, index, 'cell', (x, rowY, x + width, rowY + _LIST_ROW), box,
                                  w.style, text, '', '', 2, justify, index == w.selected, True, 0, None,
                                  (wt, d1, d2), False, w.z, w.seq))
    return True


def _emitMultiline(layout, w, x, y, width, height, ox, oy, clip):
    if w.mode == 'flow' or width <= 0 or height <= 0:
        return False
    w.extent = _textHeight(w.text, width, w.font)
    layout.scroll(w, (x, y, x + width, y + height), _LIST_ROW, False)
    top = y - w.offset
    layout.items.append(layout.single(w, (x, top, x + width, top + max(height, w.extent)),
                                      _clipped((x, y, x + width, y + height), clip)))
    return True


def _emitDropdown(layout, w, x, y, width, height, ox, oy, clip):
    rect = (x, y, x + width, y + height)
    _dropRects[(layout.s.id, w.name)] = rect
    text = w.items[w.selected][0] if w.items and 0 <= w.selected < len(w.items) else ''
    layout.items.append(_item(layout.s.id, w.name, -1, 'dropdown', rect, clip, w.style, text, '', '', w.font, 1,
                              False, w.enabled, w.hittest, None, (w.wt, w.d1, w.d2), w.opt, w.z, w.seq))
    return True


def _emitLine(layout, w, x, y, width, height, ox, oy, clip):
    x0, y0, x1, y1 = w.points or (0, 0, 0, 0)
    layout.items.append(_item(layout.s.id, w.name, -1, 'line', (ox + x0, oy + y0, ox + x1, oy + y1), clip, '', '',
                              '', '', 0, 0, False, True, 4, w.color, _NO_WIDGET, False, w.z, w.seq))
    return True


def _emitBar(layout, w, x, y, width, height, ox, oy, clip):
    start = 0.0
    last = len(w.bars) - 1
    for index, (fraction, colour) in enumerate(w.bars):
        layout.items.append(_item(layout.s.id, w.name, index, 'bar', (x, y, x + width, y + height), clip, w.style, '',
                                  '', '', 0, 0, False, True, w.hittest, colour, (w.wt, w.d1, w.d2), w.opt, w.z,
                                  w.seq + index * 0.001) + (start, fraction, index == last))
        start += fraction
    return True


_EMITTERS = {
    'multilist': _emitMultiList,
    'table': _emitTable,
    'listbox': _emitListBox,
    'multiline': _emitMultiline,
    'dropdown': _emitDropdown,
    'line': _emitLine,
    'bar': _emitBar,
}


def _runBeforeDisplay():
    for call in list(beforeDisplay):
        try:
            call()
        except Exception:
            traceback.print_exc(file=sys.stderr)


def _minimapItem(screen, ox, oy):
    if screen.minimap is None:
        return None
    left, top, right, bottom = screen.minimap
    if screen.main:
        style = ''
    elif screen.mm is not None:
        left, top, right, bottom, style = left + ox, top + oy, right + ox, bottom + oy, '__screenmap'
    else:
        return None
    return _item(screen.id, '__minimap', -1, 'minimap', (left, top, right, bottom), None, style, '', '', '', 0, 0,
                 False, True, 0, None, _NO_WIDGET, False, 0, 0)


def _coversTheWindow(screen):
    whole = (0, 0, _resolution[0], _resolution[1])
    return not screen.main and screen.shown and screen.dims is not None and tuple(screen.dims) == whole


def _backdrop(screen):
    # A screen that takes the whole window (the diplomacy screen, or one whose dimensions are the window's)
    # stands on an opaque ground: the live main interface and the map would otherwise read through its
    # panels and under its titles. A screen that turned its ground off keeps the map in view.
    if screen.main or not screen.shown:
        return None
    whole = (0, 0, _resolution[0], _resolution[1])
    if screen.id != _DIPLO and not (_coversTheWindow(screen) and screen.windowBackground):
        return None
    return _item(screen.id, '__backdrop', -1, 'panel', whole, None, '__backdrop', '', '', '', 0, 0, False, True, 0,
                 None, _NO_WIDGET, False, 0, 0)


def _itemOrder(item):
    return (-item[21], item[22])


def display():
    _runBeforeDisplay()
    del _areas[:]
    _dropRects.clear()
    _bars.clear()
    result = []
    screens = sorted((screen for screen in _screens.values() if screen.main or screen.shown),
                     key=lambda screen: (not screen.main, screen.id))
    # A screen over the whole window stands in for the main interface: whether it covers the map or keeps
    # it in view, the interface's bars and buttons must neither show through its panels nor take clicks.
    if any(_coversTheWindow(screen) for screen in screens):
        screens = [screen for screen in screens if not screen.main]
    for screen in screens:
        corner = _origin(screen)
        backdrop = _backdrop(screen)
        if backdrop is not None:
            result.append(backdrop)
        layout = _Layout(screen, corner)
        cursor = [corner[0], corner[1], True, 0, 0]
        for name in list(screen.order):
            widget = screen.widgets.get(name)
            if widget is not None:
                layout.widget(widget, corner[0], corner[1], None, cursor)
        layout.items.sort(key=_itemOrder)
        result.extend(layout.items)
        minimap = _minimapItem(screen, corner[0], corner[1])
        if minimap is not None:
            result.append(minimap)
    result.extend(_dropList())
    return result


def _openDrop():
    if _drop[0] is None:
        return None
    fileId, name = _drop[0]
    screen = _screens.get(fileId)
    widget = screen.widgets.get(name) if screen is not None else None
    rect = _dropRects.get(_drop[0])
    if widget is None or rect is None or not widget.items or not (screen.main or screen.shown):
        return None
    return screen, widget, rect


def _dropList():
    found = _openDrop()
    if found is None:
        _drop[0] = None
        return []
    screen, widget, (x0, y0, x1, y1) = found
    width = max([x1 - x0] + [_textWidth(item[0], -1) + 24 for item in widget.items])
    below = _resolution[1] - y1 - 12
    above = y0 - 12
    rows = min(len(widget.items), max(1, max(below, above) // _DROP_ROW))
    height = rows * _DROP_ROW + 8
    top = y1 if below >= height or below >= above else y0 - height
    left = max(0, min(x0, _resolution[0] - width))
    box = (left, top + 4, left + width, top + 4 + rows * _DROP_ROW)
    _drop[1] = min(max(_drop[1], 0), (len(widget.items) - rows) * _DROP_ROW)
    if len(widget.items) > rows:
        _areas.append(box + (-1, '', _DROP_ROW, True, False))
    items = [_item(screen.id, '__droplist', -1, 'panel', (left, top, left + width, top + height), None,
                   '__droplist', '', '', '', 0, 0, False, True, 0, None, _NO_WIDGET, False, 0, 0)]
    first = _drop[1] // _DROP_ROW
    for index in range(first, min(len(widget.items), first + rows + 1)):
        rowY = box[1] - _drop[1] + index * _DROP_ROW
        if rowY + _DROP_ROW <= box[1] or rowY >= box[3]:
            continue
        items.append(_item(screen.id, widget.name, index, 'option', (left, rowY, left + width, rowY + _DROP_ROW),
                           box, '__option', widget.items[index][0], '', '', 2, 1, index == widget.selected, True, 0,
                           None, _NO_WIDGET, False, 0, 0))
    return items


def _dumpText(value):
    return _text(value).encode('utf-8', 'replace')


def dump(path):
    items = display()
    lines = []
    for item in items:
        fileId, name, part = item[0]
        text = _dumpText(item[8])[:60]
        lines.append(b'%d\t%s\t%s\t(%d,%d)-(%d,%d)\tstyle=%s\ttex=%s\ttext=%s\twidget=%d,%d,%d\n' % (
            fileId, _dumpText(name), _dumpText(item[1]), int(item[2]), int(item[3]), int(item[4]), int(item[5]),
            _dumpText(item[7]), _dumpText(item[9]), text, item[17], item[18], item[19]))
    if isinstance(path, (bytes, bytearray)):
        path = bytes(path)
    with open(path, 'wb') as out:
        out.write(b''.join(lines))
