// The text model-file reader without a device: header refusals, lexical rules, frames, plain
// loads with concatenation, the material registry, hostile files and files in the styles other
// exporters write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/CXFileData.h"
#include "engine/scene/CXFileMaterial.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/support/TestPaths.h"

namespace {

// The refusal cases below take these sixteen characters apart: the magic "xof ", major version 03,
// minor version 03, the format "txt " and the float size 0032. The newline puts the body that
// follows on a line of its own.
constexpr const char* kHeader = "xof 0303txt 0032\n";

// The name may carry a subfolder, as in "hostile/long_field.x", since append joins path parts. The
// string is returned by value, so Model(...).c_str() is good for the call it stands in, but a
// stored pointer would dangle after that statement.
std::string Model(const char* name) { return bxtest::fixture("engine/scene/fixtures/models").append(name).string(); }

using bxtest::RegisterGameMaterials;

// GoogleTest builds a new fixture object for each test, so the folder, the log capture and the
// reader start fresh. The material registry is different: it is reached through free functions and
// outlives the fixture, so a test that expects certain ids calls RegisterGameMaterials itself
// before it loads.
class XFileReaderTest : public ::testing::Test {
protected:
    // Loads text (the header added unless it starts with "xof") with LoadMeshes.
    HRESULT Load(const std::string& text)
    {
        // With position 0, rfind can match only at the very start, which makes this a prefix test:
        // an "xof" further into the text does not stop the header from being added.
        const std::string body = text.rfind("xof", 0) == 0 ? text : kHeader + text;
        // Each call writes the same model.x. A test that needs a second file writes it under
        // another name and loads it with a reader of its own, as KeywordsInsideWordsAndBraces does
        // with first.x.
        return reader.LoadMeshes(dir.write("model.x", body).string().c_str());
    }
    // A borrowed pointer: the model keeps the ownership. It is null when no top-level frame was
    // read, so tests assert it before they look inside.
    const XFileFrame* Root() { return reader.GetModel()->rootFrame.get(); }

    bxtest::TempDir dir;
    bxtest::LogCapture log;
    // Declared last and therefore destroyed first, while the log capture and the folder still
    // exist.
    CXFileData reader;
};

// Each refusal must return E_FAIL and log its message exactly once, together with the path. The
// text after each bad header is a well-formed frame, so a reader that carried on past the header
// would leave a root frame behind and fail the last check of the loop.
TEST_F(XFileReaderTest, HeaderRefusals)
{
    struct Case {
        const char* header;
        const char* message;
    };
    // Each row departs from the accepted header in its minor version, major version, format or
    // magic. The bzip row changes the float size as well, and the format is still what the message
    // names.
    const Case cases[] = {
        {"xof 0302txt 0032", "X file minor version is not supported."},
        {"xof 0203txt 0032", "X file major version is not supported."},
        {"xof 0303bin 0032", "The binary X file format is not supported: binary models are not read."},
        {"xof 0303tzip0032", "The binary X file format is not supported: binary models are not read."},
        {"xof 0303bzip0064", "The binary X file format is not supported: binary models are not read."},
        {"xaf 0303txt 0032", "Not a valid X file."},
    };
    {
        CXFileData missing;
        EXPECT_EQ(missing.LoadMeshes((dir / "absent.x").string().c_str()), E_FAIL);
        EXPECT_EQ(bxtest::CountOf(log.Read(), "absent.x) Could not open file."), 1u);
        // Six characters are too few for a header, although they begin with the right magic. A
        // short file must therefore end in the same message as a wrong magic, not in a read past
        // its end.
        CXFileData cut;
        EXPECT_EQ(cut.LoadMeshes(dir.write("cut.x", "xof 03").string().c_str()), E_FAIL);
        EXPECT_EQ(bxtest::CountOf(log.Read(), "cut.x) Not a valid X file."), 1u);
    }
    for (const Case& c : cases) {
        // Every round writes to the same header.x, and three rows share one message. Without a
        // capture for each round, lines from an earlier round could be counted for a later one.
        bxtest::LogCapture caseLog;
        CXFileData one;
        const auto path = dir.write("header.x", std::string(c.header) + "\nFrame A {\n}\n");
        EXPECT_EQ(one.LoadMeshes(path.string().c_str()), E_FAIL) << c.header;
        EXPECT_EQ(bxtest::CountOf(caseLog.Read(), "ERROR: (" + path.string() + ") " + c.message), 1u) << c.header;
        EXPECT_FALSE(one.GetModel()->rootFrame) << c.header;
    }
}

// The rows fix how ParseNumber finds its number: it passes over what comes before, takes a sign,
// digits and a point, and stops at the first character that does not fit. So "x=-.25" gives -0.25,
// "  12;" gives 12, and "1.5e3" gives 1.5 because exponents are not read. Text without a number,
// an empty string and a null pointer all give 0.
TEST(XFileParseNumberTest, Fields)
{
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {{"-5", -5.0f}, {"-0.5", -0.5f}, {".5", 0.5f},   {"letters", 0.0f}, {"", 0.0f},
                          {"1.5e3", 1.5f}, {"  12;", 12.0f}, {"x=-.25", -0.25f}, {"3.", 3.0f}, {"+7", 7.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(CXFileData::ParseNumber(c.text), c.value) << c.text;
    EXPECT_EQ(CXFileData::ParseNumber(nullptr), 0.0f);
    // Only the first 127 characters of a field hold the number.
    EXPECT_EQ(CXFileData::ParseNumber((std::string(127, ' ') + "9").c_str()), 0.0f);
    // Here the 9 is the 127th character, the last one that counts. The extra space in the check
    // above makes it the 128th, and the result falls to 0.
    EXPECT_EQ(CXFileData::ParseNumber((std::string(126, ' ') + "9").c_str()), 9.0f);
}

// A word that merely contains Frame opens a frame: "Bip01_Frame Child" and "MeshNormalsFrame
// Second" both do, the latter although it starts with another keyword. An unknown word that is
// followed by a block is skipped up to its matching brace, along with the Hidden frame inside.
TEST_F(XFileReaderTest, KeywordsInsideWordsAndBraces)
{
    ASSERT_EQ(Load("Frame Root {\n"
                   "  Bip01_Frame Child {\n  }\n"
                   "  MeshNormalsFrame Second {\n  }\n"
                   "  Unknown_Word { Frame Hidden { } }\n"
                   "}\n"
                   "Frame{ Named {\n  Frame Inner {\n  }\n}\n"),
              S_OK);
    // The last top-level frame is the model's root; the word "Frame{" keeps its brace, and
    // the next word names the frame.
    ASSERT_TRUE(Root());
    // Only the braces after Named and Inner count as opening ones, and the two closing braces
    // match them. If the brace inside "Frame{" were counted too, the file would be one closing
    // brace short.
    EXPECT_EQ(Root()->name, "Named");
    ASSERT_EQ(Root()->children.size(), 1u);
    EXPECT_EQ(Root()->children[0]->name, "Inner");

    // In the text above, Named replaces Root as the model's root, so Root's children cannot be
    // seen there. The same frame is loaded again without a second top-level frame to look at them.
    CXFileData first;
    ASSERT_EQ(first.LoadMeshes(dir.write("first.x", std::string(kHeader) +
                                                         "Frame Root {\n  Bip01_Frame Child {\n  }\n"
                                                         "  MeshNormalsFrame Second {\n  }\n"
                                                         "  Unknown_Word { Frame Hidden { } }\n}\n")
                                   .string()
                                   .c_str()),
              S_OK);
    const XFileFrame* root = first.GetModel()->rootFrame.get();
    ASSERT_TRUE(root);
    // Exactly two children also shows that Hidden, inside the skipped block, was not attached to
    // Root.
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->name, "Child");
    EXPECT_EQ(root->children[1]->name, "Second");
}

// Both comment signs are tried at the top level and inside a frame, each time in front of a frame
// whose brace is never closed, so reading one of those lines would unbalance the file. The
// template declaration must be skipped whole, with the braces nested in it. A single slash is no
// comment: it logs an error, and the load still goes on and returns S_OK.
TEST_F(XFileReaderTest, CommentsDeclarationsAndErrorTokens)
{
    ASSERT_EQ(Load("// Frame CommentA {\n"
                   "# Frame CommentB {\n"
                   "template Frame {\n <3D82AB46-62DA-11cf-AB39-0020AF71E433>\n [...]\n { Frame Nested { } }\n}\n"
                   "/x Frame Skipped {\n Frame AlsoSkipped { }\n}\n"
                   "Frame Kept { // a comment after the name's brace\n"
                   "  # Frame NotAChild {\n"
                   "  Mesh M {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 1;\n 3;0,1,2;;\n"
                   "   MeshMaterialList {\n 1;\n 1;\n 0;;\n"
                   "    Material //odd#name {\n 1;1;1;1;;\n 0;\n 0;0;0;;\n 0;0;0;;\n"
                   "     TextureFilename { \"a//b#c.png\"; }\n    }\n   }\n  }\n"
                   "}\n"),
              S_OK);
    ASSERT_TRUE(Root());
    EXPECT_EQ(Root()->name, "Kept");
    // The # line stands between Kept's own braces, so comments are still dropped in the body of a
    // frame. That changes further in, where the names and strings of a material keep these
    // characters.
    EXPECT_TRUE(Root()->children.empty());
    const std::string text = log.Read();
    // Only the "/x" token may cause this message. A higher count would mean that one of the //
    // comments, or a slash in the material's name or texture, was taken for an error as well.
    EXPECT_EQ(bxtest::CountOf(text, "An error occured during file parsing."), 1u);
    ASSERT_EQ(reader.GetModel()->meshes.size(), 1u);
    const XFileMesh& mesh = *reader.GetModel()->meshes[0];
    ASSERT_EQ(mesh.materials.size(), 1u);
    // Inside template data the comment characters are ordinary text.
    EXPECT_EQ(mesh.materials[0]->name, "//odd#name");
    EXPECT_EQ(mesh.materials[0]->textureFileName, "a//b#c.png");
}

// Content names a model the way the game's files do: backslash separators, another letter case.
TEST_F(XFileReaderTest, ContentStyleNamesOpen)
{
    std::filesystem::create_directories(dir.path() / "Gfx" / "Scenes");
    std::filesystem::copy_file(Model("two_meshes.x"), dir.path() / "Gfx" / "Scenes" / "Stage.x");
    // Only the part below the temporary folder is altered: backslashes around gfx, a forward slash
    // left before the file name, gfx for Gfx and STAGE.x for Stage.x. On a case-sensitive file
    // system the name cannot be opened as it stands, so the reader has to find the real one.
    const std::string name = dir.path().string() + "\\gfx\\Scenes/STAGE.x";
    EXPECT_EQ(reader.LoadMeshes(name.c_str()), S_OK);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "Could not open file."), 0u);
}

TEST_F(XFileReaderTest, FramesAndMeshesOfAPlainLoad)
{
    ASSERT_EQ(reader.LoadMeshes(Model("two_meshes.x").c_str()), S_OK);
    EXPECT_EQ(reader.GetSkeleton(), nullptr);
    const XFileFrame* body = Root();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->name, "Body");
    // The sixteen floats hold the matrix row by row with the translation in the last row, so
    // elements 12, 13 and 14 are x, y and z. Body is raised by 1 here, and Neck by 2 below.
    EXPECT_EQ(body->transform[13], 1.0f);
    ASSERT_EQ(body->children.size(), 2u);
    const XFileFrame& neck = *body->children[0];
    EXPECT_EQ(neck.name, "Neck");
    EXPECT_EQ(neck.transform[13], 2.0f);
    EXPECT_EQ(neck.meshReference, "Head");
    // This child has no name in the file and gets a generated one. Its number depends on what the
    // process loaded earlier, so only the prefix is compared.
    EXPECT_EQ(body->children[1]->name.rfind("Bone", 0), 0u);

    const auto& meshes = reader.GetModel()->meshes;
    ASSERT_EQ(meshes.size(), 2u);
    const XFileMesh& head = *meshes[0];
    EXPECT_EQ(head.vertexCount, 4u);
    EXPECT_EQ(head.normalCount, 4u);
    EXPECT_EQ(head.texCoordCount, 4u);
    // Texture coordinates are stored as two floats for each vertex, so index 0 * 2 + 1 is the v of
    // vertex 0.
    EXPECT_FLOAT_EQ(head.texCoords[0 * 2 + 1], 1.0f);
    // A plain load reads no top-level material, so the reference finds nothing.
    EXPECT_TRUE(head.materials.empty());
    const XFileMesh& torso = *meshes[1];
    EXPECT_EQ(torso.vertexCount, 6u);
    // The offsets are running totals over the meshes before this one, and the plain load already
    // fills them in: Head brings 4 vertices and 2 faces. The mesh's own face indices still start
    // at 0, as the quad below shows; they are raised only by ConcatenateMeshes.
    EXPECT_EQ(torso.vertexOffset, 4u);
    EXPECT_EQ(torso.faceOffset, 2u);
    EXPECT_EQ(torso.normalCount, 0u);
    ASSERT_EQ(torso.faceCount, 4u);
    // A quad becomes two triangles, without a warning.
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(torso.faces[i], quad[i]) << i;
    ASSERT_EQ(torso.materials.size(), 1u);
    EXPECT_EQ(torso.materials[0]->name, "SHIRT");
    EXPECT_EQ(torso.materials[0]->textureFileName, "shirt.png");
    EXPECT_FLOAT_EQ(torso.materials[0]->diffuse[2], 0.9f);
    EXPECT_FLOAT_EQ(torso.materials[0]->power, 4.0f);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "Number of vertices in face not supported"), 0u);
}

TEST_F(XFileReaderTest, ConcatenationJoinsMeshesIntoSubsets)
{
    // Concatenation works on the loaded model in place: afterwards its mesh list holds the single
    // joined mesh, so references to the separate meshes should not be kept across the call. The
    // totals below are sums of the two parts, 4 + 6 vertices and 2 + 4 faces.
    ASSERT_EQ(reader.LoadMeshes(Model("two_meshes.x").c_str()), S_OK);
    XFileModel* model = reader.GetModel();
    ASSERT_EQ(model->ConcatenateMeshes(), S_OK);
    ASSERT_EQ(model->meshes.size(), 1u);
    const XFileMesh& joined = *model->meshes[0];
    EXPECT_EQ(joined.name, "ConcatMesh");
    EXPECT_EQ(joined.vertexCount, 10u);
    EXPECT_EQ(joined.faceCount, 6u);
    // Normals only came with the first mesh: the joined mesh holds one for every vertex.
    EXPECT_EQ(joined.normalCount, 10u);
    // Vertex 3 is the last one of the first mesh and keeps its normal with z = 1. Vertex 4 is the
    // first one of the mesh without normals and is filled with 0, which keeps the normals in step
    // with the vertices.
    EXPECT_FLOAT_EQ(joined.normals[3 * 3 + 2], 1.0f);
    EXPECT_FLOAT_EQ(joined.normals[4 * 3 + 2], 0.0f);
    // Vertex 5 of the joined mesh is vertex 1 of the second one, since 5 - 4 = 1. Its x sits at 5
    // * 3 because positions take three floats each.
    EXPECT_FLOAT_EQ(joined.positions[5 * 3], 2.0f);
    // The second mesh's faces are raised by the first mesh's four vertices.
    const uint32_t second[3] = {joined.faces[6], joined.faces[7], joined.faces[8]};
    // Index 6 is where the third triangle starts, after the two of the first mesh. Its corners 0,
    // 1, 2 have become 4, 5, 6.
    EXPECT_EQ(second[0], 4u);
    EXPECT_EQ(second[1], 5u);
    EXPECT_EQ(second[2], 6u);
    ASSERT_EQ(joined.subsets.size(), 2u);
    EXPECT_EQ(joined.subsets[0]->faceCount, 2u);
    EXPECT_EQ(joined.subsets[1]->faceCount, 4u);
    // Subset faces index the vertices of the joined mesh, not a range of their own, so the second
    // subset starts at 4 as well and not at 0.
    EXPECT_EQ(joined.subsets[1]->faces[0], 4u);
    ASSERT_EQ(joined.materials.size(), 2u);
    // The material-less head gets a plain white material so its faces still form a subset.
    EXPECT_EQ(joined.materials[0]->name, "DEFAULT");
    EXPECT_EQ(joined.materials[1]->name, "SHIRT");
}

// A single mesh also goes through ConcatenateMeshes to get its subsets, but keeps its own name
// instead of becoming "ConcatMesh".
TEST_F(XFileReaderTest, OneMeshConcatenatesToItsOwnSubsets)
{
    RegisterGameMaterials();
    ASSERT_EQ(reader.LoadMeshes(Model("cube.x").c_str()), S_OK);
    XFileModel* model = reader.GetModel();
    ASSERT_EQ(model->ConcatenateMeshes(), S_OK);
    ASSERT_EQ(model->meshes.size(), 1u);
    const XFileMesh& cube = *model->meshes[0];
    EXPECT_EQ(cube.name, "Cube");
    ASSERT_EQ(cube.subsets.size(), 1u);
    EXPECT_EQ(cube.subsets[0]->faceCount, 12u);

    // A file with frames but no mesh loads without an error, yet there is nothing to join, and
    // ConcatenateMeshes returns E_FAIL. A successful load therefore does not promise a successful
    // concatenation.
    CXFileData empty;
    ASSERT_EQ(empty.LoadMeshes(dir.write("empty.x", std::string(kHeader) + "Frame A {\n}\n").string().c_str()), S_OK);
    EXPECT_EQ(empty.GetModel()->ConcatenateMeshes(), E_FAIL);
}

TEST_F(XFileReaderTest, LoadMeshesSkipsMaterialsAndTicksAndBuildsNoController)
{
    ASSERT_EQ(reader.LoadMeshes(Model("arm.x").c_str()), S_OK);
    EXPECT_EQ(reader.GetTicksPerSecond(), 24.0);
    EXPECT_EQ(reader.GetSkeleton(), nullptr);
    const XFileModel* model = reader.GetModel();
    ASSERT_EQ(model->meshes.size(), 1u);
    const XFileMesh& mesh = *model->meshes[0];
    EXPECT_EQ(mesh.boneCount, 2u);
    EXPECT_EQ(mesh.maxSkinWeightsPerVertex, 2u);
    EXPECT_EQ(mesh.maxSkinWeightsPerFace, 4u);
    ASSERT_EQ(mesh.skinWeights.size(), 2u);
    // A bone's influence on the mesh is held in an XFileFrame too: vertexIndices and weights run
    // in parallel, weightCount entries each, next to the bone's offset matrix. Element 12 of that
    // matrix is its x translation.
    const XFileFrame& fore = *mesh.skinWeights[1];
    EXPECT_EQ(fore.name, "Fore");
    ASSERT_EQ(fore.weightCount, 4u);
    EXPECT_EQ(fore.vertexIndices[3], 5u);
    EXPECT_FLOAT_EQ(fore.weights[0], 0.5f);
    EXPECT_FLOAT_EQ(fore.offsetMatrix[12], -1.0f);

    // The sets are read into the model all the same.
    ASSERT_EQ(model->animationSets.size(), 1u);
    const XFileAnimationSet& set = *model->animationSets[0];
    EXPECT_EQ(set.name, "Bend");
    EXPECT_EQ(set.length, 9600);
    ASSERT_EQ(set.animations.size(), 1u);
    const XFileAnimation& animation = *set.animations[0];
    EXPECT_EQ(animation.targetName, "Fore");
    ASSERT_EQ(animation.rotationKeys.size(), 3u);
    EXPECT_EQ(animation.scaleKeys.size(), 2u);
    EXPECT_EQ(animation.positionKeys.size(), 2u);
    EXPECT_FLOAT_EQ(animation.rotationKeys[1].Time, 4800.0f);
    // z and w are both the square root of one half, the sine and cosine of 45 degrees, which makes
    // this key a quarter turn about the z axis. The tolerance allows for the rounded digits in the
    // file.
    EXPECT_NEAR(animation.rotationKeys[1].Value.z, 0.70710678f, 1e-6f);
    EXPECT_NEAR(animation.rotationKeys[1].Value.w, 0.70710678f, 1e-6f);
    EXPECT_FLOAT_EQ(animation.positionKeys[0].Value.x, 1.0f);
}

TEST_F(XFileReaderTest, AnimationKeysAsTheTemplateSeparatesThem)
{
    // Each key is a time, a count of values and the values with commas between them. The name
    // after Animation is not used; the target comes from the braces, with its blanks removed, so
    // "Up per Arm" becomes UpperArm. The last block has type 3 and a value of 400 digits, far
    // beyond what a float can hold, and must not make the load fail.
    ASSERT_EQ(Load("AnimationSet Walk {\n"
                   "  Animation Ignored {\n    { Up per Arm }\n"
                   "    AnimationOptions { 1; 0; }\n"
                   "    AnimationKey {\n 0;\n 1;\n 10;4;1.0,0.0,0.0,0.0;;;\n    }\n"
                   "    AnimationKey {\n 4;\n 1;\n 159.9;16;1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1;;;\n    }\n"
                   "    AnimationKey {\n 3;\n 1;\n 1;1;" + std::string(400, '9') + ";;;\n    }\n"
                   "  }\n"
                   "}\n"),
              S_OK);
    ASSERT_EQ(reader.GetModel()->animationSets.size(), 1u);
    const XFileAnimationSet& set = *reader.GetModel()->animationSets[0];
    // The length comes from the latest key time, 159.9, cut to a whole number and not rounded up
    // to 160.
    EXPECT_EQ(set.length, 159);
    ASSERT_EQ(set.animations.size(), 1u);
    const XFileAnimation& animation = *set.animations[0];
    EXPECT_EQ(animation.targetName, "UpperArm");
    ASSERT_EQ(animation.rotationKeys.size(), 1u);
    const D3DXKEY_QUATERNION& key = animation.rotationKeys[0];
    // The file gives a rotation as w, x, y, z, while D3DXQUATERNION stores x, y, z, w. The leading
    // 1.0 must therefore arrive in w; copied in file order it would end up in x.
    EXPECT_EQ(key.Time, 10.0f);
    EXPECT_EQ(key.Value.x, 0.0f);
    EXPECT_EQ(key.Value.y, 0.0f);
    EXPECT_EQ(key.Value.z, 0.0f);
    EXPECT_EQ(key.Value.w, 1.0f);
    // Type 4 holds sixteen matrix values, type 3 does not, so only the first of the two blocks
    // counts here. Element 13 is the 6 of the translation 5, 6, 7.
    ASSERT_EQ(animation.matrixKeys.size(), 1u);
    EXPECT_EQ(animation.matrixKeys[0].matrix[13], 6.0f);
}

// Quads and polygons become fans of triangles around their first corner, each triangle with its
// face's material; a face of fewer than three corners warns and is dropped.
TEST_F(XFileReaderTest, FacesOfManyCornersBecomeFans)
{
    RegisterGameMaterials();
    // The four faces cover each outcome: two corners are dropped, five give three triangles, four
    // give two, and the last face is dropped whole because index 9 lies beyond the mesh's five
    // vertices. That leaves 0 + 3 + 2 + 0 = 5 triangles.
    ASSERT_EQ(Load("Mesh Odd {\n 5;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;,\n 1;1;0;,\n 2;2;0;;\n 4;\n"
                   " 2;0,1;,\n 5;0,1,2,3,4;,\n 4;0,1,3,2;,\n 4;0,1,9,2;;\n"
                   " MeshMaterialList {\n  2;\n  4;\n  0,\n  1,\n  0,\n  1;;\n"
                   "  Material SKIN {\n 1;1;1;1;;\n 0;\n 0;0;0;;\n 0;0;0;;\n  }\n"
                   "  Material SHIRT {\n 1;0;1;1;;\n 0;\n 0;0;0;;\n 0;0;0;;\n  }\n"
                   " }\n}\n"),
              S_OK);
    const std::string text = log.Read();
    EXPECT_EQ(bxtest::CountOf(text, "Number of vertices in face not supported. Num Verts:2 "), 1u);
    // The shorter text matches a warning for any corner count, so one hit in total means that the
    // pentagon and the quads did not warn.
    EXPECT_EQ(bxtest::CountOf(text, "Number of vertices in face not supported"), 1u);
    EXPECT_EQ(bxtest::CountOf(text, "Face 3 of mesh 'Odd' names no vertex"), 1u);
    ASSERT_EQ(reader.GetModel()->meshes.size(), 1u);
    const XFileMesh& mesh = *reader.GetModel()->meshes[0];
    ASSERT_EQ(mesh.faceCount, 5u);
    // The pentagon opens into 0,1,2 then 0,2,3 then 0,3,4. The quad 0,1,3,2 opens into 0,1,3 then
    // 0,3,2, so the corner order of the file is kept.
    const uint32_t expected[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 1, 3, 0, 3, 2};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(mesh.faces[i], expected[i]) << i;
    // The pentagon is SHIRT (3), the quad SKIN (2).
    const uint32_t materials[] = {3, 3, 3, 2, 2};
    // The material list counts the faces of the file, including dropped ones. If the entry of the
    // dropped first face were not passed over, the pentagon would take index 0 and come out as
    // SKIN.
    for (size_t i = 0; i < std::size(materials); ++i) EXPECT_EQ(mesh.faceMaterials[i], materials[i]) << i;
}

// Files another exporter wrote with quads and with one 66-corner polygon: made with the
// Open Asset Import Library's exporter from its own test models (box.obj, concave_polygon.obj).
TEST_F(XFileReaderTest, PolygonsOfAnotherExporterKeepEveryCorner)
{
    const auto folder = bxtest::fixture("engine/scene/fixtures/thirdparty");
    struct Case {
        const char* name;
        uint32_t triangles;
    };
    // A face of n corners gives n - 2 triangles: six quads make 6 * 2 = 12, and the polygon makes
    // 66 - 2 = 64.
    for (const Case& c : {Case{"assimp_box_quads.x", 12}, Case{"assimp_polygon.x", 64}}) {
        CXFileData one;
        ASSERT_EQ(one.LoadMeshes((folder / c.name).string().c_str()), S_OK) << c.name;
        ASSERT_EQ(one.GetModel()->meshes.size(), 1u) << c.name;
        const XFileMesh& mesh = *one.GetModel()->meshes[0];
        ASSERT_EQ(mesh.faceCount, c.triangles) << c.name;
        // Every vertex is a corner of some triangle: none of a face's corners was lost.
        std::vector<bool> used(mesh.vertexCount, false);
        // The checked access of at() turns an index past the vertices into an exception, and so a
        // failed test, instead of a write outside the vector.
        for (size_t i = 0; i < size_t{mesh.faceCount} * 3; ++i) used.at(mesh.faces[i]) = true;
        EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << c.name;
    }
    EXPECT_EQ(bxtest::CountOf(log.Read(), "WARNING"), 0u) << log.Read();
}

// Binary and compressed models are refused as such, whatever their version, the public ones too.
TEST_F(XFileReaderTest, BinaryModelsAreRefusedForBeingBinary)
{
    std::vector<std::filesystem::path> paths;
    // Characters 4 to 11 of the header, its version and format, serve as the file name, for
    // example "0201tzip.x", so the four files do not overwrite each other.
    for (const char* header : {"xof 0302bin 0032", "xof 0303bin 0064", "xof 0201tzip0032", "xof 0303bzip0032"})
        paths.push_back(dir.write(std::string(header).substr(4, 8) + ".x", std::string(header) + "\nFrame A {\n}\n"));
    const std::filesystem::path folder = "/usr/share/assimp/models/X";
    // These samples exist only where the library's models are installed. Elsewhere the loop adds
    // nothing, and the test runs on the four files written above.
    for (const char* name : {"fromtruespace_bin32.x", "test_cube_binary.x", "test_cube_compressed.x"})
        if (std::filesystem::exists(folder / name)) paths.push_back(folder / name);
    for (const auto& path : paths) {
        bxtest::LogCapture caseLog;
        CXFileData one;
        EXPECT_EQ(one.LoadMeshes(path.string().c_str()), E_FAIL) << path;
        const std::string text = caseLog.Read();
        EXPECT_EQ(bxtest::CountOf(text, "ERROR: (" + path.string() + ") The binary X file format is not supported: "
                                                                     "binary models are not read."),
                  1u)
            << text;
        // Versions 0302 and 0201 would be refused on their own account, so this holds only as long
        // as the reader judges the format before the version.
        EXPECT_EQ(bxtest::CountOf(text, "version"), 0u) << text;
    }
}

// Pins the registry's rules: names are case-sensitive, two names may share an id, as SKIN and
// ISSUE_IMAGE share 2, and an unknown name gives -1 and a log line.
TEST_F(XFileReaderTest, MaterialRegistry)
{
    RegisterGameMaterials();
    EXPECT_EQ(FindRegisteredMaterialIDByName("SKIN"), 2);
    EXPECT_EQ(FindRegisteredMaterialIDByName("BEARD"), 12);
    EXPECT_EQ(FindRegisteredMaterialIDByName("ISSUE_IMAGE"), 2);
    EXPECT_EQ(GetMaxRegisteredMaterialID(), 12);
    EXPECT_EQ(FindRegisteredMaterialIDByName("skin"), -1);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "FindRegisteredMaterialIDByName could not find registered material with "
                                          "name 'skin'"),
              1u);
    // A null name is ignored altogether: had its id been noted, the maximum would now be 40.
    RegisterMaterialName(nullptr, 40);
    EXPECT_EQ(GetMaxRegisteredMaterialID(), 12);
    // Registering a known name again replaces its id instead of keeping the first one.
    RegisterMaterialName("SKIN", 5);
    EXPECT_EQ(FindRegisteredMaterialIDByName("SKIN"), 5);
    ClearRegisteredMaterials();
    EXPECT_EQ(FindRegisteredMaterialIDByName("SKIN"), -1);
    // Clearing removes the names but not the highest id seen, so this value cannot be used to tell
    // whether the registry is empty.
    EXPECT_EQ(GetMaxRegisteredMaterialID(), 12);
    // Puts the names back, because the registry is shared by the tests that run later in the same
    // process.
    RegisterGameMaterials();
}

TEST_F(XFileReaderTest, FaceMaterialsBecomeRegisteredIds)
{
    // Names are turned into ids while the file loads, so the registration has to come first.
    // Afterwards faceMaterials holds registry ids and no longer the indices from the file.
    RegisterGameMaterials();
    ASSERT_EQ(Load("Mesh Two {\n 4;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;,\n 1;1;0;;\n 3;\n 3;0,1,2;,\n 3;1,3,2;,\n 3;0,2,3;;\n"
                   " MeshMaterialList {\n  3;\n  3;\n  0,\n  1,\n  5;;\n"
                   "  Material SKIN {\n 1;1;1;1;;\n 0;\n 0;0;0;;\n 0;0;0;;\n  }\n"
                   "  Material PURPLE {\n 1;0;1;1;;\n 0;\n 0;0;0;;\n 0;0;0;;\n  }\n"
                   " }\n}\n"),
              S_OK);
    ASSERT_EQ(reader.GetModel()->meshes.size(), 1u);
    const XFileMesh& mesh = *reader.GetModel()->meshes[0];
    ASSERT_EQ(mesh.faceCount, 3u);
    EXPECT_EQ(mesh.faceMaterials[0], 2u);   // SKIN
    EXPECT_EQ(mesh.faceMaterials[1], 0u);   // an unknown name
    EXPECT_EQ(mesh.faceMaterials[2], 0u);   // an index past the materials
    const std::string text = log.Read();
    EXPECT_EQ(bxtest::CountOf(text, "could not find registered material with name 'PURPLE'"), 1u);
    EXPECT_EQ(bxtest::CountOf(text, "The material ID returned for material name 'PURPLE' is invalid. Defaulting to "
                                    "material ID 0. Model File "),
              1u);
    // The list announces three materials but brings two. The message gives the number actually
    // loaded, and that is the limit index 5 is checked against.
    EXPECT_EQ(bxtest::CountOf(text, "The material index 5 exceeds the number of materials (2) loaded for the mesh."),
              1u);
}

// The list holds one index for two faces, so the second face takes over index 0 and with it SHIRT,
// id 3. Since the fallback id is 0, a face left without a material would show up in the second
// check.
TEST_F(XFileReaderTest, ShortMaterialListsRepeatTheirLastIndex)
{
    RegisterGameMaterials();
    ASSERT_EQ(Load("Mesh Short {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 2;\n 3;0,1,2;,\n 3;0,2,1;;\n"
                   " MeshMaterialList { 1; 1; 0;;\n  Material SHIRT { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n }\n}\n"),
              S_OK);
    const XFileMesh& mesh = *reader.GetModel()->meshes.at(0);
    EXPECT_EQ(mesh.faceMaterials[0], 3u);
    EXPECT_EQ(mesh.faceMaterials[1], 3u);
}

// Every hostile file loads as far as it can or fails with a message; none hangs or crashes.
TEST_F(XFileReaderTest, HostileFiles)
{
    // The message is a part of the expected log text, and null means that no text is checked. The
    // result shows where the line is drawn: a file that ends inside a template being read fails,
    // while excessive counts, bad indices and overlong names are reported and the rest is kept.
    struct Expect {
        const char* file;
        HRESULT result;
        const char* message;
    };
    const Expect expectations[] = {
        {"cut_in_frame.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_matrix.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_vertices.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_faces.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_normals.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_texcoords.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_material_list.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_material.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_texture.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_skin_header.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_skin_weights.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_animation_set.x", E_FAIL, "the file ends inside a template."},
        {"cut_in_animation_key.x", E_FAIL, "the file ends inside a template."},
        {"vertex_count_too_large.x", S_OK, "The count 4000000000 of mesh vertices exceeds"},
        {"face_count_too_large.x", S_OK, "of mesh faces exceeds what the rest of the file can hold"},
        {"normal_count_too_large.x", S_OK, "of mesh normals exceeds what the rest of the file can hold"},
        {"skin_count_too_large.x", S_OK, "of skin weights exceeds"},
        {"key_count_too_large.x", S_OK, "of animation keys exceeds what the rest of the file can hold"},
        {"face_index_out_of_range.x", S_OK, "names no vertex of the mesh's 8 and is dropped."},
        {"skin_index_out_of_range.x", S_OK, "names vertex 40 beyond the mesh's 6 vertices; the influence is dropped."},
        {"long_field.x", S_OK, "characters was cut to 254 characters."},
        {"deep_frames.x", S_OK, "Frames are nested deeper than 200 levels"},
        {"slash_errors.x", S_OK, "An error occured during file parsing."},
        {"unbalanced_braces.x", S_OK, nullptr},
        {"negative_counts.x", S_OK, nullptr},
        {"header_only.x", S_OK, nullptr},
        {"cut_in_global_material.x", S_OK, nullptr},   // a plain load skips top-level materials
        {"cut_in_template.x", S_OK, nullptr},          // skipped to the end
        {"material_index_out_of_range.x", S_OK, "The material index 7 exceeds the number of materials (1)"},
        {"long_texture_name.x", S_OK, "characters was cut to 254 characters."},
        {"far_coordinate.x", S_OK, nullptr},   // its cells far from the origin once overflowed a hash
    };
    for (const Expect& e : expectations) {
        bxtest::LogCapture caseLog;
        CXFileData one;
        const std::string path = Model((std::string("hostile/") + e.file).c_str());
        EXPECT_EQ(one.LoadMeshes(path.c_str()), e.result) << e.file;
        if (e.message) {
            // At least one hit is enough, because a file may cause the same message several times.
            EXPECT_GT(bxtest::CountOf(caseLog.Read(), e.message), 0u) << e.file << "\n" << caseLog.Read();
        }
        // The result is left unchecked on purpose: a model without meshes rightly gives E_FAIL.
        // The call is here to show that even a partly read model can be joined without a crash.
        one.GetModel()->ConcatenateMeshes();
    }
    // Every file in the folder is covered above.
    size_t files = 0;
    // is_regular_file() adds 1 for a file and 0 for anything else. A file added to the folder
    // needs a row in the table, or the totals differ.
    for (const auto& entry : std::filesystem::directory_iterator(Model("hostile"))) files += entry.is_regular_file();
    EXPECT_EQ(files, std::size(expectations));
}

TEST_F(XFileReaderTest, SpecificHostileOutcomes)
{
    RegisterGameMaterials();
    {
        CXFileData one;
        ASSERT_EQ(one.LoadMeshes(Model("hostile/face_index_out_of_range.x").c_str()), S_OK);
        const XFileMesh& mesh = *one.GetModel()->meshes.at(0);
        EXPECT_EQ(mesh.faceCount, 10u);
        // Checking every index, not just the count, shows that the faces left over stay within the
        // mesh's 8 vertices.
        for (uint32_t i = 0; i < mesh.faceCount * 3; ++i) EXPECT_LT(mesh.faces[i], 8u);
    }
    {
        CXFileData one;
        ASSERT_EQ(one.LoadMeshes(Model("hostile/material_index_out_of_range.x").c_str()), S_OK);
        const XFileMesh& mesh = *one.GetModel()->meshes.at(0);
        for (uint32_t i = 0; i < mesh.faceCount; ++i) EXPECT_EQ(mesh.faceMaterials[i], 0u);
        EXPECT_EQ(bxtest::CountOf(log.Read(), "The material index 7 exceeds the number of materials (1)"), 1u);
    }
    {
        CXFileData one;
        ASSERT_EQ(one.LoadMeshes(Model("hostile/skin_index_out_of_range.x").c_str()), S_OK);
        const XFileFrame& fore = *one.GetModel()->meshes.at(0)->skinWeights.at(1);
        // Vertex 40 is gone from the influences, and the two arrays still match: entry 2 pairs
        // vertex 5 with its weight of 1. Dropping an entry from only one of them would shift the
        // weights onto other vertices.
        ASSERT_EQ(fore.weightCount, 3u);
        EXPECT_EQ(fore.vertexIndices[2], 5u);
        EXPECT_FLOAT_EQ(fore.weights[2], 1.0f);
    }
    {
        CXFileData one;
        ASSERT_EQ(one.LoadMeshes(Model("hostile/long_field.x").c_str()), S_OK);
        EXPECT_EQ(one.GetModel()->rootFrame->meshReference, std::string(254, 'N'));
    }
}

// More vertices than a 16-bit index can reach. The last one, 69999, would turn into 4463 if an
// index were cut to 16 bits anywhere between reading and concatenation.
TEST_F(XFileReaderTest, MeshOfSeventyThousandVertices)
{
    constexpr uint32_t kVertices = 70000;
    std::string text = "Mesh Big {\n " + std::to_string(kVertices) + ";\n";
    // The vertices form a grid 100 wide, so vertex 250 lies at x = 50, y = 2. The last one ends in
    // a second semicolon instead of a comma, which closes the list.
    for (uint32_t i = 0; i < kVertices; ++i)
        text += " " + std::to_string(i % 100) + ";" + std::to_string(i / 100) + ";0;" + (i + 1 < kVertices ? ",\n" : ";\n");
    // The faces form a strip in which each triangle starts one vertex later, hence two fewer than
    // vertices. The last one starts at 69997 and ends on vertex 69999, the value looked for at the
    // end.
    text += " " + std::to_string(kVertices - 2) + ";\n";
    for (uint32_t i = 0; i + 2 < kVertices; ++i)
        text += " 3;" + std::to_string(i) + "," + std::to_string(i + 1) + "," + std::to_string(i + 2) +
                (i + 3 < kVertices ? ";,\n" : ";;\n");
    text += "}\n";
    ASSERT_EQ(Load(text), S_OK);
    XFileModel* model = reader.GetModel();
    ASSERT_EQ(model->ConcatenateMeshes(), S_OK);
    const XFileMesh& mesh = *model->meshes.at(0);
    EXPECT_EQ(mesh.vertexCount, kVertices);
    ASSERT_EQ(mesh.faceCount, kVertices - 2);
    EXPECT_EQ(mesh.faces[size_t{mesh.faceCount} * 3 - 1], kVertices - 1);
    ASSERT_EQ(mesh.subsets.size(), 1u);
    // The subset keeps its own copy of the indices, so the last one is checked there as well.
    EXPECT_EQ(mesh.subsets[0]->faces[size_t{mesh.faceCount} * 3 - 1], kVertices - 1);
}

// Files in the layouts other exporters write: templates declared at the top, CRLF line ends,
// tabs, matrices over four lines, short material lists, unknown templates, matrix keys.
TEST_F(XFileReaderTest, FilesInOtherExportersStyles)
{
    RegisterGameMaterials();
    const auto folder = bxtest::fixture("engine/scene/fixtures/thirdparty");
    {
        CXFileData one;
        ASSERT_EQ(one.LoadMeshes((folder / "sdk_style.x").string().c_str()), S_OK);
        const XFileModel* model = one.GetModel();
        ASSERT_TRUE(model->rootFrame);
        EXPECT_EQ(model->rootFrame->name, "Scene_Root");
        ASSERT_EQ(model->rootFrame->children.size(), 1u);
        const XFileFrame& body = *model->rootFrame->children[0];
        EXPECT_EQ(body.name, "body");
        EXPECT_FLOAT_EQ(body.transform[14], 3.5f);
        ASSERT_EQ(model->meshes.size(), 1u);
        const XFileMesh& mesh = *model->meshes[0];
        EXPECT_EQ(mesh.vertexCount, 8u);
        EXPECT_EQ(mesh.faceCount, 12u);
        EXPECT_EQ(mesh.normalCount, 8u);
        EXPECT_EQ(mesh.texCoordCount, 8u);
        EXPECT_FLOAT_EQ(mesh.positions[7 * 3 + 2], 1.0f);
        ASSERT_EQ(model->animationSets.size(), 1u);
        const XFileAnimation& animation = *model->animationSets[0]->animations.at(0);
        EXPECT_EQ(animation.targetName, "body");
        // This animation consists of matrix keys alone; they stay as matrices and are not split
        // into rotation, scale and position keys.
        EXPECT_EQ(animation.matrixKeys.size(), 2u);
        EXPECT_EQ(animation.rotationKeys.size(), 0u);
    }
    {
        CXFileData one;
        ASSERT_EQ(one.LoadMeshes((folder / "exporter_style.x").string().c_str()), S_OK);
        const XFileModel* model = one.GetModel();
        ASSERT_TRUE(model->rootFrame);
        EXPECT_EQ(model->rootFrame->name, "Root");
        ASSERT_EQ(model->rootFrame->children.size(), 2u);
        const XFileFrame& armature = *model->rootFrame->children[0];
        EXPECT_EQ(armature.name, "Armature");
        ASSERT_EQ(armature.children.size(), 1u);
        EXPECT_EQ(armature.children[0]->name, "Armature_Bone");
        EXPECT_FLOAT_EQ(armature.children[0]->transform[13], 1.0f);
        ASSERT_EQ(model->meshes.size(), 1u);
        const XFileMesh& mesh = *model->meshes[0];
        EXPECT_EQ(mesh.name, "Plane");
        EXPECT_EQ(mesh.vertexCount, 4u);
        EXPECT_EQ(mesh.faceCount, 2u);
        ASSERT_EQ(mesh.skinWeights.size(), 1u);
        // The influence, the frame and the animation target below are linked only by this name, so
        // the reader must deliver it in the same spelling in all three places.
        EXPECT_EQ(mesh.skinWeights[0]->name, "Armature_Bone");
        EXPECT_EQ(mesh.skinWeights[0]->weightCount, 4u);
        EXPECT_EQ(mesh.materials.at(0)->name, "SKIN");
        EXPECT_EQ(mesh.faceMaterials[1], 2u);
        ASSERT_EQ(model->animationSets.size(), 1u);
        const XFileAnimationSet& set = *model->animationSets[0];
        EXPECT_EQ(set.name, "ArmatureAction");
        EXPECT_EQ(set.length, 40);
        const XFileAnimation& animation = *set.animations.at(0);
        EXPECT_EQ(animation.targetName, "Armature_Bone");
        EXPECT_EQ(animation.rotationKeys.size(), 3u);
        EXPECT_EQ(animation.scaleKeys.size(), 3u);
        EXPECT_EQ(animation.positionKeys.size(), 3u);
        // 0.92388 is the cosine of 22.5 degrees, so the middle key is a turn of 45 degrees.
        // Finding it in w confirms the reordering of the file's w, x, y, z.
        EXPECT_NEAR(animation.rotationKeys[1].Value.w, 0.92388f, 1e-5f);
    }
    // Covers both files, since they share the fixture's capture. Warnings are not ruled out here,
    // only errors.
    EXPECT_EQ(bxtest::CountOf(log.Read(), "ERROR"), 0u) << log.Read();
}

} // namespace
