#!/usr/bin/env python3
"""Writes the text model files (".x", "xof 0303txt 0032") the model reader's tests and the later
model work use, and the hostile files beside them. Re-run after changing a model:

    python3 tools/xmodels/make_models.py

The output in tests/engine/scene/fixtures/models is committed; nothing else needs this script.
"""
import math
import os
import shutil
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "tests", "engine", "scene", "fixtures", "models")
HOSTILE = os.path.join(OUT, "hostile")

HEADER = "xof 0303txt 0032\n"
IDENTITY = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]


def num(v):
    return "%.6f" % v


def translation(x, y, z):
    return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1]


def matrix_text(m, indent):
    return indent + ",".join(num(v) for v in m) + ";;\n"


def frame_matrix(m, indent):
    return indent + "FrameTransformMatrix {\n" + matrix_text(m, indent + "  ") + indent + "}\n"


def vector_list(rows, indent):
    lines = []
    for i, row in enumerate(rows):
        end = ";;" if i == len(rows) - 1 else ";,"
        lines.append(indent + ";".join(num(v) for v in row) + end)
    return "\n".join(lines) + "\n"


def face_list(faces, indent):
    lines = []
    for i, face in enumerate(faces):
        end = ";;" if i == len(faces) - 1 else ";,"
        lines.append(indent + "%d;%s%s" % (len(face), ",".join(str(v) for v in face), end))
    return "\n".join(lines) + "\n"


def material(name, diffuse, power, specular, emissive, texture, indent):
    text = indent + "Material %s {\n" % name if name is not None else indent + "Material {\n"
    text += indent + "  " + ";".join(num(v) for v in diffuse) + ";;\n"
    text += indent + "  " + num(power) + ";\n"
    text += indent + "  " + ";".join(num(v) for v in specular) + ";;\n"
    text += indent + "  " + ";".join(num(v) for v in emissive) + ";;\n"
    if texture:
        text += indent + '  TextureFilename {\n' + indent + '    "%s";\n' % texture + indent + "  }\n"
    return text + indent + "}\n"


def mesh(name, positions, faces, indent, normals=None, uvs=None, material_list=None, extra=""):
    i2 = indent + "  "
    text = indent + ("Mesh %s {\n" % name if name else "Mesh {\n")
    text += i2 + "%d;\n" % len(positions) + vector_list(positions, i2)
    text += i2 + "%d;\n" % len(faces) + face_list(faces, i2)
    if normals is not None:
        text += i2 + "MeshNormals {\n" + i2 + "  %d;\n" % len(normals) + vector_list(normals, i2 + "  ")
        tri = [f[:3] for f in faces]
        text += i2 + "  %d;\n" % len(tri) + face_list(tri, i2 + "  ") + i2 + "}\n"
    if uvs is not None:
        text += i2 + "MeshTextureCoords {\n" + i2 + "  %d;\n" % len(uvs) + vector_list(uvs, i2 + "  ") + i2 + "}\n"
    if material_list is not None:
        count, indices, body = material_list
        text += i2 + "MeshMaterialList {\n" + i2 + "  %d;\n" % count + i2 + "  %d;\n" % len(indices)
        text += ",\n".join(i2 + "  %d" % v for v in indices) + ";;\n" + body + i2 + "}\n"
    return text + extra + indent + "}\n"


def skin_weights(bone, vertices, weights, offset, indent):
    i2 = indent + "  "
    text = indent + "SkinWeights {\n" + i2 + '"%s";\n' % bone + i2 + "%d;\n" % len(vertices)
    text += ",\n".join(i2 + str(v) for v in vertices) + ";\n"
    text += ",\n".join(i2 + num(w) for w in weights) + ";\n"
    return text + matrix_text(offset, i2) + indent + "}\n"


def animation_key(kind, keys, indent):
    i2 = indent + "  "
    text = indent + "AnimationKey {\n" + i2 + "%d;\n" % kind + i2 + "%d;\n" % len(keys)
    lines = []
    for i, (time, values) in enumerate(keys):
        end = ";;;" if i == len(keys) - 1 else ";;,"
        lines.append(i2 + "%d;%d;%s%s" % (time, len(values), ",".join(num(v) for v in values), end))
    return text + "\n".join(lines) + "\n" + indent + "}\n"


def animation(target, keys, indent):
    text = indent + "Animation {\n" + indent + "  { %s }\n" % target
    for kind, key_list in keys:
        text += animation_key(kind, key_list, indent + "  ")
    return text + indent + "}\n"


def quat_z(degrees):
    half = math.radians(degrees) / 2
    return [math.cos(half), 0.0, 0.0, math.sin(half)]   # w, x, y, z as the file writes them


CUBE_POSITIONS = [(x, y, z) for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
CUBE_FACES = [(0, 1, 3), (0, 3, 2), (4, 6, 7), (4, 7, 5), (0, 4, 5), (0, 5, 1),
              (2, 3, 7), (2, 7, 6), (0, 2, 6), (0, 6, 4), (1, 5, 7), (1, 7, 3)]


def cube():
    s = 1 / math.sqrt(3)
    normals = [(x * 2 * s, y * 2 * s, z * 2 * s) for x, y, z in CUBE_POSITIONS]
    uvs = [(x + 0.5, y + 0.5) for x, y, _ in CUBE_POSITIONS]
    mats = material("DEFAULT", (1, 1, 1, 1), 0, (0, 0, 0), (0, 0, 0), None, "    ")
    body = mesh("Cube", CUBE_POSITIONS, CUBE_FACES, "  ", normals, uvs, (1, [0] * 12, mats))
    return HEADER + "\nFrame Root {\n" + frame_matrix(IDENTITY, "  ") + body + "}\n"


def two_meshes():
    # Templates declared inline, a Header, comments of both kinds, top-level materials
    # referenced in braces, an unnamed frame, a mesh without normals and a quad face.
    text = HEADER + """
// Two meshes in nested frames.
template Header {
 <3D82AB43-62DA-11cf-AB39-0020AF71E433>
 WORD major;
 WORD minor;
 DWORD flags;
}

template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}

Header {
 1;
 0;
 1;
}

# The skin material is shared through a reference.
Material SKIN {
  1.000000;0.800000;0.600000;1.000000;;
  8.000000;
  0.100000;0.100000;0.100000;;
  0.000000;0.000000;0.000000;;
  TextureFilename {
    "skin.png";
  }
}

"""
    head = mesh("Head", [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)], [(0, 1, 2), (0, 2, 3)], "    ",
                normals=[(0, 0, 1)] * 4, uvs=[(0, 1), (1, 1), (1, 0), (0, 0)],
                material_list=(1, [0, 0], "      { SKIN }\n"))
    shirt = material("SHIRT", (0.2, 0.3, 0.9, 1), 4, (0, 0, 0), (0, 0, 0), "shirt.png", "      ")
    torso = mesh("Torso", [(0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0), (1, 3, 0), (1, -1, 0)],
                 [(0, 1, 2, 3), (3, 2, 4), (0, 5, 1)], "    ",
                 material_list=(1, [0, 0, 0], shirt))
    text += "Frame Body {\n" + frame_matrix(translation(0, 1, 0), "  ")
    text += "  Frame Neck {\n" + frame_matrix(translation(0, 2, 0), "    ") + head + "  }\n"
    text += "  Frame {   // unnamed\n" + frame_matrix(IDENTITY, "    ") + torso + "  }\n"
    text += "}\n"
    return text


ARM_POSITIONS = [(x, y, 0) for x in (0, 1, 2) for y in (0, 0.2)]
ARM_FACES = [(0, 1, 2), (2, 1, 3), (2, 3, 4), (4, 3, 5)]


def arm(ticks=4800):
    skin = "    XSkinMeshHeader {\n      2;\n      4;\n      2;\n    }\n"
    skin += skin_weights("Upper", [0, 1, 2, 3], [1, 1, 0.5, 0.5], IDENTITY, "    ")
    skin += skin_weights("Fore", [2, 3, 4, 5], [0.5, 0.5, 1, 1], translation(-1, 0, 0), "    ")
    mats = material("SKIN", (1, 0.8, 0.6, 1), 8, (0, 0, 0), (0, 0, 0), None, "      ")
    body = mesh("ArmMesh", ARM_POSITIONS, ARM_FACES, "  ", normals=[(0, 0, 1)] * 6,
                material_list=(1, [0] * 4, mats), extra=skin)
    text = HEADER + "\n"
    if ticks is not None:
        text += "AnimTicksPerSecond {\n %d;\n}\n\n" % ticks
    text += "Frame Arm {\n" + frame_matrix(IDENTITY, "  ")
    text += "  Frame Upper {\n" + frame_matrix(IDENTITY, "    ")
    text += "    Frame Fore {\n" + frame_matrix(translation(1, 0, 0), "      ")
    text += "      Frame Tip {\n" + frame_matrix(translation(1, 0, 0), "        ") + "      }\n"
    text += "    }\n  }\n" + body + "}\n\n"
    # One looping set: the forearm bends 90 degrees about z by tick 4800 and back by 9600.
    text += "AnimationSet Bend {\n"
    text += animation("Fore", [(0, [(0, quat_z(0)), (4800, quat_z(90)), (9600, quat_z(0))]),
                               (1, [(0, (1, 1, 1)), (9600, (1, 1, 1))]),
                               (2, [(0, (1, 0, 0)), (9600, (1, 0, 0))])], "  ")
    text += "}\n"
    return text


def figure():
    body = mesh("FigureMesh", CUBE_POSITIONS, CUBE_FACES, "  ",
                material_list=(1, [0] * 12, material("SHIRT", (1, 1, 1, 1), 0, (0, 0, 0), (0, 0, 0), None, "      ")))
    text = HEADER + "\nAnimTicksPerSecond {\n 30;\n}\n\n"
    text += "Frame Figure {\n" + frame_matrix(IDENTITY, "  ")
    text += "  Frame Torso {\n" + frame_matrix(IDENTITY, "    ")
    text += "    Frame RightArm {\n" + frame_matrix(translation(0.5, 0.5, 0), "      ") + "    }\n  }\n"
    text += body + "}\n\n"
    text += "AnimationSet Idle {\n" + animation("Torso", [(2, [(0, (0, 0, 0)), (30, (0, 0.05, 0)), (60, (0, 0, 0))])], "  ") + "}\n\n"
    text += "AnimationSet Wave {\n" + animation("RightArm", [(0, [(0, quat_z(0)), (15, quat_z(60)), (30, quat_z(0))]),
                                                            (2, [(0, (0.5, 0.5, 0)), (30, (0.5, 0.5, 0))])], "  ") + "}\n"
    return text


def quad(x0, y0, x1, y1):
    """Four corners in the plane z = 0 (bottom-left, top-left, bottom-right, top-right) and two faces."""
    return [(x0, y0, 0), (x0, y1, 0), (x1, y0, 0), (x1, y1, 0)], [(0, 1, 2), (2, 1, 3)]


def quad_strip(rects):
    positions, faces = [], []
    for rect in rects:
        corners, tri = quad(*rect)
        base = len(positions)
        positions += corners
        faces += [tuple(base + v for v in f) for f in tri]
    return positions, faces


def waver():
    # A body, a two-bone arm from the shoulder at (1, 2) to the wrist at (5, 2) and a hand of its
    # own material, all one skinned mesh on the root frame. The elbow's vertices follow both bones.
    positions, faces = quad_strip([(-1, -3, 1, 3), (1, 1.8, 3, 2.2), (3, 1.8, 5, 2.2), (5, 1.25, 6.5, 2.75)])
    uvs = [(0.5, 0.5)] * len(positions)
    materials = material("SHIRT", (1, 1, 1, 1), 0, (0, 0, 0), (0, 0, 0), "waver.png", "      ")
    materials += material("SKIN", (1, 1, 1, 1), 0, (0, 0, 0), (0, 0, 0), "hand.png", "      ")
    skin = "    XSkinMeshHeader {\n      2;\n      4;\n      4;\n    }\n"
    skin += skin_weights("Body", [0, 1, 2, 3], [1, 1, 1, 1], IDENTITY, "    ")
    skin += skin_weights("Shoulder", [4, 5, 6, 7, 8, 9], [1, 1, 0.5, 0.5, 0.5, 0.5], translation(-1, -2, 0), "    ")
    skin += skin_weights("Elbow", [6, 7, 8, 9, 10, 11], [0.5, 0.5, 0.5, 0.5, 1, 1], translation(-3, -2, 0), "    ")
    skin += skin_weights("Hand", [12, 13, 14, 15], [1, 1, 1, 1], translation(-5, -2, 0), "    ")
    body = mesh("WaverMesh", positions, faces, "  ", normals=[(0, 0, -1)] * len(positions), uvs=uvs,
                material_list=(2, [0] * 6 + [1] * 2, materials), extra=skin)
    text = HEADER + "\nAnimTicksPerSecond {\n 4800;\n}\n\n"
    text += "Frame Waver {\n" + frame_matrix(IDENTITY, "  ")
    text += "  Frame Body {\n" + frame_matrix(IDENTITY, "    ")
    text += "    Frame Shoulder {\n" + frame_matrix(translation(1, 2, 0), "      ")
    text += "      Frame Elbow {\n" + frame_matrix(translation(2, 0, 0), "        ")
    text += "        Frame Hand {\n" + frame_matrix(translation(2, 0, 0), "          ") + "        }\n"
    text += "      }\n    }\n  }\n" + body + "}\n\n"

    def pose(shoulder, elbow):
        return (animation("Shoulder", [(0, shoulder), (2, [(0, (1, 2, 0)), (4800, (1, 2, 0))])], "  ") +
                animation("Elbow", [(0, elbow), (2, [(0, (2, 0, 0)), (4800, (2, 0, 0))])], "  ") +
                animation("Hand", [(2, [(0, (2, 0, 0)), (4800, (2, 0, 0))])], "  "))
    # Idle: the arm held out level. Wave: the arm raised straight up, the forearm swinging 60
    # degrees about z by half a second and back by one.
    text += "AnimationSet Idle {\n" + pose([(0, quat_z(0)), (4800, quat_z(0))], [(0, quat_z(0)), (4800, quat_z(0))]) + "}\n\n"
    text += "AnimationSet Wave {\n" + pose([(0, quat_z(90)), (4800, quat_z(90))],
                                           [(0, quat_z(0)), (2400, quat_z(60)), (4800, quat_z(0))]) + "}\n"
    return text


# Scene-graphic materials, one quad each along x: the attribute ids 0 to 8 of the scene names.
PROP_MATERIALS = ["SCENE_DEFAULT", "SCENE_LEFT_PARTY", "SCENE_RIGHT_PARTY", "SCENE_PARTY_LOGO", "SCENE_LOGO",
                  "SCENE_TRANSPARENCY", "SCENE_TV_LOGO", "SCENE_FLAG", "SCENE_ISSUE"]


def props():
    positions, faces = quad_strip([(2 * i, 0, 2 * i + 1.5, 1.5) for i in range(len(PROP_MATERIALS))])
    materials = "".join(material(name, (1, 1, 1, 1), 0, (0, 0, 0), (0, 0, 0), "props.png" if i == 0 else None, "      ")
                        for i, name in enumerate(PROP_MATERIALS))
    skin = "    XSkinMeshHeader {\n      1;\n      1;\n      1;\n    }\n"
    skin += skin_weights("Board", list(range(len(positions))), [1] * len(positions), IDENTITY, "    ")
    body = mesh("PropsMesh", positions, faces, "  ", uvs=[(0.5, 0.5)] * len(positions),
                material_list=(len(PROP_MATERIALS), [i // 2 for i in range(len(faces))], materials), extra=skin)
    text = HEADER + "\nFrame Props {\n" + frame_matrix(IDENTITY, "  ")
    text += "  Frame Board {\n" + frame_matrix(IDENTITY, "    ") + "  }\n" + body + "}\n"
    return text


def token():
    # A map object: an untextured body in the party colour, then a textured front panel (the
    # picture the game replaces), one mesh with two materials.
    s = 1 / math.sqrt(3)
    positions = list(CUBE_POSITIONS) + [(-0.3, -0.3, -0.51), (0.3, -0.3, -0.51), (0.3, 0.3, -0.51), (-0.3, 0.3, -0.51)]
    normals = [(x * 2 * s, y * 2 * s, z * 2 * s) for x, y, z in CUBE_POSITIONS] + [(0, 0, -1)] * 4
    uvs = [(x + 0.5, y + 0.5) for x, y, _ in CUBE_POSITIONS] + [(0, 1), (1, 1), (1, 0), (0, 0)]
    faces = CUBE_FACES + [(8, 10, 9), (8, 11, 10)]
    mats = material("PARTY_COLOR", (1, 1, 1, 1), 0, (0, 0, 0), (0, 0, 0), None, "    ")
    mats += material("ISSUE_IMAGE", (1, 1, 1, 1), 0, (0, 0, 0), (0, 0, 0), "panel.png", "    ")
    body = mesh("Token", positions, faces, "  ", normals, uvs, (2, [0] * 12 + [1] * 2, mats))
    return HEADER + "\nFrame Root {\n" + frame_matrix(IDENTITY, "  ") + body + "}\n"


def png(width, height, rgba):
    """A solid-colour RGBA picture."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


# The figure's diffuse texture with its normal and specular maps, the hand's, and the props'.
PICTURES = {
    "waver.png": (0, 255, 0, 255),
    "waver_N.png": (128, 128, 255, 255),
    "waver_S.png": (64, 64, 64, 255),
    "hand.png": (255, 0, 0, 255),
    "props.png": (0, 128, 0, 255),
    "panel.png": (0, 160, 0, 255),
    "picture.png": (0, 0, 255, 255),
}


def hostile(good):
    files = {}
    # Cut off inside every kind of template.
    cuts = {
        "cut_in_frame.x": ("arm.x", "  Frame Upper {\n"),
        "cut_in_matrix.x": ("arm.x", "FrameTransformMatrix {\n"),
        "cut_in_vertices.x": ("cube.x", "-0.500000;-0.500000;0.500000;,\n"),
        "cut_in_faces.x": ("cube.x", "3;0,1,3;,\n"),
        "cut_in_normals.x": ("cube.x", "MeshNormals {\n"),
        "cut_in_texcoords.x": ("cube.x", "MeshTextureCoords {\n"),
        "cut_in_material_list.x": ("cube.x", "MeshMaterialList {\n"),
        "cut_in_material.x": ("two_meshes.x", "Material SHIRT {\n"),
        "cut_in_global_material.x": ("two_meshes.x", "Material SKIN {\n"),
        "cut_in_texture.x": ("two_meshes.x", '"shirt.png";\n'),
        "cut_in_skin_header.x": ("arm.x", "XSkinMeshHeader {\n"),
        "cut_in_skin_weights.x": ("arm.x", '"Fore";\n'),
        "cut_in_animation_set.x": ("arm.x", "AnimationSet Bend {\n"),
        "cut_in_animation_key.x": ("arm.x", "AnimationKey {\n"),
        "cut_in_template.x": ("two_meshes.x", "template Vector {\n"),
    }
    for name, (source, marker) in cuts.items():
        text = good[source]
        at = text.index(marker) + len(marker)
        files[name] = text[:at]
    cube_text = good["cube.x"]
    files["vertex_count_too_large.x"] = cube_text.replace("  8;\n", "  4000000000;\n", 1)
    files["face_count_too_large.x"] = cube_text.replace("  12;\n", "  99999999;\n", 1)
    files["normal_count_too_large.x"] = cube_text.replace("MeshNormals {\n      8;", "MeshNormals {\n      77777777;", 1)
    files["negative_counts.x"] = cube_text.replace("  8;\n", "  -8;\n", 1)
    files["face_index_out_of_range.x"] = cube_text.replace("3;0,1,3;,", "3;0,1,300;,", 1).replace("3;0,3,2;,", "3;0,-3,2;,", 1)
    files["material_index_out_of_range.x"] = cube_text.replace("      0,\n      0,\n", "      0,\n      7,\n", 1)
    arm_text = good["arm.x"]
    files["skin_index_out_of_range.x"] = arm_text.replace("      2,\n      3,\n      4,\n      5;", "      2,\n      3,\n      40,\n      5;", 1)
    files["skin_count_too_large.x"] = arm_text.replace('"Fore";\n      4;', '"Fore";\n      123456789;', 1)
    files["key_count_too_large.x"] = arm_text.replace("      0;\n      3;", "      0;\n      3000000000;", 1)
    files["long_field.x"] = cube_text.replace("Mesh Cube {", "Mesh " + "N" * 300 + " {", 1).replace(
        "  8;\n", "  " + "0" * 280 + "8;\n", 1)
    files["long_texture_name.x"] = good["two_meshes.x"].replace('"shirt.png"', '"' + "t" * 2000 + '.png"', 1)
    files["deep_frames.x"] = HEADER + "Frame A {\n" * 5000 + "}\n" * 5000
    files["unbalanced_braces.x"] = HEADER + "Frame A {\n}\n}\n}\nMesh {\n 1;\n 0;0;0;;\n 0;\n}\n{{{{\n"
    files["slash_errors.x"] = HEADER + "/ not a comment {\n}\n" + cube_text[len(HEADER):]
    files["header_only.x"] = HEADER
    return files


def main():
    good = {
        "cube.x": cube(),
        "two_meshes.x": two_meshes(),
        "arm.x": arm(4800),
        "arm_default_ticks.x": arm(None),
        "figure.x": figure(),
        "waver.x": waver(),
        "props.x": props(),
        "token.x": token(),
    }
    if os.path.isdir(HOSTILE):
        shutil.rmtree(HOSTILE)
    os.makedirs(HOSTILE)
    for name, text in good.items():
        with open(os.path.join(OUT, name), "w", newline="\n") as f:
            f.write(text)
    for name, rgba in PICTURES.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(png(4, 4, rgba))
    for name, text in hostile(good).items():
        with open(os.path.join(HOSTILE, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
