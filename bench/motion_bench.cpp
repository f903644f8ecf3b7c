// The motion steps on their own, without drawing: what one frame's step of each body costs.
#include <benchmark/benchmark.h>

#include "scene/body_motion.h"
#include "scene/scene_state.h"

namespace {

void teapotStep(benchmark::State& state)
{
    scene_state = SceneState{};
    for (auto _ : state) {
        advanceTeapot();
        benchmark::DoNotOptimize(scene_state);
    }
}

void sphereStep(benchmark::State& state)
{
    scene_state = SceneState{};
    for (auto _ : state)
        benchmark::DoNotOptimize(advanceSphere());
}

void torusStep(benchmark::State& state)
{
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
