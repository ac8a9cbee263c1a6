// The unique names of unnamed templates as the first load of a process gives them.
#include <gtest/gtest.h>

#include "engine/scene/CXFileData.h"
#include "tests/support/TempDir.h"

// Loads one unnamed frame, the unnamed mesh inside it and an unnamed animation set, and checks
// that a single counter numbers all three in file order: 0, 1, 2. The numbers are absolute, so an
// earlier load of unnamed templates in the same process would shift them and fail the test.
TEST(XFileNamesTest, OneCounterForFramesMeshesAndSets)
{
    bxtest::TempDir dir;
    const auto path = dir.write("unnamed.x", "xof 0303txt 0032\n"
                                             "Frame {\n"
                                             "  Mesh {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 1;\n 3;0,1,2;;\n  }\n"
                                             "}\n"
                                             "AnimationSet {\n}\n");
    CXFileData reader;
    ASSERT_EQ(reader.LoadMeshes(path.string().c_str()), S_OK);
    const XFileModel* model = reader.GetModel();
    ASSERT_TRUE(model->rootFrame);
    EXPECT_EQ(model->rootFrame->name, "Bone0");
    ASSERT_EQ(model->meshes.size(), 1u);
    EXPECT_EQ(model->meshes[0]->name, "Mesh1");
    EXPECT_EQ(model->rootFrame->meshReference, "Mesh1");
    ASSERT_EQ(model->animationSets.size(), 1u);
    EXPECT_EQ(model->animationSets[0]->name, "Animation2");
}
