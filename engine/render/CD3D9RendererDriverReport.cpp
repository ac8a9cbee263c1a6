// The capability report of the Direct3D 9 driver: one line per missing capability, lists of
// supported values and the numeric limits, written to the debug log.
#include <initializer_list>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CD3D9RendererDriver.h"

namespace {

// One row of a capability table: a mask and the line or name that belongs to it. The text pointer
// is borrowed, not copied; the tables here point at string literals, which outlive every call.
// Keep the mask nonzero: with a zero mask, Absent would write its line for every device, while
// Present and List would never use it.
struct BitText {
    // Tested with a plain AND, so a mask of several bits counts as set as soon as one of them is
    // set. Absent would then stay silent on a device that has just part of the mask.
    DWORD bit;
    const char* text;
};

// Writes the text of each row whose bit is clear in field, in table order. Silence therefore means
// that the capability is there: a field of 0 writes the whole table, a field with the listed bits
// set writes nothing. Use it for bits that announce an ability, with texts worded as a lack.
void Absent(DWORD field, std::initializer_list<BitText> lines)
{
    // The text goes through "%s" rather than serving as the format itself, so a percent sign in a
    // table text would be printed and not read as a conversion.
    for (const BitText& line : lines)
        if (!(field & line.bit)) DebugMessage("%s", line.text);
}

// The mirror of Absent: writes the text of each row whose bit is set. It serves bits that describe
// a trait or a restriction of the device, where the set bit is the news. Moving a row between the
// two functions reverses its meaning, so the wording has to change with it.
void Present(DWORD field, std::initializer_list<BitText> lines)
{
    for (const BitText& line : lines)
        if (field & line.bit) DebugMessage("%s", line.text);
}

// A heading and the names of the set bits, as one line (written even when empty).
void List(const char* heading, DWORD field, std::initializer_list<BitText> names)
{
    // The line is built up in a local string first, so heading and names reach the log in a single
    // DebugMessage call. No separator is added between names, which is why the table texts carry
    // their own trailing space or semicolon.
    std::string line = heading;
    for (const BitText& name : names)
        if (field & name.bit) line += name.text;
    // Written outside the loop and without a condition, so a field with none of the listed bits
    // still leaves its bare heading in the log. An empty list can thus be told from a field that
    // was not checked.
    DebugMessage("%s", line.c_str());
}

// The order of the enumerators is part of the code: FilterLines casts the kind to an index into
// its four-entry text arrays, Texture being 0 and Vertex 3. A new kind, or a new order, needs the
// same change in all four arrays.
enum class FilterKind { Texture, Cube, Volume, Vertex };

// Reports one filter field in two styles. Magnifying and minifying filters are listed by List as
// what is supported; the mip filters go through Absent and show up as what is missing. For a field
// of 0x03030300, point and linear for mag, mip and min, it writes two lists of two names and no
// mip line. For 0 it writes two bare headings and both mip lines.
void FilterLines(DWORD field, FilterKind kind, bool withMip)
{
    // Indexed by FilterKind, so entry 2 must stay the volume text. The same holds for the
    // minifying headings and the two mip arrays below.
    static const char* const kMagHeading[] = {"Supported filter caps for magnifying textures: ",
                                              "Supported filter caps for magnifying cube textures: ",
                                              "Supported filter caps for magnifying volume textures: ",
                                              "Supported filter caps for magnifying vertex textures: "};
    // Minifying filters have their own bits in the same DWORD, apart from the magnifying ones, so
    // a device can support a filter in one direction and lack it in the other.
    static const char* const kMinHeading[] = {"Supported filter caps for minifying textures: ",
                                              "Supported filter caps for minifying cube textures: ",
                                              "VolumeTextureFilterCaps filter caps for minifying volume textures: ",
                                              "Supported filter caps for minifying vertex textures: "};
    // A scoped enum does not convert to an integer by itself, hence the cast. No range check
    // follows: a value outside the four enumerators would read past the arrays.
    const int k = static_cast<int>(kind);
    // The volume kind has its own wording for the linear magnifying filter; the other three kinds
    // share one text. Both choices are literals, so the pointer placed in the table below remains
    // valid.
    const char* magLinear = kind == FilterKind::Volume
                                ? "Per-stage bilinear interpolation filtering for magnifying volume mipmaps; "
                                : "Per-stage bilinear interpolation filtering for magnifying mipmaps; ";
    // MAGF bits only. The last name has no trailing semicolon because it can only come at the end
    // of the line; a row added after it would need one here to keep the names apart.
    List(kMagHeading[k], field,
         {{D3DPTFILTERCAPS_MAGFPOINT, "Per-stage point-sample filtering; "},
          {D3DPTFILTERCAPS_MAGFLINEAR, magLinear},
          {D3DPTFILTERCAPS_MAGFANISOTROPIC, "Per-stage anisotropic filtering; "},
          {D3DPTFILTERCAPS_MAGFPYRAMIDALQUAD, "Per-stage pyramidal sample filtering; "},
          {D3DPTFILTERCAPS_MAGFGAUSSIANQUAD, "Per-stage Gaussian quad filtering"}});
    // The same five filters tested through their MINF bits. Mixing a MAGF mask into this table
    // would compile without complaint, since both families are plain DWORD masks of one field.
    List(kMinHeading[k], field,
         {{D3DPTFILTERCAPS_MINFPOINT, "Per-stage point-sample filtering; "},
          {D3DPTFILTERCAPS_MINFLINEAR, "Per-stage bilinear interpolation filtering for minifying mipmaps; "},
          {D3DPTFILTERCAPS_MINFANISOTROPIC, "Per-stage anisotropic filtering; "},
          {D3DPTFILTERCAPS_MINFPYRAMIDALQUAD, "Per-stage pyramidal sample filtering; "},
          {D3DPTFILTERCAPS_MINFGAUSSIANQUAD, "Per-stage Gaussian quad filtering"}});
    // Without withMip the report of this field ends after the two lists, and nothing is said about
    // its mip bits.
    if (!withMip) return;
    // Whole sentences per kind rather than one sentence with a prefix, because the mip lines come
    // without a heading and must name the texture kind themselves.
    static const char* const kMipPoint[] = {
        "Device does not support per-stage point-sample filtering for mipmaps.",
        "Device does not support per-stage point-sample filtering for cube texture mipmaps.",
        "Device does not support per-stage point-sample filtering for volume texture mipmaps.",
        "Device does not support per-stage point-sample filtering for vertex texture mipmaps."};
    static const char* const kMipLinear[] = {
        "Device does not support per-stage bilinear interpolation filtering for mipmaps.",
        "Device does not support per-stage bilinear interpolation filtering for cube texture mipmaps.",
        "Device does not support per-stage bilinear interpolation filtering for volume texture mipmaps.",
        "Device does not support per-stage bilinear interpolation filtering for vertex texture mipmaps."};
    // Point and linear mip filtering are independent bits, so zero, one or two lines can follow.
    // With MIPFPOINT set and MIPFLINEAR clear, just the kMipLinear sentence for this kind is
    // written.
    Absent(field, {{D3DPTFILTERCAPS_MIPFPOINT, kMipPoint[k]}, {D3DPTFILTERCAPS_MIPFLINEAR, kMipLinear[k]}});
}

// Reports the addressing modes missing from field. The sentences are the same for every caller, so
// the heading alone tells the reader which kind of texture they refer to.
void AddressLines(const char* heading, DWORD field)
{
    // Written before the test and without a condition. If it were skipped, the lines for volume
    // textures could not be told from those for ordinary ones. A heading with nothing after it
    // means that the six modes are present.
    DebugMessage("%s", heading);
    Absent(field,
           {{D3DPTADDRESSCAPS_BORDER,
             "Device does not support setting coordinates outside the range [0.0, 1.0] to the border color."},
            {D3DPTADDRESSCAPS_CLAMP, "Device cannot clamp textures to addresses."},
            {D3DPTADDRESSCAPS_INDEPENDENTUV,
             "Device cannot separate the texture-addressing modes of the u and v coordinates of the texture."},
            {D3DPTADDRESSCAPS_MIRROR, "Device cannot mirror textures to addresses."},
            {D3DPTADDRESSCAPS_MIRRORONCE, "Device cannot take the absolute value of the texture coordinate (thus, "
                                          "mirroring around 0) and then clamp to the maximum value."},
            {D3DPTADDRESSCAPS_WRAP, "Device cannot wrap textures to addresses."}});
}

// Writes the block shared by the 2.0 vertex and pixel shader capabilities. The predication mask is
// a parameter because the two Caps fields place that bit differently: 1 for vertex shaders and 4
// for pixel shaders. A fixed mask would test an unrelated bit for one of them.
void ShaderCaps(const char* heading, DWORD caps, DWORD predication, int dynamicDepth, int temps, int staticDepth)
{
    DebugMessage("%s", heading);
    // Unlike the tables handled by Absent, this writes a line for either answer, so every block
    // has the same five lines and two logs can be compared line by line.
    DebugMessage("%s", (caps & predication) ? "Instruction predication is supported."
                                            : "Instruction predication is not supported.");
    // The depths and the register count are signed INT members of the Direct3D structures, so they
    // go with %d and need no UL. A zero is printed like any other value.
    DebugMessage("Dynamic Flow Control Depth: %d", dynamicDepth);
    DebugMessage("Number of temporary registers supported: %d", temps);
    DebugMessage("Static Flow Control Depth: %d", staticDepth);
}

// Gives a DWORD the exact type that %lu expects. Arguments of a variadic call are not converted to
// fit the format, so the match has to be made here. The value stays unsigned: 0xFFFFFFFF is logged
// as 4294967295, not as -1.
unsigned long UL(DWORD value) { return static_cast<unsigned long>(value); }

// Walks c largely in the member order of D3DCAPS9, which makes the log easy to check against the
// structure. CursorCaps is left out here because WriteCapsReport has already dealt with it. Lines
// have mixed sense: Absent rows report a lack, Present rows a trait, and List and the numeric
// lines report what is there. The function reads c and writes to the log; it changes no state.
void FullReport(const D3DCAPS9& c)
{
    Absent(c.Caps, {{D3DCAPS_READ_SCANLINE, "Display hardware is not capable of returning the current scan line."}});
    // Each row stands for itself, so a device lacking two of these features gets two lines. The
    // texts must name the feature in full, since no heading introduces the field.
    Absent(c.Caps2,
           {{D3DCAPS2_CANAUTOGENMIPMAP, "Device cannot auto generate mip maps."},
            {D3DCAPS2_CANCALIBRATEGAMMA, "Device cannot automatically adjust the gamma ramp."},
            {D3DCAPS2_CANMANAGERESOURCE, "Driver not capable of managing resources."},
            {D3DCAPS2_DYNAMICTEXTURES, "Device does not support dynamic textures."},
            {D3DCAPS2_FULLSCREENGAMMA,
             "The driver does not support dynamic gamma ramp adjustment in full-screen mode."}});
    // Two of these bits concern speed and not ability: without the copy bits the copies still
    // work, which their texts say so that the line is not read as a failure.
    Absent(c.Caps3,
           {{D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD, "D3DRS_ALPHABLENDENABLE render state is not available in "
                                                        "full-screen mode while using the FLIP or DISCARD swap effect."},
            {D3DCAPS3_COPY_TO_VIDMEM, "Device cannot accelerate a memory copy from system memory to local video "
                                      "memory. Copies will succeed, but be slower."},
            {D3DCAPS3_COPY_TO_SYSTEMMEM, "Device cannot accelerate a memory copy from local video memory to system "
                                         "memory. Copies will succeed, but be slower."},
            {D3DCAPS3_LINEAR_TO_SRGB_PRESENTATION, "Device cannot perform gamma correction from a windowed back "
                                                   "buffer (containing linear content) to an sRGB desktop."}});
    // A value of 0x80000001, immediate and every refresh, leaves three lines: the second, third
    // and fourth refresh. D3DPRESENT_INTERVAL_DEFAULT must not be added as a row, because its
    // value is 0 and Absent would report it as missing on every device.
    Absent(c.PresentationIntervals,
           {{D3DPRESENT_INTERVAL_IMMEDIATE, "The driver does not support an immediate presentation swap interval."},
            {D3DPRESENT_INTERVAL_ONE,
             "The driver does not support a presentation swap interval of every screen refresh."},
            {D3DPRESENT_INTERVAL_TWO,
             "The driver does not support a presentation swap interval of every second screen refresh."},
            {D3DPRESENT_INTERVAL_THREE,
             "The driver does not support a presentation swap interval of every third screen refresh."},
            {D3DPRESENT_INTERVAL_FOUR,
             "The driver does not support a presentation swap interval of every fourth screen refresh."}});
    // DevCaps is reported in three calls, this one, a Present and another Absent, because one of
    // its bits has the opposite sense. Splitting the table there keeps the lines in the order of
    // the bit names.
    Absent(c.DevCaps,
           {{D3DDEVCAPS_CANBLTSYSTONONLOCAL,
             "Device does not support blits from system-memory textures to nonlocal video-memory textures."},
            {D3DDEVCAPS_CANRENDERAFTERFLIP, "Device cannot queue rendering commands after a page flip."},
            {D3DDEVCAPS_DRAWPRIMTLVERTEX, "Device does not export an IDirect3DDevice9::DrawPrimitive-aware hardware "
                                          "abstraction layer (HAL). "},
            {D3DDEVCAPS_EXECUTESYSTEMMEMORY, "Device cannot use execute buffers from system memory."},
            {D3DDEVCAPS_EXECUTEVIDEOMEMORY, "Device cannot use execute buffers from video memory. "},
            {D3DDEVCAPS_HWRASTERIZATION, "Device does not hardware acceleration for scene rasterization."},
            {D3DDEVCAPS_HWTRANSFORMANDLIGHT, "Device cannot support transformation and lighting in hardware. (TNL)"},
            {D3DDEVCAPS_NPATCHES, "Device does not support N patches."},
            {D3DDEVCAPS_PUREDEVICE, "No pure hardware device support. Device cannot support rasterization, "
                                    "transform, lighting, and shading in hardware."},
            {D3DDEVCAPS_QUINTICRTPATCHES, "Device does not support quintic Bézier curves and B-splines."},
            {D3DDEVCAPS_RTPATCHES, "Device does not support rectangular and triangular patches."},
            {D3DDEVCAPS_RTPATCHHANDLEZERO,
             "D3DDEVCAPS_RTPATCHHANDLEZERO not set. When this device capability is set, the hardware architecture "
             "does not require caching of any information and uncached patches (handle zero) will be drawn as "
             "efficiently as cached ones. Note that setting D3DDEVCAPS_RTPATCHHANDLEZERO does not mean that a patch "
             "with handle zero can be drawn. A handle-zero patch can always be drawn whether this cap is set or not."}});
    // Separate texture memory pools are a peculiarity of the device and not an ability it might
    // lack, so the line appears when the bit is set. In the Absent table it would be claimed for
    // the devices that do not have it.
    Present(c.DevCaps, {{D3DDEVCAPS_SEPARATETEXTUREMEMORIES, "Device is texturing from separate memory pools. "}});
    // The rest of DevCaps, again as missing abilities. The texture and the vertex rows each test
    // system and video memory separately, because support for one says nothing about the other.
    Absent(c.DevCaps,
           {{D3DDEVCAPS_TEXTURENONLOCALVIDMEM, "Device cannot retrieve textures from non-local video memory."},
            {D3DDEVCAPS_TEXTURESYSTEMMEMORY, "Device cannot retrieve textures from system memory."},
            {D3DDEVCAPS_TEXTUREVIDEOMEMORY, "Device cannot retrieve textures from device memory."},
            {D3DDEVCAPS_TLVERTEXSYSTEMMEMORY,
             "Device cannot use buffers from system memory for transformed and lit vertices."},
            {D3DDEVCAPS_TLVERTEXVIDEOMEMORY,
             "Device cannot use buffers from video memory for transformed and lit vertices."}});

    // Copied to a short local because the field is tested in several steps below, which switch
    // between missing abilities and traits.
    const DWORD misc = c.PrimitiveMiscCaps;
    Absent(misc, {{D3DPMISCCAPS_MASKZ,
                   "Device cannot enable and disable modification of the depth buffer on pixel operations."}});
    if (misc & D3DPMISCCAPS_CULLNONE)
        DebugMessage("The driver does not perform triangle culling.");
    else
        Absent(misc, {{D3DPMISCCAPS_CULLCW, "The driver does not support clockwise triangle culling."},
                      {D3DPMISCCAPS_CULLCCW, "The driver does not support counter clockwise triangle culling."}});
    Absent(misc,
           {{D3DPMISCCAPS_COLORWRITEENABLE, "Device does not support per-channel writes for the render-target color "
                                            "buffer through the D3DRS_COLORWRITEENABLE state."},
            {D3DPMISCCAPS_CLIPPLANESCALEDPOINTS, "Device does not correctly clips scaled points of size greater than "
                                                 "1.0 to user-defined clipping planes."},
            {D3DPMISCCAPS_CLIPTLVERTS, "Device does not clips post-transformed vertex primitives."},
            {D3DPMISCCAPS_TSSARGTEMP, "Device does not support D3DTA for temporary register."},
            {D3DPMISCCAPS_BLENDOP, "Device does not support alpha-blending operations other than D3DBLENDOP_ADD."}});
    // Stands alone because this bit marks a device that draws nothing, which deserves a line when
    // it is set; the rows before and after it are abilities and are reported when clear.
    Present(misc, {{D3DPMISCCAPS_NULLREFERENCE, "This is a reference device that does not render."}});
    Absent(misc,
           {{D3DPMISCCAPS_INDEPENDENTWRITEMASKS, "Device does not support independent write masks for multiple "
                                                 "element textures or multiple render targets."},
            {D3DPMISCCAPS_PERSTAGECONSTANT,
             "Device does not supports per-stage constants. See D3DTSS_CONSTANT in D3DTEXTURESTAGESTATETYPE. "},
            {D3DPMISCCAPS_FOGANDSPECULARALPHA, "Device does not support separate fog and specular alpha. Many devices "
                                               "use the specular alpha channel to store the fog factor."},
            {D3DPMISCCAPS_SEPARATEALPHABLEND, "Device does not support separate blend settings for the alpha channel."},
            {D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS,
             "Device does not support different bit depths for multiple render targets."},
            {D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING,
             "Device does not support post-pixel shader operations for multiple render targets."},
            {D3DPMISCCAPS_FOGVERTEXCLAMPED, "Device does not clamp fog blend factor per vertex."}});

    // As with the fields above, one field is read in several passes: first missing abilities, then
    // the fog methods in use, then missing abilities again.
    const DWORD raster = c.RasterCaps;
    Absent(raster, {{D3DPRASTERCAPS_ANISOTROPY, "Device does not support anisotropic filtering. "},
                    {D3DPRASTERCAPS_COLORPERSPECTIVE, "Device does not iterate colors perspective correctly."},
                    {D3DPRASTERCAPS_DITHER, "Device cannot dither to improve color resolution."},
                    {D3DPRASTERCAPS_DEPTHBIAS, "Device does not support legacy depth bias. For TRUE depth bias, see "
                                               "D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS"},
                    {D3DPRASTERCAPS_FOGRANGE, "Device does not support range-based fog."}});
    // The two fog methods are independent, so a device may get both lines, one or none. Here the
    // set bit is reported, since the text explains how the device computes fog.
    Present(raster,
            {{D3DPRASTERCAPS_FOGTABLE, "Device calculates the fog value by referring to a lookup table containing fog "
                                       "values that are indexed to the depth of a given pixel."},
             {D3DPRASTERCAPS_FOGVERTEX, "Device calculates the fog value during the lighting operation and "
                                        "interpolates the fog value during rasterization."}});
    Absent(raster,
           {{D3DPRASTERCAPS_MIPMAPLODBIAS,
             "Device does not support level of detail (LOD) bias adjustments. These bias adjustments enable an "
             "application to make a mipmap appear crisper or less sharp than it normally would. For more information "
             "about LOD bias in mipmaps, see D3DSAMP_MIPMAPLODBIAS."},
            {D3DPRASTERCAPS_MULTISAMPLE_TOGGLE,
             "Device does not support toggling multisampling on and off between IDirect3DDevice9::BeginScene and "
             "IDirect3DDevice9::EndScene (using D3DRS_MULTISAMPLEANTIALIAS)."},
            {D3DPRASTERCAPS_SCISSORTEST, "Device does not support scissor test."},
            {D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS, "Device does not perform TRUE slope-scale based depth bias."},
            {D3DPRASTERCAPS_WBUFFER, "Device does not support depth buffering using w."},
            {D3DPRASTERCAPS_WFOG, "Device does not support w-based fog."},
            {D3DPRASTERCAPS_ZBUFFERLESSHSR,
             "Device cannot perform hidden-surface removal (HSR) without requiring the application to sort polygons "
             "and without requiring the allocation of a depth-buffer.  This will require more video memory that could "
             "otherwise be used by textures."},
            {D3DPRASTERCAPS_ZFOG, "Device does not support z-based fog."},
            {D3DPRASTERCAPS_ZTEST, "Device cannot perform z-test operations."}});

    // Compared with == and not masked: the line is meant for a device whose one and only
    // comparison is ALWAYS. With all eight comparison bits set the field is 0xFF, and neither this
    // line nor the next appears. A mask test would print both for such a device.
    if (c.ZCmpCaps == D3DPCMPCAPS_ALWAYS) DebugMessage("Always pass z test.");
    if (c.ZCmpCaps == D3DPCMPCAPS_NEVER) DebugMessage("Never pass z test.");
    // Source and destination factors are separate fields, so the same bit is checked again for
    // DestBlendCaps below. Both checks use the same sentence, which makes their order the way to
    // tell them apart: source first.
    Absent(c.SrcBlendCaps,
           {{D3DPBLENDCAPS_BLENDFACTOR, "The driver does not support both D3DBLEND_BLENDFACTOR and D3DBLEND_INVBLENDFACTOR."}});
    Present(c.SrcBlendCaps, {{D3DPBLENDCAPS_BOTHINVSRCALPHA,
                              "Source blend factor is (1-As,1-As,1-As,1-As) and destination blend factor is "
                              "(As,As,As,As); the destination blend selection is overridden."}});
    Absent(c.DestBlendCaps,
           {{D3DPBLENDCAPS_BLENDFACTOR, "The driver does not support both D3DBLEND_BLENDFACTOR and D3DBLEND_INVBLENDFACTOR."}});
    Present(c.DestBlendCaps, {{D3DPBLENDCAPS_BOTHINVSRCALPHA,
                               "Destination blend factor is (1-As,1-As,1-As,1-As) and destination blend factor is "
                               "(As,As,As,As); the destination blend selection is overridden."}});
    // The same exact comparison as for the z test, joined into one line: if the sole function
    // passes everything or rejects everything, there is no test worth the name. A field of 0
    // matches neither value and writes nothing.
    if (c.AlphaCmpCaps == D3DPCMPCAPS_ALWAYS || c.AlphaCmpCaps == D3DPCMPCAPS_NEVER)
        DebugMessage("Device does not support alpha tests.");
    // One row per interpolated quantity: alpha, color, fog and specular. Each is tested
    // separately, so partial Gouraud support shows up as just the missing parts.
    Absent(c.ShadeCaps,
           {{D3DPSHADECAPS_ALPHAGOURAUDBLEND,
             "Device cannot support an alpha component for Gouraud-blended transparency."},
            {D3DPSHADECAPS_COLORGOURAUDRGB, "Device cannot support colored Gouraud shading in the RGB color model."},
            {D3DPSHADECAPS_FOGGOURAUD, "Device cannot support fog in the Gouraud shading mode. "},
            {D3DPSHADECAPS_SPECULARGOURAUDRGB, "Device does not support Gouraud shading of specular highlights."}});

    // This field mixes abilities with restrictions such as power-of-two or square sizes, so the
    // calls below alternate between Absent, Present and explicit chains. Check the sense of a bit
    // before moving it from one to another.
    const DWORD tex = c.TextureCaps;
    Absent(tex, {{D3DPTEXTURECAPS_ALPHA, "Alpha in texture pixels is  not supported."},
                 {D3DPTEXTURECAPS_ALPHAPALETTE, "Device cannot draw alpha from texture palettes."}});
    // The size restriction is looked at only when cube textures exist at all; otherwise the log
    // would give a rule for something the device cannot do. Cube support without the restriction
    // writes nothing.
    if (!(tex & D3DPTEXTURECAPS_CUBEMAP))
        DebugMessage("Does not support cube textures.");
    else if (tex & D3DPTEXTURECAPS_CUBEMAP_POW2)
        DebugMessage("Device requires that cube texture maps have dimensions specified as powers of two.");
    Absent(tex, {{D3DPTEXTURECAPS_MIPCUBEMAP, "Device does not support mipmapped cube textures."},
                 {D3DPTEXTURECAPS_MIPMAP, "Device does not support mipmapped textures."},
                 {D3DPTEXTURECAPS_MIPVOLUMEMAP, "Device does not support mipmapped volume textures."}});
    if (tex & D3DPTEXTURECAPS_POW2)
        DebugMessage("All textures must have widths and heights specified as powers of two. This requirement does not "
                     "apply to either cube textures or volume textures.");
    else if (tex & D3DPTEXTURECAPS_NONPOW2CONDITIONAL)
        DebugMessage("Conditionally supports the use of 2-D textures with dimensions that are not powers of two.");
    // Both bits are restrictions. The second is a negative flag, set when projected bump
    // environment lookup is missing, so its text speaks of a lack although it belongs in a Present
    // table.
    Present(tex, {{D3DPTEXTURECAPS_SQUAREONLY, "All textures must be square."},
                  {D3DPTEXTURECAPS_NOPROJECTEDBUMPENV, "Device does not support a projected bump-environment loopkup "
                                                       "operation in programmable and fixed function shaders."}});
    Absent(tex, {{D3DPTEXTURECAPS_PERSPECTIVE, "Perspective correction texturing is not supported."},
                 {D3DPTEXTURECAPS_PROJECTED, "Does not supports the D3DTTFF_PROJECTED texture transformation flag."}});
    // A trait of how texture coordinates are interpolated, neither better nor worse, so it is
    // written when set.
    Present(tex, {{D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE,
                   "Texture indices are not scaled by the texture size prior to interpolation."}});
    // Follows the cube texture pattern: support first, then the power-of-two rule, so at most one
    // of the two lines is written.
    if (!(tex & D3DPTEXTURECAPS_VOLUMEMAP))
        DebugMessage("Device does not support volume textures.");
    else if (tex & D3DPTEXTURECAPS_VOLUMEMAP_POW2)
        DebugMessage("Device requires that volume texture maps have dimensions specified as powers of two. ");

    // Each kind of texture has its own filter field, and the kind passed must match it, as it
    // selects the headings. These calls do not depend on the support checks above: a device
    // without cube textures whose cube field is 0 still gets two bare headings and two mip lines.
    FilterLines(c.TextureFilterCaps, FilterKind::Texture, true);
    FilterLines(c.CubeTextureFilterCaps, FilterKind::Cube, true);
    FilterLines(c.VolumeTextureFilterCaps, FilterKind::Volume, true);
    // D3DCAPS9 has address fields for ordinary and volume textures but none for cube textures,
    // hence two calls here against three for the filters.
    AddressLines("Checking Texture address caps.", c.TextureAddressCaps);
    AddressLines("Checking Volume Texture address caps.", c.VolumeTextureAddressCaps);
    // No heading is written for this field, so every text carries the "Line Caps:" prefix; without
    // it the fog and z-buffer lines could be taken for statements about triangles.
    Absent(c.LineCaps, {{D3DLINECAPS_ALPHACMP, "Line Caps: does not support alpha-test comparisons. "},
                        {D3DLINECAPS_ANTIALIAS, "Line Caps: Antialiased lines are not supported."},
                        {D3DLINECAPS_BLEND, "Line Caps: Does not support source-blending."},
                        {D3DLINECAPS_FOG, "Line Caps: Does not support fog."},
                        {D3DLINECAPS_TEXTURE, "Line Caps: Does not support texture-mapping."},
                        {D3DLINECAPS_ZTEST, "Line Caps: Does not support z-buffer comparisons."}});

    // From here on plain limits are logged as the driver reports them, with no check or conversion
    // to other units. DWORD values go through UL and %lu.
    DebugMessage("Max Texture Dimensions: %lu x %lu", UL(c.MaxTextureWidth), UL(c.MaxTextureHeight));
    DebugMessage("Maximum value for any of the three dimensions (width, height, and depth) of a volume texture: %lu ",
                 UL(c.MaxVolumeExtent));
    DebugMessage("Max Texture Repeat: %lu", UL(c.MaxTextureRepeat));
    DebugMessage("Max Texture Aspect Ratio: %lu", UL(c.MaxTextureAspectRatio));
    DebugMessage("Max Anisotropy: %lu", UL(c.MaxAnisotropy));
    // The float members are cast to double, the type that %f reads and to which a variadic call
    // would promote them anyway. The guard band edges are signed, so negative left and top values
    // are normal output.
    DebugMessage("Max Vertex W: %f", static_cast<double>(c.MaxVertexW));
    DebugMessage("Guard Band Left: %f", static_cast<double>(c.GuardBandLeft));
    DebugMessage("Guard Band Top: %f", static_cast<double>(c.GuardBandTop));
    DebugMessage("Guard Band Right: %f", static_cast<double>(c.GuardBandRight));
    DebugMessage("Guard Band Bottom: %f", static_cast<double>(c.GuardBandBottom));
    DebugMessage("Extents Adjust: %f", static_cast<double>(c.ExtentsAdjust));

    // Here the supported operations are listed instead of the missing ones. With just KEEP and
    // ZERO set the line reads "Supported Stencil operations: D3DSTENCILCAPS_KEEP
    // D3DSTENCILCAPS_ZERO ".
    List("Supported Stencil operations: ", c.StencilCaps,
         {{D3DSTENCILCAPS_KEEP, "D3DSTENCILCAPS_KEEP "},
          {D3DSTENCILCAPS_ZERO, "D3DSTENCILCAPS_ZERO "},
          {D3DSTENCILCAPS_REPLACE, "D3DSTENCILCAPS_REPLACE "},
          {D3DSTENCILCAPS_INCRSAT, "D3DSTENCILCAPS_INCRSAT "},
          {D3DSTENCILCAPS_DECRSAT, "D3DSTENCILCAPS_DECRSAT "},
          {D3DSTENCILCAPS_INVERT, "D3DSTENCILCAPS_INVERT "},
          {D3DSTENCILCAPS_INCR, "D3DSTENCILCAPS_INCR "},
          {D3DSTENCILCAPS_DECR, "D3DSTENCILCAPS_DECR "},
          {D3DSTENCILCAPS_TWOSIDED, "D3DSTENCILCAPS_TWOSIDED "}});
    DebugMessage("Flexible vertex format capabilities.");
    Present(c.FVFCaps, {{D3DFVFCAPS_DONOTSTRIPELEMENTS, "FVF: It is preferable that vertex elements not be stripped."}});
    // Written for either state of the bit, so the log answers the point size question explicitly
    // instead of leaving it to silence.
    DebugMessage("%s", (c.FVFCaps & D3DFVFCAPS_PSIZE)
                           ? "FVF: Point size is determined by either the render state or the vertex data."
                           : "FVF: Per-vertex point size is not supported.");
    if (c.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK) DebugMessage("FVF: Masks the low WORD of FVFCaps.");
    // The same field has already given the bump mapping line in WriteCapsReport; the two bump
    // operations appear here again under their own names, which shows which of them led to that
    // answer.
    List("Supported Texture operations: ", c.TextureOpCaps,
         {{D3DTEXOPCAPS_ADD, "ADD "},
          {D3DTEXOPCAPS_ADDSIGNED, "ADDSIGNED "},
          {D3DTEXOPCAPS_ADDSIGNED2X, "ADDSIGNED2X "},
          {D3DTEXOPCAPS_ADDSMOOTH, "ADDSMOOTH "},
          {D3DTEXOPCAPS_BLENDCURRENTALPHA, "BLENDCURRENTALPHA "},
          {D3DTEXOPCAPS_BLENDDIFFUSEALPHA, "BLENDDIFFUSEALPHA "},
          {D3DTEXOPCAPS_BLENDFACTORALPHA, "BLENDFACTORALPHA "},
          {D3DTEXOPCAPS_BLENDTEXTUREALPHA, "BLENDTEXTUREALPHA "},
          {D3DTEXOPCAPS_BLENDTEXTUREALPHAPM, "BLENDTEXTUREALPHAPM "},
          {D3DTEXOPCAPS_BUMPENVMAP, "BUMPENVMAP "},
          {D3DTEXOPCAPS_BUMPENVMAPLUMINANCE, "BUMPENVMAPLUMINANCE "},
          {D3DTEXOPCAPS_DISABLE, "DISABLE "},
          {D3DTEXOPCAPS_DOTPRODUCT3, "DOTPRODUCT3 "},
          {D3DTEXOPCAPS_LERP, "LERP "},
          {D3DTEXOPCAPS_MODULATE, "MODULATE "},
          {D3DTEXOPCAPS_MODULATE2X, "MODULATE2X "},
          {D3DTEXOPCAPS_MODULATE4X, "MODULATE4X "},
          {D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR, "MODULATEALPHA_ADDCOLOR "},
          {D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA, "MODULATECOLOR_ADDALPHA "},
          {D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR, "MODULATEINVALPHA_ADDCOLOR "},
          {D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA, "MODULATEINVCOLOR_ADDALPHA "},
          {D3DTEXOPCAPS_MULTIPLYADD, "MULTIPLYADD "},
          {D3DTEXOPCAPS_PREMODULATE, "PREMODULATE "},
          {D3DTEXOPCAPS_SELECTARG1, "SELECTARG1 "},
          {D3DTEXOPCAPS_SELECTARG2, "SELECTARG2 "},
          {D3DTEXOPCAPS_SUBTRACT, "SUBTRACT "}});
    DebugMessage("Max Texture Blend Stages: %lu", UL(c.MaxTextureBlendStages));
    DebugMessage("Max Simultaneous Textures: %lu", UL(c.MaxSimultaneousTextures));
    List("Supported vertex processing: ", c.VertexProcessingCaps,
         {{D3DVTXPCAPS_DIRECTIONALLIGHTS, "DIRECTIONALLIGHTS "},
          {D3DVTXPCAPS_LOCALVIEWER, "LOCALVIEWER "},
          {D3DVTXPCAPS_MATERIALSOURCE7, "MATERIALSOURCE7 "},
          {D3DVTXPCAPS_NO_TEXGEN_NONLOCALVIEWER, "TEXGEN_NONLOCALVIEWER "},
          {D3DVTXPCAPS_POSITIONALLIGHTS, "POSITIONALLIGHTS "},
          {D3DVTXPCAPS_TEXGEN, "TEXGEN "},
          {D3DVTXPCAPS_TEXGEN_SPHEREMAP, "TEXGEN_SPHEREMAP "},
          {D3DVTXPCAPS_TWEENING, "TWEENING "}});
    DebugMessage("Max Active Lights: %lu", UL(c.MaxActiveLights));
    DebugMessage("Max User Clip Planes: %lu", UL(c.MaxUserClipPlanes));
    DebugMessage("Max Vertex Blend Matrices: %lu", UL(c.MaxVertexBlendMatrices));
    // This is a highest index and not a count: a value of 255 stands for 256 matrices, 0 to 255.
    DebugMessage("Max Vertex Blend Matrix Index: %lu", UL(c.MaxVertexBlendMatrixIndex));
    DebugMessage("Max Point Size: %f", static_cast<double>(c.MaxPointSize));
    DebugMessage("Max Primitive Count: %lu", UL(c.MaxPrimitiveCount));
    DebugMessage("Max Vertex Index: %lu", UL(c.MaxVertexIndex));
    DebugMessage("Max Streams: %lu", UL(c.MaxStreams));
    DebugMessage("Max Stream Stride: %lu", UL(c.MaxStreamStride));
    // Shader versions are logged as the raw DWORD in decimal, not as major and minor. The low two
    // bytes hold the version: vertex shader 3.0 is 0xFFFE0300 and appears as 4294836992, pixel
    // shader 3.0 is 0xFFFF0300 and appears as 4294902528. Convert to hexadecimal to read them.
    DebugMessage("Vertex Shader Version: %lu", UL(c.VertexShaderVersion));
    DebugMessage("Max Vertex Shader Const: %lu", UL(c.MaxVertexShaderConst));
    DebugMessage("Pixel Shader Version: %lu", UL(c.PixelShaderVersion));
    DebugMessage("Pixel Shader 1x Max Value: %f", static_cast<double>(c.PixelShader1xMaxValue));
    // A second set of device bits; the D3DDEVCAPS2 masks must be tested against DevCaps2, as the
    // same bit positions mean something else in DevCaps.
    Absent(c.DevCaps2,
           {{D3DDEVCAPS2_ADAPTIVETESSRTPATCH, "Device does not support adaptive tessellation of RT-patches"},
            {D3DDEVCAPS2_ADAPTIVETESSNPATCH, "Device does not support adaptive tessellation of N-patches."},
            {D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES,
             "Device does not support IDirect3DDevice9::StretchRect using a texture as the source."},
            {D3DDEVCAPS2_DMAPNPATCH, "Device does not support displacement maps for N-patches."},
            {D3DDEVCAPS2_PRESAMPLEDDMAPNPATCH, "Device does not support presampled displacement maps for N-patches."},
            {D3DDEVCAPS2_STREAMOFFSET, "Device does not support stream offsets."},
            {D3DDEVCAPS2_VERTEXELEMENTSCANSHARESTREAMOFFSET,
             "Multiple vertex elements cannot share the same offset in a stream."}});
    DebugMessage("Max N-Patch Tessellation Level: %f", static_cast<double>(c.MaxNpatchTessellationLevel));
    List("Supported Vertex Data types: ", c.DeclTypes,
         {{D3DDTCAPS_UBYTE4, "UBYTE 4"},
          {D3DDTCAPS_UBYTE4N, "UBYTE4N "},
          {D3DDTCAPS_SHORT2N, "SHORT2N "},
          {D3DDTCAPS_SHORT4N, "SHORT4N "},
          {D3DDTCAPS_USHORT2N, "USHORT2N "},
          {D3DDTCAPS_USHORT4N, "USHORT4N "},
          {D3DDTCAPS_UDEC3, "UDEC3 "},
          {D3DDTCAPS_DEC3N, "DEC3N "},
          {D3DDTCAPS_FLOAT16_2, "FLOAT16_2 "},
          {D3DDTCAPS_FLOAT16_4, "FLOAT16_4 "}});
    DebugMessage("Num Simultaneous RTs: %lu", UL(c.NumSimultaneousRTs));
    // Uses the same D3DPTFILTERCAPS masks as FilterLines but lists just point and linear, the two
    // filters StretchRect accepts. One line is enough because there is no mip chain to report, and
    // the names keep their MINF or MAGF prefix to tell the directions apart.
    List("Supported Stretch Rect Filters: ", c.StretchRectFilterCaps,
         {{D3DPTFILTERCAPS_MINFPOINT, "MINFPOINT "},
          {D3DPTFILTERCAPS_MAGFPOINT, "MAGFPOINT "},
          {D3DPTFILTERCAPS_MINFLINEAR, "MINFLINEAR "},
          {D3DPTFILTERCAPS_MAGFLINEAR, "MAGFLINEAR "}});
    // The caps field and the predication mask have to come from the same shader kind, D3DVS20CAPS
    // with VS20Caps and D3DPS20CAPS with PS20Caps. The compiler cannot catch a mix-up, since both
    // are DWORD values.
    ShaderCaps("Version 2.0 Vertex Shader caps: ", c.VS20Caps.Caps, D3DVS20CAPS_PREDICATION,
               c.VS20Caps.DynamicFlowControlDepth, c.VS20Caps.NumTemps, c.VS20Caps.StaticFlowControlDepth);
    ShaderCaps("Version 2.0 Pixel Shader caps: ", c.PS20Caps.Caps, D3DPS20CAPS_PREDICATION,
               c.PS20Caps.DynamicFlowControlDepth, c.PS20Caps.NumTemps, c.PS20Caps.StaticFlowControlDepth);
    // Vertex texture filters come this late, away from the other three filter fields, because the
    // report follows the position of the member in D3DCAPS9.
    FilterLines(c.VertexTextureFilterCaps, FilterKind::Vertex, true);
    // Instruction limits can be very large, up to 0xFFFFFFFF, so the unsigned format matters here.
    DebugMessage("Max Vertex Shader Instructions Executed: %lu", UL(c.MaxVShaderInstructionsExecuted));
    DebugMessage("Max Pixel Shader Instructions Executed: %lu", UL(c.MaxPShaderInstructionsExecuted));
    DebugMessage("Max Vertex Shader 3.0 Instruction Slots: %lu", UL(c.MaxVertexShader30InstructionSlots));
    DebugMessage("Max Pixel Shader 3.0 Instruction Slots: %lu", UL(c.MaxPixelShader30InstructionSlots));
}

} // namespace

// Needs no driver object or device, just a filled D3DCAPS9, because it is static and reads nothing
// but its arguments. Control runs from the heading through the cursor and bump mapping lines,
// which belong to both reports, and enters FullReport on request.
void CD3D9RendererDriver::WriteCapsReport(const D3DCAPS9& caps, bool fullReport)
{
    DebugMessage("** Checking Direct3D 9 Device Capabilities ************************************");
    // The low resolution bit is tested first because its line covers both modes. With both bits
    // set, a value of 3, the first line is written; in the reverse order the color test would
    // match first and hide the low resolution support. With neither bit set nothing is logged.
    if (caps.CursorCaps & D3DCURSORCAPS_LOWRES)
        DebugMessage("A full-color cursor is supported in hardware at high and low resolution modes.");
    else if (caps.CursorCaps & D3DCURSORCAPS_COLOR)
        DebugMessage("A full-color cursor is supported in hardware at high resolution modes.");
    // The two masks are joined, so either form of bump environment mapping, with or without
    // luminance, is enough for the positive line.
    DebugMessage("%s", (caps.TextureOpCaps & (D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE))
                           ? "Bump mapping is supported."
                           : "Bump mapping is not supported.");
    // The short report stops here, without the closing line. A log with the opening line but no
    // "Done" line is therefore normal when fullReport is false.
    if (!fullReport) return;
    FullReport(caps);
    DebugMessage("** Done Checking Direct3D 9 Device Capabilities ************************************");
}
