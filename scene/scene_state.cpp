// The scene's single instance, alive for the whole run.
#include "scene_state.h"

SceneState scene_state;
