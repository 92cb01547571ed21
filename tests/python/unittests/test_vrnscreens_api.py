import contextlib
import io
import sys
import unittest

from screens_host import ButtonStyles, PanelStyles, TableStyles, load_screens


@contextlib.contextmanager
def captured_stderr():
    saved = sys.__stderr__
    sys.__stderr__ = io.StringIO()
    try:
        yield sys.__stderr__
    finally:
        sys.__stderr__ = saved


class ScreenTest(unittest.TestCase):
    def setUp(self):
        self.m = load_screens()
        self.screen = self.m.GyGInterfaceScreen('Main', 7)
        self.s = self.screen._s

    def w(self, name):
        return self.s.widgets[name]

    def fields(self, name, names):
        widget = self.w(name)
        return dict((field, getattr(widget, field)) for field in names)

    def bumps(self, call):
        before = self.m.version()
        call()
        return self.m.version() - before


class MakersTest(ScreenTest):
    # Each row: a call that makes widget "W" (under the panel "P" where it attaches) and the fields it sets.
    ROWS = [
        (lambda s: s.addPanel('W', 'Title', 'Help', False, True, 1, 2, 30, 40, PanelStyles.PANEL_STYLE_MAIN),
         dict(kind='panel', mode='abs', text='Title', help='Help', vertical=False, scroll=True, x=1, y=2, w=30,
              h=40, pstyle='PANEL_STYLE_MAIN')),
        (lambda s: s.addScrollPanel('W', 'T', 1, 2, 3, 4, 1),
         dict(kind='panel', vertical=True, scroll=True, pstyle='PANEL_STYLE_TOPBAR')),
        (lambda s: s.attachPanel('P', 'W', 'T', 'H', False, False, 'MY_STYLE'),
         dict(kind='panel', mode='flow', parent='P', pstyle='MY_STYLE', vertical=False)),
        (lambda s: s.attachPanelAt('P', 'W', 'T', 'H', True, False, 3, 5, 6, 7, 8, 15, 1, 2),
         dict(kind='panel', mode='rel', parent='P', x=5, y=6, w=7, h=8, wt=15, d1=1, d2=2,
              pstyle='PANEL_STYLE_STANDARD')),
        (lambda s: s.attachSeparator('P', 'W', True, 12.7),
         dict(kind='separator', mode='flow', vertical=True, size=12)),
        (lambda s: s.addDDSQRX('W', b'Art/a.dds', 1, 2, 3, 4, 5, 6, 7),
         dict(kind='image', mode='abs', tex='Art/a.dds', wt=5, d1=6, d2=7)),
        (lambda s: s.addDDSQRXAt('W', 'P', 'a.dds', 1, 2, 3, 4, 5, 6, 7, True),
         dict(kind='image', mode='rel', parent='P', opt=True)),
        (lambda s: s.addDrawControl('W', 'a.dds', 1, 2, 3, 4), dict(kind='image', wt=-1)),
        (lambda s: s.addDrawControlAt('W', 'P', 'a.dds', 1, 2, 3, 4), dict(kind='image', mode='rel')),
        (lambda s: s.setImageButton('W', 'b.dds', 1, 2, 3, 4, 15, 1, 2), dict(kind='imagebutton', wt=15)),
        (lambda s: s.setImageButtonAt('W', 'P', 'b.dds', 1, 2, 3, 4), dict(kind='imagebutton', mode='rel')),
        (lambda s: s.attachImageButton('P', 'W', 'b.dds', 2, 15, 3, 4, True),
         dict(kind='imagebutton', mode='flow', w=24, h=24, opt=True, d1=3)),
        (lambda s: s.setButtonQRX('W', 'Go', 'c.dds', 1, 2, 3, 4, 15, 1, 2, ButtonStyles.BUTTON_STYLE_ETCHED),
         dict(kind='button', text='Go', tex='c.dds', pstyle='BUTTON_STYLE_ETCHED')),
        (lambda s: s.attachButtonQRX('P', 'W', 'Go', 15, 1, 2),
         dict(kind='button', mode='flow', w=0, h=24, tex='', pstyle='BUTTON_STYLE_STANDARD')),
        (lambda s: s.addCheckBoxQRX('W', 'a.dds', 'hi.dds', 1, 2, 3, 4),
         dict(kind='checkbox', tex2='hi.dds', state=False)),
        (lambda s: s.addCheckBoxQRXAt('P', 'W', 'a.dds', 'hi.dds', 1, 2, 3, 4, -1, -1, -1, 0, True),
         dict(kind='checkbox', mode='rel', opt=True)),
        (lambda s: s.attachCheckBoxQRX('P', 'W', 'a.dds', 'hi.dds', 20, 22),
         dict(kind='checkbox', mode='flow', w=20, h=22)),
        (lambda s: s.setLabel('W', 'P', b'caf\xc3\xa9', 4, 10, 11, -0.5, 2, 15, 1, 2),
         dict(kind='label', mode='abs', parent='P', text='caf\xe9', flags=4, x=10, y=11, z=-0.5, font=2, wt=15)),
        (lambda s: s.setLabelAt('W', 'P', b'\xe9t\xe9', 1, 1, 1, 0), dict(kind='label', mode='rel', text='\xe9t\xe9')),
        (lambda s: s.setText('W', 'Background', 'T', 1, 1, 1, 0), dict(kind='text', mode='abs', parent=None)),
        (lambda s: s.setTextAt('W', 'P', 'T', 'bad', 1, 1, 0, 'bad'), dict(kind='text', flags=1, font=1)),
        (lambda s: s.setHelpLabel('W', '', 'T', 1, 1, 1, 0, 3, 'Helpful'), dict(kind='label', help='Helpful', font=3)),
        (lambda s: s.attachLabel('P', 'W', 12), dict(kind='label', mode='flow', text='12')),
        (lambda s: s.attachTextQRX('P', 'W', 'T', 3, 15, 1, 2), dict(kind='text', font=3, wt=15)),
        (lambda s: s.addMultilineText('W', 'Long', 1, 2, 30, 40, -1, -1, -1, 4),
         dict(kind='multiline', flags=4, w=30, h=40)),
        (lambda s: s.attachMultilineText('P', 'W', 'Long'), dict(kind='multiline', mode='flow', flags=1)),
        (lambda s: s.addStackedBarQRX('W', 1, 2, 3, 4, 0), dict(kind='bar', bars=[[0.0, (0.5, 0.5, 0.5, 1.0)]])),
        (lambda s: s.addStackedBarQRXAt('W', 'P', 1, 2, 3, 4, 2), dict(kind='bar', mode='rel')),
        (lambda s: s.addMultiListControlQRX('W', 'H', 1, 2, 3, 4, 2, 30, 31, TableStyles.TABLE_STYLE_EMPTY),
         dict(kind='multilist', lists=[[], []], defw=30, defh=31, help='H', pstyle='TABLE_STYLE_EMPTY')),
        (lambda s: s.addMultiListControlQRXAt('W', 'P', 1, 2, 3, 4, 0, 5, 6), dict(mode='rel', lists=[[]])),
        (lambda s: s.attachMultiListControlQRX('P', 'W', 'H', 1, 8, 9), dict(mode='flow', defw=8)),
        (lambda s: s.addTableControlQRX('W', 2, 1, 2, 300, 200, True, True, 16, 20, 1),
         dict(kind='table', columns=[['', 0, False], ['', 0, False]], rows=[], headers=True, iconw=16, iconh=20,
              pstyle='TABLE_STYLE_EMPTY')),
        (lambda s: s.addTableControlQRXWithHelp('W', 0, 1, 2, 3, 4, False, True, 0, 0, 0, 'Help'),
         dict(columns=[['', 0, False]], headers=False, help='Help')),
        (lambda s: s.attachTableControlQRX('P', 'W', 3, True, False, 0, 0), dict(mode='flow', parent='P')),
        (lambda s: s.addListBoxQRX('W', 'H', 1, 2, 3, 4), dict(kind='listbox', items=[], help='H')),
        (lambda s: s.attachListBoxQRX('P', 'W', 'H'), dict(kind='listbox', mode='flow')),
        (lambda s: s.addDropDownBoxQRX('W', 1, 2, 100, 15, 1, 2, 3), dict(kind='dropdown', h=24, w=100, font=3)),
        (lambda s: s.attachDropDownBoxQRX('P', 'W', False), dict(kind='dropdown', w=150, h=24, enabled=False)),
        (lambda s: s.addEditBoxQRX('W', 1, 2, 3, 4, 15, 1, 2, 3), dict(kind='edit', w=3, wt=-1, font=1)),
        (lambda s: s.addSlider('W', 1, 2, 3, 4, 5, 0, 10), dict(kind='slider', size=5)),
        (lambda s: s.addLineQRX('P', 'W', 1, 2, 3, 4, 0),
         dict(kind='line', mode='rel', parent='P', points=(1, 2, 3, 4), color=(1.0, 0.0, 0.0, 1.0))),
        (lambda s: s.setEndTurnState('EndTurnButton', 'Red'), None),
    ]

    def test_each_maker_sets_its_fields(self):
        for index, (make, expected) in enumerate(self.ROWS):
            with self.subTest(row=index):
                self.setUp()
                self.screen.addPanel('P', '', '', True, False, 0, 0, 100, 100, 0)
                before = self.m.version()
                make(self.screen)
                self.assertGreater(self.m.version(), before)
                if expected is None:
                    continue
                expected = dict(expected)
                expected.setdefault('parent', 'P' if expected.get('mode') in ('rel', 'flow') else
                                    self.w('W').parent)
                self.assertEqual(self.fields('W', expected), expected)

    def test_attached_image_buttons_are_squares_by_size(self):
        self.screen.addPanel('P', '', '', True, False, 0, 0, 100, 100, 0)
        for size, square in ((0, 46), (1, 32), (2, 24), (3, 16), (7, 32)):
            self.screen.attachImageButton('P', 'B', 'b.dds', size)
            self.assertEqual((self.w('B').w, self.w('B').h), (square, square), size)

    def test_end_turn_widgets_switch_kind_by_name(self):
        self.screen.setEndTurnState('EndTurnButton', 'Red')
        self.screen.setEndTurnState('EndTurnText', 'Press')
        self.assertEqual((self.w('EndTurnButton').kind, self.w('EndTurnButton').text), ('endbutton', 'Red'))
        self.assertEqual(self.w('EndTurnText').kind, 'endturn')
        self.screen.hideEndTurn('EndTurnText')
        self.assertFalse(self.w('EndTurnText').shown)
        self.screen.showEndTurn('EndTurnText')
        self.assertTrue(self.w('EndTurnText').shown)
        self.screen.hideEndTurn('Missing')
        self.assertNotIn('Missing', self.s.widgets)
        self.screen.moveItem('EndTurnText', 5, 6, 0.5)
        self.assertEqual((self.w('EndTurnText').x, self.w('EndTurnText').z), (5, 0.5))


class StoreTest(ScreenTest):
    def test_instances_of_one_file_id_share_their_screen(self):
        self.assertIs(self.m.GyGInterfaceScreen('Other', 7)._s, self.s)
        self.assertIs(self.m.GyGInterfaceScreen('Zero', 'x')._s, self.m._screens[0])

    def test_a_widget_made_again_keeps_its_place_and_drawing_order(self):
        for name in ('A', 'B', 'C'):
            self.screen.addPanel(name, '', '', True, False, 0, 0, 1, 1, 0)
        seqB = self.w('B').seq
        self.screen.addPanel('B', 'again', '', True, False, 0, 0, 1, 1, 0)
        self.assertEqual(self.s.order, ['A', 'B', 'C'])
        self.assertEqual(self.w('B').seq, seqB)
        self.screen.addPanel('D', '', '', True, False, 0, 0, 1, 1, 0)
        self.assertEqual(self.s.order[-1], 'D')
        self.assertGreater(self.w('D').seq, self.w('C').seq)

    def test_children_made_again_keep_their_index_and_go_with_their_parent(self):
        self.screen.addPanel('P', '', '', True, False, 0, 0, 1, 1, 0)
        for name in ('a', 'b', 'c'):
            self.screen.attachLabel('P', name, name)
        self.screen.attachLabel('P', 'b', 'B')
        self.assertEqual(self.w('P').children, ['a', 'b', 'c'])
        self.screen.deleteWidget('P')
        self.assertEqual(self.s.widgets, {})

    def test_background_or_missing_parents_make_roots_and_flows_absolute(self):
        self.screen.attachLabel('Background', 'L', 'x')
        self.screen.attachPanel('Nowhere', 'Q', '', '', True, False, 0)
        self.assertEqual((self.w('L').parent, self.w('L').mode), (None, 'abs'))
        self.assertEqual((self.w('Q').parent, self.w('Q').mode), (None, 'abs'))
        self.assertEqual(self.s.order, ['L', 'Q'])

    def test_nameless_widgets_are_each_a_new_one(self):
        self.screen.setLabel('', '', 'one', 1, 0, 0, 0)
        self.screen.setLabel('', '', 'two', 1, 0, 0, 0)
        self.assertEqual(sorted(w.text for w in self.s.widgets.values()), ['one', 'two'])

    def test_move_to_back_draws_the_latest_lowest(self):
        for name in ('A', 'B'):
            self.screen.addPanel(name, '', '', True, False, 0, 0, 1, 1, 0)
        self.screen.moveToBack('A')
        self.screen.moveToBack('B')
        self.assertLess(self.w('B').seq, self.w('A').seq)
        self.screen.moveToFront('A')
        self.assertGreater(self.w('A').seq, 0)

    def test_hide_lists_hide_the_names_they_hold(self):
        for name in ('A', 'B', 'C'):
            self.screen.addPanel(name, '', '', True, False, 0, 0, 1, 1, 0)
        self.screen.registerHideList(['A', 'B', 'C'], 2, 5)
        self.screen.hideList(5)
        self.assertEqual([self.w(n).shown for n in 'ABC'], [False, False, True])


class VersionTest(ScreenTest):
    def test_setting_the_same_label_every_frame_leaves_the_version(self):
        self.screen.setLabel('L', '', 'Turn 5', 1, 10, 10, 0)
        self.assertEqual(self.bumps(lambda: self.screen.setLabel('L', '', 'Turn 5', 1, 10, 10, 0)), 0)
        self.assertEqual(self.bumps(lambda: self.screen.setLabel('L', '', 'Turn 6', 1, 10, 10, 0)), 1)
        self.screen.hide('L')
        self.assertEqual(self.bumps(lambda: self.screen.setLabel('L', '', 'Turn 6', 1, 10, 10, 0)), 1)
        self.assertTrue(self.w('L').shown)

    def test_setters_bump_only_on_a_change(self):
        self.screen.addPanel('P', '', '', True, False, 0, 0, 10, 10, 0)
        self.screen.addStackedBarQRX('B', 0, 0, 10, 10, 1)
        self.screen.setStackedBarColorsRGB('B', 0, 255, 0, 0)
        cases = [
            lambda: self.screen.setPanelSize('P', 0, 0, 10, 10),
            lambda: self.screen.show('P'),
            lambda: self.screen.enable('P', True),
            lambda: self.screen.setStyle('P', ''),
            lambda: self.screen.moveItem('P', 0, 0, 0),
            lambda: self.screen.setBarPercentage('B', 0, 0.0),
            lambda: self.screen.setStackedBarColorsRGB('B', 0, 255, 0, 0),
            lambda: self.screen.setCloseOnEscape(False),
            lambda: self.screen.setHelpTextArea(350, 2, 7, 500, 0, False, '', True, False, 1, 150),
            lambda: self.screen.setTableColumnRightJustify('P', 0),
            lambda: self.m.setMouse(3, 4),
        ]
        for index, case in enumerate(cases):
            self.assertEqual(self.bumps(case), 0, index)
        self.assertEqual(self.bumps(lambda: self.screen.setPanelSize('P', 0, 0, 11, 10)), 1)
        self.assertEqual(self.bumps(lambda: self.m.setResolution(1280, 1024)), 1)
        self.assertEqual(self.bumps(lambda: self.m.setResolution(1280, 1024)), 0)


class BarsListsTablesTest(ScreenTest):
    def test_stacked_bars_grow_up_to_the_index_asked_for(self):
        self.screen.addStackedBarQRX('B', 0, 0, 10, 10, 1)
        self.screen.setBarPercentage('B', 2, 0.25)
        self.screen.setStackedBarColorsAlpha('B', 0, 1, 0.5)
        self.screen.setStackedBarColors('B', 1, 99)
        self.assertEqual(self.w('B').bars, [[0.0, (0.0, 0.0, 1.0, 0.25)], [0.0, (0.5, 0.5, 0.5, 1.0)],
                                            [0.25, (0.5, 0.5, 0.5, 1.0)]])
        self.screen.addPanel('P', '', '', True, False, 0, 0, 1, 1, 0)
        self.screen.setBarPercentage('P', 0, 0.5)
        self.assertIsNone(self.w('P').bars)

    def test_multi_list_buttons(self):
        self.screen.addMultiListControlQRX('M', '', 0, 0, 100, 100, 1, 32, 32)
        self.screen.appendMultiListButton('M', 'a.dds', 2, 15, 1, 2, True)
        self.assertEqual(self.w('M').lists, [[], [], [['a.dds', 15, 1, 2, True, None]]])
        self.screen.disableMultiListButton('M', 2, 0, '')
        self.screen.disableMultiListButton('M', 2, 9, 'x.dds')
        self.assertEqual(self.w('M').lists[2][0][5], '-')
        self.assertEqual(self.bumps(lambda: self.screen.clearMultiList('M')), 1)
        self.assertEqual(self.bumps(lambda: self.screen.clearMultiList('M')), 0)

    def test_tables_keep_cells_rows_and_selection(self):
        self.screen.addTableControlQRX('T', 2, 0, 0, 200, 100, True, True, 0, 0)
        self.screen.setTableColumnHeader('T', 3, 'Fourth', 50)
        self.assertEqual(self.screen.getTableNumColumns('T'), 4)
        self.screen.setTableText('T', 1, 2, 'x', 'i.dds', 5, 0, 3, 2)
        self.assertEqual(self.screen.getTableNumRows('T'), 3)
        self.assertEqual(self.w('T').rows[2][1], ('x', 'i.dds', 5, 0, 3, 2))
        self.assertEqual(self.screen.getTableText('T', 1, 2), 'x')
        self.assertEqual(self.screen.getTableText('T', 0, 2), '')
        self.assertEqual(self.screen.appendTableRow('T'), 3)
        self.assertEqual(self.screen.appendTableRow('Missing'), 0)
        self.screen.setTableNumRows('T', 1)
        self.assertEqual(self.screen.getTableNumRows('T'), 1)
        self.screen.selectRow('T', 4, True)
        self.assertTrue(self.screen.isRowSelected('T', 4))
        self.screen.selectRow('T', 4, False)
        self.assertFalse(self.screen.isRowSelected('T', 4))
        self.screen.enableSort('T')
        self.assertEqual(self.w('T').sort, (-1, False))
        self.screen.addListBoxQRX('L', '', 0, 0, 10, 10)
        self.screen.selectRow('L', 3, True)
        self.assertTrue(self.screen.isRowSelected('L', 3))
        self.screen.selectRow('L', 3, False)
        self.assertEqual(self.w('L').selected, -1)

    def test_controls_in_table_cells(self):
        self.screen.addTableControlQRX('T', 2, 0, 0, 200, 100, True, True, 0, 0)
        self.screen.setImageButton('B', 'b.dds', 0, 0, 24, 24)
        self.screen.attachControlToTableCell('B', 'T', 1, 0)
        self.assertEqual((self.w('T').cells, self.w('B').mode), ({(1, 0): 'B'}, 'cell'))

    def test_list_boxes_and_pull_downs(self):
        self.screen.addListBoxQRX('L', '', 0, 0, 10, 10)
        self.screen.appendListBoxString('L', 'b', 1, 2, 3)
        self.screen.prependListBoxString('L', 'a')
        self.screen.setListBoxStringQRX('L', 1, 'B', 4)
        self.assertEqual(self.w('L').items, [('a', -1, -1, -1, 1), ('B', 4, -1, -1, 1)])
        self.assertEqual(self.bumps(lambda: self.screen.clearListBoxQRX('L')), 1)
        self.assertEqual(self.bumps(lambda: self.screen.clearListBoxQRX('L')), 0)
        self.screen.addDropDownBoxQRX('D', 0, 0, 100)
        self.screen.addPullDownString('D', 'one', 1, 10, False)
        self.screen.addPullDownString('D', 'two', 2, 20, False)
        self.assertEqual(self.screen.getSelectedPullDownID('D'), 0)
        self.screen.addPullDownString('D', 'three', 3, 30, True)
        self.assertEqual(self.screen.getSelectedPullDownID('D'), 2)
        self.assertEqual((self.screen.getPullDownData('D', 1), self.screen.getPullDownType('D', 1)), (20, 2))
        self.assertEqual(self.screen.getPullDownData('D', 9), -1)
        self.assertEqual(self.screen.getSelectedPullDownID('Missing'), -1)
        self.screen.addEditBoxQRX('E', 0, 0, 10, 10)
        self.screen.setEditBoxString('E', 'typed')
        self.assertEqual(self.screen.getEditBoxString('E'), 'typed')
        self.assertEqual(self.screen.getEditBoxString('Missing'), '')


class ScreenStateTest(ScreenTest):
    def test_screen_methods(self):
        self.m.setResolution(800, 600)
        self.assertEqual(self.screen.centerX(0), -112)
        self.m.setResolution(1280, 1024)
        self.assertEqual((self.screen.centerX(0), self.screen.centerY(0)), (128, 128))
        self.assertEqual((self.screen.getXResolution(), self.screen.getYResolution()), (1280, 1024))
        self.assertFalse(self.screen.isActive())
        self.screen.showScreen()
        self.assertTrue(self.screen.isActive())
        self.assertEqual(self.screen.getPythonFileID(), 7)
        self.assertEqual(self.screen.getScreenGroup(), 0)
        self.assertFalse(self.screen.isPersistent())
        self.assertIsNone(self.screen.setSound('x'))

    def test_hiding_forgets_widgets_of_screens_but_not_of_the_main_interface(self):
        main = self.m.GyGInterfaceScreen('Main', 1)
        main.setMainInterface(True)
        main.showScreen()
        main.addPanel('P', '', '', True, False, 0, 0, 1, 1, 0)
        self.screen.showScreen()
        self.screen.addPanel('P', '', '', True, False, 0, 0, 1, 1, 0)
        self.screen.hideScreen()
        self.assertEqual((self.s.shown, self.s.widgets), (False, {}))
        self.assertEqual(self.m.host.called('screen_closed'), [(7,)])
        self.m.hide(1)
        self.assertIn('P', main._s.widgets)
        self.screen.showScreen()
        self.screen.addPanel('P', '', '', True, False, 0, 0, 1, 1, 0)
        self.m.hide(7)
        self.assertEqual(self.s.widgets, {})
        self.assertEqual(len(self.m.host.called('screen_closed')), 1)

    def test_host_entry_points(self):
        main = self.m.GyGInterfaceScreen('Main', 1)
        main.setMainInterface(True)
        main.showScreen()
        main.setHelpTextArea(350, 2, 7, 500, 0, False, '', True, False, 1, 150)
        diplo = self.m.GyGInterfaceScreen('Diplomacy', 9000)
        diplo.showScreen()
        self.assertFalse(self.m.modalUp())
        self.assertEqual(self.m.helpArea(), (7, 500, 350, 150, True, False))
        self.screen.showScreen()
        self.assertTrue(self.m.modalUp())
        self.assertEqual(self.m.shownScreens(), [7, 9000])
        self.assertTrue(self.m.closeOnEscape(7))
        self.assertFalse(self.m.closeOnEscape(1))
        self.screen.addCheckBoxQRX('C', '', '', 0, 0, 1, 1)
        self.screen.setHelpLabel('L', '', 't', 1, 0, 0, 0, 1, 'the help')
        self.m.toggle(7, 'C')
        self.assertTrue(self.screen.getCheckBoxState('C'))
        self.m.toggle(7, 'L')
        self.assertEqual(self.m.widgetText(7, 'L'), 'the help')
        self.assertEqual(self.m.widgetText(8, 'L'), '')
        self.m.reset(7)
        self.assertEqual((self.s.widgets, self.s.shown), ({}, True))

    def test_missing_methods_answer_zero_and_are_reported_once(self):
        self.assertEqual(self.screen.someFutureMethod(1, 2), 0)
        self.assertEqual(self.screen.someFutureMethod(), 0)
        self.assertEqual(self.m.host.reported, ['GyGInterfaceScreen.someFutureMethod'])
        with self.assertRaises(AttributeError):
            getattr(self.screen, '__len__')

    def test_the_class_is_installed(self):
        self.assertIs(self.m.extensions.GyGInterfaceScreen, self.m.GyGInterfaceScreen)


class BadScriptsTest(ScreenTest):
    def test_self_attachment_is_a_root_with_one_line(self):
        with captured_stderr() as err:
            self.screen.addPanel('A', '', '', True, False, 0, 0, 1, 1, 0)
            self.screen.attachPanel('A', 'A', '', '', True, False, 0)
            self.screen.attachPanel('A', 'A', '', '', True, False, 0)
        self.assertEqual((self.w('A').parent, self.w('A').mode, self.s.order), (None, 'abs', ['A']))
        self.assertEqual(err.getvalue(), '[vrncore] screens: screen 7: widget "A" attached to itself: placed at '
                                         'the root\n')

    def test_attaching_to_a_descendant_makes_a_root(self):
        with captured_stderr() as err:
            self.screen.addPanel('A', '', '', True, False, 0, 0, 1, 1, 0)
            self.screen.attachPanel('A', 'B', '', '', True, False, 0)
            self.screen.attachPanel('B', 'A', '', '', True, False, 0)
        self.assertEqual((self.s.order, list(self.s.widgets)), (['A'], ['A']))
        self.assertIn('which was attached to it', err.getvalue())

    def test_a_table_in_its_own_cell_is_refused(self):
        self.screen.addPanel('P', '', '', True, False, 0, 0, 100, 100, 0)
        self.screen.attachTableControlQRX('P', 'T', 1, True, False, 0, 0)
        with captured_stderr() as err:
            self.screen.attachControlToTableCell('T', 'T', 0, 0)
            self.screen.attachControlToTableCell('P', 'T', 0, 0)
        self.assertEqual((self.w('T').cells, self.w('P').mode), ({}, 'abs'))
        self.assertEqual(err.getvalue().count('\n'), 2)

    def test_sizes_are_bounded(self):
        with captured_stderr() as err:
            self.screen.addPanel('P', '', '', True, False, 0, 0, -5, 10 ** 12, 0)
        self.assertEqual((self.w('P').w, self.w('P').h), (0, self.m._MAX_SIZE))
        self.assertEqual(err.getvalue().count('\n'), 2)

    def test_millions_of_rows_are_cut(self):
        self.screen.addTableControlQRX('T', 1, 0, 0, 100, 100, True, True, 0, 0)
        with captured_stderr() as err:
            self.screen.setTableNumRows('T', 10 ** 9)
            self.screen.setTableText('T', 0, 10 ** 8, 'far')
            self.screen.setTableColumnHeader('T', 10 ** 6, 'far', 10)
        self.assertEqual(self.screen.getTableNumRows('T'), self.m._MAX_ROWS)
        self.assertEqual(self.screen.getTableNumColumns('T'), 1)
        # The rows of one table are one problem, however many each call asks for.
        self.assertEqual(err.getvalue().count('\n'), 2)

    def test_a_limit_met_again_and_again_is_one_line_then_a_count_at_each_tenfold(self):
        self.screen.addTableControlQRX('T', 1, 0, 0, 100, 100, True, True, 0, 0)
        self.screen.addTableControlQRX('U', 1, 0, 0, 100, 100, True, True, 0, 0)
        self.screen.setTableNumRows('T', self.m._MAX_ROWS)
        with captured_stderr() as err:
            for row in range(self.m._MAX_ROWS, self.m._MAX_ROWS + 1000):
                self.screen.appendTableRow('T')
                self.screen.setTableText('T', 0, row, 'past')
            self.screen.setTableNumRows('U', 10 ** 9)
        self.assertEqual(err.getvalue().splitlines(), [
            '[vrncore] screens: table "T": 100001 rows asked for, at most 100000 kept',
            '[vrncore] screens: 10 times now: table "T": 100001 rows asked for, at most 100000 kept',
            '[vrncore] screens: 100 times now: table "T": 100001 rows asked for, at most 100000 kept',
            '[vrncore] screens: 1000 times now: table "T": 100001 rows asked for, at most 100000 kept',
            '[vrncore] screens: table "U": 1000000000 rows asked for, at most 100000 kept',
        ])

    def test_text_that_is_not_text(self):
        class NoText(object):
            def __str__(self):
                raise RuntimeError('no')

        class Huge(object):
            def __str__(self):
                return 'x' * (10 ** 6)

        with captured_stderr() as err:
            self.screen.setLabel('A', '', NoText(), 1, 0, 0, 0)
            self.screen.setLabel('B', '', Huge(), 1, 0, 0, 0)
            self.screen.setLabel('C', '', 12.5, 1, 0, 0, 0)
            self.screen.setLabel('D', '', bytearray(b'\xff'), 1, 0, 0, 0)
        self.assertEqual(self.w('A').text, '')
        self.assertEqual(len(self.w('B').text), self.m._MAX_TEXT)
        self.assertEqual((self.w('C').text, self.w('D').text), ('12.5', '\xff'))
        self.assertEqual(err.getvalue().count('\n'), 2)

    def test_long_strings_are_cut_too(self):
        with captured_stderr() as err:
            self.screen.setLabel('A', '', 'a' * 10 ** 6, 1, 0, 0, 0)
            self.screen.setText('B', '', 'b' * 10 ** 6, 1, 0, 0, 0, 0, 0)
        self.assertEqual((len(self.w('A').text), len(self.w('B').text)), (self.m._MAX_TEXT, self.m._MAX_TEXT))
        self.assertEqual(err.getvalue().count('\n'), 1)


if __name__ == '__main__':
    unittest.main()
