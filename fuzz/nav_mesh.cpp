// Feeds arbitrary bytes to the baked navigation mesh reader; it answers null with a reason or a
// mesh, never crashes. With TESSARY_FUZZ_WRITE_SEED=FILE the target instead bakes a small floor with
// one obstacle into FILE and exits: the seed corpus needs a real baked mesh to start from.
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBaker.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::Log::SetConsoleEnabled(false);
    const char* seed = std::getenv("TESSARY_FUZZ_WRITE_SEED");
    if (!seed)
        return 0;
    engine::NavMeshInput input;
    input.AddBox(engine::Mat4::TRS({0, -0.5f, 0}, engine::Quat::Identity(), {8, 1, 8}), true);
    input.AddBox(engine::Mat4::TRS({1, 0.5f, 1}, engine::Quat::Identity(), {1, 1, 1}), false);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!engine::NavMeshBaker::Bake(input, engine::NavAgentSettings{}, bytes, error))
    {
        std::fprintf(stderr, "cannot bake the seed mesh: %s\n", error.c_str());
        std::exit(1);
    }
    std::FILE* file = std::fopen(seed, "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        std::exit(1);
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    auto mesh = engine::NavMesh::Load(data, size, error);
    if (!mesh && error.empty())
        std::abort();
    return 0;
}
