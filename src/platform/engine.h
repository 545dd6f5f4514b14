#pragma once
// The engine the game stands on: scene objects, components, time, routines, resources, physics,
// input and rendering data. Game code includes this (and the other platform headers) only.
#include "platform/engine/clock.h"
#include "platform/engine/function.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/random.h"
#include "platform/engine/registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/engine/trace.h"
#if __has_include("platform/engine/physics.h")
#include "platform/engine/physics.h"
#endif
#if __has_include("platform/engine/render.h")
#include "platform/engine/render.h"
#endif
