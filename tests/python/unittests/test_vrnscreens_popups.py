"""Popups of vrnscreens over the fake host: what the scripts build is what the host is asked to show, and the
player's answer reaches the right handler."""
import contextlib
import enum
import io
import sys
import types
import unittest

from screens_host import load_screens, screens_extensions


def extensions():
    gk = screens_extensions()
    gk.ButtonPopupTypes = enum.IntEnum('ButtonPopupTypes', ['BUTTONPOPUP_TEXT', 'BUTTONPOPUP_PYTHON'], start=0)

    class Game(object):
        def getActivePlayer(self):
            return 0

    gk.GyGame = Game
    return gk


class PopupTest(unittest.TestCase):
    def setUp(self):
        self.m = load_screens(extensions=extensions())
        self.host = self.m.host
        self.events = []
        events = types.ModuleType('GkEventInterface')
        events.applyEvent = lambda args: self.events.append(args)
        self.saved = sys.modules.get('GkEventInterface')
        sys.modules['GkEventInterface'] = events

    def tearDown(self):
        if self.saved is None:
            sys.modules.pop('GkEventInterface', None)
        else:
            sys.modules['GkEventInterface'] = self.saved

    def launched(self):
        calls = self.host.called('popup_launch')
        self.assertTrue(calls)
        return calls[-1]

    def test_launch_hands_the_items_to_the_host_numbered_from_one(self):
        popup = self.m.GyPopup(3, 1)
        popup.setHeaderString('Header')
        popup.setBodyString('Body')
        popup.createRadioButtons(2, 5)
        popup.setRadioButtonText(1, 'second', 5)
        popup.createPythonCheckBoxes(2, 6)
        popup.setPythonCheckBoxText(0, 'box', 'box help', 6)
        popup.setCheckBoxState(1, True, 6)
        popup.createEditBox('typed', 1, 2, 7)
        popup.addSeparator()
        popup.addPythonButton('f', 'Go', 'go help', 'Art/Go.DDS')
        popup.addPythonButton('f', 'Stay', '', 'Art/Stay.tga')
        popup.addPythonDDS('Art/Picture.dds', 'picture help')
        self.assertEqual(popup.launch(False, 1), 1)
        number, header, items, ok, front = self.launched()
        self.assertEqual((number, header, ok, front), (1, 'Header', False, False))
        self.assertEqual(items, [
            (0, 'Body', '', '', -1, 0, False, 0),
            (2, '', '', '', 0, 5, True, 0),
            (2, 'second', '', '', 1, 5, False, 0),
            (3, 'box', 'box help', '', 0, 6, False, 0),
            (3, '', '', '', 1, 6, True, 0),
            (6, 'typed', '', '', -1, 7, False, 0),
            (4, '', '', '', -1, 0, False, 0),
            (1, 'Go', 'go help', 'Art/Go.DDS', 0, 0, False, 0),
            (1, 'Stay', '', '', 1, 0, False, 0),
            (5, '', 'picture help', 'Art/Picture.dds', -1, 0, False, 0),
        ])
        self.assertEqual(self.m.GyPopup().launch(), 2)
        self.assertTrue(self.launched()[4])  # state 0: ahead of the waiting popups

    def test_a_popup_without_an_event_context_only_tells(self):
        for popup in (self.m.GyPopup(), self.m.GyPopup(4), self.m.GyPopup(-1, 2)):
            number = popup.launch()
            self.m.popupAnswered(number, 0, [], [], [])
        self.assertEqual(self.events, [])
        self.m.popupAnswered(99, 0, [], [], [])  # never launched
        self.assertEqual(self.events, [])

    def test_the_event_script_gets_the_answer_once(self):
        popup = self.m.GyPopup(4, 2)
        popup.setUserData(('mine', 1))
        popup.createEditBox('x', 3)
        popup.createPythonEditBox('y', 'help', 4)
        number = popup.launch()
        self.m.popupAnswered(number, 1, [(0, 2, 5), (1, 0, 9)], [(6, 0b101)], [(3, 'three'), (4, 'four')])
        self.m.popupAnswered(number, 1, [], [], [])
        self.assertEqual(len(self.events), 1)
        popupId, player, userData, answer = self.events[0]
        self.assertEqual((popupId, player, userData), (4, 0, ('mine', 1)))
        self.assertEqual(answer.getButtonClicked(), 1)
        self.assertEqual((answer.getSelectedRadioButton(2), answer.getSelectedPullDownValue(),
                          answer.getSelectedListBoxValue(), answer.getSelectedRadioButton()), (5, 9, -1, -1))
        self.assertEqual((answer.getCheckboxBitfield(6), answer.getCheckboxBitfield(7)), (0b101, 0))
        self.assertEqual((answer.getEditBoxString(3), answer.getEditBoxString(4), answer.getEditBoxString(5)),
                         ('three', 'four', ''))
        self.assertEqual((answer.getRadioButtonSize(), answer.getPulldownSize(), answer.getListBoxSize(),
                          answer.getCheckboxSize(), answer.getEditboxSize(), answer.getSpinnerWidsize()),
                         (1, 1, 0, 1, 2, 0))

    def test_spinners_read_their_text_clamped_or_fall_back_to_the_default(self):
        for text, value in (('12', 10), ('abc', 5), ('-3', 2), (' 7 ', 7), (None, 5)):
            popup = self.m.GyPopup(1, 1)
            popup.createSpinBox(0, 'help', 5, 1, 10, 2)
            number = popup.launch()
            edits = [] if text is None else [(10000, text)]
            self.m.popupAnswered(number, -1, [], [], edits)
            answer = self.events[-1][3]
            self.assertEqual(answer.getSpinnerWidgetValue(0), value, text)
            self.assertEqual(answer.getEditboxSize(), 0)  # the spin box's text is no edit box's
        spinner = self.launched()[2][0]
        self.assertEqual(spinner, (6, '5', 'help', '', -1, 10000, False, 0))

    def test_pull_downs_and_list_boxes_choose_their_first_entry_until_told(self):
        popup = self.m.GyPopup(1, 1)
        popup.addPullDownString('a', 11)
        popup.addPullDownString('b', 12)
        popup.addListBoxString('c', 13)
        popup.addPullDownString('d', 14, 1)
        popup.setSelectedPulldownID(12)
        popup.launch()
        chosen = [(item[7], item[5], item[4]) for item in self.launched()[2] if item[6]]
        self.assertEqual(chosen, [(1, 0, 12), (2, 0, 13), (1, 1, 14)])

    def test_a_table_becomes_one_text_per_row(self):
        popup = self.m.GyPopup()
        popup.createTable(3, 2)
        popup.addTableCellText(0, 1, 'b')
        popup.addTableCellText(0, 0, 'a')
        popup.addTableCellText(2, 0, 'c')
        popup.completeTableAndAttach()
        popup.launch()
        self.assertEqual([item[1] for item in self.launched()[2]], ['a    b', 'c'])
        self.assertEqual(popup.tables, {})

    def test_a_popup_of_many_buttons_is_cut_and_named_once(self):
        popup = self.m.GyPopup()
        with contextlib.redirect_stderr(io.StringIO()):
            warnings, sys.__stderr__ = sys.__stderr__, io.StringIO()
            try:
                for index in range(self.m._MAX_POPUP_ITEMS + 500):
                    popup.addButton('b%d' % index)
                popup.launch()
            finally:
                warnings, sys.__stderr__ = sys.__stderr__, warnings
        self.assertEqual(len(self.launched()[2]), self.m._MAX_POPUP_ITEMS)
        # Named once; the 500 calls past the limit only add a count at each tenfold.
        self.assertEqual([line for line in warnings.getvalue().splitlines() if 'times now' not in line],
                         ['[vrncore] screens: popup "": more than %d items asked for: the rest left out'
                          % self.m._MAX_POPUP_ITEMS])
        self.assertEqual(warnings.getvalue().count('times now'), 2)

    def test_answer_entries_of_the_wrong_shape_are_skipped(self):
        popup = self.m.GyPopup(2, 2)
        number = popup.launch()
        self.m.popupAnswered(number, 0, [(0, 1), 5, (0, 1, 4)], [None, (2, 3)], [])
        answer = self.events[-1][3]
        self.assertEqual((answer.getSelectedRadioButton(1), answer.getCheckboxBitfield(2)), (4, 3))

    def test_unknown_methods_answer_none_and_are_reported_once(self):
        popup = self.m.GyPopup()
        self.assertIsNone(popup.setFlashing(1))
        popup.setFlashing(2)
        self.assertIsNone(self.m.PopupReturn().getSomething())
        self.assertEqual(self.host.reported, ['GyPopup.setFlashing', 'PopupReturn.getSomething'])

    def test_popup_info_goes_to_the_game_core_as_one_call(self):
        info = self.m.GyPopupInfo()
        info.setButtonPopupType(1)
        info.setData1(5)
        info.setData3(7)
        info.setOption2(True)
        info.setText('pick')
        info.setOnClickedPythonCallback('clicked')
        info.setPythonModule('Screens')
        info.addPythonButton('One', 'one.dds')
        info.addPythonButton('Two')
        self.assertEqual(info.getButtonPopupType(), self.m.extensions.ButtonPopupTypes.BUTTONPOPUP_PYTHON)
        self.assertEqual((info.getNumPythonButtons(), info.getPythonButtonText(1), info.getPythonButtonArt(0)),
                         (2, 'Two', 'one.dds'))
        info.addPopup(3)
        self.assertEqual(self.host.called('popup_info_add'), [
            (3, 1, 5, -1, 7, 0, False, True, 'pick', '', 'clicked', 'Screens', [('One', 'one.dds'), ('Two', '')])])
