// make_long_runs: the runs of the determinism check, kept short here. Each replay, played back
// headless from the files written, rides to its last step alive, having taken gravity food, turned
// round and fired an alovolt; made twice, the files are the same bytes.
#include "game/replay.h"
#include "level/level.h"
#include "physics/headless_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(LongRuns, StayAliveWithGravityFoodTurnsAndAlovolts)
{
    temp_dir first, second;
    for (const temp_dir* dir : { &first, &second })
    {
        std::string command = std::string(binary_dir()) + "/make_long_runs " + dir->path + " 60000 >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    level lev;
    ASSERT_TRUE(read_level(lev, first.file("drum.lev").c_str()));
    EXPECT_EQ(file_bytes(first.file("drum.lev")), file_bytes(second.file("drum.lev")));
    for (const char* name : { "long1.rek", "long2.rek", "long3.rek" })
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(file_bytes(first.file(name)), file_bytes(second.file(name)));
        replay r;
        ASSERT_TRUE(read_replay(r, first.file(name).c_str()));
        EXPECT_EQ(r.last_step, 60000);
        bool turned = false, alovolt = false;
        for (const control_frame& f : r.frames)
        {
            turned = turned || f.controls.turn;
            alovolt = alovolt || (f.controls.kick_ccw && f.controls.kick_cw);
        }
        EXPECT_TRUE(turned);
        EXPECT_TRUE(alovolt);

        physics_world world;
        prepare_headless(world, lev);
        const std::vector<control_frame> frames = playback_frames(r);
        int gravity_changes = 0;
        int32_t gravity = -1;
        headless_result run = run_headless(world, frames.data(), frames.size(), r.last_step,
                                           [&](int32_t, const bike_state& b) {
                                               gravity_changes += gravity >= 0 && b.gravity != gravity;
                                               gravity = b.gravity;
                                           });
        EXPECT_EQ(run.outcome, run_outcome::none);
        EXPECT_EQ(run.steps, r.last_step);
        EXPECT_GE(gravity_changes, 2) << "gravity turned sideways and back";
    }
}
