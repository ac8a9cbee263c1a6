"""Writes text model files ("xof 0303txt 0032"): one top-level frame holding child frames and
meshes with normals, texture coordinates and a material list."""
import numpy as np

HEADER = "xof 0303txt 0032\n"
IDENTITY = np.identity(4)


def _n(v):
    text = "%.3f" % v
    return "0.000" if text == "-0.000" else text


def matrix_rows(m):
    return ",".join(_n(v) for v in np.asarray(m, dtype=float).reshape(-1))


class Frame:
    def __init__(self, name, matrix=None, mesh=None, material_colors=None, material_textures=None):
        self.name = name
        self.matrix = IDENTITY if matrix is None else np.asarray(matrix, dtype=float)
        self.mesh = mesh
        self.colors = material_colors or {}
        self.textures = material_textures or {}
        self.children = []

    def add(self, frame):
        self.children.append(frame)
        return frame

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()


def translation(x, y, z, scale=(1.0, 1.0, 1.0), rotation=None):
    m = np.identity(4)
    r = np.identity(3) if rotation is None else np.asarray(rotation, dtype=float)
    m[:3, :3] = np.diag(scale) @ r
    m[3, :3] = (x, y, z)
    return m


def look_frame(position, target, up=(0.0, 1.0, 0.0)):
    """A camera frame at position whose -z axis points at target (rows: x, y, z, translation)."""
    p = np.asarray(position, dtype=float)
    d = np.asarray(target, dtype=float) - p
    z = -d / np.linalg.norm(d)
    x = np.cross(up, z)
    x /= np.linalg.norm(x)
    y = np.cross(z, x)
    m = np.identity(4)
    m[0, :3], m[1, :3], m[2, :3], m[3, :3] = x, y, z, p
    return m


def _mesh_text(name, mesh, colors, indent, textures=None):
    i2 = indent + "  "
    i3 = i2 + "  "
    out = [indent + "Mesh %s {\n" % name]
    n = len(mesh.pos)
    out.append(i2 + "%d;\n" % n)
    out.append(",\n".join("%s;%s;%s;" % tuple(_n(c) for c in p) for p in mesh.pos) + ";\n")
    out.append(i2 + "%d;\n" % len(mesh.faces))
    out.append(",\n".join("3;%d,%d,%d;" % f[:3] for f in mesh.faces) + ";\n")
    out.append(i2 + "MeshNormals {\n" + i3 + "%d;\n" % n)
    out.append(",\n".join("%s;%s;%s;" % tuple(_n(c) for c in v) for v in mesh.nrm) + ";\n")
    out.append(i3 + "%d;\n" % len(mesh.faces))
    out.append(",\n".join("3;%d,%d,%d;" % f[:3] for f in mesh.faces) + ";\n" + i2 + "}\n")
    out.append(i2 + "MeshTextureCoords {\n" + i3 + "%d;\n" % n)
    out.append(",\n".join("%s;%s;" % (_n(u), _n(v)) for u, v in mesh.uv) + ";\n" + i2 + "}\n")
    mats = mesh.materials()
    out.append(i2 + "MeshMaterialList {\n" + i3 + "%d;\n" % len(mats) + i3 + "%d;\n" % len(mesh.faces))
    out.append(",\n".join("%d" % mats.index(f[3]) for f in mesh.faces) + ";\n")
    for m in mats:
        r, g, b, a = colors.get(m, (1.0, 1.0, 1.0, 1.0))
        out.append(i3 + "Material %s {\n" % m)
        out.append(i3 + "  %s;%s;%s;%s;;\n" % (_n(r), _n(g), _n(b), _n(a)))
        out.append(i3 + "  8.0000;\n" + i3 + "  0.1000;0.1000;0.1000;;\n" + i3 + "  0.0000;0.0000;0.0000;;\n")
        if textures and m in textures:
            out.append(i3 + "  TextureFilename {\n" + i3 + '    "%s";\n' % textures[m] + i3 + "  }\n")
        out.append(i3 + "}\n")
    out.append(i2 + "}\n" + indent + "}\n")
    return "".join(out)


def _frame_text(frame, indent):
    out = [indent + "Frame %s {\n" % frame.name]
    out.append(indent + "  FrameTransformMatrix {\n" + indent + "    " + matrix_rows(frame.matrix) + ";;\n"
               + indent + "  }\n")
    if frame.mesh is not None and frame.mesh.faces:
        out.append(_mesh_text(frame.name + "_Mesh", frame.mesh, frame.colors, indent + "  ", frame.textures))
    for child in frame.children:
        out.append(_frame_text(child, indent + "  "))
    out.append(indent + "}\n")
    return "".join(out)


def model_text(root):
    return HEADER + "\n" + _frame_text(root, "")
