# The spaceship screen: the launch pad with the parts the team has built, and the launch.
import GkPythonExtensions as gk
import GkScreenEnums
from ScreenKit import CENTER, WIDGET_GENERAL, activePlayer, gc, screen

NAME = 'SpaceshipScreen'


def _spaceshipProjects():
    return [project for project in range(gc.getNumProjectInfos()) if gc.getProjectInfo(project).isSpaceship()]


def show():
    s = screen(NAME, GkScreenEnums.SPACESHIP_SCREEN)
    w, h = s.getXResolution(), s.getYResolution()
    s.setDimensions(0, 0, w, h)
    s.showScreen(0, False)
    projects = _spaceshipProjects()
    s.setSpaceShip(projects[0] if projects else -1)
    team = gc.getTeam(activePlayer().getTeam())
    s.addPanel('SpaceshipBar', '', '', False, False, 0, h - 60, w, 60, gk.PanelStyles.PANEL_STYLE_BOTTOMBAR)
    for index, project in enumerate(projects):
        info = gc.getProjectInfo(project)
        s.addSpaceShipWidgetQRX('SpaceshipPart%d' % index, 20 + index * 140, h - 50, 130, 40, project, 0,
                                WIDGET_GENERAL, project, -1)
        s.setLabel('SpaceshipPartText%d' % index, 'SpaceshipBar',
                   '%s %d' % (info.getDescription(), team.getProjectCount(project)), 1, 20 + index * 140,
                   h - 80, -0.1, 2)
    s.setButtonQRX('SpaceshipLaunch', 'Launch', '', w - 240, h - 48, 110, 36, WIDGET_GENERAL, 1, 0)
    s.setButtonQRX('SpaceshipExit', 'Close', '', w - 120, h - 48, 110, 36, WIDGET_GENERAL, -1, 0)
    s.setLabel('SpaceshipTitle', '', 'Spaceship', CENTER, w // 2, 10, -0.1, 0)


def handleInput(args):
    s = screen(NAME, GkScreenEnums.SPACESHIP_SCREEN)
    if args[5] == 'SpaceshipExit':
        s.hideScreen()
        return 1
    if args[5] == 'SpaceshipLaunch':
        s.spaceShipFinalize()
        s.spaceShipLaunch()
        return 1
    return 0
