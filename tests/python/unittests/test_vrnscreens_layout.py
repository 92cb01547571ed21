import contextlib
import io
import sys
import unittest

from screens_host import load_screens


def rect(item):
    return tuple(item[2:6])


class LayoutTest(unittest.TestCase):
    def setUp(self):
        self.m = load_screens()
        self.screen = self.m.GyGInterfaceScreen('Advisor', 5)
        self.screen.showScreen()

    def items(self, name=None, part=None):
        listed = self.m.display()
        return [item for item in listed
                if (name is None or item[0][1] == name) and (part is None or item[0][2] == part)]

    def one(self, name, part=-1):
        found = self.items(name, part)
        self.assertEqual(len(found), 1, (name, part, found))
        return found[0]


class PlacementTest(LayoutTest):
    def test_flows_at_places_and_justification(self):
        s = self.screen
        s.setDimensions(100, 50, 400, 300)
        s.addPanel('P', 'Title', '', True, False, 10, 20, 200, 150, 0)
        s.attachLabel('P', 'a', 'abc')                          # 21 wide, 18 high
        s.attachButtonQRX('P', 'b', 'Go')                       # 2 * 8 + 16 = 32 wide, 24 high
        s.attachPanel('P', 'row', '', '', False, False, 0)       # horizontal: its height follows its children
        s.attachImageButton('row', 'i1', 'x.dds', 2)            # 24
        s.attachImageButton('row', 'i2', 'x.dds', 3)            # 16
        s.setImageButtonAt('at', 'P', 'x.dds', 5, 6, 10, 10)
        s.setLabel('right', '', 'abcd', 2, 300, 10, 0)           # 28 wide
        s.setLabel('centre', '', 'abcd', 4, 300, 40, 0)
        s.setTextAt('heading', 'P', 'abcd', 4, 50, 0, 0)
        # The panel's corner: the screen's corner (100, 50) plus (10, 20); its flow starts 4 in, 18 lower for
        # the title, and every width-0 widget takes the rest of the inner width (200 - 8).
        self.assertEqual(rect(self.one('P')), (110, 70, 310, 220))
        self.assertEqual(rect(self.one('a')), (114, 92, 114 + 21, 110))
        self.assertEqual(rect(self.one('b')), (114, 112, 146, 136))
        self.assertEqual(rect(self.one('row')), (114, 138, 114 + 192, 138 + 8 + 24))
        self.assertEqual(rect(self.one('i1')), (118, 142, 142, 166))
        self.assertEqual(rect(self.one('i2')), (146, 142, 162, 158))
        self.assertEqual(rect(self.one('at')), (115, 76, 125, 86))
        self.assertEqual(rect(self.one('right')), (400 - 28 + 0, 60, 400, 78))
        self.assertEqual(rect(self.one('centre')), (400 - 14, 90, 400 + 14, 108))
        heading = self.one('heading')
        self.assertEqual((rect(heading)[:2], heading[12]), ((160, 70), 1))

    def test_screens_stay_on_the_window(self):
        self.m.setResolution(1024, 768)
        self.screen.setDimensions(0, -50, 1024, 768)
        self.screen.addPanel('P', '', '', True, False, 0, 0, 10, 10, 0)
        self.assertEqual(rect(self.one('P'))[:2], (0, 0))
        self.screen.setDimensions(900, 700, 200, 100)
        self.assertEqual(rect(self.one('P'))[:2], (824, 668))

    def test_hidden_widgets_hide_what_is_attached_to_them(self):
        self.screen.addPanel('P', '', '', True, False, 0, 0, 100, 100, 0)
        self.screen.attachLabel('P', 'a', 'x')
        self.screen.hide('P')
        self.assertEqual(self.items(), [])

    def test_flowed_multiline_is_as_high_as_its_text(self):
        self.screen.addPanel('P', '', '', True, False, 0, 0, 108, 300, 0)
        self.screen.attachMultilineText('P', 'm', 'x' * 30)       # 210 pixels at width 100: three lines
        self.screen.attachLabel('P', 'after', 'y')
        self.assertEqual(rect(self.one('m')), (4, 4, 104, 4 + 48))
        self.assertEqual(rect(self.one('after'))[1], 4 + 48 + 2)


class OrderTest(LayoutTest):
    def test_main_interface_first_then_screens_by_id_and_the_open_list_last(self):
        main = self.m.GyGInterfaceScreen('Main', 7)
        main.setMainInterface(True)
        main.addPanel('M', '', '', True, False, 0, 0, 10, 10, 0)
        three = self.m.GyGInterfaceScreen('Three', 3)
        three.showScreen()
        three.addDropDownBoxQRX('D', 0, 0, 100)
        three.addPullDownString('D', 'one', 1, 1, True)
        self.screen.addPanel('F', '', '', True, False, 0, 0, 10, 10, 0)
        self.assertEqual([item[0][:2] for item in self.m.display()], [(7, 'M'), (3, 'D'), (5, 'F')])
        self.m.openDropdown(3, 'D')
        self.assertEqual([item[0][:2] for item in self.m.display()][-2:], [(3, '__droplist'), (3, 'D')])

    def test_nearer_z_draws_later_and_scroll_bars_over_their_screen(self):
        self.screen.addPanel('near', '', '', True, False, 0, 0, 10, 10, 0)
        self.screen.moveItem('near', 0, 0, -0.1)
        self.screen.addListBoxQRX('L', '', 0, 0, 100, 40)
        for index in range(5):
            self.screen.appendListBoxString('L', 'row %d' % index)
        self.screen.addPanel('far', '', '', True, False, 0, 0, 10, 10, 0)
        listed = self.m.display()
        names = [(item[0][1], item[0][2]) for item in listed]
        self.assertEqual(names[-2:], [('near', -1), ('L', -2)])

    def test_no_screen_gives_an_empty_list(self):
        self.screen.hideScreen()
        self.assertEqual(self.m.display(), [])


class ScrollTest(LayoutTest):
    def list_box(self, rows=10):
        self.screen.addListBoxQRX('L', '', 10, 10, 100, 60)
        for index in range(rows):
            self.screen.appendListBoxString('L', 'row %d' % index)
        return self.screen._s.widgets['L']

    def test_list_boxes_scroll_with_the_wheel_and_their_bar(self):
        box = self.list_box()
        bar = self.one('L', -2)
        self.assertEqual(rect(bar), (94, 10, 110, 70))
        self.assertEqual(bar[23:], (0.0, 60 / 200))
        box.offset = 100
        self.m.display()
        self.assertTrue(self.m.wheel(20, 20, 120))
        self.assertEqual(box.offset, 40)
        box.offset = 0
        self.m.wheel(20, 20, -120)
        self.assertEqual(box.offset, 60)
        self.assertFalse(self.m.wheel(500, 500, -120))
        rows = [item[0][2] for item in self.items('L') if item[1] == 'cell']
        self.assertEqual(rows, [3, 4, 5])
        self.m.scrollTo(5, 'L', -2, 100, 70)
        self.assertEqual(box.offset, 140)

    def test_content_that_shrank_is_pulled_back_once(self):
        box = self.list_box()
        box.offset = 140
        self.screen.clearListBoxQRX('L')
        self.screen.appendListBoxString('L', 'only')
        self.m.display()
        before = self.m.version()
        self.m.display()
        self.assertEqual((box.offset, self.m.version()), (0, before))

    def test_scroll_panels_clip_move_and_measure_their_children(self):
        s = self.screen
        s.addScrollPanel('S', '', 0, 0, 100, 50, 0)
        for index in range(6):
            s.attachLabel('S', 'l%d' % index, 'line')
        s.setImageButtonAt('wide', 'S', 'x.dds', 150, 0, 40, 10)
        panel = s._s.widgets['S']
        self.m.display()
        self.assertEqual((panel.extent, panel.hextent), (4 + 6 * 20 + 4, 190 + 4))
        self.assertEqual(rect(self.one('S', -2)), (84, 0, 100, 50))
        self.assertEqual(rect(self.one('S', -3)), (0, 34, 84, 50))
        panel.offset, panel.hoffset = 20, 30
        label = self.one('l0')
        self.assertEqual((rect(label)[:2], label[6]), ((4 - 30, 4 - 20), (0, 0, 100, 50)))
        self.m.wheel(10, 10, -120, True)
        self.assertEqual(panel.hoffset, 194 - 100)

    def test_a_screen_that_takes_the_window_stands_in_for_the_main_interface_on_an_opaque_ground(self):
        self.m.setResolution(1024, 768)
        main = self.m.GyGInterfaceScreen('Main', 0)
        main.setMainInterface(True)
        main.showScreen()
        main.setLabel('TopText', '', 'turn', 1, 10, 10, 0)
        self.screen.setDimensions(0, 0, 1024, 768)
        self.screen.setLabel('Title', '', 'Advisor', 1, 10, 10, 0)
        listed = [(item[0][0], item[0][1], item[1]) for item in self.m.display()]
        backdrop = listed.index((5, '__backdrop', 'panel'))
        self.assertNotIn((0, 'TopText', 'label'), listed)
        self.assertLess(backdrop, listed.index((5, 'Title', 'label')))
        self.assertEqual(rect(self.m.display()[backdrop]), (0, 0, 1024, 768))
        # Its ground turned off, it keeps the map in view, still without the main interface.
        self.screen.showWindowBackground(False)
        listed = [(item[0][0], item[0][1], item[1]) for item in self.m.display()]
        self.assertNotIn((5, '__backdrop', 'panel'), listed)
        self.assertNotIn((0, 'TopText', 'label'), listed)
        # A smaller screen leaves what lies around it in view.
        self.screen.setDimensions(100, 100, 600, 400)
        listed = [(item[0][0], item[0][1], item[1]) for item in self.m.display()]
        self.assertNotIn((5, '__backdrop', 'panel'), listed)
        self.assertIn((0, 'TopText', 'label'), listed)

    def test_a_line_of_text_running_past_its_screen_is_cut_at_the_screen(self):
        s = self.screen
        s.setDimensions(100, 50, 400, 300)
        s.setLabel('long', '', 'x' * 10000, 1, 20, 10, 0)
        s.setLabel('short', '', 'xx', 1, 20, 40, 0)
        s.setLabel('left', '', 'x' * 10, 2, 30, 70, 0)      # right-aligned: starts before the screen
        self.assertEqual(self.one('long')[6], (100, 50, 500, 350))
        self.assertEqual(self.one('short')[6], None)
        self.assertEqual(self.one('left')[6], (100, 50, 500, 350))

    def test_a_scroll_panel_of_many_labels_hands_on_only_those_in_its_box(self):
        s = self.screen
        s.addScrollPanel('S', '', 0, 0, 300, 200, 0)
        for index in range(100000):
            s.attachLabel('S', 'l%d' % index, 'row %d' % index)
        panel = s._s.widgets['S']
        shown = [item[0][1] for item in self.items() if item[1] == 'label']
        # Rows of 18 + 2 from y 4: those starting above 200 are in the box, and all of them are measured.
        self.assertEqual(shown, ['l%d' % index for index in range(10)])
        self.assertEqual(panel.extent, 4 + 100000 * 20 + 4)
        panel.offset = 50000 * 20
        shown = [item[0][1] for item in self.items() if item[1] == 'label']
        self.assertEqual(shown, ['l%d' % index for index in range(49999, 50010)])

    def test_multi_lists_wrap_their_rows_and_scroll_by_a_row_a_notch(self):
        s = self.screen
        s.addMultiListControlQRX('M', '', 0, 0, 100, 64, 2, 32, 32)
        for index in range(4):
            s.appendMultiListButton('M', 'b.dds', 0, 15, index)
        s.appendMultiListButton('M', 'c.dds', 1, 15, 9)
        s.disableMultiListButton('M', 1, 0, 'off.dds')
        buttons = dict((item[0][2], item) for item in self.items('M') if item[1] == 'imagebutton')
        self.assertEqual(rect(buttons[3]), (0, 32, 32, 64))
        self.assertNotIn(1 << 16, buttons)
        self.m.wheel(5, 5, -120)
        buttons = dict((item[0][2], item) for item in self.items('M') if item[1] == 'imagebutton')
        # Three steps of a third of a button's height (floor) a notch.
        self.assertEqual(rect(buttons[1 << 16]), (0, 64 - 30, 32, 96 - 30))
        self.assertEqual((buttons[1 << 16][9], buttons[1 << 16][14]), ('off.dds', False))


class TableTest(LayoutTest):
    def table(self, sort=False, height=24 * 4):
        s = self.screen
        s.addTableControlQRX('T', 2, 10, 10, 200, height, True, True, 0, 0)
        s.setTableColumnHeader('T', 0, 'Name', 120)
        s.setTableColumnHeader('T', 1, 'Size', 80)
        s.setTableColumnRightJustify('T', 1)
        for row, (name, size) in enumerate((('b', '1,200'), ('a', '<color=1>5</color>'), ('c', 'abc'), ('d', None))):
            s.setTableText('T', 0, row, name)
            if size is not None:
                s.setTableText('T', 1, row, size)
        if sort:
            s.enableSort('T')
        return s._s.widgets['T']

    def column(self, column):
        return [item[8] for item in self.items('T') if item[1] == 'cell' and item[0][2] & 0xFF == column]

    def test_headers_cells_and_scrolling(self):
        table = self.table()
        headers = [item for item in self.items('T') if item[1] == 'header']
        # Four rows in three rows' room: the scroll bar takes the right edge and the right-aligned column
        # ends beside it, its header with it.
        self.assertEqual([(rect(h), h[12], h[0][2]) for h in headers],
                         [((10, 10, 130, 34), 1, -1), ((130, 10, 194, 34), 2, -1)])
        cell = self.one('T', (1 << 8) | 1)
        self.assertEqual((rect(cell), cell[6], cell[12]), ((130, 58, 194, 82), (10, 34, 210, 106), 2))
        self.assertEqual(rect(self.one('T', -2)), (194, 34, 210, 106))
        self.assertEqual(self.column(0), ['b', 'a', 'c'])
        self.assertEqual(table.extent, 96)
        self.assertEqual(self.one('T', -2)[23:], (0.0, 72 / 96))
        table.offset = 24
        self.assertEqual(self.column(0), ['a', 'c', 'd'])

    def test_a_table_without_a_scroll_bar_keeps_its_columns_whole(self):
        self.table(height=24 * 5)
        self.assertEqual(self.items('T', -2), [])
        self.assertEqual(rect(self.one('T', (1 << 8) | 1)), (130, 58, 210, 82))

    def test_sorting_puts_numbers_first_and_missing_cells_last(self):
        self.table(sort=True, height=0)
        headers = [item[0][2] for item in self.items('T') if item[1] == 'header']
        self.assertEqual(headers, [-100, -101])
        self.m.sortBy(5, 'T', -101)
        self.assertEqual(self.column(0), ['a', 'b', 'c', 'd'])
        self.m.sortBy(5, 'T', -101)
        self.assertEqual(self.column(0), ['d', 'c', 'b', 'a'])
        self.m.sortBy(5, 'T', -1)
        self.assertEqual(self.column(0), ['d', 'c', 'b', 'a'])

    def test_row_clicks_pick_ranges(self):
        table = self.table()
        self.assertEqual(self.m.rowClicked(5, 'T', (2 << 8) | 1, False, False), (2, 1))
        self.m.rowClicked(5, 'T', 5 << 8, True, False)
        self.assertEqual(table.picked, frozenset((2, 3, 4, 5)))
        self.m.rowClicked(5, 'T', 3 << 8, False, True)
        self.assertEqual((table.picked, table.selected), (frozenset((2, 4, 5)), 3))
        self.m.rowClicked(5, 'T', 0, True, False)
        self.assertEqual(table.picked, frozenset((0, 1, 2, 3)))
        self.assertIsNone(self.m.rowClicked(5, 'Missing', 0, False, False))

    def test_controls_in_cells_scroll_with_their_row(self):
        table = self.table()
        self.screen.setImageButton('B', 'b.dds', 0, 0, 20, 20)
        self.screen.attachControlToTableCell('B', 'T', 1, 1)
        self.assertEqual(rect(self.one('B')), (130, 58, 150, 78))
        table.offset = 24
        self.assertEqual(rect(self.one('B')), (130, 34, 150, 54))


class DropDownTest(LayoutTest):
    def drop(self, y, count):
        self.screen.addDropDownBoxQRX('D', 10, y, 100)
        for index in range(count):
            self.screen.addPullDownString('D', 'item %d' % index, 1, index, False)
        self.m.display()
        self.m.openDropdown(5, 'D')

    def options(self):
        return [item for item in self.m.display() if item[1] == 'option']

    def test_closed_pull_down_shows_its_choice(self):
        self.drop(100, 3)
        self.m.closeDropdown()
        item = self.one('D')
        self.assertEqual((item[1], item[8], rect(item)), ('dropdown', 'item 0', (10, 100, 110, 124)))
        self.assertFalse(self.m.closeDropdown())

    def test_near_the_bottom_it_opens_upward(self):
        self.drop(768 - 30 - 24, 5)
        panel = [item for item in self.m.display() if item[7] == '__droplist'][0]
        self.assertEqual(rect(panel), (10, 714 - 118, 110, 714))
        self.assertEqual(len(self.options()), 5)

    def test_a_long_list_at_the_top_scrolls(self):
        self.drop(0, 40)
        options = self.options()
        rows = (768 - 24 - 12) // 22
        self.assertEqual(len(options), rows)
        self.assertTrue(self.m.wheel(20, 100, -120))
        self.assertEqual(self.options()[0][0][2], 3)
        self.assertTrue(self.m.chooseOption(5, 'D', 7))
        self.assertEqual((self.screen.getSelectedPullDownID('D'), self.options()), (7, []))
        self.assertFalse(self.m.chooseOption(5, 'D', 70))


class ItemsTest(LayoutTest):
    def test_bars_lines_and_the_minimap(self):
        s = self.screen
        s.addStackedBarQRX('B', 0, 0, 100, 10, 2)
        s.setBarPercentage('B', 0, 0.25)
        s.setBarPercentage('B', 1, 0.5)
        bars = self.items('B')
        self.assertEqual([bar[23:] for bar in bars], [(0.0, 0.25, False), (0.25, 0.5, True)])
        self.assertEqual(bars[1][22], bars[0][22] + 0.001)
        s.addPanel('P', '', '', True, False, 10, 10, 50, 50, 0)
        s.addLineQRX('P', 'line', 1, 2, 3, 4, 0)
        line = self.one('line')
        self.assertEqual((rect(line), line[15], line[16]), ((11, 12, 13, 14), 4, (1.0, 0.0, 0.0, 1.0)))
        main = self.m.GyGInterfaceScreen('Main', 1)
        main.setMainInterface(True)
        main._s.minimap = (800, 600, 1000, 750)
        mini = self.one('__minimap')
        self.assertEqual((rect(mini), mini[7]), ((800, 600, 1000, 750), ''))

    def test_dump_writes_one_line_per_item(self):
        import tempfile
        self.screen.setLabel('L', '', 'caf\xe9 ' + 'x' * 80, 1, 5, 6, 0, 1, 15, 1, 2)
        with tempfile.TemporaryDirectory() as folder:
            path = folder + '/dump.txt'
            self.m.dump(path.encode())
            with open(path, 'rb') as written:
                text = written.read()
        expected = ('5\tL\tlabel\t(5,6)-(%d,24)\tstyle=\ttex=\ttext=' % (5 + 7 * 85)).encode()
        self.assertTrue(text.startswith(expected), text)
        self.assertTrue(text.endswith(b'xxx\twidget=15,1,2\n'))
        self.assertEqual(len(text.split(b'text=')[1].split(b'\t')[0]), 60)

    def test_before_display_errors_are_printed_and_the_rest_runs(self):
        ran = []

        def failing():
            raise ValueError('broken relayout')

        self.m.beforeDisplay[:] = [failing, lambda: ran.append(1)]
        saved = sys.stderr
        sys.stderr = io.StringIO()
        try:
            self.m.display()
            printed = sys.stderr.getvalue()
        finally:
            sys.stderr = saved
        self.assertEqual(ran, [1])
        self.assertIn('ValueError: broken relayout', printed)


class BoundsTest(LayoutTest):
    def test_huge_and_deep_layouts_stay_bounded(self):
        s = self.screen
        s.addPanel('p0', '', '', True, False, 0, 0, 100, 100, 0)
        for depth in range(1, 100):
            s.attachPanel('p%d' % (depth - 1), 'p%d' % depth, '', '', True, False, 0)
        saved = sys.__stderr__
        sys.__stderr__ = io.StringIO()
        try:
            listed = self.m.display()
            printed = sys.__stderr__.getvalue()
        finally:
            sys.__stderr__ = saved
        self.assertEqual(len(listed), self.m._MAX_DEPTH)
        self.assertEqual(printed.count('\n'), 1)

    def test_a_big_table_shows_only_the_rows_in_its_box(self):
        s = self.screen
        s.addTableControlQRX('T', 1, 0, 0, 100, 240, False, False, 0, 0)
        s.setTableColumnHeader('T', 0, '', 100)
        s.setTableNumRows('T', 50000)
        for row in range(0, 50000, 7):
            s.setTableText('T', 0, row, str(row))
        cells = [item for item in self.items('T') if item[1] == 'cell']
        self.assertLessEqual(len(cells), 11)


if __name__ == '__main__':
    unittest.main()
