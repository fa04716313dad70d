// tests/tools/radirav_tool_test.cpp — the command-line companion, run as the built binary on
// fixtures made by the project's own writers.
#include "framework/archive.h"
#include "game/progress.h"
#include "game/replay.h"
#include "level/level.h"
#include "physics/headless_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_levels.h"
#include "tools/radirav-tool/state_hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared here for posix_spawnp below, which passes the test's own environment, PATH included, on
// to the child.
extern char** environ;

namespace {

using bytes = std::vector<unsigned char>;

// status is the tool's exit code, or −1 when the spawn failed or the child did not exit normally;
// out stays empty unless stdout went to the capture file.
struct tool_result
{
    int status = -1;
    std::string out, err;
};

// The whole file as a string; empty when it cannot be opened.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Creates or truncates the file at path and writes the bytes as they are.
void put_file(const std::string& path, const bytes& b)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Where the tool's standard output goes: a file in `dir` (read back into `out`), /dev/full, or
// nowhere (closed, as with >&-).
enum class output_to { file, full_device, closed };

// Runs the built tool with `args` in `dir`; its output goes through files in `dir`. With
// `timeout_seconds`, under timeout(1): a hang ends with status 124. Through the command `wrapper`
// when one is given (looked up on PATH).
tool_result run_tool(const temp_dir& dir, std::vector<std::string> args, output_to stdout_to = output_to::file,
                     int timeout_seconds = 0, std::vector<std::string> wrapper = {})
{
    // The tool as built, by its full path in the build tree.
    std::string tool = std::string(binary_dir()) + "/radirav-tool";
    if (!wrapper.empty())
    {
        // With a wrapper the command becomes the wrapper's: for { "timeout", "-s", "KILL", "20" }
        // the arguments turn into -s KILL 20 <tool> args..., and "timeout", looked up on PATH, is
        // what gets spawned.
        args.insert(args.begin(), tool);
        args.insert(args.begin(), wrapper.begin() + 1, wrapper.end());
        tool = wrapper[0];
    }
    // Both capture files sit in the test's directory and are truncated when the child starts, so a
    // successful run does not read an earlier run's output.
    const std::string out = dir.file(".out"), err = dir.file(".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's stdout: opened on the capture file, opened on /dev/full so every
    // write fails for lack of space, or closed.
    if (stdout_to == output_to::file)
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    else if (stdout_to == output_to::full_device)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addclose(&actions, 1);
    // stderr goes to its capture file whatever becomes of stdout, so the tool's messages can be
    // checked in every mode.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child runs in the test's directory, so relative paths among the arguments, and the files
    // the tool looks for by default, resolve there.
    posix_spawn_file_actions_addchdir_np(&actions, dir.path.c_str());
    // These strings must outlive the spawn, since argv holds pointers into them.
    const std::string timeout = "timeout", limit = std::to_string(timeout_seconds);
    std::vector<char*> argv;
    // With a timeout, argv starts with "timeout N" before the tool or the wrapper, so argv[0] is
    // then "timeout".
    if (timeout_seconds > 0)
    {
        argv.push_back(const_cast<char*>(timeout.c_str()));
        argv.push_back(const_cast<char*>(limit.c_str()));
    }
    argv.push_back(const_cast<char*>(tool.c_str()));
    // args is a by-value copy, so its strings can give the non-const char* that argv needs.
    for (std::string& a : args)
        argv.push_back(a.data());
    // posix_spawnp takes the argument list ended by a null pointer.
    argv.push_back(nullptr);
    tool_result r;
    pid_t pid = 0;
    // posix_spawnp searches PATH when argv[0] has no slash, as for timeout and prlimit; the tool's
    // own path has one and is used as it stands.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        // Blocks until the child ends, so its capture files are complete before they are read
        // below.
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit code and reports −1.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Only the file mode captures stdout; with /dev/full or a closed stdout, out stays empty.
    if (stdout_to == output_to::file)
        r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// The number after the anchors, found in order: number_after(json, {"\"wheel1\"", "\"x\":"}).
double number_after(const std::string& text, std::initializer_list<const char*> anchors)
{
    // Each anchor is searched from just past the previous one, so { "{\"step\":1,", "\"wheel1\"",
    // "\"y\":" } finds wheel1's y inside step 1's snapshot, not the first "y" anywhere.
    size_t at = 0;
    for (const char* a : anchors)
    {
        at = text.find(a, at);
        if (at == std::string::npos)
        {
            ADD_FAILURE() << "no " << a << " in " << text;
            // A missing anchor fails the test here and returns NaN, which compares unequal to
            // anything, so the caller's EXPECT_EQ fails as well.
            return std::nan("");
        }
        at += std::strlen(a);
    }
    // strtod parses from just after the last anchor and stops at the first character that cannot
    // continue a number: in "\"x\":1.5,\"y\"" it gives 1.5; with no number there it gives 0.
    return std::strtod(text.c_str() + at, nullptr);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A floor under the start and the exit `exit_x` units behind it, the way the bike faces: full
// throttle reaches it in a few thousand steps.
level tiny_level(double exit_x = -1.5)
{
    level lev;
    // Identifier 42 and the name Tiny are what LevelInfoShowsWhatTheReaderHolds expects to find in
    // the JSON.
    lev.level_id = 42;
    std::strcpy(lev.level_name, "Tiny");
    // Given as stored (y down), so the block lies from y −0.5 to −5 in physics coordinates, just
    // under the start at 0.
    lev.polygons.push_back(stored_polygon({ { -20, 0.5 }, { 20, 0.5 }, { 20, 5 }, { -20, 5 } }));
    lev.objects.push_back({ 0, 0, object_start, 0, 0, 0 });
    // Objects are listed as x, y, kind, with the fields after kind left 0; the exit sits at x =
    // −1.5 unless asked otherwise.
    lev.objects.push_back({ exit_x, 0, object_exit, 0, 0, 0 });
    return lev;
}

// What the game records for a run: the frames, and the number of the last step sampled.
replay record_run(level lev, const std::vector<control_frame>& controls, int32_t max_steps)
{
    physics_world world;
    prepare_headless(world, lev);
    // Plays the frames in the headless model; its step count and outcome fill in what the replay
    // stores.
    headless_result run = run_headless(world, controls.data(), controls.size(), max_steps);
    replay r;
    std::strcpy(r.level_file, "tiny.lev");
    for (const control_frame& c : controls)
        append_frame(r, c.step, c.controls);
    // Steps are numbered from 0, so a run of N steps has last step N − 1;
    // ReplayVerifyPlaysTheRunBack expects last_step + 1 back as the steps.
    r.last_step = run.steps - 1;
    // −1 records a run that did not finish; a finished run stores its finish time.
    r.result = run.outcome == run_outcome::finished ? run.finish_time : -1;
    return r;
}

// One frame at step 0 with only the first control set; the replay JSON lists controls as throttle,
// brake, kick_ccw, kick_cw, turn, so this is throttle alone.
const std::vector<control_frame> full_throttle = { { 0, { 1, 0, 0, 0, 0 } } };

// Each test gets a fresh directory holding lev/tiny.lev; replays here name "tiny.lev", and the
// tool looks levels up under lev/ unless --levels names another directory.
struct RadiravToolFiles : ::testing::Test
{
    temp_dir dir;
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before its body when the fixture cannot be made.
        ASSERT_TRUE(std::filesystem::create_directory(dir.file("lev")));
        ASSERT_TRUE(write_level(tiny_level(), dir.file("lev/tiny.lev").c_str()));
    }
};

} // namespace

TEST(RadiravTool, UsageHelpAndExitCodes)
{
    temp_dir dir;
    struct usage_case { std::vector<std::string> args; int status; const char* what; };
    // Exit status 0 is for help, 2 for a command line the tool cannot use, including a level file
    // it cannot read.
    const usage_case cases[] = {
        { {}, 2, "no command" },
        { { "--help" }, 0, "overview" },
        { { "fly" }, 2, "unknown command" },
        { { "level", "melt" }, 2, "unknown subcommand" },
        { { "level", "info" }, 2, "missing file" },
        { { "level", "info", "a.lev", "--bogus" }, 2, "unknown option" },
        { { "trace", "a.lev", "b.rek" }, 2, "trace without --at" },
        { { "trace", "a.lev", "b.rek", "--at", "1,x" }, 2, "bad step list" },
        { { "trace", "a.lev", "b.rek", "--at", "-1" }, 2, "negative step" },
        { { "archive", "pack", "out.dat", "a", "--skip" }, 2, "option without its value" },
        { { "level", "info", "--help" }, 0, "help" },
        { { "level", "check", "--help" }, 0, "help" },
        { { "replay", "info", "--help" }, 0, "help" },
        { { "replay", "verify", "--help" }, 0, "help" },
        { { "trace", "--help" }, 0, "help" },
        { { "archive", "pack", "--help" }, 0, "help" },
        { { "archive", "list", "--help" }, 0, "help" },
        { { "archive", "extract", "--help" }, 0, "help" },
        { { "progress", "show", "--help" }, 0, "help" },
        { { "novice-report", "--help" }, 0, "help" },
        { { "novice-report", "--attempts", "0" }, 2, "no attempts" },
        { { "novice-report", "--seed", "-1" }, 2, "negative seed" },
        { { "novice-report", "missing.lev" }, 2, "a level that cannot be read" },
    };
    for (const usage_case& c : cases)
    {
        // The arguments joined with spaces label each case in failure messages.
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        tool_result r = run_tool(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        // Help is printed to stdout with "usage:"; a usage error leaves stdout empty.
        if (c.status == 0)
            EXPECT_TRUE(contains(r.out, "usage:")) << r.out;
        else
            EXPECT_TRUE(r.out.empty()) << "errors go to stderr: " << r.out;
    }
}

TEST_F(RadiravToolFiles, LevelInfoShowsWhatTheReaderHolds)
{
    level lev = tiny_level();
    // A passive triangle, which the JSON shows with its stored coordinates and "passive":true.
    lev.polygons.push_back(stored_polygon({ { 1, -1 }, { 2, -1 }, { 1.5, -2 } }, 1));
    // The object is given with y up, as held in memory, and the JSON must show it the same way.
    lev.objects.push_back({ 7.25, 2.5, object_food, 3, 11, 0 });
    ASSERT_TRUE(write_level(lev, dir.file("info.lev").c_str()));

    tool_result r = run_tool(dir, { "level", "info", "info.lev", "--json" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, R"("accepted":true)")) << r.out;
    EXPECT_TRUE(contains(r.out, R"("version":14,"level_id":42,"level_name":"Tiny")")) << r.out;
    EXPECT_TRUE(contains(r.out, R"({"passive":true,"vertices":[[1,-1],[2,-1],[1.5,-2]]})")) << r.out;
    EXPECT_TRUE(contains(r.out, R"({"x":7.25,"y":2.5,"kind":2,"effect":3,"extra":11})"))
        << "object y as held in memory (up): " << r.out;
    // The expected bounds are the floor's corners; the passive triangle, reaching y −2, does not
    // widen them.
    EXPECT_TRUE(contains(r.out, R"("bounds_min":[-20,0.5],"bounds_max":[20,5])")) << r.out;

    level read;
    ASSERT_TRUE(read_level(read, dir.file("info.lev").c_str()));
    // Objects are turned to y down, as the file stores them, before level_checksum; the checksum
    // the tool prints must equal that.
    for (level_object& o : read.objects)
        o.y = -o.y;
    EXPECT_EQ(number_after(r.out, { "\"checksum\":" }), level_checksum(read, true));

    tool_result text = run_tool(dir, { "level", "info", "info.lev" });
    EXPECT_EQ(text.status, 0);
    // The text form names an object's kind followed by its number in brackets.
    EXPECT_TRUE(contains(text.out, "food (2) at 7.25 2.5, effect 3, extra 11")) << text.out;
}

TEST_F(RadiravToolFiles, LevelCheckGivesTheReasons)
{
    // One good encoding, copied and damaged one way per file, so each file shows a single reason.
    const bytes good = encode_level(tiny_level());
    bytes bad_magic = good, bad_version = good, bad_checksum = good;
    bad_magic[0] = 'Q';
    bad_version[4] = '5';
    bad_checksum[146 + 5] ^= 0x10;  // the first vertex's x: -20 becomes about -20.5
    level two_vertices = tiny_level();
    two_vertices.polygons[0].vertices.resize(2);
    two_vertices.polygons[0].vertex_count = 2;
    put_file(dir.file("magic.lev"), bad_magic);
    put_file(dir.file("version.lev"), bad_version);
    put_file(dir.file("sum.lev"), bad_checksum);
    // Cutting 9 bytes off the end is reported as a bad object count.
    put_file(dir.file("cut.lev"), bytes(good.begin(), good.end() - 9));
    put_file(dir.file("two.lev"), encode_level(two_vertices));

    tool_result r = run_tool(dir, { "level", "check", "lev/tiny.lev", "magic.lev", "version.lev", "sum.lev",
                                    "cut.lev", "two.lev" });
    // Status 1 means at least one file was read and refused; each file gets one line, in the order
    // given.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "lev/tiny.lev: ok\n"
                     "magic.lev: not a level file\n"
                     "version.lev: unknown version\n"
                     "sum.lev: checksum mismatch\n"
                     "cut.lev: bad object count\n"
                     "two.lev: bad vertex count\n");

    // All good gives 0; a file that cannot be opened gives 2, even beside good ones.
    EXPECT_EQ(run_tool(dir, { "level", "check", "lev/tiny.lev" }).status, 0);
    EXPECT_EQ(run_tool(dir, { "level", "check", "lev/tiny.lev", "absent.lev" }).status, 2);

    // level info on a refused file answers 1 with the reason in the JSON, where an unreadable file
    // gives 2.
    tool_result refused = run_tool(dir, { "level", "info", "sum.lev", "--json" });
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "{\"accepted\":false,\"reason\":\"checksum mismatch\"}\n");
    EXPECT_EQ(run_tool(dir, { "level", "info", "absent.lev" }).status, 2);
}

TEST_F(RadiravToolFiles, ReplayInfoAndTampering)
{
    replay r;
    std::strcpy(r.level_file, "tiny.lev");
    r.result = 1234;
    r.last_step = 90;
    append_frame(r, 0, { 1, 0, 0, 0, 0 });
    append_frame(r, 40, { 0, 1, 0, 1, 1 });
    ASSERT_TRUE(write_replay(r, dir.file("run.rek").c_str()));

    tool_result info = run_tool(dir, { "replay", "info", "run.rek", "--json" });
    EXPECT_EQ(info.status, 0);
    // The whole line is compared: the fields, their order and the trailing newline.
    EXPECT_EQ(info.out, R"({"valid":true,"level_file":"tiny.lev","result":1234,"last_step":90,"frames":2})" "\n");
    tool_result frames = run_tool(dir, { "replay", "info", "run.rek", "--json", "--frames" });
    EXPECT_TRUE(contains(frames.out, R"({"step":40,"throttle":0,"brake":1,"kick_ccw":0,"kick_cw":1,"turn":1})"))
        << frames.out;

    bytes tampered = encode_replay(r);
    // One flipped bit keeps the file readable but breaks its checksum: status 1 and MISMATCH in
    // the output rather than an error.
    tampered[34] ^= 1;   // result
    put_file(dir.file("tampered.rek"), tampered);
    tool_result bad = run_tool(dir, { "replay", "info", "tampered.rek" });
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(contains(bad.out, "MISMATCH")) << bad.out;

    // Only 20 bytes: too short to read at all, so status 2 and the reason on stderr.
    put_file(dir.file("short.rek"), bytes(tampered.begin(), tampered.begin() + 20));
    tool_result unusable = run_tool(dir, { "replay", "info", "short.rek" });
    EXPECT_EQ(unusable.status, 2);
    EXPECT_TRUE(contains(unusable.err, "file cut short")) << unusable.err;
}

TEST_F(RadiravToolFiles, ReplayVerifyPlaysTheRunBack)
{
    // Bounded at 100000 steps; the ASSERT below checks that full throttle reaches the exit within
    // them.
    const replay finished = record_run(tiny_level(), full_throttle, 100000);
    ASSERT_GT(finished.result, 0) << "the fixture must reach the exit";
    ASSERT_TRUE(write_replay(finished, dir.file("finish.rek").c_str()));

    tool_result ok = run_tool(dir, { "replay", "verify", "finish.rek", "--json" });
    EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
    // steps is last_step + 1, and match compares the stored result with the finish time played
    // back.
    EXPECT_EQ(ok.out, "{\"valid\":true,\"outcome\":\"finished\",\"finish_time\":" + std::to_string(finished.result) +
                          ",\"steps\":" + std::to_string(finished.last_step + 1) + ",\"stored_result\":" +
                          std::to_string(finished.result) + ",\"match\":true}\n");

    // A checksum-valid replay that claims a better time does not match.
    replay bragging = finished;
    // A time better by one unit, under a valid checksum: only playing the run back can tell.
    bragging.result -= 1;
    ASSERT_TRUE(write_replay(bragging, dir.file("brag.rek").c_str()));
    tool_result brag = run_tool(dir, { "replay", "verify", "brag.rek", "--json" });
    EXPECT_EQ(brag.status, 1);
    EXPECT_TRUE(contains(brag.out, R"("match":false)")) << brag.out;

    // Stopped one step short of the finish: no finish, and a stored -1 matches that.
    replay stopped = finished;
    // One step fewer stops playback before the exit: the run has no finish, its steps are
    // finished.last_step, and the stored −1 agrees, so status 0.
    stopped.last_step -= 1;
    stopped.result = -1;
    ASSERT_TRUE(write_replay(stopped, dir.file("stopped.rek").c_str()));
    tool_result none = run_tool(dir, { "replay", "verify", "stopped.rek", "--json" });
    EXPECT_EQ(none.status, 0) << none.out;
    EXPECT_TRUE(contains(none.out, R"("outcome":"none","finish_time":0,"steps":)" +
                                       std::to_string(finished.last_step))) << none.out;

    bytes tampered = encode_replay(finished);
    // A changed frame step breaks the checksum, so verify answers 1 with valid false.
    tampered[50] ^= 1;   // first frame's step
    put_file(dir.file("tampered.rek"), tampered);
    tool_result refused = run_tool(dir, { "replay", "verify", "tampered.rek", "--json" });
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.out, R"("valid":false)")) << refused.out;

    // The level is looked up under --levels.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("elsewhere")));
    // elsewhere is empty at first, so the level is not found and verify answers 2; once the level
    // moves there from lev/, verify passes, which shows the lookup followed --levels.
    EXPECT_EQ(run_tool(dir, { "replay", "verify", "finish.rek", "--levels", "elsewhere" }).status, 2);
    std::filesystem::rename(dir.file("lev/tiny.lev"), dir.file("elsewhere/tiny.lev"));
    EXPECT_EQ(run_tool(dir, { "replay", "verify", "finish.rek", "--levels", "elsewhere" }).status, 0);
}

TEST_F(RadiravToolFiles, TraceMatchesTheModel)
{
    const replay finished = record_run(tiny_level(), full_throttle, 100000);
    ASSERT_TRUE(write_replay(finished, dir.file("finish.rek").c_str()));
    const int32_t end = finished.last_step + 1;
    // Steps asked out of order (1, 0, then 50 past the end); the snapshots are found below by
    // their {"step":N, prefix.
    tool_result r = run_tool(dir, { "trace", "lev/tiny.lev", "finish.rek", "--json", "--hash", "--at",
                                    "1,0," + std::to_string(end + 50) });
    ASSERT_EQ(r.status, 0) << r.err;

    // The model in-process: reset, then one step with the first frame's controls.
    level lev;
    ASSERT_TRUE(read_level(lev, dir.file("lev/tiny.lev").c_str()));
    physics_world world;
    prepare_headless(world, lev);
    // reset, then one step_bike with throttle on, rebuild in this process the states the tool must
    // print for steps 0 and 1.
    reset(world);
    bike_state& bike = *world.bikes[0];
    // Copies, since bike goes on changing in the step that follows.
    const bike_state at_reset = bike;
    bike.throttle = 1;
    step_bike(world, bike);
    const bike_state after_one = bike;

    // The references bind to at_reset and after_one, which outlive the loop.
    const struct { const char* snapshot; const bike_state& expected; } cases[] = {
        { "{\"step\":0,", at_reset },
        { "{\"step\":1,", after_one },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.snapshot);
        const bike_state& b = c.expected;
        // Exact equality: the tool must print each double so that strtod gives back the same
        // value.
        EXPECT_EQ(number_after(r.out, { c.snapshot, "\"frame\"", "\"x\":" }), b.frame.pos.x);
        EXPECT_EQ(number_after(r.out, { c.snapshot, "\"frame\"", "\"angle\":" }), b.frame.angle);
        EXPECT_EQ(number_after(r.out, { c.snapshot, "\"wheel1\"", "\"y\":" }), b.wheel1.pos.y);
        EXPECT_EQ(number_after(r.out, { c.snapshot, "\"wheel1\"", "\"spin\":" }), b.wheel1.spin);
        EXPECT_EQ(number_after(r.out, { c.snapshot, "\"wheel2\"", "\"vx\":" }), b.wheel2.velocity.x);
        EXPECT_EQ(number_after(r.out, { c.snapshot, "\"wheel2\"", "\"vy\":" }), b.wheel2.velocity.y);
        EXPECT_EQ(number_after(r.out, { c.snapshot, "\"rider\"", "\"y\":" }), b.rider.y);
        EXPECT_EQ(number_after(r.out, { c.snapshot, "\"head\"", "\"x\":" }), b.head.x);
        // Room for "state_hash":" (14 characters), 16 hex digits, the closing quote and the NUL:
        // 32 of the 40 bytes.
        char hash[40];
        std::snprintf(hash, sizeof hash, "\"state_hash\":\"%016llx\"", (unsigned long long)state_hash(b));
        const size_t at = r.out.find(c.snapshot);
        // The first state_hash after the snapshot's start must be the expected one; any other hash
        // there makes the two positions differ.
        EXPECT_EQ(r.out.find("\"state_hash\"", at), r.out.find(hash, at)) << r.out;
    }
    // The world's step counter after one step is the time the snapshot must report.
    EXPECT_EQ(number_after(r.out, { "{\"step\":1,", "\"time\":" }), world.step) << "time after one step";

    // Asked past the end: the final state, with the steps really run.
    const std::string last = "{\"step\":" + std::to_string(end + 50) + ",\"steps_run\":" + std::to_string(end);
    EXPECT_TRUE(contains(r.out, last)) << r.out;
    EXPECT_EQ(number_after(r.out, { last.c_str(), "\"finish_time\":" }), finished.result);
    EXPECT_TRUE(contains(r.out, R"("outcome":"finished")"));
}

// The hash must see every field: a run that differs only in one of them differs in the hash.
TEST(StateHash, EveryFieldCounts)
{
    // Zeroed before init_bike, so no field holds leftover values in the base.
    bike_state base = {};
    init_bike(base);
    const uint64_t h = state_hash(base);
    // A copy hashes the same: the hash depends on the contents, not on where the object lives.
    EXPECT_EQ(state_hash(bike_state(base)), h);
    // nextafter makes the smallest change a double allows; −0.0 equals +0.0 under ==, so where the
    // base value is +0.0 only the sign bit changes and the hash must read the bits.
    const struct { const char* field; void (*change)(bike_state&); } cases[] = {
        { "frame.pos.x", [](bike_state& b) { b.frame.pos.x = std::nextafter(b.frame.pos.x, 10.0); } },
        { "wheel1.inertia", [](bike_state& b) { b.wheel1.inertia += 1; } },
        { "wheel2.velocity.y", [](bike_state& b) { b.wheel2.velocity.y = -0.0; } },
        { "facing", [](bike_state& b) { b.facing ^= 1; } },
        { "rider_velocity.x", [](bike_state& b) { b.rider_velocity.x += 1; } },
        { "brake_angle2", [](bike_state& b) { b.brake_angle2 += 1; } },
        { "kick_ccw_spin", [](bike_state& b) { b.kick_ccw_spin += 1; } },
        { "engine_pitch", [](bike_state& b) { b.engine_pitch = std::nextafter(b.engine_pitch, 3.0); } },
        { "last_kick_cw", [](bike_state& b) { b.last_kick_cw ^= 1; } },
        { "kick_fade", [](bike_state& b) { b.kick_fade += 1; } },
        { "turn_anim.progress", [](bike_state& b) { b.turn_anim.progress += 1; } },
        { "anchor1.y", [](bike_state& b) { b.anchor1.y += 1; } },
        { "turn_was_on", [](bike_state& b) { b.turn_was_on ^= 1; } },
        { "time_cs", [](bike_state& b) { b.time_cs += 1; } },
    };
    for (const auto& c : cases)
    {
        bike_state changed = base;
        c.change(changed);
        // Each case changes one field of a fresh copy, so a changed hash comes from that field
        // alone.
        EXPECT_NE(state_hash(changed), h) << c.field;
    }
}

TEST_F(RadiravToolFiles, ArchivePackListExtract)
{
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("res")));
    put_file(dir.file("res/a.txt"), { 'h', 'e', 'l', 'l', 'o' });
    put_file(dir.file("res/b.bin"), bytes(300, 7));
    // The empty string runs the plain pack: *scramble is false for it, so --scramble is added only
    // in the second pass.
    for (const char* scramble : { "", "--scramble" })
    {
        SCOPED_TRACE(scramble);
        // The listing and extracted bytes checked below must come out the same with and without
        // --scramble, under --skip 4.
        std::vector<std::string> pack = { "archive", "pack", "pack.dat", "res/a.txt", "res/b.bin", "--skip", "4" };
        if (*scramble)
            pack.push_back(scramble);
        ASSERT_EQ(run_tool(dir, pack).status, 0);

        tool_result list = run_tool(dir, { "archive", "list", "pack.dat", "--json" });
        EXPECT_EQ(list.status, 0);
        // Entries keep only the file name, without res/.
        EXPECT_EQ(list.out, R"({"entries":[{"name":"a.txt","size":5},{"name":"b.bin","size":300}]})" "\n");

        EXPECT_EQ(run_tool(dir, { "archive", "extract", "pack.dat", "b.bin", "-o", "out.bin" }).status, 0);
        // With -o the entry goes to that file; without it, to its own name in the working
        // directory, as the extract of a.txt just after checks.
        EXPECT_EQ(slurp(dir.file("out.bin")), slurp(dir.file("res/b.bin")));
        EXPECT_EQ(run_tool(dir, { "archive", "extract", "pack.dat", "a.txt" }).status, 0);
        EXPECT_EQ(slurp(dir.file("a.txt")), "hello");
    }
    // A missing entry gives 1; a file that is not an archive, or a missing input to pack, gives 2.
    EXPECT_EQ(run_tool(dir, { "archive", "extract", "pack.dat", "c.txt" }).status, 1);
    EXPECT_EQ(run_tool(dir, { "archive", "list", "res/a.txt" }).status, 2) << "not an archive";
    EXPECT_EQ(run_tool(dir, { "archive", "pack", "p2.dat", "res/missing" }).status, 2);
}

TEST_F(RadiravToolFiles, ProgressShow)
{
    // Best times in hundredths of a second: 6000 prints as 01:00:00, 12345 as 02:03:45, −1 as
    // none; key codes print by name, and 9999, which has none, as key 9999.
    const progress p = { { 6000, -1, 12345, 0, 99 }, { 87, 83, 290, 262, 32, 9999 } };
    ASSERT_TRUE(write_progress(p, dir.file("state.dat").c_str()));
    // With no file named, the tool reads state.dat in its working directory.
    tool_result text = run_tool(dir, { "progress", "show" });
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "format: current\n"
                        "checksum: valid\n"
                        "level 1: 01:00:00\n"
                        "level 2: none\n"
                        "level 3: 02:03:45\n"
                        "level 4: 00:00:00\n"
                        "level 5: 00:00:99\n"
                        "throttle: W\n"
                        "brake: S\n"
                        "rotate left: F1\n"
                        "rotate right: Right\n"
                        "alovolt: Space\n"
                        "flip: key 9999\n");

    bytes tampered = encode_progress(p);
    tampered[12] ^= 1;
    put_file(dir.file("tampered.dat"), tampered);
    tool_result bad = run_tool(dir, { "progress", "show", "tampered.dat", "--json" });
    EXPECT_EQ(bad.status, 1);
    // The file is still shown, with valid false; the flipped bit turns the first best time into
    // 6001.
    EXPECT_TRUE(contains(bad.out, R"({"format":"current","valid":false,"best_times":[6001,)")) << bad.out;

    // The oldest format is shown, not upgraded: the tool writes nothing.
    const bytes oldest = { 0x10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF };
    put_file(dir.file("old.dat"), oldest);
    tool_result old = run_tool(dir, { "progress", "show", "old.dat", "--json" });
    EXPECT_EQ(old.status, 0);
    EXPECT_TRUE(contains(old.out, R"("format":"oldest","valid":true,"best_times":[16,-1,-1,-1,-1])")) << old.out;
    EXPECT_TRUE(contains(old.out, R"({"action":"throttle","code":265,"name":"Up"})")) << old.out;
    EXPECT_EQ(slurp(dir.file("old.dat")).size(), 8u);

    EXPECT_EQ(run_tool(dir, { "progress", "show", "absent.dat" }).status, 2);
}

// Every reproduction ends in a refusal within seconds and bounded memory: each run is killed after
// 20 s and, unless AddressSanitizer (which reserves terabytes of address space) is in, limited to
// 512 MiB of address space, so a hang or a reckless allocation fails the case.
TEST_F(RadiravToolFiles, HostileFilesAreRefusedQuicklyAndInBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    const std::vector<std::string> limits = { "timeout", "-s", "KILL", "20" };
#else
    const std::vector<std::string> limits = { "timeout", "-s", "KILL", "20", "prlimit", "--as=536870912" };
#endif
    // A FIFO with no writer blocks whoever opens it for reading, so a tool that opened it as a
    // plain file would hang until the 20 s kill.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    const progress p = { { 6000, -1, -1, -1, -1 }, { 265, 264, 263, 262, 83, 32 } };
    ASSERT_TRUE(write_progress(p, dir.file("state.dat").c_str()));

    // A replay is read from its header: the hole of a sparse 3 GiB file is never read.
    const replay finished = record_run(tiny_level(), full_throttle, 100000);
    put_file(dir.file("sparse.rek"), encode_replay(finished));
    // truncate extends the file with a hole to 3 GiB; reading it whole would take far more than
    // the 512 MiB address-space limit.
    ASSERT_EQ(truncate(dir.file("sparse.rek").c_str(), off_t(3) << 30), 0);
    bytes counted = encode_replay(finished);
    counted[46] = 1, counted[47] = 0, counted[48] = 0, counted[49] = 1;   // 2^24 + 1 frames
    put_file(dir.file("counted.rek"), counted);
    // Also 3 GiB, with a frame count the tool must refuse as bad frame count.
    ASSERT_EQ(truncate(dir.file("counted.rek").c_str(), off_t(3) << 30), 0);

    // Level names that leave lev/: the checksum does not cover them, so they are checked alone.
    const struct { const char* file; const char* name; } escapes[] = {
        { "state.rek", "../state.dat" },
        { "fifo.rek", "../fifo" },
        { "stdin.rek", "../../../../../../../dev/stdin" },
    };
    for (const auto& e : escapes)
    {
        replay r = finished;
        // The field is cleared first, so nothing of "tiny.lev" lingers after a shorter name.
        std::memset(r.level_file, 0, sizeof r.level_file);
        std::strcpy(r.level_file, e.name);
        ASSERT_TRUE(write_replay(r, dir.file(e.file).c_str()));
    }

    struct hostile_case { std::vector<std::string> args; int status; const char* said; };
    // An empty message matches any stderr, so those cases check the status alone.
    const hostile_case cases[] = {
        { { "progress", "show", "/dev/zero" }, 2, "not a regular file" },
        { { "progress", "show", "fifo" }, 2, "not a regular file" },
        { { "archive", "pack", "out.dat", "/dev/zero" }, 2, "" },
        { { "archive", "pack", "out.dat", "fifo" }, 2, "" },
        { { "archive", "list", "fifo" }, 2, "" },
        { { "level", "info", "fifo" }, 2, "not a regular file" },
        { { "level", "check", "/dev/zero" }, 2, "" },
        { { "replay", "info", "fifo" }, 2, "not a regular file" },
        { { "replay", "info", "counted.rek" }, 2, "bad frame count" },
        { { "replay", "info", "sparse.rek", "--json" }, 0, "" },
        { { "replay", "verify", "sparse.rek" }, 0, "" },
        { { "trace", "lev/tiny.lev", "fifo", "--at", "1" }, 2, "not a regular file" },
        { { "trace", "fifo", "sparse.rek", "--at", "1" }, 2, "not a regular file" },
        { { "replay", "verify", "state.rek" }, 2, "bad level name" },
        { { "replay", "verify", "fifo.rek" }, 2, "bad level name" },
        { { "replay", "verify", "stdin.rek" }, 2, "bad level name" },
        { { "replay", "info", "state.rek" }, 2, "bad level name" },
        { { "trace", "lev/tiny.lev", "fifo.rek", "--at", "1" }, 2, "bad level name" },
    };
    for (const hostile_case& c : cases)
    {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        // Each case runs under the limits wrapper, so a hang ends in a kill and a status that
        // fails the case.
        const tool_result r = run_tool(dir, c.args, output_to::file, 0, limits);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(contains(r.err, c.said)) << r.err;
    }
    // None of the refused packs may leave an out.dat behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.dat")));
}

// Every subcommand reported success when its output was lost: a closed stdout (>&-), /dev/full,
// a full disk. The final flush and close are checked; lost output exits 2 with a message.
TEST_F(RadiravToolFiles, LostOutputIsAFailure)
{
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("res")));
    put_file(dir.file("res/a.txt"), { 'h', 'i' });
    // pack.dat is packed with stdout intact, as the reference that again.dat is compared with at
    // the end.
    ASSERT_EQ(run_tool(dir, { "archive", "pack", "pack.dat", "res/a.txt" }).status, 0);
    ASSERT_TRUE(write_replay(record_run(tiny_level(), full_throttle, 100000), dir.file("finish.rek").c_str()));
    const progress p = { { 6000, -1, -1, -1, -1 }, { 87, 83, 290, 262, 32, 9 } };
    ASSERT_TRUE(write_progress(p, dir.file("state.dat").c_str()));
    const std::string packed = slurp(dir.file("pack.dat"));

    const std::vector<std::vector<std::string>> commands = {
        { "--help" },
        { "level", "info", "lev/tiny.lev" },
        { "level", "check", "lev/tiny.lev", "--json" },
        { "replay", "info", "finish.rek", "--frames" },
        { "replay", "verify", "finish.rek" },
        { "trace", "lev/tiny.lev", "finish.rek", "--at", "3" },
        { "archive", "pack", "again.dat", "res/a.txt" },
        { "archive", "list", "pack.dat" },
        { "archive", "extract", "pack.dat", "res/a.txt", "-o", "a.out" },
        { "progress", "show" },
    };
    // Each command runs with its output lost both ways: writes failing on /dev/full, and no stdout
    // at all.
    for (output_to where : { output_to::full_device, output_to::closed })
        for (const std::vector<std::string>& c : commands)
        {
            SCOPED_TRACE(c[0] + " " + (c.size() > 1 ? c[1] : "") +
                         (where == output_to::closed ? " >&-" : " >/dev/full"));
            // With descriptor 1 closed, the next file the tool opens takes the lowest free number,
            // 1, which is how again.dat could catch the printed text.
            tool_result r = run_tool(dir, c, where);
            EXPECT_EQ(r.status, 2);
            // Status 2 and this prefix on stderr for every command, --help included.
            EXPECT_TRUE(contains(r.err, "radirav-tool: cannot write the output: ")) << r.err;
        }
    // With stdout closed, the archive being written must not take its place and receive the text.
    EXPECT_EQ(slurp(dir.file("again.dat")), packed);
}

// A replay's level name, archive entry names and level names are untrusted: a name that retitles
// or clears the terminal, or forges a line, is printed escaped.
TEST_F(RadiravToolFiles, UntrustedNamesAreEscaped)
{
    // Control bytes, then a newline followed by text that would read as a line of the tool's own
    // output if printed raw.
    const std::string hostile = "\x1b]0;PWNED\x07\x1b[2J\nmatch: yes";
    replay r = record_run(tiny_level(), full_throttle, 100000);
    std::snprintf(r.level_file, sizeof r.level_file, "%s", hostile.c_str());
    ASSERT_TRUE(write_replay(r, dir.file("hostile.rek").c_str()));
    level named = tiny_level();
    std::snprintf(named.level_name, sizeof named.level_name, "%s", hostile.c_str());
    ASSERT_TRUE(write_level(named, dir.file("named.lev").c_str()));
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("res")));
    // The same string becomes a file name too, so the archive entry carries it.
    put_file(dir.file("res/" + hostile), { 'x' });
    ASSERT_EQ(run_tool(dir, { "archive", "pack", "names.dat", "res/" + hostile, "--skip", "4" }).status, 0);

    // Each control byte is written as \x and two hex digits; the newline becomes \x0a.
    const std::string escaped = "\\x1b]0;PWNED\\x07\\x1b[2J\\x0amatch: yes";
    // level check gets the string itself as a path; no such file exists, and the message naming it
    // must show it escaped.
    const std::vector<std::vector<std::string>> commands = {
        { "replay", "info", "hostile.rek" },
        { "replay", "verify", "hostile.rek" },
        { "trace", "named.lev", "hostile.rek", "--at", "1" },
        { "level", "info", "named.lev" },
        { "archive", "list", "names.dat" },
        { "archive", "extract", "names.dat", hostile, "-o", "x.out" },
        { "level", "check", hostile },
    };
    for (const std::vector<std::string>& c : commands)
    {
        SCOPED_TRACE(c[0] + " " + c[1]);
        tool_result t = run_tool(dir, c);
        const std::string all = t.out + t.err;
        // Only newlines and bytes from 0x20 up may reach either stream.
        for (char ch : all)
            EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << "control byte " << int(ch) << ": " << all;
        // The forged text must not begin a line of its own.
        EXPECT_FALSE(contains(all, "\nmatch: yes")) << all;
        // A replay's level name with control bytes is refused before anything prints it.
        if (c[0] == "replay" || c[0] == "trace")
        {
            // replay and trace check the replay's level name before printing it, so their output
            // shows the refusal, not the escaped name.
            EXPECT_TRUE(contains(all, "bad level name")) << all;
        }
        else
        {
            EXPECT_TRUE(contains(all, escaped)) << all;
        }
    }
}

// Packing over an existing archive with a missing input deleted it; packing a file into itself
// replaced it by an archive of itself.
TEST_F(RadiravToolFiles, ArchivePackNeverDestroysFiles)
{
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("res")));
    put_file(dir.file("res/a.txt"), { 'h', 'i' });
    ASSERT_EQ(run_tool(dir, { "archive", "pack", "b.dat", "res/a.txt" }).status, 0);
    const std::string before = slurp(dir.file("b.dat"));
    // A second name for the same file, which comparing paths cannot tell apart from res/a.txt.
    std::filesystem::create_hard_link(dir.file("res/a.txt"), dir.file("link.txt"));

    struct pack_case { std::vector<std::string> args; const char* kept; const char* what; };
    const pack_case cases[] = {
        { { "b.dat", "res/a.txt", "res/missing" }, "b.dat", "a missing input" },
        { { "res/a.txt", "res/a.txt" }, "res/a.txt", "the output is the input" },
        { { "./res/a.txt", "res/a.txt" }, "res/a.txt", "the same file by another path" },
        { { "link.txt", "res/a.txt" }, "res/a.txt", "a hard link to an input" },
    };
    for (const pack_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The file that must survive is read before each run and compared after it.
        const std::string kept = slurp(dir.file(c.kept));
        std::vector<std::string> args = { "archive", "pack" };
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Every case is refused with 2.
        EXPECT_EQ(run_tool(dir, args).status, 2);
        EXPECT_EQ(slurp(dir.file(c.kept)), kept);
    }
    EXPECT_EQ(slurp(dir.file("b.dat")), before);
    EXPECT_EQ(slurp(dir.file("res/a.txt")), "hi");
    // No .tmp file may be left in the directory after the refused packs.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_NE(entry.path().extension(), ".tmp") << "a temporary file left behind: " << entry.path();
}

// A 55-byte replay asking for two billion steps ran for most of an hour in silence. Runs are
// bounded by --max-steps (default about an hour of game time), and larger bounds are refused.
TEST_F(RadiravToolFiles, RunsAreBoundedByMaxSteps)
{
    replay endless;
    std::strcpy(endless.level_file, "tiny.lev");
    // last_step 2147483646 asks for 2147483647 steps, the largest int32_t, as the first expected
    // message says.
    endless.last_step = 2147483646;
    endless.result = -1;
    append_frame(endless, 0, { 0, 0, 0, 0, 0 });
    ASSERT_TRUE(write_replay(endless, dir.file("endless.rek").c_str()));
    // The whole replay, with its single frame, is 55 bytes.
    ASSERT_EQ(slurp(dir.file("endless.rek")).size(), 55u);
    const replay finished = record_run(tiny_level(), full_throttle, 100000);
    ASSERT_TRUE(write_replay(finished, dir.file("finish.rek").c_str()));

    struct bound_case { std::vector<std::string> args; int status; const char* message; };
    // For verify, a replay needing more steps than the bound answers 1, while a bound of 0 or
    // above 9500000 is a usage error, 2; for trace an --at beyond the bound is a usage error too.
    const bound_case cases[] = {
        { { "replay", "verify", "endless.rek" }, 1, "asks for 2147483647 steps, more than --max-steps 9500000" },
        { { "replay", "verify", "finish.rek", "--max-steps", "100" }, 1, "more than --max-steps 100" },
        { { "replay", "verify", "finish.rek", "--max-steps", "9500001" }, 2, "is more than 9500000 steps" },
        { { "replay", "verify", "finish.rek", "--max-steps", "0" }, 2, "--max-steps takes a whole number" },
        { { "trace", "lev/tiny.lev", "endless.rek", "--at", "9500001" }, 2, "--at 9500001 is beyond --max-steps 9500000" },
        { { "trace", "lev/tiny.lev", "endless.rek", "--at", "5,200", "--max-steps", "100" }, 2, "beyond --max-steps 100" },
        { { "trace", "lev/tiny.lev", "endless.rek", "--at", "5", "--max-steps", "99999999999" }, 2, "is more than 9500000" },
    };
    for (const bound_case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Under timeout 20: a run that went past the bound would end with 124 and fail the case.
        tool_result r = run_tool(dir, c.args, output_to::file, 20);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    }
    // A bound of exactly last_step + 1 steps is enough for the run.
    EXPECT_EQ(run_tool(dir, { "replay", "verify", "finish.rek", "--max-steps",
                              std::to_string(finished.last_step + 1) }).status, 0);
    // --at 100 with --max-steps 100 is allowed; only steps beyond the bound are refused.
    EXPECT_EQ(run_tool(dir, { "trace", "lev/tiny.lev", "endless.rek", "--at", "100", "--max-steps", "100" }).status, 0);
}

// The game refuses levels beyond its limits; level check says why, and replay verify answers no
// (1) for a level that is refused, 2 only for one that cannot be read.
TEST_F(RadiravToolFiles, LevelsBeyondTheGamesLimits)
{
    level wide = tiny_level();
    // Coordinates of ±1e15 are legal in the file but too large for the game's collision grid.
    wide.polygons.push_back(stored_polygon({ { -1e15, 10 }, { 1e15, 10 }, { 1e15, 20 }, { -1e15, 20 } }));
    level far = tiny_level();
    const double huge = 1e308;
    // Each vertex's x + y is small, so the checksum holds.
    far.polygons.push_back(stored_polygon({ { -huge, huge }, { huge, -huge }, { 0, 1 } }));
    level crossing = tiny_level();
    // The zigzags keep the level a legal file while its outlines cross far too often.
    for (const polygon& p : crossing_zigzags())
        crossing.polygons.push_back(p);
    ASSERT_TRUE(write_level(wide, dir.file("lev/wide.lev").c_str()));
    ASSERT_TRUE(write_level(far, dir.file("lev/far.lev").c_str()));
    ASSERT_TRUE(write_level(crossing, dir.file("lev/crossing.lev").c_str()));

    tool_result check = run_tool(dir, { "level", "check", "lev/tiny.lev", "lev/wide.lev", "lev/far.lev",
                                        "lev/crossing.lev" }, output_to::file, 20);
    // Status 1: every file was read, and some were refused.
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "lev/tiny.lev: ok\n"
                         "lev/wide.lev: too large for the collision grid\n"
                         "lev/far.lev: too large for the collision grid\n"
                         "lev/crossing.lev: too many outline crossings\n");
    tool_result info = run_tool(dir, { "level", "info", "lev/crossing.lev", "--json" });
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.out, "{\"accepted\":false,\"reason\":\"too many outline crossings\"}\n");

    replay r = record_run(tiny_level(), full_throttle, 100000);
    struct verify_case { const char* level_file; int status; const char* message; };
    const verify_case cases[] = {
        { "wide.lev", 1, "level lev/wide.lev: too large for the collision grid" },
        { "crossing.lev", 1, "level lev/crossing.lev: too many outline crossings" },
        { "absent.lev", 2, "level lev/absent.lev: cannot open file" },
    };
    for (const verify_case& c : cases)
    {
        SCOPED_TRACE(c.level_file);
        // The same replay is rewritten for each level; level_file is what verify looks up under
        // lev/.
        std::strcpy(r.level_file, c.level_file);
        ASSERT_TRUE(write_replay(r, dir.file("run.rek").c_str()));
        tool_result v = run_tool(dir, { "replay", "verify", "run.rek" }, output_to::file, 20);
        // A refused level gives 1, an absent one 2.
        EXPECT_EQ(v.status, c.status);
        EXPECT_TRUE(contains(v.err, c.message)) << v.err;
    }
}

// Every attempt is counted and written as a replay that plays back to its own result; the
// solver's time is read from the solution beside the levels.
TEST_F(RadiravToolFiles, NoviceReportCountsAndRecordsTheAttempts)
{
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("reps")));
    // Three attempts, each saved in reps as tiny-1.rek, tiny-2.rek and tiny-3.rek.
    tool_result r = run_tool(dir, { "novice-report", "--attempts", "3", "--replays", "reps", "lev/tiny.lev", "--json" });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, R"("level_file":"tiny.lev","level_name":"Tiny","attempts":3,"finished":3,)")) << r.out;
    // No solutions directory yet, so no solver time: null.
    EXPECT_TRUE(contains(r.out, R"("solver":null)")) << r.out;
    for (const char* rek : { "reps/tiny-1.rek", "reps/tiny-2.rek", "reps/tiny-3.rek" })
    {
        SCOPED_TRACE(rek);
        tool_result played = run_tool(dir, { "replay", "verify", rek });
        EXPECT_EQ(played.status, 0) << played.out << played.err;
        EXPECT_TRUE(contains(played.out, "outcome: finished")) << played.out;
    }

    ASSERT_TRUE(std::filesystem::create_directory(dir.file("solutions")));
    const replay best = record_run(tiny_level(), full_throttle, 100000);
    // A solution at solutions/tiny.rek, beside lev/, supplies the solver's time.
    ASSERT_TRUE(write_replay(best, dir.file("solutions/tiny.rek").c_str()));
    tool_result text = run_tool(dir, { "novice-report", "--attempts", "2", "lev/tiny.lev" });
    ASSERT_EQ(text.status, 0) << text.err;
    char solver[16];
    // The result in hundredths printed as mm:ss:hh: 12345 would give 02:03:45.
    std::snprintf(solver, sizeof solver, "%02d:%02d:%02d", best.result / 6000, best.result / 100 % 60, best.result % 100);
    // Two attempts, both finished.
    EXPECT_TRUE(contains(text.out, "2/2   100%")) << text.out;
    EXPECT_TRUE(contains(text.out, solver)) << text.out;
}
