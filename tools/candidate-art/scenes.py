"""The candidate scenes' backdrop models: the creator's set with its line-up and cameras, the
trapdoor, the speech stage, the fund-raiser hall and the six interview studios. Camera frames
look along their -z; candidate spots face -z like the figures."""
import math

import numpy as np

import geometry as g
from xwriter import Frame, look_frame, translation

EYE = 16.0   # a standing figure's eye height; cameras aim at it
GALLERY = 28.0   # the height of the creator's line-up gallery

SCENE_COLORS = {
    "SCENE_DEFAULT": (0.78, 0.76, 0.72, 1.0), "SCENE_LEFT_PARTY": (0.2, 0.3, 0.75, 1.0),
    "SCENE_RIGHT_PARTY": (0.78, 0.18, 0.18, 1.0), "SCENE_PARTY_LOGO": (1, 1, 1, 1),
    "SCENE_LOGO": (1, 1, 1, 1), "SCENE_TRANSPARENCY": (0.7, 0.8, 0.9, 0.4),
    "SCENE_TV_LOGO": (1, 1, 1, 1), "SCENE_FLAG": (1, 1, 1, 1), "SCENE_ISSUE": (1, 1, 1, 1),
}


def _mesh(pieces):
    m = g.Mesh()
    for part, material in pieces:
        m.add(*part, material)
    return m


# The model effect lights a material by its texture alone (the colour in the file is not read),
# so the set's plain materials name a small picture of their colour; the picture materials get
# theirs from the scene.
COLOURED = ("SCENE_DEFAULT", "SCENE_LEFT_PARTY", "SCENE_RIGHT_PARTY")


def colour_texture(rgba):
    return "SceneColour_%02X%02X%02X.png" % tuple(int(round(c * 255)) for c in rgba[:3])


def _set(name, pieces, colors=None):
    colours = dict(SCENE_COLORS, **(colors or {}))
    textures = {m: colour_texture(colours[m]) for m in COLOURED}
    return Frame(name, mesh=_mesh(pieces), material_colors=colours, material_textures=textures)


def colour_textures():
    """Every colour picture the scene models name: {file name: (r, g, b)}."""
    out = {}
    for root in all_scenes().values():
        for frame in root.walk():
            if frame.mesh is None:
                continue
            used = set(f[3] for f in frame.mesh.faces)
            for m, file_name in frame.textures.items():
                if m in used:
                    out[file_name] = frame.colors[m][:3]
    return out


def _spot(name, x, z, y=0.0, yaw=0.0):
    return Frame(name, translation(x, y, z, rotation=g.rot_y(yaw)))


def _camera(name, position, target):
    return Frame(name, look_frame(position, target))


def _panel(x0, y0, x1, y1, z, depth=0.3):
    return g.extrude([(x0, y0), (x0, y1), (x1, y1), (x1, y0)], z - depth, z)


def create_candidate_bg():
    root = Frame("CreateCandidateBG")
    floor = g.box((-160, -2, -120), (160, 0, 160))
    pedestal = g.loft([(-0.5, 9, 9, 0, 0), (0.0, 9, 9, 0, 0)], nu=28)
    back = _panel(-160, 0, 160, 110, 80, 2)
    left_wall = g.box((-160, 0, -120), (-158, 110, 80))
    right_wall = g.box((158, 0, -120), (160, 110, 80))
    logo = _panel(-40, 62, 40, 102, 77.9, 0.5)
    left_banner = _panel(-150, 30, -60, 60, 77.5, 0.5)
    right_banner = _panel(60, 30, 150, 60, 77.5, 0.5)
    party = _panel(-14, 34, 14, 58, 77.0, 0.5)
    # The line-up stands on a gallery high enough that, from every camera of the set, the pedestal
    # figure's head stays below the line-up's feet: the pedestal is in front of the gallery's middle.
    risers = [g.box((-60, 0, 30 + k * 6), (60, GALLERY * (k + 1) / 2, 36 + k * 6)) for k in range(2)]
    gallery = g.box((-60, 0, 36), (60, GALLERY, 50))
    root.add(_set("Set_Floor", [(floor, "SCENE_DEFAULT"), (pedestal, "SCENE_DEFAULT"), (risers[0], "SCENE_DEFAULT"),
                                (risers[1], "SCENE_DEFAULT"), (gallery, "SCENE_DEFAULT")]))
    root.add(_set("Set_Walls", [(back, "SCENE_DEFAULT"), (left_wall, "SCENE_DEFAULT"), (right_wall, "SCENE_DEFAULT")],
                  {"SCENE_DEFAULT": (0.55, 0.6, 0.72, 1.0)}))
    root.add(_set("Set_Signs", [(logo, "SCENE_LOGO"), (left_banner, "SCENE_LEFT_PARTY"),
                                (right_banner, "SCENE_RIGHT_PARTY"), (party, "SCENE_PARTY_LOGO")]))
    # Spots: the pedestal, the title line-up on the riser behind it, the versus pair, the hinges.
    root.add(_spot("Candidate", 0, 0))
    for name, x in (("Candidate_Left_2", -44), ("Candidate_Left_1", -22), ("Candidate_Middle", 0),
                    ("Candidate_Right_1", 22), ("Candidate_Right_2", 44)):
        root.add(_spot(name, x, 42, GALLERY))
    root.add(_spot("Loading_Left_1", -16, 20, 0, 0.35))
    root.add(_spot("Loading_Right_1", 16, 20, 0, -0.35))
    root.add(_spot("Left_Hinge", -9, -12))
    root.add(_spot("Right_Hinge", 9, -12, 0, math.pi))
    # Cameras: the creator's three zoom stops around the pedestal figure, then the screens': each
    # frames the gallery's figures whole, or not at all, and none of them behind another.
    # The zoom runs from the far stop (level 0) to the near one (level 2).
    root.add(_camera("Cam_Candidate_Min", (0, 14, -85), (0, 9.5, 0)))
    root.add(_camera("Cam_Candidate", (0, 14, -60), (0, 10, 0)))
    root.add(_camera("Cam_Candidate_Max", (0, 15, -38), (0, 13, 0)))
    # Far enough back that the title's view, at its narrowest, shows the line-up's outer two whole
    # (the setup screens' closer views leave them out).
    root.add(_camera("Cam_Title", (0, 35, -175), (0, 22, 42)))
    root.add(_camera("Cam_WorldSetup", (-70, 40, -150), (0, 13, 20)))
    root.add(_camera("Cam_Options", (70, 35, -150), (0, 13, 20)))
    root.add(_camera("Cam_OpponentSetup", (0, 16, -140), (0, 14, 20)))
    return root


def create_candidate_trap():
    root = Frame("CreateCandidateTrap")
    # Hinged at the origin: the door swings about its edge on the z axis, opening to +x.
    door = g.box((0, -0.6, -6), (9, 0, 6))
    root.add(_set("Trap_Door", [(door, "SCENE_DEFAULT")], {"SCENE_DEFAULT": (0.45, 0.4, 0.35, 1.0)}))
    return root


def _stage_common(root, banner_material="SCENE_PARTY_LOGO"):
    floor = g.box((-120, -2, -100), (120, 0, 120))
    stage = g.box((-50, 0, -10), (50, 3, 30))
    back = _panel(-120, 0, 120, 90, 70, 2)
    flag_panel = _panel(-70, 25, -20, 55, 67.5, 0.5)
    logo_panel = _panel(20, 25, 70, 55, 67.5, 0.5)
    # The stage's picture (the speech's issue) between flag and logo, low enough that the speech
    # camera shows it above the podium, and below the band over the figures the end of the game
    # throws its confetti into.
    issue_panel = _panel(-19, 5, 19, 24, 67.5, 0.5)
    podium = g.extrude([(-4, 3), (-3.5, 13.5), (3.5, 13.5), (4, 3)], -2, 2, (0, 0, -8))
    root.add(_set("Stage_Floor", [(floor, "SCENE_DEFAULT"), (stage, "SCENE_DEFAULT")]))
    root.add(_set("Stage_Back", [(back, "SCENE_DEFAULT")], {"SCENE_DEFAULT": (0.3, 0.32, 0.45, 1.0)}))
    root.add(_set("Stage_Signs", [(flag_panel, "SCENE_FLAG"), (logo_panel, banner_material), (issue_panel, "SCENE_ISSUE"),
                                  (podium, "SCENE_LEFT_PARTY")]))


def stage(name, hall=False):
    root = Frame(name)
    _stage_common(root, "SCENE_LOGO" if hall else "SCENE_PARTY_LOGO")
    if hall:   # the fund-raiser: round tables in front of the stage
        tables = []
        for k in range(6):
            x = -60 + k * 24
            tables.append((g.loft([(0, 6, 6, x, -40), (5, 6, 6, x, -40)], nu=16), "SCENE_DEFAULT"))
        root.add(_set("Hall_Tables", tables, {"SCENE_DEFAULT": (0.9, 0.88, 0.82, 1.0)}))
    # The speech spot stands behind the podium; the others beside it, clear of it. The fund-raiser
    # shows its candidate alone, so its spot stands far enough from the running mate's that the
    # close camera never frames both.
    root.add(_spot("Candidate", -38, 2, 3))
    root.add(_spot("Candidate_Speeh", 0, -4, 3))
    root.add(_spot("Candidate_Endgame", -12, 6, 3))
    root.add(_spot("Candidate_EndGame", -12, 6, 3))
    root.add(_spot("Runningmate_Endgame", 12, 6, 3))
    # Confetti emitters over the back of the stage: the effects start 10 higher and 35 nearer the
    # audience, just above the end-of-game camera's view, so the paper falls into it at once.
    for k, x in enumerate((-30, 0, 30)):
        root.add(_spot("Emitter_%d" % (k + 1), x, 45, 25))
    root.add(_camera("Cam_Speech", (0, 20, -60), (0, 15, -4)))
    root.add(_camera("Cam_Endgame", (0, 22, -95), (0, 12, 5)))
    root.add(_camera("Cam_Candidate", (-38, 19, -62), (-38, 12, 2)))
    return root


STUDIOS = {   # name: wall colour, desk shape, host offset
    "Stage_Studio": ((0.2, 0.25, 0.45, 1.0), "round"),
    "Stage_NewsDesk": ((0.15, 0.2, 0.3, 1.0), "desk"),
    "Stage_TownHall": ((0.55, 0.45, 0.35, 1.0), "none"),
    "Stage_Morning": ((0.85, 0.7, 0.45, 1.0), "sofa"),
    "Stage_Radio": ((0.3, 0.3, 0.3, 1.0), "desk"),
    "Stage_Campus": ((0.45, 0.15, 0.15, 1.0), "none"),
}


def studio(name):
    wall, furniture = STUDIOS[name]
    root = Frame(name)
    floor = g.box((-90, -2, -90), (90, 0, 90))
    back = _panel(-90, 0, 90, 70, 40, 2)
    tv = _panel(-20, 35, 20, 60, 37.5, 0.5)
    flag_panel = _panel(-70, 20, -40, 40, 37.5, 0.5)
    party = _panel(40, 20, 70, 40, 37.5, 0.5)
    glass = _panel(-30, 0, 30, 30, 25, 0.2)
    pieces = [(floor, "SCENE_DEFAULT")]
    if furniture == "round":
        pieces.append((g.loft([(0, 8, 5, 0, 6), (7, 8, 5, 0, 6)], nu=20), "SCENE_DEFAULT"))
    elif furniture == "desk":
        pieces.append((g.box((-16, 0, 2), (16, 8, 8)), "SCENE_DEFAULT"))
    elif furniture == "sofa":
        pieces.append((g.box((-30, 0, 6), (30, 5, 14)), "SCENE_DEFAULT"))
    root.add(_set("Studio_Floor", pieces))
    root.add(_set("Studio_Walls", [(back, "SCENE_DEFAULT")], {"SCENE_DEFAULT": wall}))
    root.add(_set("Studio_Signs", [(tv, "SCENE_TV_LOGO"), (flag_panel, "SCENE_FLAG"), (party, "SCENE_PARTY_LOGO"),
                                   (glass, "SCENE_TRANSPARENCY")]))
    # The guest and the host face each other across the set.
    root.add(_spot("Candidate", -12, 0, 0, -math.pi / 2 + 0.5))
    root.add(_spot("Host", 12, 0, 0, math.pi / 2 - 0.5))
    root.add(_camera("Cam_Logo", (0, 45, -40), (0, 47, 37)))
    root.add(_camera("Cam_Host", (-20, 17, -35), (12, 15, 0)))
    root.add(_camera("Cam_Question", (0, 18, -70), (0, 13, 0)))
    root.add(_camera("Cam_Candidate", (20, 17, -35), (-12, 15, 0)))
    root.add(_camera("Cam_Exit", (0, 30, -110), (0, 20, 20)))
    return root


def all_scenes():
    out = {"V_00_CreateCandidateBG": create_candidate_bg(), "V_00_CreateCandidateTrap": create_candidate_trap(),
           "V_00_CandidateStage": stage("V_00_CandidateStage"), "FundRaiser": stage("FundRaiser", hall=True)}
    for name in STUDIOS:
        out[name] = studio(name)
    return out
