# The spaceship screen: the launch pad with the parts the team has built, and the launch.
import GkPythonExtensions as gk
import GkScreenEnums
from ScreenKit import CENTER, WIDGET_GENERAL, activePlayer, gc, screen, widgetName

NAME = 'SpaceshipScreen'


def _spaceshipProjects():
    return [project for project in range(gc.getNumProjectInfos()) if gc.getProjectInfo(project).isSpaceship()]


def launchState(team):
    """Whether the team's ship can leave now, and if not, why: a ship leaves once, with every part built."""
    if team.getSpaceshipArrival() >= 0:
        return False, 'The spaceship is on its way: it arrives in turn %d.' % team.getSpaceshipArrival()
    missing = [gc.getProjectInfo(project).getDescription() for project in _spaceshipProjects()
               if team.getProjectCount(project) < 1]
    if missing:
        return False, 'Still to build: %s.' % ', '.join(missing)
    return True, 'Every part is built: the spaceship can be launched.'


def show():
    s = screen(NAME, GkScreenEnums.SPACESHIP_SCREEN)
    w, h = s.getXResolution(), s.getYResolution()
    s.setDimensions(0, 0, w, h)
    s.showScreen(0, False)
    projects = _spaceshipProjects()
    s.setSpaceShip(projects[0] if projects else -1)
    team = gc.getTeam(activePlayer().getTeam())
    # The parts are listed in rows above the bar, each with its count, so that long names never run into
    # each other; the bar holds what the player can do.
    rows = max(1, len(projects))
    s.addPanel('SpaceshipParts', 'Parts', '', True, False, 10, h - 100 - rows * 24, 320, 36 + rows * 24,
               gk.PanelStyles.PANEL_STYLE_MAIN)
    for index, project in enumerate(projects):
        info = gc.getProjectInfo(project)
        s.setLabel('SpaceshipPartText%d' % index, 'SpaceshipParts',
                   '%s: %d' % (info.getDescription(), team.getProjectCount(project)), 1, 24,
                   h - 92 - rows * 24 + 28 + index * 24, -0.1, 2)
    s.addPanel('SpaceshipBar', '', '', False, False, 0, h - 60, w, 60, gk.PanelStyles.PANEL_STYLE_BOTTOMBAR)
    ready, why = launchState(team)
    s.setLabel('SpaceshipState', 'SpaceshipBar', why, 1, 20, h - 40, -0.1, 2)
    if ready:
        s.setButtonQRX('SpaceshipLaunch', 'Launch', '', w - 240, h - 48, 110, 36, WIDGET_GENERAL, 1, 0)
    else:
        s.deleteWidget('SpaceshipLaunch')
    s.setButtonQRX('SpaceshipExit', 'Close', '', w - 120, h - 48, 110, 36, WIDGET_GENERAL, -1, 0)
    s.setLabel('SpaceshipTitle', '', 'Spaceship', CENTER, w // 2, 10, -0.1, 0)


def handleInput(args):
    s = screen(NAME, GkScreenEnums.SPACESHIP_SCREEN)
    name = widgetName(args)
    if name == 'SpaceshipExit':
        s.hideScreen()
        return 1
    if name == 'SpaceshipLaunch':
        if launchState(gc.getTeam(activePlayer().getTeam()))[0]:
            s.spaceShipFinalize()
            s.spaceShipLaunch()
        show()
        return 1
    return 0

