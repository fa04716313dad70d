// tools/screenshot_levels.cpp — draws the opening frame of each built-in level at 800 × 600
// through the game's own scene (asset set, level meshes, a freshly reset world settled for a tenth
// of a second, one render_frame) and writes it as "intNN.png". Needs an X display (Xvfb will do).
//
// Usage: screenshot_levels OUT_DIR [DATA_DIR]   (DATA_DIR holds lev/ and res/; default data)
#include "framework/context.h"
#include "framework/draw.h"
#include "framework/gl.h"
#include "framework/png_image.h"
#include "framework/resource_registry.h"
#include "game/hud.h"
#include "game/scene.h"
#include "level/asset_set.h"
#include "level/builtin_level_table.h"
#include "level/level.h"
#include "level/level_mesh.h"
#include "physics/physics_world.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const int width = 800, height = 600;
const int settle_steps = 300;       // about 0.11 s of play with no control held

// The frame as RGB rows, top row first.
std::vector<unsigned char> read_frame()
{
    std::vector<unsigned char> gl_rows(size_t(width) * height * 3);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, gl_rows.data());
    std::vector<unsigned char> rows(gl_rows.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(&gl_rows[size_t(height - 1 - y) * width * 3], size_t(width) * 3,
                    &rows[size_t(y) * width * 3]);
    return rows;
}

}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: screenshot_levels OUT_DIR [DATA_DIR]\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::path out = std::filesystem::absolute(argv[1], ec);
    std::filesystem::create_directories(out, ec);
    // The asset set and the levels are named relative to the game's working directory.
    std::filesystem::current_path(argc > 2 ? argv[2] : "data", ec);
    if (ec)
    {
        std::fprintf(stderr, "screenshot_levels: no data directory %s\n", argc > 2 ? argv[2] : "data");
        return 2;
    }

    if (!glfwInit())
    {
        std::fprintf(stderr, "screenshot_levels: no window system (is DISPLAY set?)\n");
        return 1;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(width, height, "RAD Irav", nullptr, nullptr);
    if (!window)
    {
        std::fprintf(stderr, "screenshot_levels: cannot create a window\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK)
    {
        std::fprintf(stderr, "screenshot_levels: cannot load GL entry points\n");
        glfwTerminate();
        return 1;
    }

    int status = 0;
    {
        // A bare context: the scene reads its size and frame time, the asset set its registry.
        ovk::context context;
        context.window = window;
        context.width = width;
        context.height = height;
        context.frame_time = 0;
        context.resources = std::make_unique<ovk::resource_registry>();
        ovk::init_gl_state(&context);

        physics_world world;
        set_rate(world, 1000);
        world.on_outcome = [](int32_t, int32_t) {};
        bike_state& bike = add_bike(world);
        auto s = std::make_unique<scene>();
        load_level_assets(*s, context, world);
        s->hud = compute_hud_layout(height);
        if (context.resources->error_count() != 0)
        {
            std::fprintf(stderr, "screenshot_levels: resource loading errors\n");
            status = 1;
        }

        for (int i = 0; i < builtin_level_count && status == 0; ++i)
        {
            const char* name = builtin_level_names[i];
            std::string path = std::string("lev/") + name + ".lev";
            level lev;
            if (!read_level(lev, path.c_str()))
            {
                std::fprintf(stderr, "screenshot_levels: cannot read %s\n", path.c_str());
                status = 1;
                break;
            }
            build_level_meshes(*s, lev);
            (void)build(world, lev);
            reset(world);
            // A fresh bike holds its rider a unit behind the seat until the first step places
            // him; the picture shows the bike as the first frames of play do, settled.
            for (int k = 0; k < settle_steps; ++k)
            {
                step_bike(world, bike);
                world.time = world.time + world.step;
            }
            s->anim_time = 0;
            render_frame(*s, bike);
            std::vector<unsigned char> rows = read_frame();
            std::string png = (out / (std::string(name) + ".png")).string();
            if (!ovk::write_png(png.c_str(), rows.data(), width, height, false))
            {
                std::fprintf(stderr, "screenshot_levels: cannot write %s\n", png.c_str());
                status = 1;
            }
            else
                std::printf("%s\n", png.c_str());
            // The scene keeps a pointer to the level it drew; it must not outlive it.
            s->level = nullptr;
        }
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return status;
}
