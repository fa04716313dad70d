// End to end: the real program under a private X server, driven with real key events through the
// title, the menus, a run, saving and watching a replay and rebinding a key, with a screenshot of
// every page checked and kept under the build directory (e2e-screens/). And every shipped solution
// replay played through the game screen's playback path to its finish.
#include "framework/texture.h"
#include "framework/png_image.h"
#include "game/best_run.h"
#include "game/progress.h"
#include "game/replay.h"
#include "game/settings.h"
#include "tests/game/game_fixture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

void sleep_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// --- Processes ---------------------------------------------------------------------------------

// Starts argv with the extra environment entries, in `directory`, its output into `log`.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& directory, const std::string& log)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0)
    {
        for (const std::string& e : environment)
            putenv(const_cast<char*>(e.c_str()));
        if (!directory.empty() && chdir(directory.c_str()) != 0)
            _exit(126);
        int fd = open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
        {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        int null_fd = open("/dev/null", O_RDONLY);
        if (null_fd >= 0)
            dup2(null_fd, 0);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Waits up to `seconds` for the process; its exit status, or -1 when it is still running.
int wait_exit(pid_t pid, double seconds)
{
    // Asked at least once, so that a wait of 0 s tells whether the process has ended.
    auto end = clock_type::now() + std::chrono::duration<double>(seconds);
    do
    {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (seconds > 0)
            sleep_ms(20);
    } while (clock_type::now() < end);
    return -1;
}

void stop_process(pid_t& pid)
{
    if (pid <= 0)
        return;
    if (wait_exit(pid, 0) == -1)
    {
        kill(pid, SIGTERM);
        if (wait_exit(pid, 5) == -1)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    pid = -1;
}

// --- Xlib, loaded at run time (the tests link no X library themselves) ---------------------------

struct xlib
{
    void* handle = nullptr;
    Display* (*open_display)(const char*) = nullptr;
    int (*close_display)(Display*) = nullptr;
    XImage* (*get_image)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    Status (*get_window_attributes)(Display*, Window, XWindowAttributes*) = nullptr;

    bool load()
    {
        handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        open_display = reinterpret_cast<decltype(open_display)>(dlsym(handle, "XOpenDisplay"));
        close_display = reinterpret_cast<decltype(close_display)>(dlsym(handle, "XCloseDisplay"));
        get_image = reinterpret_cast<decltype(get_image)>(dlsym(handle, "XGetImage"));
        get_window_attributes =
            reinterpret_cast<decltype(get_window_attributes)>(dlsym(handle, "XGetWindowAttributes"));
        return open_display && close_display && get_image && get_window_attributes;
    }
};

struct screenshot
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;     // top row first

    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// A private X server on the first free display number from 150 on. Test programs run side by side
// and could pick the same number at once and end up sharing (and killing) one server: each first
// takes an exclusive lock of its own on the number, held while its server lives.
struct x_server
{
    pid_t pid = -1;
    std::string display;
    xlib x;
    Display* connection = nullptr;
    int number_lock = -1;

    bool start()
    {
        if (!x.load())
            return false;
        for (int n = 150; n < 200; ++n)
        {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0)
                continue;
            const std::string mine = "/tmp/.radirav-test-X" + std::to_string(n) + ".lock";
            number_lock = open(mine.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
            if (number_lock < 0)
                continue;
            if (flock(number_lock, LOCK_EX | LOCK_NB) != 0 ||
                access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0)
            {
                close(number_lock);
                number_lock = -1;
                continue;
            }
            display = ":" + std::to_string(n);
            pid = spawn({ "Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp" }, {},
                        "", "");
            for (int i = 0; i < 100 && !connection; ++i)
            {
                sleep_ms(50);
                if (wait_exit(pid, 0) != -1)
                {
                    pid = -1;   // ended (something outside the tests holds the number): reaped
                    break;
                }
                connection = x.open_display(display.c_str());
            }
            if (connection)
                return true;
            stop_process(pid);
            close(number_lock);
            number_lock = -1;
        }
        return false;
    }

    ~x_server()
    {
        if (connection)
            x.close_display(connection);
        stop_process(pid);
        if (number_lock >= 0)
            close(number_lock);
    }

    screenshot grab(Window window)
    {
        screenshot shot;
        XWindowAttributes attributes;
        if (!x.get_window_attributes(connection, window, &attributes))
            return shot;
        XImage* image = x.get_image(connection, window, 0, 0, unsigned(attributes.width),
                                    unsigned(attributes.height), AllPlanes, ZPixmap);
        if (!image)
            return shot;
        shot.width = attributes.width;
        shot.height = attributes.height;
        shot.rgb.resize(size_t(shot.width) * shot.height * 3);
        auto channel = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1))
            {
                mask >>= 1;
                ++shift;
            }
            return (unsigned char)(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
        };
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
            {
                unsigned long p = image->f.get_pixel(image, x, y);
                unsigned char* out = &shot.rgb[(size_t(y) * shot.width + x) * 3];
                out[0] = channel(p, image->red_mask);
                out[1] = channel(p, image->green_mask);
                out[2] = channel(p, image->blue_mask);
            }
        image->f.destroy_image(image);
        return shot;
    }
};

// Runs a shell command line with DISPLAY set and returns its standard output.
std::string run_output(const std::string& display, const std::string& command)
{
    std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    FILE* p = popen(line.c_str(), "r");
    if (!p)
        return "";
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p))
        out += buffer;
    pclose(p);
    return out;
}

// --- What the pages look like ------------------------------------------------------------------

struct picture
{
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> pixels;

    bool load(const std::string& path)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return false;
        std::unique_ptr<ovk::texture> t(ovk::decode_png(f));
        std::fclose(f);
        if (!t)
            return false;
        width = t->width;
        height = t->height;
        channels = t->format == ovk::texture_format_rgba ? 4 : 3;
        pixels.assign(t->pixels.get(), t->pixels.get() + size_t(width) * height * channels);
        return true;
    }
    const unsigned char* at(int x, int y) const
    {
        return &pixels[(size_t(y) * width + x) * channels];
    }
};

bool close_to(const unsigned char* a, const unsigned char* b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
            return false;
    return true;
}

bool is_text_yellow(const unsigned char* p)
{
    return p[0] > 200 && p[1] > 200 && p[2] < 60;
}

// Packs a colour into one number, for sets of colours.
int colour_key(const unsigned char* p)
{
    return p[0] << 16 | p[1] << 8 | p[2];
}

struct page_expectations
{
    picture background, sky, ground;
    std::set<int> sky_colours, ground_colours;

    bool load(const std::string& res)
    {
        if (!background.load(res + "/menubg.png") || !sky.load(res + "/SKY.PNG")
            || !ground.load(res + "/GROUND.PNG"))
            return false;
        for (int y = 0; y < sky.height; ++y)
            for (int x = 0; x < sky.width; ++x)
                sky_colours.insert(colour_key(sky.at(x, y)));
        for (int y = 0; y < ground.height; ++y)
            for (int x = 0; x < ground.width; ++x)
                ground_colours.insert(colour_key(ground.at(x, y)));
        // A colour both pictures use tells neither apart.
        for (auto it = sky_colours.begin(); it != sky_colours.end();)
        {
            if (ground_colours.erase(*it))
                it = sky_colours.erase(it);
            else
                ++it;
        }
        return true;
    }

    // Share of sample points on the right of the window (where no text or helmet is drawn) that
    // show the tiled background, allowing for the half-pixel offset of the tiling.
    double background_share(const screenshot& s) const
    {
        int matches = 0, samples = 0;
        for (int y = 10; y < s.height - 10; y += 37)
            for (int x = s.width * 3 / 4; x < s.width - 5; x += 23)
            {
                ++samples;
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                    {
                        int tx = ((x + dx) % background.width + background.width) % background.width;
                        int ty = ((y + dy) % background.height + background.height) % background.height;
                        found = close_to(s.at(x, y), background.at(tx, ty), 6);
                    }
                matches += found;
            }
        return samples ? double(matches) / samples : 0;
    }

    // Yellow pixels of a text line whose baseline is at window row `baseline`.
    static int yellow_in_line(const screenshot& s, int baseline)
    {
        int count = 0;
        for (int y = std::max(0, baseline - 26); y <= std::min(s.height - 1, baseline + 6); ++y)
            for (int x = 70; x < s.width * 3 / 4; ++x)
                count += is_text_yellow(s.at(x, y));
        return count;
    }

    // Which pixels of the text line at `baseline` are yellow, for comparing lines drawn at
    // different places.
    static std::vector<bool> line_mask(const screenshot& s, int baseline)
    {
        std::vector<bool> mask;
        for (int y = baseline - 26; y <= baseline + 6; ++y)
            for (int x = 70; x < s.width * 3 / 4; ++x)
                mask.push_back(y >= 0 && y < s.height && is_text_yellow(s.at(x, y)));
        return mask;
    }

    // Yellow pixels between the lines: text that left its line (a newline in a name).
    static int yellow_between_lines(const screenshot& s, int lines)
    {
        int count = 0;
        for (int i = 0; i < lines; ++i)
            for (int y = 40 + 60 * i + 3; y < std::min(s.height, 40 + 60 * i + 40); ++y)
                for (int x = 70; x < s.width; ++x)
                    count += is_text_yellow(s.at(x, y));
        return count;
    }

    // The menu lines drawn (baselines 40 + 60·i), as a string of 0 and 1 for the first `n`.
    static std::string lines_drawn(const screenshot& s, int n)
    {
        std::string lines;
        for (int i = 0; i < n; ++i)
            lines += yellow_in_line(s, 40 + 60 * i) > 20 ? '1' : '0';
        return lines;
    }

    double share_of(const screenshot& s, const std::set<int>& colours) const
    {
        long count = 0;
        for (int y = 0; y < s.height; y += 2)
            for (int x = 0; x < s.width; x += 2)
                count += colours.count(colour_key(s.at(x, y)));
        return double(count) / (double(s.width / 2) * (s.height / 2));
    }

    bool is_play(const screenshot& s) const
    {
        return share_of(s, sky_colours) > 0.05 && share_of(s, ground_colours) > 0.05;
    }
};

// --- The game under test ------------------------------------------------------------------------

// The game's save folder inside $XDG_DATA_HOME.
struct game_folder
{
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

struct running_game
{
    x_server& x;
    std::string directory;   // $XDG_DATA_HOME: the game folder is its radirav/
    std::string artefacts;
    pid_t pid = -1;
    Window window = 0;
    int shot_number = 0;

    running_game(x_server& server, const std::string& dir, const std::string& artefact_dir)
        : x(server), directory(dir), artefacts(artefact_dir)
    {
    }
    ~running_game() { stop_process(pid); }

    bool start()
    {
        // The game keeps its saves in $XDG_DATA_HOME/radirav and reads the data named by
        // RADIRAV_DATA_DIR; where it is started does not matter.
        pid = spawn({ std::string(binary_dir()) + "/radirav" },
                    { "DISPLAY=" + x.display, "LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_DRIVERS=null",
                      "XDG_DATA_HOME=" + directory,
                      "RADIRAV_DATA_DIR=" + directory + "/radirav" },
                    "/", artefacts + "/game-output.txt");
        std::string id = run_output(x.display, "timeout 30 xdotool search --sync --name '^RAD Irav$'");
        window = Window(std::strtoul(id.c_str(), nullptr, 10));
        if (!window)
            return false;
        // No window manager: focus is given directly, and key events go to the focused window.
        run_output(x.display, "xdotool windowfocus --sync " + std::to_string(window));
        return true;
    }

    void keys(const std::string& names)
    {
        run_output(x.display, "xdotool key --delay 120 " + names);
    }
    void key_down(const std::string& name) { run_output(x.display, "xdotool keydown " + name); }
    void key_up(const std::string& name) { run_output(x.display, "xdotool keyup " + name); }
    void type(const std::string& text)
    {
        run_output(x.display, "xdotool type --delay 120 '" + text + "'");
    }

    screenshot shoot() { return x.grab(window); }

    // Screenshots until `expected` holds (at most `seconds`); the last one is kept as
    // NN-name.png under the artefact directory.
    screenshot wait_for(const std::string& name, const std::function<bool(const screenshot&)>& expected,
                        bool& met, double seconds = 15)
    {
        auto end = clock_type::now() + std::chrono::duration<double>(seconds);
        screenshot s;
        met = false;
        do
        {
            sleep_ms(150);
            s = shoot();
            met = s.width > 0 && expected(s);
        } while (!met && clock_type::now() < end);
        char file[256];
        std::snprintf(file, sizeof file, "%s/%02d-%s.png", artefacts.c_str(), ++shot_number,
                      name.c_str());
        if (s.width > 0)
            (void)ovk::write_png(file, s.rgb.data(), s.width, s.height, false);
        return s;
    }
};

}

TEST(GameEndToEnd, PlaysSavesWatchesAndRebindsAsAPersonWould)
{
    if (access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    x_server x;
    ASSERT_TRUE(x.start()) << "no private X server";

    // The game's save folder, with the data linked in (or the fixture's levels written there).
    temp_dir data_home;
    const game_folder game_dir{ data_home.file("radirav") };
    ASSERT_TRUE(std::filesystem::create_directory(game_dir.path));
    fill_game_directory(game_dir.path, game_data::shipped);
    // Level 1 of the fixture is a room with no exit, so the short ride below cannot end the run.
    if (!shipped_levels_present())
        write_fixture_level(game_dir.path, 0, fixture_level(0, {}));
    const std::string artefacts = std::string(binary_dir()) + "/e2e-screens";
    std::filesystem::remove_all(artefacts);
    std::filesystem::create_directories(artefacts);

    page_expectations look;
    ASSERT_TRUE(look.load(std::string(source_dir()) + "/data/res"));
    auto menu_page = [&](const std::string& lines) {
        return [&look, lines](const screenshot& s) {
            return look.background_share(s) > 0.9 && page_expectations::lines_drawn(s, 8) == lines;
        };
    };

    running_game game(x, data_home.path, artefacts);
    ASSERT_TRUE(game.start()) << "the window did not appear";
    bool met = false;

    game.wait_for("title", [&](const screenshot& s) {
        // The logo slides in from the left and then fills the window's width.
        long lit = 0;
        for (size_t i = 0; i < s.rgb.size(); i += 3)
            lit += s.rgb[i] + s.rgb[i + 1] + s.rgb[i + 2] > 60;
        return look.background_share(s) < 0.2 && lit > long(s.rgb.size() / 3 * 8 / 10);
    }, met);
    EXPECT_TRUE(met) << "title: the logo, slid in";

    game.keys("Return");
    game.wait_for("main-menu", menu_page("11111100"), met);
    ASSERT_TRUE(met) << "main menu: six lines";

    game.keys("Return");
    // The total sits where an eighth line would.
    game.wait_for("level-list", menu_page("11111001"), met);
    ASSERT_TRUE(met) << "level list: five levels and the total";

    game.keys("Return");
    game.wait_for("play", [&](const screenshot& s) { return look.is_play(s); }, met);
    ASSERT_TRUE(met) << "level 1: the level's sky and ground";
    game.key_down("Up");
    sleep_ms(700);
    game.key_up("Up");
    screenshot riding = game.wait_for("riding", [&](const screenshot& s) { return look.is_play(s); }, met, 1);
    if (met)
        game.keys("Escape");        // else the run ended on its own, which also leads on
    // The result sits where a seventh line would.
    game.wait_for("after-run", menu_page("11100010"), met);
    ASSERT_TRUE(met) << "after the run: three lines and the result";

    game.keys("Down Down Return");
    game.wait_for("name-entry", [&](const screenshot& s) {
        return page_expectations::yellow_in_line(s, 200) > 20 && look.background_share(s) < 0.5;
    }, met);
    EXPECT_TRUE(met) << "name entry";
    game.type("ridem1");      // M types on this page instead of muting
    game.keys("Return");
    game.wait_for("saved", menu_page("11100010"), met);
    ASSERT_TRUE(met) << "back on the page after the run";
    replay saved;
    const std::string saved_path = game_dir.file("rek/ridem1.rek");
    ASSERT_TRUE(read_replay(saved, saved_path.c_str()));
    EXPECT_STREQ(saved.level_file, "int01.lev");
    ASSERT_FALSE(saved.frames.empty());
    bool throttled = false;
    for (const control_frame& f : saved.frames)
        throttled = throttled || f.controls.throttle;
    EXPECT_TRUE(throttled) << "the held Up key was recorded";
    EXPECT_GT(saved.last_step, 500) << "0.7 seconds of riding is more than 1800 steps";

    game.keys("Escape Escape Down Down Down Down Down Return");
    game.wait_for("replay-list", menu_page("10000000"), met);
    ASSERT_TRUE(met) << "the replay list holds the one saved replay";

    game.keys("Return");
    game.wait_for("playback", [&](const screenshot& s) { return look.is_play(s); }, met);
    EXPECT_TRUE(met) << "the replay plays on the level";
    game.wait_for("after-playback", menu_page("10000000"), met, 30);
    ASSERT_TRUE(met) << "playback returns to the replay list";

    game.keys("Escape Up Up Return");
    game.wait_for("settings", menu_page("11111100"), met);
    ASSERT_TRUE(met) << "settings: six lines";
    game.keys("Return");
    game.wait_for("waiting-for-key", [&](const screenshot& s) {
        int count = 0;
        for (int y = 40 - 26; y <= 46; ++y)
            for (int x = 380; x < 560; ++x)
                count += is_text_yellow(s.at(x, y));
        return count > 20;
    }, met);
    EXPECT_TRUE(met) << "\"set he now\" beside the first line";
    // Keys with a fixed job are refused: the prompt stays and nothing is saved.
    game.keys("Return KP_Enter F1 equal minus");
    game.wait_for("refused-keys", [&](const screenshot& s) {
        int count = 0;
        for (int y = 40 - 26; y <= 46; ++y)
            for (int x = 380; x < 560; ++x)
                count += is_text_yellow(s.at(x, y));
        return count > 20 && page_expectations::lines_drawn(s, 8) == "11111100";
    }, met);
    EXPECT_TRUE(met) << "\"set he now\" stays after Enter, keypad Enter, F1, \"=\" and \"-\"";
    {
        progress p;
        EXPECT_TRUE(read_progress(p, game_dir.file("state.dat").c_str()));
        EXPECT_EQ(p.key_bindings[0], 265) << "no refused key was saved";
    }
    game.keys("w");
    bool bound = false;
    for (int i = 0; i < 100 && !bound; ++i)
    {
        sleep_ms(50);
        progress p;
        bound = read_progress(p, game_dir.file("state.dat").c_str()) && p.key_bindings[0] == 'W';
    }
    EXPECT_TRUE(bound) << "state.dat holds W as the throttle key";
    game.wait_for("rebound", menu_page("11111100"), met);

    // Thirty replays, some with odd names: the list scrolls by whole lines to keep the helmet in
    // the window, and shows every name on its own line.
    const std::vector<unsigned char> replay_bytes = file_bytes(saved_path);
    for (int i = 0; i < 27; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "rek/a%02d.rek", i);
        write_bytes(game_dir.file(name), replay_bytes);
    }
    write_bytes(game_dir.file("rek/two\nlines.rek"), replay_bytes);
    write_bytes(game_dir.file("rek/\xff\xfe bad.rek"), replay_bytes);
    game.keys("Escape Down Down Return");
    const std::string ten_lines = "1111111111";
    auto list_page = [&](const screenshot& s) {
        return look.background_share(s) > 0.9 && page_expectations::lines_drawn(s, 10) == ten_lines;
    };
    screenshot top = game.wait_for("replay-list-30", list_page, met);
    ASSERT_TRUE(met) << "ten lines of the thirty";
    // The helmet beside a line: pixels that are neither background nor text around (30, 30 + 60·line).
    auto helmet_on = [&](const screenshot& s, int line) {
        int changed = 0;
        for (int y = 60 * line + 12; y < 60 * line + 48 && y < s.height; ++y)
            for (int x = 12; x < 48; ++x)
            {
                int tx = x % look.background.width, ty = y % look.background.height;
                changed += !close_to(s.at(x, y), look.background.at(tx, ty), 40);
            }
        return changed > 100;
    };
    EXPECT_TRUE(helmet_on(top, 0));
    EXPECT_FALSE(helmet_on(top, 1)) << "the helmet check tells a line without it";

    game.keys("Down Down Down Down Down Down Down Down Down Down Down Down");
    screenshot scrolled = game.wait_for("replay-list-scrolled", [&](const screenshot& s) {
        return list_page(s) && helmet_on(s, 9);
    }, met);
    ASSERT_TRUE(met) << "line 13 selected: the helmet on the window's last line";
    EXPECT_FALSE(helmet_on(scrolled, 8));
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(page_expectations::line_mask(scrolled, 40 + 60 * row),
                  page_expectations::line_mask(top, 40 + 60 * (row + 3)))
            << "row " << row << " shows what row " << row + 3 << " showed: three whole lines up";

    game.keys("Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down");
    screenshot bottom = game.wait_for("replay-list-end", [&](const screenshot& s) {
        return list_page(s) && helmet_on(s, 9) && page_expectations::line_mask(s, 40)
                                                       != page_expectations::line_mask(scrolled, 40);
    }, met);
    ASSERT_TRUE(met) << "the last of the thirty on the last line";
    EXPECT_EQ(page_expectations::yellow_between_lines(bottom, 10), 0)
        << "the name with a newline stays on its line";
    // "\xff\xfe bad.rek" shows as "?? bad.rek": its first glyph starts the line, where a
    // dropped byte would leave the space first.
    int first_yellow = bottom.width;
    for (int y = 40 + 60 * 9 - 26; y <= 40 + 60 * 9 + 6; ++y)
        for (int x = 70; x < first_yellow; ++x)
            if (is_text_yellow(bottom.at(x, y)))
                first_yellow = x;
    EXPECT_LT(first_yellow, 86);

    // A window made smaller keeps the selected line in it.
    run_output(x.display, "xdotool windowsize --sync " + std::to_string(game.window) + " 800 330");
    screenshot small = game.wait_for("replay-list-small", [&](const screenshot& s) {
        return s.height == 330 && page_expectations::lines_drawn(s, 5) == "11111" && helmet_on(s, 4);
    }, met);
    EXPECT_TRUE(met) << "five lines, the helmet on the last";
    if (met)
    {
        EXPECT_EQ(page_expectations::line_mask(small, 40 + 60 * 4),
                  page_expectations::line_mask(bottom, 40 + 60 * 9));
    }
    EXPECT_FALSE(read_settings(game_dir.file("settings.txt").c_str()).mute);
    game.keys("m");
    bool muted = false;
    for (int i = 0; i < 100 && !muted; ++i)
    {
        sleep_ms(50);
        muted = read_settings(game_dir.file("settings.txt").c_str()).mute;
    }
    EXPECT_TRUE(muted) << "M on the replay list mutes, kept in settings.txt";

    game.keys("Escape Escape");
    EXPECT_EQ(wait_exit(game.pid, 15), 0) << "Escape on the main menu ends the program";
    game.pid = -1;
    (void)riding;
}

// Every shipped solution replay, played through the game screen's playback path on the shipped
// levels, reaches the exit with the time it recorded.
TEST(GameEndToEnd, ShippedSolutionsFinish)
{
    const std::string folder = std::string(source_dir()) + "/data/solutions";
    std::vector<std::string> files;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".rek")
                files.push_back(entry.path().string());
    if (files.empty() || !shipped_levels_present())
        GTEST_SKIP() << "no shipped levels or solutions";
    std::sort(files.begin(), files.end());

    test_game g(true, game_data::shipped);
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        ASSERT_TRUE(read_replay(g.ctx->replay, file.c_str()));
        ASSERT_GT(g.ctx->replay.result, 0) << "a solution finishes";
        g.ctx->demo = false;
        g.ctx->replay_mode = true;
        g.ctx->step_counter = 0;
        g.ctx->playback_index = 0;
        std::snprintf(g.ctx->level_file, sizeof g.ctx->level_file, "%s", g.ctx->replay.level_file);
        g.ctx->level_index = builtin_level_index(g.ctx->replay.level_file);
        g.ctx->switch_screen("zirn");
        ASSERT_TRUE(g.zirn().run_ready);
        // Frames as long as one advance may catch up, far past the recorded end.
        double seconds = (g.ctx->replay.last_step + 1000) * g.zirn().world.step * seconds_per_time_unit;
        g.play_for(seconds);
        EXPECT_TRUE(g.in_menu());
        EXPECT_FALSE(g.zirn().bike->dead);
        EXPECT_EQ(g.zirn().bike->finish_time, g.ctx->replay.result);
    }
}

// Run by hand without a display, the tests that need a GL window crashed on their first GL call:
// now each ends as skipped and says why.
TEST(GameEndToEnd, TestsWithoutADisplaySkip)
{
    struct program_case
    {
        const char* program;
        const char* filter;
    };
    const program_case cases[] = {
        { "game_e2e_test", "GameEndToEnd.ShippedSolutionsFinish" },
        { "screen_menu_test", "ScreenMenu.PageTexts:ScreenMenu.TamperedProgressFileOpensTheTamperPage" },
        { "font_test", "GlyphRun.*" },
        { "context_test", "Context.WindowIsCentredOnThePrimaryMonitor" },
    };
    for (const program_case& c : cases)
    {
        SCOPED_TRACE(c.program);
        const std::string binary = std::string(binary_dir()) + "/tests/" + c.program;
        if (access(binary.c_str(), X_OK) != 0)
            GTEST_SKIP() << binary << " is not built";
        const std::string command = "cd / && env -u DISPLAY -u WAYLAND_DISPLAY '" + binary
                                    + "' --gtest_filter='" + c.filter + "' 2>&1";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        const int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_NE(out.find("skipped, no GL window: DISPLAY is unset"), std::string::npos) << out;
        EXPECT_NE(out.find("[  SKIPPED ]"), std::string::npos) << out;
        EXPECT_EQ(out.find("[  FAILED  ]"), std::string::npos) << out;
    }
}

// A missing picture or a broken font stops the game before its first frame. That is a failure:
// the exit status says so, and the line names the file.
TEST(GameEndToEnd, StartFailuresExitNonZeroNamingTheFile)
{
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "needs Xvfb (scripts/setup installs it)";
    x_server x;
    ASSERT_TRUE(x.start()) << "no private X server";
    struct start_case { const char* what; const char* file; bool remove; const char* message; };
    const start_case cases[] = {
        { "missing picture", "res/SKY.PNG", true, "[OVK] couldnt read file res/SKY.PNG\n" },
        { "broken picture", "res/QEXIT.PNG", false, "[OVK] couldnt load texture res/QEXIT.PNG\n" },
        { "broken font", "res/small.abc", false, "[OVK] couldnt load texture res/small.abc\n" },
    };
    for (const start_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        fill_game_directory(dir.path, game_data::fixture);
        const std::string file = dir.path + "/" + c.file;
        if (c.remove)
            ASSERT_EQ(unlink(file.c_str()), 0);
        else
            std::ofstream(file, std::ios::binary | std::ios::trunc) << "not what it claims to be";
        const std::string log = dir.path + "/output.txt";
        pid_t pid = spawn({ std::string(binary_dir()) + "/radirav" },
                          { "DISPLAY=" + x.display, "LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_DRIVERS=null",
                            "XDG_DATA_HOME=" + dir.path, "RADIRAV_DATA_DIR=" + dir.path },
                          "/", log);
        EXPECT_EQ(wait_exit(pid, 30), 1);
        stop_process(pid);
        std::ifstream in(log);
        const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_NE(output.find("failed to initialize screen"), std::string::npos) << output;
    }
}

// A finish that sets a new best keeps its run under rek/best/; the next ride of the level shows it
// as a ghost, which rides to the exit by itself and stays there while the player stands at the
// start. G hides it and shows it again, and settings.txt keeps the choice. Screenshots of each
// state go to e2e-screens-ghost/ under the build directory.
TEST(GameEndToEnd, ANewBestComesBackAsAGhost)
{
    if (access("/usr/bin/xdotool", X_OK) != 0 || access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup installs them)";
    x_server x;
    ASSERT_TRUE(x.start()) << "no private X server";
    temp_dir data_home;
    const game_folder game_dir{ data_home.file("radirav") };
    ASSERT_TRUE(std::filesystem::create_directory(game_dir.path));
    // The fixture: every level a short ride to an exit, one-colour sprites on a checkered sky,
    // nothing that animates.
    fill_game_directory(game_dir.path, game_data::fixture);
    const std::string artefacts = std::string(binary_dir()) + "/e2e-screens-ghost";
    std::filesystem::remove_all(artefacts);
    std::filesystem::create_directories(artefacts);

    auto near = [](const unsigned char* p, rgb c) {
        return std::abs(p[0] - c.r) <= 3 && std::abs(p[1] - c.g) <= 3 && std::abs(p[2] - c.b) <= 3;
    };
    auto is_sky = [&](const unsigned char* p) { return near(p, fixture_sky[0]) || near(p, fixture_sky[1]); };
    auto is_play = [&](const screenshot& s) {
        long sky = 0, ground = 0, samples = 0;
        for (int y = 0; y < s.height; y += 4)
            for (int x = 0; x < s.width; x += 4, ++samples)
            {
                sky += is_sky(s.at(x, y));
                ground += near(s.at(x, y), fixture_ground[0]) || near(s.at(x, y), fixture_ground[1]);
            }
        return sky > samples / 20 && ground > samples / 20;
    };

    running_game game(x, data_home.path, artefacts);
    ASSERT_TRUE(game.start()) << "the window did not appear";
    bool met = false;
    sleep_ms(500);
    game.keys("Return Return Return");      // title, main menu, level 1
    game.wait_for("ghost-first-ride", is_play, met);
    ASSERT_TRUE(met) << "level 1 started";
    game.key_down("Up");
    game.wait_for("ghost-first-finish", [&](const screenshot& s) { return !is_play(s); }, met, 30);
    game.key_up("Up");
    ASSERT_TRUE(met) << "held throttle reached the exit";

    replay best;
    ASSERT_TRUE(read_replay(best, game_dir.file("rek/best/int01.rek").c_str())) << "kept, checksum valid";
    EXPECT_STREQ(best.level_file, "int01.lev");
    progress saved;
    ASSERT_TRUE(read_progress(saved, game_dir.file("state.dat").c_str()));
    EXPECT_EQ(best.result, saved.best_times[0]) << "the run of the best time";

    // Where the ghost ends, in the window: the kept run ridden headless, and the player's bike at
    // rest at the start (the camera keeps its frame in the window centre).
    level lev;
    ASSERT_TRUE(read_level(lev, game_dir.file("lev/int01.lev").c_str()));
    ghost ahead;
    start_ghost(ahead, lev, best);
    while (!ghost_ended(ahead))
        step_ghost(ahead);
    ASSERT_EQ(ahead.bike->finish_time, best.result);
    physics_world standing;
    prepare_headless(standing, lev);
    const headless_result rest = run_headless(standing, nullptr, 0, ahead.steps + 2647 * 3);
    ASSERT_EQ(rest.outcome, run_outcome::none);
    const vec2 camera = standing.bikes[0]->frame.pos;
    const vec2 wheel = ahead.bike->wheel1.pos;
    const int pixels_per_unit = 72;       // zoom 1.5 · 48
    // A square inside the ghost's rear wheel, clear of the player's bike and of the exit.
    auto wheel_pixels = [&](const screenshot& s, bool sky) {
        const int cx = s.width / 2 + int(std::lround((wheel.x - camera.x) * pixels_per_unit));
        const int cy = s.height / 2 - int(std::lround((wheel.y - camera.y) * pixels_per_unit));
        int count = 0;
        for (int y = cy - 8; y <= cy + 8; ++y)
            for (int x = cx - 8; x <= cx + 8; ++x)
                if (x >= 0 && y >= 0 && x < s.width && y < s.height)
                    count += is_sky(s.at(x, y)) == sky;
        return count;
    };
    const int box = 17 * 17;

    game.keys("Return");                    // "Play Again": the player does nothing
    game.wait_for("ghost-at-exit", [&](const screenshot& s) {
        return is_play(s) && wheel_pixels(s, false) > box * 9 / 10;
    }, met, 20);
    EXPECT_TRUE(met) << "the ghost rode to the exit and stands there, over the sky";

    game.keys("g");
    game.wait_for("ghost-hidden", [&](const screenshot& s) {
        return is_play(s) && wheel_pixels(s, true) > box * 9 / 10;
    }, met);
    EXPECT_TRUE(met) << "G hides it";
    EXPECT_FALSE(read_settings(game_dir.file("settings.txt").c_str()).ghost);

    game.keys("g");
    game.wait_for("ghost-shown-again", [&](const screenshot& s) {
        return is_play(s) && wheel_pixels(s, false) > box * 9 / 10;
    }, met);
    EXPECT_TRUE(met) << "G shows it again, where it stood";
    EXPECT_TRUE(read_settings(game_dir.file("settings.txt").c_str()).ghost);
}
