// framework/gl.h — the one place that includes GL: GLEW first, then GLU and GLFW.
#pragma once

#include "framework/framework_only.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <GLFW/glfw3.h>
