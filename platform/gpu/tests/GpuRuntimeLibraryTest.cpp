#include "platform/gpu/GpuRuntimeLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const std::string kTestDir = std::string(ORBELLE_BUILD_DIR) + "/lib/gputest";

class GpuRuntimeLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { unsetenv("ORBELLE_GPU_RUNTIME_DIR"); }
    void TearDown() override
    {
        unsetenv("ORBELLE_GPU_RUNTIME_DIR");
        Gpu::SetRuntimeSearchPath({});
    }
};

TEST_F(GpuRuntimeLibraryTest, ResolvesRequiredAndToleratesMissingOptional)
{
    setenv("ORBELLE_GPU_RUNTIME_DIR", kTestDir.c_str(), 1);
    const Gpu::SymbolRequest symbols[] = {{"gpuTestPresent", Gpu::SymbolNeed::Required},
                                          {"gpuTestAbsent", Gpu::SymbolNeed::Optional}};
    std::string error;
    auto library = Gpu::RuntimeLibrary::Open("libgputestrt.so", symbols, &error);
    ASSERT_TRUE(library) << error;
    auto present = library->SymbolAs<int (*)()>("gpuTestPresent");
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present(), 42);
    EXPECT_EQ(library->Symbol("gpuTestAbsent"), nullptr);
    EXPECT_EQ(library->Symbol("neverAsked"), nullptr);
}

TEST_F(GpuRuntimeLibraryTest, NamesEveryMissingRequiredSymbol)
{
    setenv("ORBELLE_GPU_RUNTIME_DIR", kTestDir.c_str(), 1);
    const Gpu::SymbolRequest symbols[] = {{"gpuTestPresent", Gpu::SymbolNeed::Required},
                                          {"cuFirstMissing", Gpu::SymbolNeed::Required},
                                          {"cuSecondMissing", Gpu::SymbolNeed::Required}};
    std::string error;
    EXPECT_FALSE(Gpu::RuntimeLibrary::Open("libgputestrt.so", symbols, &error));
    EXPECT_NE(error.find("cuFirstMissing"), std::string::npos) << error;
    EXPECT_NE(error.find("cuSecondMissing"), std::string::npos) << error;
    EXPECT_EQ(error.find("gpuTestPresent"), std::string::npos) << error;
}

TEST_F(GpuRuntimeLibraryTest, MissingLibraryIsNamed)
{
    setenv("ORBELLE_GPU_RUNTIME_DIR", kTestDir.c_str(), 1);
    std::string error;
    EXPECT_FALSE(Gpu::RuntimeLibrary::Open(Gpu::kCudaLibrary, {}, &error));
    EXPECT_NE(error.find(Gpu::kCudaLibrary), std::string::npos) << error;
}

TEST_F(GpuRuntimeLibraryTest, EmptyRuntimeFolderMeansNoRuntime)
{
    setenv("ORBELLE_GPU_RUNTIME_DIR", "", 1);
    std::string error;
    EXPECT_FALSE(Gpu::RuntimeLibrary::Open("libgputestrt.so", {}, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(GpuRuntimeLibraryTest, InjectedSearchPathIsUsedWithoutTheVariable)
{
    std::string error;
    EXPECT_FALSE(Gpu::RuntimeLibrary::Open("libgputestrt.so", {}, &error));
    Gpu::SetRuntimeSearchPath({"/nonexistent-folder", kTestDir});
    EXPECT_TRUE(Gpu::RuntimeLibrary::Open("libgputestrt.so", {}, &error)) << error;
}

} // namespace
