// The motion steps on their own, without drawing: what one frame's step of each body costs.
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "progress.h"
#include "scene/body_motion.h"
#include "scene/scene_state.h"

namespace {

constexpr int steps = 3;  // the bodies' steps below, each one benchmark

// Google Benchmark calls a benchmark's function more than once, finding how many iterations to
// time; the first call of each tells that it starts.
void starts(const char* step)
{
    static Progress progress{"motion_bench", steps, 1.0};
    static std::set<std::string> told;
    if (told.insert(step).second)
        stepStarts(progress, step);
}

void teapotStep(benchmark::State& state)
{
    starts("the teapot's step");
    scene_state = SceneState{};
    for (auto _ : state) {
        advanceTeapot();
        benchmark::DoNotOptimize(scene_state);
    }
}

void sphereStep(benchmark::State& state)
{
    starts("the sphere's step");
    scene_state = SceneState{};
    for (auto _ : state)
        benchmark::DoNotOptimize(advanceSphere());
}

void torusStep(benchmark::State& state)
{
    starts("the torus's step");
    scene_state = SceneState{};
    for (auto _ : state) {
        advanceTorus();
        benchmark::DoNotOptimize(scene_state);
    }
}

}  // namespace

BENCHMARK(teapotStep);
BENCHMARK(sphereStep);
BENCHMARK(torusStep);
BENCHMARK_MAIN();
