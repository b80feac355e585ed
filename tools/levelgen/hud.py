"""The heads-up display and panels of a driving level."""
from kit import *  # noqa: F401,F403

M = "/Level:CityManager"  # the level manager's operations


def axis_button(name, text, axis, value, r, colour, size=44, shape="rounded", radius=30):
    return obj(name, comps=[r, comp("OnScreenAxisButton", axis=axis, value=value, text=text,
                                    fontSize=size, colour=hexcol(colour, 0.78),
                                    textColour=hexcol("#ffffff"), shape=shape,
                                    cornerRadius=radius)])


def driving_controls(extra=()):
    """Pedals, steering (buttons or wheel, as chosen in the menu), handbrake and horn."""
    steer_buttons = obj("SteerButtons", comps=[stretch()], children=[
        axis_button("Left", "<", "Steering", -1, rect((0, 1), pos=(40, -40), size=(230, 230)),
                    "#27344d", size=90, shape="circle"),
        axis_button("Right", ">", "Steering", 1, rect((0, 1), pos=(300, -40), size=(230, 230),
                                                       pivot=(0, 1)),
                    "#27344d", size=90, shape="circle"),
    ])
    wheel = obj("SteerWheel", comps=[rect((0, 1), pos=(60, -40), size=(400, 400)),
                                     comp("OnScreenSteeringWheel")])
    return obj("Controls", comps=[stretch(), control_layout()], children=[
        steer_buttons, wheel,
        obj("SteeringSwitch", comps=[comp("SteeringControlSwitch",
                                          buttons="/Canvas/Controls/SteerButtons",
                                          wheel="/Canvas/Controls/SteerWheel")]),
        axis_button("Gas", "GAS", "Throttle", 1, rect((1, 1), pos=(-40, -40), size=(200, 300)),
                    "#1f9d4c"),
        axis_button("Brake", "BRAKE", "Brake", 1, rect((1, 1), pos=(-270, -40), size=(200, 220),
                                                       pivot=(1, 1)), "#c0392b", size=40),
        axis_button("Handbrake", "HAND\nBRAKE", "Handbrake", 1,
                    rect((1, 1), pos=(-270, -280), size=(200, 160), pivot=(1, 1)), "#8e44ad",
                    size=32),
        axis_button("Horn", "HORN", "CarHorn", 1, rect((1, 1), pos=(-40, -360), size=(200, 160),
                                                       pivot=(1, 1)), "#d68910", size=36),
    ] + list(extra))


# The player's arrangement of the driving controls (the menu's "Arrange controls"): stored by
# control name, one set with the steering buttons and one with the wheel.
DRIVE_CONTROLS = ["SteerButtons/Left", "SteerButtons/Right", "SteerWheel", "Gas", "Brake",
                  "Handbrake", "Horn"]


def control_layout(root="/Canvas/Controls", pause="/Canvas/PauseButton", holds_throttle=True):
    c = comp("ControlLayout", controlSet="DriveButtons", wheelControlSet="DriveWheel",
             controls=[root + "/" + c for c in DRIVE_CONTROLS] + [pause],
             swapOnMirror=["Left", "Right"], holdsThrottle=holds_throttle)
    if holds_throttle:
        c["throttleControl"] = root + "/Gas"
    return c


def top_bar(extra=()):
    return [
        panel("DistanceBox", colour="#0b1220", alpha=0.6, blocks=False,
              r=rect((0, 0), pos=(30, 30), size=(380, 150)), children=[
                  label("Caption", "DISTANCE", rect((0.5, 0.24), size=(360, 40)), size=28,
                        colour="#ffb21e"),
                  label("Distance", "0.0 M", rect((0.5, 0.64), size=(360, 80)), size=62),
              ]),
        panel("ClockBox", colour="#0b1220", alpha=0.6, blocks=False,
              r=rect((0.5, 0), pos=(0, 30), size=(260, 150)), children=[
                  label("Caption", "TIME", rect((0.5, 0.24), size=(240, 40)), size=28,
                        colour="#ffb21e"),
                  label("Clock", "0:00", rect((0.5, 0.64), size=(240, 80)), size=62),
              ]),
        button("PauseButton", "II", rect((1, 0), pos=(-30, 30), size=(160, 160)),
               on_click=[M + ".StopTime", "/Canvas/PausePanel:GameObject.SetActive(true)"],
               colour="#27344d", size=60, shape="circle", hotkey="Pause"),
        panel("AdBreak", colour="#e8492b", alpha=0.9, blocks=False, active=True,
              r=rect((1, 0), pos=(-210, 40), size=(320, 110)), children=[
                  label("Notice", "AD BREAK IN", rect((0.5, 0.3), size=(300, 40)), size=30),
                  label("Counter", "0", rect((0.5, 0.72), size=(300, 50)), size=44),
              ]),
        label("Speed", "0 KM/H", rect((0.5, 1), pos=(0, -40), size=(600, 120), pivot=(0.5, 1)),
              size=96),
        slow_motion_sign(),
    ] + list(extra)


def slow_motion_sign():
    """A small pill under the pause button while the game runs slowed down (the level manager
    shows it); the top centre is the levels' own (drift score, race goal)."""
    return panel("SlowMotion", active=False, colour="#2471a3", alpha=0.85, blocks=False, radius=24,
                 r=rect((1, 0), pos=(-30, 208), size=(300, 52)), border="#d6e4ff", children=[
                     label("Text", "SLOW MOTION  0.3x", rect((0.5, 0.5), size=(290, 44)), size=28),
                 ])


def pause_panel():
    return panel("PausePanel", active=False, colour="#050a14", alpha=0.7, radius=0, children=[
        panel("Box", colour="#142036", alpha=0.96, r=rect((0.5, 0.5), size=(760, 960)),
              border="#ffb21e", children=[
                  label("Title", "PAUSED", rect((0.5, 0.085), size=(700, 100)), size=80,
                        colour="#ffb21e"),
                  button("Resume", "RESUME", rect((0.5, 0.27), size=(560, 160)),
                         on_click=[M + ".ResumeTime", "/Canvas/PausePanel:GameObject.SetActive(false)"],
                         colour="#1f9d4c", size=50, hotkey="Pause"),
                  button("SlowMotion", "SLOW MOTION", rect((0.5, 0.455), size=(560, 160)),
                         on_click=[M + ".SlowDownTime",
                                   "/Canvas/PausePanel:GameObject.SetActive(false)"],
                         colour="#2471a3", size=50),
                  button("Restart", "RESTART", rect((0.5, 0.64), size=(560, 160)),
                         on_click=[M + ".RestartScene"], colour="#d68910", size=50),
                  button("Leave", "MAIN MENU", rect((0.5, 0.825), size=(560, 160)),
                         on_click=[M + ".Quit(1)"], colour="#c0392b", size=50),
              ]),
    ])


def crash_panel():
    return panel("CrashPanel", active=False, colour="#050a14", alpha=0.72, radius=0, children=[
        panel("Box", colour="#142036", alpha=0.97, r=rect((0.5, 0.5), size=(1240, 1000)),
              border="#e8492b", children=[
                  label("Title", "CRASHED!", rect((0.5, 0.08), size=(1100, 120)), size=100,
                        colour="#e8492b"),
                  label("TimeTaken", "Time Taken: 0 seconds", rect((0.5, 0.19), size=(1100, 60)),
                        size=44),
                  label("SpeedCaption", "TOP SPEED", rect((0.28, 0.28), size=(500, 50)), size=32,
                        colour="#ffb21e"),
                  label("TopSpeed", "0 KM/H", rect((0.28, 0.355), size=(500, 80)), size=60),
                  label("NewHighSpeed", "NEW TOP SPEED!", rect((0.28, 0.425), size=(500, 50)),
                        size=34, colour="#2ecc71", active=False),
                  label("DistanceCaption", "DISTANCE", rect((0.72, 0.28), size=(500, 50)), size=32,
                        colour="#ffb21e"),
                  label("Distance", "0 M", rect((0.72, 0.355), size=(500, 80)), size=60),
                  label("NewHigh", "NEW RECORD!", rect((0.72, 0.425), size=(500, 50)), size=34,
                        colour="#2ecc71", active=False),
                  label("HighestDistance", "Highest Distance: 0 M", rect((0.5, 0.5), size=(1100, 60)),
                        size=40, colour="#d6e4ff"),
                  button("Continue", "CONTINUE  (WATCH AD)", rect((0.5, 0.63), size=(760, 160)),
                         on_click=[M + ".ContinueLevel"], colour="#1f9d4c", size=46),
                  label("Usage", "ONLY 2 USAGE REMAINING", rect((0.5, 0.745), size=(900, 50)), size=30,
                        colour="#ffb21e"),
                  button("Restart", "RESTART", rect((0.3, 0.88), size=(460, 160)),
                         on_click=[M + ".RestartScene"], colour="#d68910", size=44),
                  button("Leave", "MAIN MENU", rect((0.7, 0.88), size=(460, 160)),
                         on_click=[M + ".Quit(1)"], colour="#c0392b", size=44),
              ]),
    ])


def resume_panel():
    return panel("ResumePanel", active=False, colour="#050a14", alpha=0.35, radius=0, blocks=False,
                 children=[
                     # Both above the car (the chase camera keeps it in the lower half at
                     # every screen shape), under the clock.
                     label("GetReady", "GET READY", rect((0.5, 0.215), size=(900, 80)), size=60,
                           colour="#ffb21e"),
                     label("Countdown", "3", rect((0.5, 0.335), size=(300, 150)), size=140),
                 ])


def loading_panel():
    return panel("LoadingPanel", active=False, colour="#050a14", alpha=1.0, radius=0, children=[
        label("Loading", "LOADING...", rect((0.5, 0.5), size=(900, 120)), size=80),
    ])


def fade_overlay():
    return obj("Fade", comps=[stretch(), comp("Image", colour=hexcol("#000000", 1.0), shape="rect")])


def manager_settings(car_paths):
    """The level manager's settings for the HUD above."""
    return dict(
        EnableAdBreaks=True, AdBreakText="/Canvas/AdBreak", counterText="/Canvas/AdBreak/Counter",
        AdTimer=120, RewardedAdButton="/Canvas/CrashPanel/Box/Continue",
        RewardedUsage="/Canvas/CrashPanel/Box/Usage",
        countdownText="/Canvas/ResumePanel/Countdown", ResumeText="/Canvas/ResumePanel",
        SlowMotionSign="/Canvas/SlowMotion",
        LoadingPanel="/Canvas/LoadingPanel", Cars=car_paths,
        distanceText="/Canvas/DistanceBox/Distance", speedText="/Canvas/Speed",
        LightNshadows="/Sun", CarHornSound="/Level/Horn",
        HaveBackgroundFade=True, BackgroundFadeObj="/Canvas/Fade", BackgroundFade="/Canvas/Fade",
        FadeTimer=2.5)


def crash_settings():
    return dict(CrashPanel="/Canvas/CrashPanel", TimeTaken="/Canvas/CrashPanel/Box/TimeTaken",
                DistanceTravelled="/Canvas/CrashPanel/Box/Distance",
                HighestDistanceText="/Canvas/CrashPanel/Box/HighestDistance",
                NewHigh="/Canvas/CrashPanel/Box/NewHigh", CrashSound="/Level/CrashSound",
                CoinBuilder="/Level/CountUpSound",
                HighestSpeedText="/Canvas/CrashPanel/Box/TopSpeed",
                NewHighSpeed="/Canvas/CrashPanel/Box/NewHighSpeed")


def level_sounds():
    return [sound("Horn", "HornClip", loop=True, volume=0.8),
            sound("CrashSound", "CrashClip", volume=1.0),
            sound("CountUpSound", "CoinClip", loop=True, volume=0.6)]
