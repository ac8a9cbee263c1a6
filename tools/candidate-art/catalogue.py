"""The catalogue of candidate elements, the materials and palettes, the appearance
configurations of the stock candidates, title line-up, activists and interview hosts, and the
contact sheets drawn from them."""
import math
import os
import random

import cairo
import numpy as np

import parts
import pictures

PALETTE_FOLDER = "gfx\\CandidateElements\\PaletteTextures\\"
UNLOCK_TAG = "CampaignLadderWon"
SLOTS = ["Body", "Head", "Nose", "EarLeft", "EarRight", "EyeLeft", "EyeRight", "Mouth", "Glasses", "HairStyle",
         "EyeBrowLeft", "EyeBrowRight", "FacialHair", "Hat", "Prop"]
ROTATED = {"Head", "Nose", "EarLeft", "EarRight", "Glasses", "HairStyle", "EyeBrowLeft", "EyeBrowRight",
           "FacialHair", "Hat", "Prop"}
MATERIAL_SLOTS = ["Hair", "FacialHair", "Skin", "Shirt", "Jacket", "Accessory", "Pants", "Shoes"]
SEX = {"M": "M", "F": "F", "": "Either"}


def _title(name, prefix):
    text = name[len(prefix):] if name.startswith(prefix) else name
    out = ""
    for ch in text:
        out += (" " + ch) if ch.isupper() and out else ch
    return out


# Per type: the limits the editor applies (min, default, max) for size-like values and offsets.
LIMITS = {
    "Body": ((0.85, 1.0, 1.15), (-0.01, 0.0, 0.01)),
    "Head": ((0.8, 1.0, 1.25), (-0.5, 0.0, 0.5)),
    "Eye": ((0.6, 1.0, 1.5), (-0.25, 0.0, 0.25)),
    "Mouth": ((0.6, 1.0, 1.5), (-0.25, 0.0, 0.25)),
    "Prop": ((0.8, 1.0, 1.2), (-2.0, 0.0, 2.0)),
}
DEFAULT_LIMITS = ((0.5, 1.0, 1.6), (-1.0, 0.0, 1.0))


def element_table():
    """(internal name, display name, type, sex, model or None, texture or None, attachment, extra)."""
    rows = []
    for spec in parts.BODIES:
        rows.append((spec[0], _title(spec[0], "Body"), "Body", spec[1], spec[0] + ".x", None, "BC", {}))
    for spec in parts.HEADS:
        rows.append((spec[0], _title(spec[0], "Head"), "Head", spec[1], spec[0] + ".x", None, "Head", {}))
    for spec in parts.NOSES:
        rows.append((spec[0], _title(spec[0], "Nose"), "Nose", spec[1], spec[0] + ".x", None, "Nose", {}))
    for spec in parts.EARS:
        rows.append((spec[0], _title(spec[0], "Ear"), "Ear", spec[1], spec[0] + ".x", None, "Ear", {}))
    for spec in pictures.EYES:
        rows.append((spec[0], _title(spec[0], "Eye"), "Eye", "", None, spec[0] + ".png", "", {}))
    for spec in pictures.MOUTHS:
        rows.append((spec[0], _title(spec[0], "Mouth"), "Mouth", "", None, spec[0] + ".png", "", {}))
    for spec in parts.GLASSES:
        rows.append((spec[0], _title(spec[0], "Glasses"), "Glasses", spec[1], spec[0] + ".x", None, "Glasses", {}))
    for spec in parts.HAIRS:
        rows.append((spec[0], _title(spec[0], "Hair"), "HairStyle", spec[1], spec[0] + ".x", None, "Hair", {}))
    for spec in parts.BROWS:
        rows.append((spec[0], _title(spec[0], "Brow"), "EyeBrow", spec[1], spec[0] + ".x", None, "EyeBrow", {}))
    for spec in parts.FACIAL:
        rows.append((spec[0], _title(spec[0], ""), "FacialHair", spec[1], spec[0] + ".x", None, "FacialHair", {}))
    for spec in parts.HATS:
        extra = {}
        if spec[0] == "HatStetson":
            extra = {"UnlockedBy": UNLOCK_TAG, "UnlockDescription": "Win the campaign ladder to wear the stetson."}
        rows.append((spec[0], _title(spec[0], "Hat"), "Hat", spec[1], spec[0] + ".x", None, "Hat", extra))
    for spec in parts.PROPS:
        # The interview hosts' microphone is kept out of the editor.
        extra = {"Hidden": "1"} if spec[0] == "PropMicrophone" else {}
        rows.append((spec[0], _title(spec[0], "Prop"), "Prop", "", spec[0] + ".x", None, spec[1], extra))
    return rows


def models():
    """{model file name: (root frame, element row)} for every element with a model."""
    builders = {"Body": (parts.BODIES, parts.body), "Head": (parts.HEADS, parts.head), "Nose": (parts.NOSES, parts.nose),
                "Ear": (parts.EARS, parts.ear), "Glasses": (parts.GLASSES, parts.glasses),
                "HairStyle": (parts.HAIRS, parts.hair), "EyeBrow": (parts.BROWS, parts.brow),
                "FacialHair": (parts.FACIAL, parts.facial), "Hat": (parts.HATS, parts.hat), "Prop": (parts.PROPS, parts.prop)}
    specs = {}
    for kind, (table, make) in builders.items():
        for spec in table:
            specs[spec[0]] = (spec, make)
    out = {}
    for row in element_table():
        if row[4]:
            spec, make = specs[row[0]]
            out[row[4]] = (make(spec), row)
    return out


def icon_name(row):
    return row[0] + "_Icon.png"


def pictures_for(models_):
    out = {}
    for spec in pictures.EYES:
        pic = pictures.eye(spec)
        out[spec[0] + ".png"] = pic
        out[spec[0] + "_Icon.png"] = pictures.icon_from_picture(pic)
    for spec in pictures.MOUTHS:
        pic = pictures.mouth(spec)
        out[spec[0] + ".png"] = pic
        out[spec[0] + "_Icon.png"] = pictures.icon_from_picture(pic)
    for file_name, (root, row) in models_.items():
        tris = []
        for frame in root.walk():
            if frame.mesh is not None:
                tris += pictures.mesh_triangles(frame.mesh)
        out[icon_name(row)] = pictures.icon_from_triangles(tris)
    out["LockedElement.png"] = pictures.locked()
    return out




def _f(v):
    return "%.6f" % v


def elements_xml():
    lines = ['<?xml version="1.0" encoding="ISO-8859-1"?>', "<Data>"]
    for name, display, kind, sex, model, texture, attach, extra in element_table():
        (smin, sdef, smax), (omin, odef, omax) = LIMITS.get(kind, DEFAULT_LIMITS)
        lines.append('\t<CandidateElement InternalName="%s">' % name)
        lines.append("\t\t<DisplayName>%s</DisplayName>" % display)
        lines.append("\t\t<Type>%s</Type>" % kind)
        lines.append("\t\t<Sex>%s</Sex>" % SEX[sex])
        if model:
            lines.append("\t\t<ModelFileName>%s</ModelFileName>" % model)
        if texture:
            lines.append("\t\t<TextureFileName>%s</TextureFileName>" % texture)
        if attach:
            lines.append("\t\t<AttachmentPoint>%s</AttachmentPoint>" % attach)
        lines.append("\t\t<IconFileName>%s_Icon.png</IconFileName>" % name)
        for key in ("Size", "Girth", "Height"):
            lines.append("\t\t<Min%s>%s</Min%s><Default%s>%s</Default%s><Max%s>%s</Max%s>" %
                         (key, _f(smin), key, key, _f(sdef), key, key, _f(smax), key))
        for key in ("LeftRight", "UpDown", "InOut"):
            lines.append("\t\t<Min%s>%s</Min%s><Default%s>%s</Default%s><Max%s>%s</Max%s>" %
                         (key, _f(omin), key, key, _f(odef), key, key, _f(omax), key))
        for key in ("Hidden", "UnlockedBy", "UnlockDescription"):
            if key in extra:
                lines.append("\t\t<%s>%s</%s>" % (key, extra[key], key))
        lines.append("\t</CandidateElement>")
    lines.append("</Data>")
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------- materials and palettes
COLORS = {
    "Skin": [("Porcelain", (247, 221, 200)), ("Fair", (238, 200, 170)), ("Peach", (226, 180, 145)),
             ("Olive", (198, 156, 112)), ("Tan", (176, 128, 88)), ("Bronze", (145, 100, 66)),
             ("Umber", (110, 72, 46)), ("Ebony", (72, 48, 32))],
    "Hair": [("Black", (28, 24, 22)), ("DarkBrown", (60, 40, 28)), ("Chestnut", (110, 64, 36)),
             ("Auburn", (140, 60, 30)), ("Blonde", (215, 180, 110)), ("Strawberry", (200, 120, 70)),
             ("Grey", (150, 150, 150)), ("White", (232, 230, 225))],
    "Shirt": [("White", (245, 245, 245)), ("SkyBlue", (180, 205, 235)), ("Pink", (240, 200, 210)),
              ("Cream", (240, 230, 205)), ("Lilac", (210, 195, 230)), ("Mint", (200, 235, 210))],
    "Jacket": [("Navy", (30, 40, 80)), ("Charcoal", (55, 55, 60)), ("Black", (22, 22, 26)),
               ("Burgundy", (100, 25, 35)), ("Camel", (180, 140, 90)), ("Forest", (35, 70, 45)),
               ("Royal", (40, 70, 160))],
    "Accessory": [("Red", (180, 30, 35)), ("Blue", (30, 60, 160)), ("Gold", (210, 170, 50)),
                  ("Green", (40, 120, 60)), ("Purple", (100, 50, 130)), ("Silver", (190, 190, 200)),
                  ("Black", (20, 20, 20))],
    "Pants": [("Navy", (30, 40, 80)), ("Charcoal", (55, 55, 60)), ("Khaki", (190, 170, 120)),
              ("Black", (22, 22, 26)), ("Grey", (120, 120, 125)), ("Brown", (90, 65, 45))],
    "Shoes": [("Black", (18, 16, 16)), ("Brown", (80, 50, 30)), ("Oxblood", (90, 25, 25)),
              ("Tan", (170, 120, 70)), ("Navy", (25, 30, 60)), ("White", (235, 235, 235))],
}
COLORS["FacialHair"] = COLORS["Hair"]
TEXTURES = {"Shirt": ["Gingham"], "Jacket": ["Pinstripe", "Tweed", "Plaid", "Houndstooth", "Herringbone"],
            "Pants": ["Pinstripe"], "Accessory": ["Plaid"]}


def material_entries(slot):
    """[(material name, ('rgb', (r, g, b)) or ('tex', file))] offered for a material slot."""
    prefix = "Hair" if slot == "FacialHair" else slot
    out = [("%s_%s" % (prefix, n), ("rgb", c)) for n, c in COLORS[slot]]
    out += [("%s_%s" % (slot, t), ("tex", t + ".png")) for t in TEXTURES.get(slot, [])]
    return out


def palettes_xml():
    lines = ['<?xml version="1.0" encoding="ISO-8859-1"?>', "<Data>"]
    written = set()
    for slot in MATERIAL_SLOTS:
        for name, (kind, value) in material_entries(slot):
            if name in written:
                continue
            written.add(name)
            if kind == "rgb":
                lines.append('\t<CandidateMaterial InternalName="%s"><A>255</A><R>%d</R><G>%d</G><B>%d</B></CandidateMaterial>'
                             % ((name,) + value))
            else:
                lines.append('\t<CandidateMaterial InternalName="%s">' % name)
                lines.append("\t\t<Texture>%s%s</Texture>" % (PALETTE_FOLDER, value))
                lines.append("\t</CandidateMaterial>")
    for slot in MATERIAL_SLOTS:
        lines.append('\t<CandidateMaterialPalette InternalName="Palette_%s">' % slot)
        lines.append("\t\t<MaterialID>%s</MaterialID>" % slot)
        for name, _ in material_entries(slot):
            lines.append("\t\t<Material>%s</Material>" % name)
        lines.append("\t</CandidateMaterialPalette>")
    lines.append("</Data>")
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------- configurations
STOCK = [  # name, display name, gender (0 male, 1 female), traits
    ("AmbroseTellerman", "Ambrose Tellerman", 0, "grey glasses"), ("Archie", "Archie", 0, "young"),
    ("BeauregardSimms", "Beauregard Simms", 0, "stout stetson"), ("Bramwell", "Bramwell", 0, "beard"),
    ("CatherineVollmer", "Catherine Vollmer", 1, "glasses"), ("ClementAshgrove", "Clement Ashgrove", 0, "grey"),
    ("Corbeck", "Corbeck", 0, "moustache"), ("CurtisVandermolen", "Curtis Vandermolen", 0, "young"),
    ("DesmondWhitlock", "Desmond Whitlock", 0, "grey"), ("EleanorPruitt", "Eleanor Pruitt", 1, "grey glasses"),
    ("EliasCorwen", "Elias Corwen", 0, "beard"), ("GarrisonThale", "Garrison Thale", 0, "stout"),
    ("HMR", "H. M. R.", 0, "glasses"), ("HoracePembury", "Horace Pembury", 0, "grey moustache"),
    ("JuneHarcastle", "June Harcastle", 1, "young"), ("LonniePetrakis", "Lonnie Petrakis", 0, "young"),
    ("MarisolQuintero", "Marisol Quintero", 1, ""), ("MiriamSatterfield", "Miriam Satterfield", 1, "grey"),
    ("MorganStroud", "Morgan Stroud", 1, "glasses"), ("NedAldergrove", "Ned Aldergrove", 0, "stout"),
    ("Oakhurst", "Oakhurst", 1, "grey"), ("PercivalOstrander", "Percival Ostrander", 0, "grey beard"),
    ("RenataOkafor", "Renata Okafor", 1, ""), ("RoyceKimbrell", "Royce Kimbrell", 0, ""),
    ("ThaddeusMercer", "Thaddeus Mercer", 0, "grey glasses"), ("TheodoreLinwood", "Theodore Linwood", 0, "moustache"),
    ("Thornbury", "Thornbury", 1, "glasses"), ("VernonTibbett", "Vernon Tibbett", 0, "stout"),
    # The title line-up and the generic figures.
    ("HalVerrick", "Hal Verrick", 0, "hat"), ("OwenMarchetti", "Owen Marchetti", 0, "young"),
    ("GenericMale", "Candidate", 0, ""), ("GenericFemale", "Candidate", 1, ""),
]
AGENTS = ["Cheerleader", "Consultant", "Definer", "Fixer", "Heckler", "HollywoodFriend", "Intimidator",
          "JadedConsultant", "Kook", "MediaDarling", "MoneyMan", "MovieDirector", "Operative", "ScandalMonger",
          "SmearMerchant", "SpinDoctor", "Storyteller", "WebMaster"]
AGENT_TRAITS = {"Cheerleader": "young", "Kook": "hat", "HollywoodFriend": "glasses", "MovieDirector": "beard hat",
                "MoneyMan": "stout", "JadedConsultant": "grey glasses", "Heckler": "moustache", "WebMaster": "young glasses"}
HOSTS = [("HostAbernathy", 0, "grey"), ("HostBradley", 0, ""), ("HostFerrante", 1, ""), ("HostLindqvist", 1, "glasses"),
         ("HostMarchetti", 0, "moustache"), ("HostOkonkwo", 1, "")]


def _of(rows, kind, gender):
    sex = "MF"[gender]
    return [r[0] for r in rows if r[2] == kind and r[3] in (sex, "") and "Hidden" not in r[7]
            and "UnlockedBy" not in r[7]]


def config_choice(name, gender, traits, index):
    """The parts, values and materials of one configuration, drawn from its own seed."""
    rng = random.Random(name)
    rows = element_table()
    pick = lambda kind: _of(rows, kind, gender)
    choose = lambda kind: pick(kind)[(index + rng.randrange(97)) % len(pick(kind))]
    cfg = {"parts": {}, "values": {}, "materials": {}, "bearded": 0}
    bodies = pick("Body")
    cfg["parts"]["Body"] = bodies[-1] if "stout" in traits and gender == 0 else choose("Body")
    cfg["parts"]["Head"] = choose("Head")
    cfg["parts"]["Nose"] = choose("Nose")
    ear = choose("Ear")
    cfg["parts"]["EarLeft"] = cfg["parts"]["EarRight"] = ear
    eye = choose("Eye")
    cfg["parts"]["EyeLeft"] = cfg["parts"]["EyeRight"] = eye
    cfg["parts"]["Mouth"] = choose("Mouth")
    brow = choose("EyeBrow")
    cfg["parts"]["EyeBrowLeft"] = cfg["parts"]["EyeBrowRight"] = brow
    hairs = pick("HairStyle")
    cfg["parts"]["HairStyle"] = "HairBaldTop" if ("grey" in traits and gender == 0 and rng.random() < 0.5) else choose("HairStyle")
    if "glasses" in traits:
        cfg["parts"]["Glasses"] = choose("Glasses")
    if gender == 0 and ("beard" in traits or "moustache" in traits):
        cfg["parts"]["FacialHair"] = "FullBeard" if "beard" in traits else "Moustache"
        cfg["bearded"] = 1 if "beard" in traits else 0
    if "stetson" in traits:
        cfg["parts"]["Hat"] = "HatStetson"
    elif "hat" in traits:
        cfg["parts"]["Hat"] = choose("Hat")
    for slot, part in cfg["parts"].items():
        v = {"Size": 1.0, "Girth": 1.0, "Height": 1.0, "LeftRight": 0.0, "UpDown": 0.0, "InOut": 0.0, "Flipped": 0}
        if slot == "Head":
            v["Size"] = round(rng.uniform(0.92, 1.12), 3)
            v["Girth"] = round(rng.uniform(0.92, 1.1), 3)
        elif slot in ("Nose", "EarLeft", "EarRight", "EyeLeft", "EyeRight", "Mouth"):
            v["Size"] = round(rng.uniform(0.85, 1.2), 3)
        elif slot == "Body" and "stout" in traits:
            v["Girth"] = 1.12
        if slot in ("EyeRight", "EarRight", "EyeBrowRight"):
            v["Flipped"] = 1
        cfg["values"][slot] = v
    mats = cfg["materials"]
    hair_list = material_entries("Hair")
    if "grey" in traits:
        mats["Hair"] = hair_list[6 + rng.randrange(2)]
    elif "young" in traits:
        mats["Hair"] = hair_list[rng.randrange(6)]
    else:
        mats["Hair"] = hair_list[rng.randrange(len(hair_list))]
    mats["FacialHair"] = mats["Hair"]
    for slot in ("Skin", "Shirt", "Jacket", "Accessory", "Pants", "Shoes"):
        options = material_entries(slot)
        mats[slot] = options[(index * 3 + rng.randrange(len(options))) % len(options)]
    return cfg


def config_text(name, display, gender, cfg):
    lines = ['<?xml version="1.0" encoding="ISO-8859-1"?>', '<CandidateConfig InternalName="%s">' % name]
    if display:
        lines.append("\t<DisplayName>%s</DisplayName>" % display)
    lines.append("\t<Sex>%s</Sex>" % "MF"[gender])
    lines.append("\t<Bearded>%d</Bearded>" % cfg["bearded"])
    for slot in SLOTS:
        if slot not in cfg["parts"]:
            continue
        v = cfg["values"][slot]
        attrs = " ".join('%s="%s"' % (k, _f(v[k])) for k in ("Size", "Girth", "Height", "LeftRight", "UpDown", "InOut"))
        attrs += ' Flipped="%d"' % v["Flipped"]
        if slot in ROTATED:
            attrs += ' Yaw="0.000000" Pitch="0.000000" Roll="0.000000"'
        lines.append("\t<%s %s>%s</%s>" % (slot, attrs, cfg["parts"][slot], slot))
    for slot in MATERIAL_SLOTS:
        kind, value = cfg["materials"][slot][1]
        if kind == "rgb":
            lines.append('\t<Material R="%d" G="%d" B="%d">%s</Material>' % (value + (slot,)))
        else:
            lines.append('\t<Material Texture="%s">%s</Material>' % (value, slot))
    lines.append("</CandidateConfig>")
    return "\n".join(lines) + "\n"


def config_table():
    rows = [(n, d, g, t) for n, d, g, t in STOCK]
    agent_genders = {"Cheerleader": 1, "MediaDarling": 1, "Storyteller": 1, "SpinDoctor": 1, "Definer": 1, "Kook": 0}
    rows += [("Agent_" + a, "", agent_genders.get(a, 0 if i % 3 else 1), AGENT_TRAITS.get(a, ""))
             for i, a in enumerate(AGENTS)]
    rows += [(n, "", g, t) for n, g, t in HOSTS]
    return rows


def all_configs():
    out = {}
    seen = set()
    for index, (name, display, gender, traits) in enumerate(config_table()):
        cfg = config_choice(name, gender, traits, index)
        if name.startswith("Host"):
            cfg["parts"]["Prop"] = "PropMicrophone"
            cfg["values"]["Prop"] = {"Size": 1.0, "Girth": 1.0, "Height": 1.0, "LeftRight": 0.0, "UpDown": 0.0,
                                     "InOut": 0.0, "Flipped": 0}
        # Recognisably different: no two share head, hair, body and jacket.
        key = (cfg["parts"]["Head"], cfg["parts"]["HairStyle"], cfg["parts"]["Body"], cfg["materials"]["Jacket"][0])
        bump = 0
        while key in seen:
            bump += 1
            cfg = config_choice(name + "#%d" % bump, gender, traits, index)
            key = (cfg["parts"]["Head"], cfg["parts"]["HairStyle"], cfg["parts"]["Body"], cfg["materials"]["Jacket"][0])
        seen.add(key)
        out[name] = (display, gender, cfg)
    return out


def configs():
    return {name: config_text(name, d, g, cfg) for name, (d, g, cfg) in sorted(all_configs().items())}


# ---------------------------------------------------------------- contact sheets
def _translation(m):
    return np.asarray(m)[3, :3]


def _scale_matrix(v, flipped=False):
    m = np.identity(4)
    s = v["Size"]
    m[0, 0] = v["Girth"] * s * (-1 if flipped else 1)
    m[1, 1] = v["Height"] * s
    m[2, 2] = v["Girth"] * s
    m[3, :3] = (v["LeftRight"], v["UpDown"], v["InOut"])
    return m


def anchor_point(code, box):
    """The point of the figure's bounding box an anchor code names."""
    lo, hi = box
    level = {"B": 0.0, "M": (lo[1] + hi[1]) / 2, "T": hi[1]}[code[0]]
    rest = code[1:]
    x = {"F": (lo[0] + hi[0]) / 2, "FR": lo[0], "FL": hi[0], "R": lo[0], "L": hi[0], "BR": lo[0],
         "B": (lo[0] + hi[0]) / 2, "BL": hi[0], "C": 0.0}[rest]
    z = {"F": lo[2], "FR": lo[2], "FL": lo[2], "R": 0.0, "L": 0.0, "BR": hi[2], "B": hi[2], "BL": hi[2], "C": 0.0}[rest]
    return (x, level, z)


def figure_triangles(cfg, models_, textures, decal_pictures=None):
    """The configuration's figure as flat triangles: each part placed at its attachment frame."""
    by_name = {row[0]: (root, row) for root, row in models_.values()}
    colors = dict(pictures.CHANNEL_COLORS)
    channel = {"Hair": "HAIR", "FacialHair": "FACIAL_HAIR", "Skin": "SKIN", "Shirt": "SHIRT", "Jacket": "JACKET",
               "Accessory": "ACCESSORY", "Pants": "PANTS", "Shoes": "SHOES"}
    for slot, (_, (kind, value)) in cfg["materials"].items():
        colors[channel[slot]] = tuple(c / 255.0 for c in value) if kind == "rgb" else textures[value]
    for ch in ("EYE_LEFT", "EYE_RIGHT", "MOUTH"):
        colors[ch] = colors["SKIN"]
    decals = {}
    for channel, slot in (("EYE_LEFT", "EyeLeft"), ("EYE_RIGHT", "EyeRight"), ("MOUTH", "Mouth")):
        name = cfg["parts"].get(slot)
        if decal_pictures and name in decal_pictures:
            decals[channel] = (decal_pictures[name], bool(cfg["values"][slot]["Flipped"]))
    frames = {}
    placed = {}
    tris = []
    order = ["Body", "Head"] + [s for s in SLOTS if s not in ("Body", "Head")]
    for slot in order:
        name = cfg["parts"].get(slot)
        if name not in by_name:
            continue
        root, row = by_name[name]
        attach = row[6]
        bone = attach + ("_Left" if slot in ("EarLeft", "EyeBrowLeft") else "_Right" if slot in ("EarRight", "EyeBrowRight") else "")
        base = frames.get(bone)
        if base is None:
            if slot == "Prop" and tris:
                base = np.identity(4)
                base[3, :3] = anchor_point(attach, pictures.tri_bounds(tris))
            elif attach == "BC":
                base = np.identity(4)
            else:
                continue
        m = _scale_matrix(cfg["values"][slot]) @ base
        for frame in root.walk():
            if frame is not root and frame.mesh is None:
                frames.setdefault(frame.name, frame.matrix @ m)
        for frame in root.walk():
            if frame.mesh is not None:
                skip = () if cfg["bearded"] else ("BEARD",)
                tris += pictures.mesh_triangles(frame.mesh, m, colors, skip=skip, decals=decals)
        placed[slot] = m
    return tris


def contact_sheets(out, models_, folder):
    textures = {}
    for key, value in out.items():
        if "/PaletteTextures/" in key:
            value.flush()
            data = np.frombuffer(bytes(value.get_data()), dtype=np.uint8).reshape(-1, 4)
            textures[os.path.basename(key)] = tuple(data[:, 2::-1].mean(axis=0) / 255.0)
    icons = sorted((k, v) for k, v in out.items() if k.endswith("_Icon.png") or k.endswith("LockedElement.png"))
    cols = 12
    cell = 72
    sheet = pictures.surface(cols * cell, ((len(icons) + cols - 1) // cols) * cell)
    c = cairo.Context(sheet)
    c.set_source_rgb(0.85, 0.85, 0.85)
    c.paint()
    for i, (_, icon) in enumerate(icons):
        c.set_source_surface(icon, (i % cols) * cell + 4, (i // cols) * cell + 4)
        c.paint()
    sheet.write_to_png(os.path.join(folder, "icons.png"))
    decal_pictures = {}
    for key, value in out.items():
        base = os.path.basename(key)
        if "/Thumbnails/" in key and (base.startswith("Eye") or base.startswith("Mouth")) and "_Icon" not in base:
            decal_pictures[base[:-4]] = pictures.surface_rgba(value)
    cfgs = all_configs()
    cols, w, h = 8, 120, 200
    sheet = pictures.surface(cols * w, ((len(cfgs) + cols - 1) // cols) * h)
    c = cairo.Context(sheet)
    c.set_source_rgb(0.9, 0.9, 0.88)
    c.paint()
    for i, name in enumerate(sorted(cfgs)):
        display, gender, cfg = cfgs[name]
        tris = figure_triangles(cfg, models_, textures, decal_pictures)
        lo, hi = pictures.tri_bounds(tris)
        lo = np.array([min(lo[0], -8), 0.0, lo[2]])
        hi = np.array([max(hi[0], 8), max(hi[1], 20), hi[2]])
        c.save()
        c.translate((i % cols) * w, (i // cols) * h)
        c.rectangle(0, 0, w, h)
        c.clip()
        pictures.draw_triangles(c, tris, (lo, hi), w, h, margin=0.04)
        c.restore()
    sheet.write_to_png(os.path.join(folder, "configurations.png"))
    import scenes
    scene_sheet(scenes.all_scenes(), models_, textures, folder, decal_pictures)


def _view_triangles(c, tris, camera, w, h, fov=math.pi / 8, near=10.0, far=500.0):
    """Perspective view from a camera frame (looking along its -z), far triangles first."""
    cam = np.asarray(camera)
    axes, origin = cam[:3, :3], cam[3, :3]
    f = 1.0 / math.tan(fov / 2)
    aspect = w / float(h)
    light = np.array([-0.35, 0.55, -0.75])
    light /= np.linalg.norm(light)
    pts = np.array([t[0] for t in tris])                     # n x 3 x 3
    local = (pts - origin) @ axes.T
    depth = -local[:, :, 2]
    n = np.cross(pts[:, 1] - pts[:, 0], pts[:, 2] - pts[:, 0])
    length = np.linalg.norm(n, axis=1)
    with np.errstate(divide="ignore", invalid="ignore"):
        # A frame looking along its -z has its x axis on the viewer's left (left-handed world).
        sx = w / 2 * (1 - local[:, :, 0] * f / (depth * aspect))
        sy = h / 2 * (1 - local[:, :, 1] * f / depth)
        shade = 0.4 + 0.6 * np.maximum(0.0, (n @ light) / np.maximum(length, 1e-12))
    # Back faces: clockwise on screen is the front.
    turn = (sx[:, 1] - sx[:, 0]) * (sy[:, 2] - sy[:, 0]) - (sy[:, 1] - sy[:, 0]) * (sx[:, 2] - sx[:, 0])
    keep = (depth.min(axis=1) >= near) & (depth.max(axis=1) <= far) & (length > 1e-12) & (turn >= 0)
    items = [(float(depth[k].mean()), int(k), sx[k], sy[k], tris[k][1], tris[k][2], float(shade[k]))
             for k in np.nonzero(keep)[0]]
    items.sort(key=lambda t: (-t[0], t[1]))
    for _, _, sx, sy, col, alpha, shade in items:
        c.set_source_rgba(col[0] * shade, col[1] * shade, col[2] * shade, alpha)
        c.move_to(sx[0], sy[0])
        c.line_to(sx[1], sy[1])
        c.line_to(sx[2], sy[2])
        c.close_path()
        c.fill_preserve()
        c.set_line_width(0.5)
        c.stroke()


def scene_sheet(scene_roots, models_, textures, folder, decal_pictures):
    """Every camera frame of every scene model, with a figure on each spot the scene names."""
    cfgs = all_configs()
    figure = figure_triangles(cfgs["GenericMale"][2], models_, textures, decal_pictures)
    spots = {"Candidate", "Host", "Candidate_Left_1", "Candidate_Left_2", "Candidate_Right_1", "Candidate_Right_2",
             "Candidate_Middle", "Runningmate_Endgame", "Loading_Left_1", "Loading_Right_1"}
    views = []
    for name, root in sorted(scene_roots.items()):
        tris = []
        cams = []
        world = {}

        def walk(frame, parent):
            m = frame.matrix @ parent
            world[frame.name] = m
            if frame.mesh is not None:
                colors = {k: v[:3] for k, v in frame.colors.items()}
                tris.extend(pictures.mesh_triangles(frame.mesh, m, colors))
            for child in frame.children:
                walk(child, m)
        walk(root, np.identity(4))
        for spot, m in world.items():
            if spot in spots:
                tris.extend((pts_world(p, m), col, a) for p, col, a in figure)
            if spot.startswith("Cam_"):
                cams.append(spot)
        for cam in sorted(cams):
            views.append((name + " " + cam, tris, world[cam]))
    cols, w, h = 4, 320, 240
    sheet = pictures.surface(cols * w, ((len(views) + cols - 1) // cols) * h)
    c = cairo.Context(sheet)
    c.set_source_rgb(0.1, 0.1, 0.12)
    c.paint()
    for i, (label, tris, cam) in enumerate(views):
        c.save()
        c.translate((i % cols) * w, (i // cols) * h)
        c.rectangle(1, 1, w - 2, h - 2)
        c.clip()
        c.set_source_rgb(0.25, 0.25, 0.3)
        c.paint()
        _view_triangles(c, tris, cam, w, h)
        c.set_source_rgb(1, 1, 0.6)
        c.move_to(6, 14)
        c.set_font_size(11)
        c.show_text(label)
        c.restore()
    sheet.write_to_png(os.path.join(folder, "scenes.png"))


def pts_world(points, m):
    return (np.c_[points, np.ones(len(points))] @ m)[:, :3]
