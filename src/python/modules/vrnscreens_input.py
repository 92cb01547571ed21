# What the host's input does to the screens' widgets: the wheel and scroll bars scroll, a drop-down opens
# and a choice is taken, a table's header sorts it and its rows are picked.
from vrnscreens_widgets import _changed, _screens, _set, _str
from vrnscreens_layout import _areas, _bars, _drop


def _widgetOf(fileId, name):
    screen = _screens.get(fileId)
    return screen.widgets.get(_str(name)) if screen is not None else None


def wheel(x, y, delta, shift=False):
    for x0, y0, x1, y1, fileId, name, step, down, across in reversed(_areas):
        if not (x0 <= x < x1 and y0 <= y < y1):
            continue
        by = -(int(delta) * 3 * step // 120)
        if fileId == -1:
            _drop[1] = max(0, _drop[1] + by)
            _changed()
            return True
        widget = _widgetOf(fileId, name)
        if widget is None:
            return True
        if across and (shift or not down):
            value = min(max(widget.hoffset + 2 * by, 0), max(0, widget.hextent - (x1 - x0)))
            _set(widget, 'hoffset', value)
        else:
            value = min(max(widget.offset + by, 0), max(0, widget.extent - (y1 - y0)))
            _set(widget, 'offset', value)
        return True
    return False


def scrollTo(fileId, name, part, x, y):
    rect = _bars.get((fileId, _str(name), part))
    widget = _widgetOf(fileId, name)
    if rect is None or widget is None:
        return
    x0, y0, x1, y1 = rect
    if part == -2:
        length = y1 - y0
        at = float(y - y0) / max(1, length)
        _set(widget, 'offset', int(min(max(at * widget.extent - length // 2, 0), max(0, widget.extent - length))))
    elif part == -3:
        length = x1 - x0
        at = float(x - x0) / max(1, length)
        _set(widget, 'hoffset', int(min(max(at * widget.hextent - length // 2, 0), max(0, widget.hextent - length))))


def openDropdown(fileId, name):
    key = (fileId, _str(name))
    _drop[0] = None if _drop[0] == key else key
    _drop[1] = 0
    _changed()


def closeDropdown():
    if _drop[0] is None:
        return False
    _drop[0] = None
    _changed()
    return True


def chooseOption(fileId, name, index):
    _drop[0] = None
    _changed()
    widget = _widgetOf(fileId, name)
    if widget is None or widget.items is None or not 0 <= index < len(widget.items):
        return False
    widget.selected = index
    return True


def sortBy(fileId, name, part):
    widget = _widgetOf(fileId, name)
    if widget is None or widget.sort is None or part > -100:
        return
    column = -100 - part
    descending = widget.sort[0] == column and not widget.sort[1]
    widget.sort = (column, descending)
    _changed()


def rowClicked(fileId, name, part, shift, ctrl):
    widget = _widgetOf(fileId, name)
    if widget is None:
        return None
    if widget.kind == 'table':
        row, column = part >> 8, part & 0xFF
        if ctrl:
            picked = widget.picked ^ {row}
        elif shift and widget.selected >= 0:
            low, high = min(row, widget.selected), max(row, widget.selected)
            picked = frozenset(range(low, high + 1))
        else:
            picked = frozenset((row,))
        if not shift:
            widget.selected = row
        _set(widget, 'picked', frozenset(picked))
        return (row, column)
    if widget.kind == 'listbox':
        _set(widget, 'selected', part)
        return (part, 0)
    return None
