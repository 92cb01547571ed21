# The options screen: the graphic options, the sound volumes and the clock, kept in the player's profile.
# It opens from the main menu and from the menu that Esc brings up during play.
import GkPythonExtensions as gk

NAME = 'OptionsScreen'
GRAPHICS = (('GRAPHICOPTION_HEALTH_BARS', 'Health bars over units'),
            ('GRAPHICOPTION_FROZEN_ANIMATIONS', 'Still units (no animations)'),
            ('GRAPHICOPTION_EFFECTS_DISABLED', 'No effects'),
            ('GRAPHICOPTION_FULLSCREEN', 'Full screen'))
VOLUMES = (('Master', 'All sound'), ('Music', 'Music'), ('SoundEffects', 'Effects'), ('Ambience', 'Surroundings'),
           ('Interface', 'Interface'))


# The tab control up, while the screen is shown.
_ctrl = [None]


def profile():
    return gk.GyUserProfile()


def show():
    gc = gk.GyGlobalContext()
    user = profile()
    ctrl = gk.GyGTabCtrl('Options', False, True)
    _ctrl[0] = ctrl
    ctrl.attachTabItem('OptionsGraphics', 'Graphics')
    ctrl.attachVBox('OptionsGraphics', 'OptionsGraphicsBox')
    for option, text in GRAPHICS:
        index = gc.getInfoTypeForString(option)
        if index >= 0:
            ctrl.attachCheckBox('OptionsGraphicsBox', option, text, NAME, 'graphicChanged', index,
                                bool(user.getGraphicOption(index)))
    ctrl.attachTabItem('OptionsAudio', 'Sound')
    ctrl.attachVBox('OptionsAudio', 'OptionsAudioBox')
    stops = user.getVolumeStops()
    for channel, text in VOLUMES:
        ctrl.attachLabel('OptionsAudioBox', 'Label' + channel, text)
        ctrl.attachHSlider('OptionsAudioBox', 'Volume' + channel, NAME, 'volumeChanged', channel, 0, stops,
                           getattr(user, 'get%sVolume' % channel)())
    ctrl.attachTabItem('OptionsClock', 'Clock')
    ctrl.attachVBox('OptionsClock', 'OptionsClockBox')
    ctrl.attachCheckBox('OptionsClockBox', 'ClockOn', 'Show the clock', NAME, 'clockChanged', 'on', user.isClockOn())
    ctrl.attachCheckBox('OptionsClockBox', 'Clock24', '24 hours', NAME, 'clockChanged', '24', user.is24Hours())
    for form in ('OptionsGraphics', 'OptionsAudio', 'OptionsClock'):
        ctrl.attachHSeparator(form, form + 'Rule')
        ctrl.attachButton(form, form + 'Done', 'Done', NAME, 'done', form)
    return ctrl


def graphicChanged(args):
    on, index = args
    profile().setGraphicOption(int(index), bool(on))


def volumeChanged(args):
    value, channel = args
    getattr(profile(), 'set%sVolume' % channel)(int(value))


def clockChanged(args):
    on, which = args
    if which == 'on':
        profile().setClockOn(bool(on))
    else:
        profile().set24Hours(bool(on))


def done(_form):
    # The profile keeps what the screen changed; the volumes reach the file only here.
    profile().writeToFile('')
    hide()


def hide():
    ctrl, _ctrl[0] = _ctrl[0], None
    if ctrl is not None:
        ctrl.destroy()
